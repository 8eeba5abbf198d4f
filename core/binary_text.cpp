/*
 * Cuts the readable stretches of a byte stream into short text lines and sends each line to one of
 * three outputs. The extraction loop reads blocks, gathers printable bytes into a word, joins
 * words into a line and hands the line to one dispatcher, which picks printing, snapfile writing
 * or searching by mode. A nonzero answer from an output ends the loop. The search output keeps the
 * tail of a wrapped line between calls, so the extractor object carries state from one line to the
 * next.
 */
#include "core/binary_text.h"

#include <cstdio>
#include <cstring>

#include "core/coi.h"
#include "core/command_chain.h"
#include "core/console.h"
#include "core/file_helpers.h"
#include "core/host_callbacks.h"
#include "core/masks.h"
#include "core/numbers.h"
#include "core/options.h"
#include "core/param_parser.h"
#include "core/snapfile_writer.h"
#include "core/status_line.h"
#include "core/strings.h"

uint8_t gHighCharThreshold = 255;

// With the threshold at 255 no byte passes; with 127 the bytes 0x80 to 0xFE do.
static bool isHighLetter(unsigned char c) { return c > gHighCharThreshold && c != 0xFF; }

bool isBinaryContent(const char *bytes, int64_t length, bool atStart) {
  const unsigned char *b = reinterpret_cast<const unsigned char *>(bytes);
  // Both mark bytes lie above 0x20, so the loop below would not notice them. The length is tested
  // first, which keeps b[1] inside the buffer.
  if (atStart && length >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) return true;
  // Bit n set: control byte n occurs in text.
  const uint32_t kTextControls = 1u << '\t' | 1u << '\n' | 1u << '\v' | 1u << '\f' | 1u << '\r' | 1u << 0x1A | 1u << 0x1B;
  // Testing against 0x20 first keeps the shift count below 32, the width of the mask. Byte 0x09
  // finds bit 9 set and passes; byte 0x00 finds bit 0 clear and makes the content binary. Empty
  // content is not binary.
  for (int64_t i = 0; i < length; i++)
    if (b[i] < 0x20 && !(kTextControls >> b[i] & 1)) return true;
  return false;
}

bool isPrintableChar(unsigned char c) { return (c >= 0x20 && c <= 0x7E) || isHighLetter(c); }

bool isWordLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isHighLetter(c); }

bool isExtractWordChar(unsigned char c) { return isWordLetter(c) || (c >= '0' && c <= '9'); }

BinaryTextExtractor::BinaryTextExtractor(Coi *source) {
  // Clearing the whole object works because its members are plain data. It leaves prevLine empty
  // and headerShown 0, the state the search output starts from.
  memset(this, 0, sizeof *this);
  item = source;
}

BinaryTextExtractor::~BinaryTextExtractor() { memset(this, 0, sizeof *this); }

static bool isBlankOrTab(unsigned char c) { return c == ' ' || c == '\t'; }

static bool endsPhrase(unsigned char c) { return isBlankOrTab(c) || c == '.' || c == ',' || c == ';'; }

namespace {

// The state of one extraction run.
struct ExtractRun {
  char word[kExtractLineKeep + 1];
  int wordLength;
  int lineLength;  // the words' lengths plus one each; decides when a line is full
  int lineText;    // characters in the extractor's line buffer
  // The length a word needs to be kept: 1 at first, 3 once a nonprintable byte was met, 1 again
  // after a line is completed.
  int minWord;
  bool inBinary;
  bool prevBlank;
  int plainRun;
  int lineEnds;
  bool sawLineEnd;
};

}  // namespace

static void showScanProgress(Coi *item, int *reads, int64_t *shownTick) {
  // The clock is looked at on every 1001st read only, that is after at most 4,100,096 bytes.
  if (++*reads <= 1000) return;
  *reads = 0;
  int64_t now = getTickCount64();
  if (now - *shownTick <= 1000 || gOptions.quiet || !item->name()[0]) return;
  *shownTick = now;
  gStatusLine.setInfo("%u files, %u dirs", static_cast<unsigned>(gOptions.filesCounted),
                      static_cast<unsigned>(gOptions.dirsCounted));
  gStatusLine.set("scan", item->name(), nullptr, 2);
}

// The line limits keep every word: a word that no longer fits the kept part of the line
// goes out on the next line instead of being lost, so widths above the kept length work.
int BinaryTextExtractor::run(int mode) {
  ExtractRun s;
  memset(&s, 0, sizeof s);
  s.minWord = 1;
  line[0] = 0;
  int width = gOptions.binaryTextWidth;
  // Keeps a word within both the line width and the word buffer: width 80 gives 80, 0 gives 1 and
  // 300 gives 189.
  int wordLimit = width < 1 ? 1 : width < kExtractLineKeep ? width : kExtractLineKeep;
  unsigned char block[4096];
  int reads = 0;
  int64_t shownTick = getTickCount64();
  for (bool ended = false; !ended;) {
    int got = item->read(reinterpret_cast<char *>(block), sizeof block);
    // End of data and a failed read alike become one last zero byte, so the loop body runs once
    // more and flushes the pending word and line.
    if (got <= 0) {
      ended = true;
      block[0] = 0;
      got = 1;
    }
    showScanProgress(item, &reads, &shownTick);
    for (int i = 0; i < got; i++) {
      unsigned char c = block[i];
      bool eof = ended;
      bool isLf = c == '\n';
      bool wordEnd = eof || isLf;
      if (isLf) {
        s.lineEnds++;
        s.sawLineEnd = true;
      }
      bool binaryByte = gOptions.rewrap ? c == 0 : c < 0x20 || (c >= 0x80 && c < gHighCharThreshold);
      s.plainRun = c >= 0x20 && c <= 0x7F ? s.plainRun + 1 : 0;
      if (isPrintableChar(c) && !binaryByte) {
        if (s.inBinary) {
          s.inBinary = false;
          s.wordLength = 0;
        }
        if (!(isBlankOrTab(c) && s.prevBlank)) s.word[s.wordLength++] = static_cast<char>(c);
        // A word may contain blanks: it runs up to the limit, or from 20 characters on up to the
        // next blank or punctuation mark, so that lines tend to break between real words.
        if (s.wordLength >= wordLimit || (s.wordLength >= 20 && endsPhrase(c))) wordEnd = true;
      } else {
        if (!s.inBinary) wordEnd = true;
        s.inBinary = true;
        s.prevBlank = false;
        s.minWord = 3;
      }
      if (!wordEnd) {
        s.prevBlank = isBlankOrTab(c);
        continue;
      }
      // A control or high byte that closes a word has already set plainRun to 0, so the word's own
      // length decides: before a zero byte "ab" is dropped and "abc" kept. A line feed or the end
      // passes with any length, since it may have to complete the line.
      if (s.wordLength >= s.minWord || s.plainRun >= s.minWord || isLf || eof) {
        bool separator = !(endsPhrase(c) && !binaryByte) && !isLf && !eof;
        // Outside the search a line feed does not end the output line. It becomes one blank after
        // a word, and blank lines add no text.
        if (isLf && mode != kExtractSearch) separator = s.wordLength > 0 || s.plainRun > 0;
        // With 150 characters kept and a word of 45 coming, 195 exceeds 189, so the 150 go out
        // first. A word has at most 189 characters and therefore fits the emptied line.
        if (s.lineText > 0 && s.lineText + s.wordLength > kExtractLineKeep) {
          int rc = emitLine(line, mode, s.lineEnds, s.sawLineEnd);
          if (rc) return rc;
          s.lineText = s.lineLength = 0;
          line[0] = 0;
        }
        memcpy(line + s.lineText, s.word, s.wordLength);
        s.lineText += s.wordLength;
        line[s.lineText] = 0;
        s.lineLength += s.wordLength + 1;
        // The width tells when a line is full, not how long it can get. At width 40 a word of 22
        // makes lineLength 23 and a second one 46, so a line of 44 characters goes out.
        if (s.lineLength >= width || (isLf && mode == kExtractSearch) || eof) {
          int rc = emitLine(line, mode, s.lineEnds, s.sawLineEnd);
          if (rc) return rc;
          s.sawLineEnd = false;
          s.lineLength = s.lineText = s.plainRun = 0;
          line[0] = 0;
          s.minWord = 1;
        } else if (separator && s.lineText < kExtractLineKeep) {
          line[s.lineText++] = ' ';
          line[s.lineText] = 0;
        }
      }
      s.wordLength = 0;
      s.prevBlank = false;
    }
  }
  return 0;
}

int BinaryTextExtractor::emitLine(const char *text, int mode, int, bool sawLineEnd) {
  switch (mode) {
    case kExtractSnap: return emitSnapLine(text);
    case kExtractSearch: return emitSearchLine(text, sawLineEnd);
    default: return emitPrintLine(text);
  }
}

int BinaryTextExtractor::emitPrintLine(const char *text) {
  if (!gCommandChain.collectText) {
    gStatusLine.printf("%s\n", text);
    return 0;
  }
  // The marks run two positions past the text; a line of 189 characters takes 191 marks and a
  // terminator, within the 200 bytes of hitMarks.
  int length = static_cast<int>(strlen(text)) + 2;
  memset(hitMarks, 'f', length);
  hitMarks[length] = 0;
  gCommandChain.addText(text, hitMarks, 0);
  return 0;
}

int BinaryTextExtractor::emitSnapLine(const char *text) {
  if (!text[0] || text[0] == '\n') return 0;
  int length = static_cast<int>(strlen(text));
  int rc;
  // The quoted form is one apostrophe longer, which is why the buffer has a byte more than line
  // and length grows by one for the byte total.
  if (needsSnapQuote(text)) {
    char quoted[sizeof line + 1];
    quoted[0] = '\'';
    strcopy(quoted + 1, text, sizeof quoted - 1);
    rc = snapLine(quoted, 0, true);
    length++;
  } else {
    rc = snapLine(text, 0, true);
  }
  gSnapByteTotal += length;
  gOptions.snapLineCount++;
  // Merging the results lets a nonzero answer of the progress report end the run too.
  if (gProgressCallback && gSnapProgress.tick()) rc |= reportSnapProgress(item, nullptr);
  return rc;
}

// Marks the hits of every pattern word in text; false when a word is missing.
static bool markWords(const char *text, char *marks) {
  int length = static_cast<int>(strlen(text));
  memset(marks, ' ', length);
  marks[length] = 0;
  bool all = true;
  for (int column = 0; gGrepPatterns.hasText(column); column++) {
    const char *word = gGrepPatterns.text(column);
    int offset = 0;
    if (!findText(text, word, gOptions.caseSensitive, &offset)) {
      all = false;
      continue;
    }
    int wordLength = static_cast<int>(strlen(word));
    // Keeps the marks inside the text: offset 7 and a word of 5 in a text of 10 give 3 marks.
    memset(marks + offset, 'i', offset + wordLength <= length ? wordLength : length - offset);
  }
  return all;
}

void BinaryTextExtractor::printMarked(const char *prefix, const char *text) {
  char shown[sizeof hitMarks];
  int prefixLength = snprintf(shown, sizeof shown, "%s%s", prefix, text);
  // Prefix and text together must stay below 200 characters, or nothing is shown; 189 plus a
  // prefix of three makes 192. Subtracting the text's length leaves the prefix's, so the marks
  // line up with the text behind it.
  if (prefixLength >= static_cast<int>(sizeof shown)) return;
  prefixLength -= static_cast<int>(strlen(text));
  memset(hitMarks, ' ', prefixLength);
  markWords(text, hitMarks + prefixLength);
  if (gCommandChain.collectText)
    gCommandChain.addText(shown, hitMarks, 0);
  else
    printColored(shown, hitMarks, true);
}

// Every pattern word must occur, in this line or in the kept tail of the one before, in any order.
// Without pattern words each line is a hit.
int BinaryTextExtractor::emitSearchLine(const char *text, bool sawLineEnd) {
  bool found = true;
  bool prevHits = false;
  for (int column = 0; gGrepPatterns.hasText(column); column++) {
    const char *word = gGrepPatterns.text(column);
    int offset;
    if (findText(text, word, gOptions.caseSensitive, &offset)) continue;
    if (prevLine[0] && findText(prevLine, word, gOptions.caseSensitive, &offset)) {
      prevHits = true;
      continue;
    }
    found = false;
  }
  if (!found) {
    // Only a line cut by its width leaves a tail; after a line feed, words of separate lines must
    // not add up to one hit. Of 100 characters the last 80, from offset 20, are kept.
    prevLine[0] = 0;
    if (!sawLineEnd) {
      int length = static_cast<int>(strlen(text));
      strcopy(prevLine, text + (length > 80 ? length - 80 : 0), sizeof prevLine);
    }
    return 0;
  }
  gOptions.tool.hitFound = 1;
  if (gCommandChain.collectFiles) {
    gCommandChain.addOutFile(item);
    return 1;
  }
  if (gOptions.namesOnly) {
    if (gCommandChain.collectText)
      gCommandChain.addText(item->name(), "", 0);
    else
      printf("%s\n", item->name());
    return 1;
  }
  if (!headerShown && !gOptions.noFileNames) {
    headerShown = 1;
    if (gCommandChain.collectText) {
      char header[4100];
      snprintf(header, sizeof header, ":file %s", item->name());
      gCommandChain.addText(header, "", 0);
    } else {
      printx("<file>%s :<def>\n", item->name());
    }
  }
  if (!gOptions.justRc) {
    if (prevHits) printMarked(" / ", prevLine);
    printMarked("   ", text);
  }
  // A tail is dropped after a hit, so it cannot count toward the next one.
  prevLine[0] = 0;
  return gOptions.firstHit;
}
