/*
 * Holds a text in one growable buffer and gives access to it by line. Adding runs through
 * openForAdding, append for each line and then close, which trims the buffer and calls indexLines.
 * Indexing turns line feeds into zeros, records line starts and attribute words, and reads the
 * header fields when the owner has a prefix. loadFile takes a disk file down this whole path,
 * while loadFromMemory takes over a ready buffer and goes straight to indexing. While a block is
 * open its line lookups give placeholders, because the index no longer fits the text.
 */
#include "store/text_block.h"

#include "settings/code_pages.h"
#include "log/message_log.h"
#include "store/text_set.h"
#include "core/file_status.h"
#include "core/masks.h"
#include "core/numbers.h"
#include "core/snapfile_writer.h"
#include "core/tree_walker.h"
#include "core/wide_paths.h"
#include "store/syntax_type.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

uint8_t gColorTextMode;

// Line scanning works a machine word at a time; a line feed byte shows up as a zero in w ^ kLf.
typedef uintptr_t Word;
// Dividing all ones by 255 leaves 1 in every byte, whether a word has four bytes or eight; the two
// products repeat 0x80 and the line feed the same way.
static const Word kOnes = ~(Word)0 / 255;
static const Word kHighBits = kOnes * 0x80;
static const Word kLineFeeds = kOnes * '\n';

static inline bool hasLineFeed(Word w) {
  Word x = w ^ kLineFeeds;
  // Subtracting 1 from a zero byte sets its top bit, and ~x rules out bytes that had it set
  // before. A borrow can mark a higher byte as well, so the result tells that a line feed is
  // there, not where.
  return ((x - kOnes) & ~x & kHighBits) != 0;
}

static int64_t countLineFeeds(const char *p, int64_t n) {
  int64_t count = 0, i = 0;
  const Word low7 = kOnes * 0x7F;
  while (i + (int64_t)sizeof(Word) <= n) {
    // Per-byte counters of one batch stay below 256.
    Word lanes = 0;
    for (int k = 0; k < 255 && i + (int64_t)sizeof(Word) <= n; k++, i += sizeof(Word)) {
      Word w;
      memcpy(&w, p + i, sizeof w);
      Word x = w ^ kLineFeeds;
      // Adding 0x7F to the low seven bits carries into the top bit unless they are all zero, so
      // after the complement just the line feed bytes hold 0x80, shifted down to 1. No carry
      // leaves its byte, which makes the count exact.
      lanes += ~(((x & low7) + low7) | x | low7) >> 7;
    }
    for (unsigned b = 0; b < sizeof(Word); b++) count += (lanes >> (8 * b)) & 0xFF;
  }
  for (; i < n; i++) count += p[i] == '\n';
  return count;
}

// Finds the line feed that ends the line at p (or end); ORs the class words of the line's
// characters into *mask when classWords is given.
static char *scanLine(char *p, char *end, const uint32_t *classWords, uint32_t *mask) {
  uint32_t m0 = 0, m1 = 0;
  while (end - p >= (ptrdiff_t)sizeof(Word)) {
    Word w;
    memcpy(&w, p, sizeof w);
    if (hasLineFeed(w)) break;
    if (classWords)
      for (unsigned b = 0; b < sizeof(Word); b += 2) {
        m0 |= classWords[(w >> (8 * b)) & 0xFF];
        m1 |= classWords[(w >> (8 * b + 8)) & 0xFF];
      }
    p += sizeof w;
  }
  // Handles the word that holds the line feed and the last few bytes of the text. Going byte by
  // byte keeps characters after the line feed out of the mask.
  while (p < end && *p != '\n') {
    if (classWords) m0 |= classWords[(unsigned char)*p];
    p++;
  }
  if (classWords) *mask = m0 | m1;
  return p;
}

TextBlock::TextBlock(TextSet *newOwner) {
  memset((void *)this, 0, sizeof *this);
  attach(newOwner);
}

TextBlock::~TextBlock() { reset(0); }

void TextBlock::attach(TextSet *newOwner) {
  owner = newOwner;
  languageCache = -1;
  wrapWidth = -1;
  rewrapped = 0;
}

// Level 0 drops the name too, level 1 keeps the name, the wrap state and the remote mark, and
// level 2 also keeps the file time and sizes. Owner and attachment survive at every level. Zeroing
// the rest leaves null pointers, so a second reset frees nothing twice.
void TextBlock::reset(int level) {
  free(lineGroups);
  free(lineDeltas);
  free(attrWords);
  if (ownsText) free(text);
  free(shadowText);
  if (level < 1) free(nameText);
  TextSet *keptOwner = owner;
  TextAttachment *keptAttachment = attachment;
  char *keptName = nameText;
  int32_t keptWrapWidth = wrapWidth;
  uint8_t keptRewrapped = rewrapped, keptRemote = remote;
  int64_t keptTime = fileTime, keptSize = fileSize, keptObserved = observedSize;
  memset((void *)this, 0, sizeof *this);
  owner = keptOwner;
  attachment = keptAttachment;
  if (level >= 1) {
    nameText = keptName;
    wrapWidth = keptWrapWidth;
    rewrapped = keptRewrapped;
    remote = keptRemote;
  }
  if (level >= 2) {
    fileTime = keptTime;
    fileSize = keptSize;
    observedSize = keptObserved;
  }
  languageCache = -1;
}

// The copy is made before the old name is freed, so newName may be the block's own name, and the
// old name stays when memory runs out.
int TextBlock::setName(const char *newName) {
  char *copy = nullptr;
  if (newName) {
    size_t size = strlen(newName) + 1;
    copy = (char *)malloc(size);
    if (!copy) return reportOutOfMemory(5012, 999) + 9;
    memcpy(copy, newName, size);
  }
  free(nameText);
  nameText = copy;
  return 0;
}

int TextBlock::openForAdding() {
  if (open) return logError(0, "text block opened twice for adding") + 9;
  // Indexing ended each line with a zero. These become line feeds again, because close counts and
  // cuts the lines at line feeds.
  for (int64_t i = 0; i < length; i++)
    if (!text[i]) text[i] = '\n';
  if (text) text[length] = 0;
  open = 1;
  return 0;
}

// Needs at least six bytes beyond the text. A borrowed text is copied and left to its holder, and
// from then on the block owns its buffer. When the allocation fails, the old buffer and capacity
// stay as they were.
int TextBlock::reserve(int64_t newCapacity) {
  if (newCapacity < length + 6) return logError(0, "int. #2912281") + 9;
  char *buffer;
  if (ownsText) {
    buffer = (char *)realloc(text, (size_t)newCapacity);
  } else {
    buffer = (char *)malloc((size_t)newCapacity);
    if (buffer && text) memcpy(buffer, text, (size_t)length);
  }
  if (!buffer) return reportOutOfMemory(5309, newCapacity) + 9;
  buffer[length] = 0;
  text = buffer;
  capacity = newCapacity;
  ownsText = 1;
  return 0;
}

int TextBlock::append(const char *line, bool blankEnd, int64_t lineLength) {
  if (!open) return logError(0, "add on non-open textblock") + 9;
  lineCount++;
  if (lineLength < 0) lineLength = (int64_t)strlen(line);
  // The 20 bytes held back leave room for the added blank, the line feed and the closing zero.
  if (capacity == 0 || length + lineLength > capacity - 20) {
    int64_t extra = 4096;
    // The old capacity counts double, or one and a half times from 300,000,000 on. A first line of
    // 50 bytes reserves 50 + 10 + 4096 = 4156; the next growth for such a line reserves 50 + 10 +
    // 8312 = 8372.
    if (length > 0) extra = capacity < 300000000 ? capacity * 20 / 10 : capacity * 15 / 10;
    if (reserve(lineLength + 10 + extra)) return 9;
  }
  if (lineLength + length > capacity) return logError(0, "internal #79272301") + 9;
  memcpy(text + length, line, (size_t)lineLength);
  int64_t start = length;
  length += lineLength;
  bool endDone = false;
  if (blankEnd && length > 0) {
    int64_t j = length;
    while (j > start && text[j - 1] == '\n') j--;
    // With blankEnd, "ab" and "ab\n" both become "ab \n", and an empty line becomes " \n". A line
    // that already has its blank gets only a missing line feed further down.
    if (j == 0 || text[j - 1] != ' ') {
      if (j < length)
        text[length - 1] = ' ';
      else
        text[length++] = ' ';
      text[length++] = '\n';
      endDone = true;
    }
  }
  if (!endDone && !(lineLength > 0 && line[lineLength - 1] == '\n')) text[length++] = '\n';
  text[length] = 0;
  return 0;
}

int TextBlock::close() {
  if (!open) return logError(0, "close on closed text block") + 9;
  open = 0;
  // Gives back the unused growth room. The result can be ignored, since a failed reserve leaves
  // the text in place; once memory has run out it is not tried.
  if (!gOutOfMemory.load(std::memory_order_relaxed) && capacity != length + 10) reserve(length + 10);
  bool gotFileFields = false;
  if (indexLines(&gotFileFields)) return 9;
  // The disk is asked only when the header lacked a time or a size, and not at all for clipboard
  // or remote blocks, whose names stand for no local file to compare with.
  if (gotFileFields || clipboard || remote) return 0;
  if (gVerbose.trace && nameText && strstr(nameText, "\\\\")) {
    size_t n = strlen(nameText);
    logMessage("[note] readfs: %s", nameText + (n > 40 ? n - 40 : 0));
  }
  refreshFileStat();
  return 0;
}

// Cuts the text into lines: line feeds become zeros, and in colour text only the text lines
// (not their attribute lines) are recorded. With classes the attribute words get the lines'
// character classes.
int TextBlock::recordLines(bool classes) {
  const uint32_t *classWords = classes ? gCodePageTable.classWords : nullptr;
  bool colour = interleavedColor != 0;
  int64_t parity = colour && text && isInterleavedAttrText(text) ? 1 : 0;
  char *p = text, *end = text + length;
  int recorded = 0;
  for (int64_t bufferLine = 0; p < end; bufferLine++) {
    char *start = p;
    uint32_t mask = 0;
    p = scanLine(p, end, classWords, &mask);
    if (p == end) {
      // A last line without a line feed is dropped in colour text but recorded in plain text,
      // where the zero after the text ends it.
      if (colour) {
        logMessage("[info] wrong color text ending");
        break;
      }
    } else {
      *p++ = 0;
      if (colour && (bufferLine & 1) != parity) continue;
    }
    if (!recordLineStart(recorded, static_cast<uint32_t>(start - text))) return -1;
    attrWords[recorded] = mask;
    recorded++;
  }
  return recorded;
}

static const int kLineGroupShift = 6;
static const uint32_t kMaxLineDelta = 0xFFFF;

bool TextBlock::recordLineStart(int index, uint32_t offset) {
  if (!lineDeltas) {
    lineGroups[index] = offset;
    return true;
  }
  if (!(index & ((1 << lineShift) - 1))) lineGroups[index >> lineShift] = offset;
  uint32_t delta = offset - lineGroups[index >> lineShift];
  if (delta <= kMaxLineDelta) {
    lineDeltas[index] = static_cast<uint16_t>(delta);
    return true;
  }
  if (!widenLineTable(index)) return false;
  lineGroups[index] = offset;
  return true;
}

// Long lines: every line gets a full offset, the ones recorded so far too.
bool TextBlock::widenLineTable(int recorded) {
  uint32_t *offsets = (uint32_t *)malloc((size_t)lineSlots * sizeof *offsets);
  if (!offsets) {
    reportOutOfMemory(5363, (int64_t)lineSlots * sizeof *offsets);
    return false;
  }
  // Reads the old groups and deltas with the old lineShift, so this must come before the tables
  // are freed and the shift becomes 0.
  for (int i = 0; i < recorded; i++) offsets[i] = lineGroups[i >> lineShift] + lineDeltas[i];
  free(lineGroups);
  free(lineDeltas);
  lineGroups = offsets;
  lineDeltas = nullptr;
  lineShift = 0;
  return true;
}

int64_t TextBlock::lineTableBytes() const {
  int64_t groups = lineGroups ? ((int64_t)(lineSlots >> lineShift) + 1) * (int64_t)sizeof *lineGroups : 0;
  int64_t deltas = lineDeltas ? (int64_t)lineSlots * (int64_t)sizeof *lineDeltas : 0;
  return groups + deltas + (attrWords ? (int64_t)lineSlots * (int64_t)sizeof *attrWords : 0);
}

// Reads the "mtime=" or "size=" field of a header line; an owned buffer has the field blanked.
static bool takeHeaderField(char *line, const char *key, bool blank, int64_t *value) {
  char *field = strstr(line, key);
  if (!field) return false;
  char *number = field + strlen(key);
  *value = parseNum64Any(number);
  if (blank) {
    char *stop = number;
    while (*stop && *stop != ' ' && *stop != '\t') stop++;
    // Writing blanks over the field instead of cutting it out keeps the line's length, so the
    // recorded offsets of the later lines still hold.
    memset(field, ' ', stop - field);
  }
  return true;
}

// Reads the file fields and the name from each prefix line and gives every line of a file
// that file's syntax type.
int TextBlock::readHeaderFields(bool *gotFileFields) {
  uint8_t inUse, namesOnPrefixLine;
  const char *prefix = owner->linePrefix(&inUse, &namesOnPrefixLine);
  size_t prefixLength = strlen(prefix);
  bool timeFound = false, sizeFound = false;
  uint32_t type = 0;
  for (int j = 0; j < lineCount; j++) {
    char *line = lineStart(j);
    if (line[0] == prefix[0] && strncmp(line, prefix, prefixLength) == 0) {
      int64_t value;
      // A time of 0 counts as missing, while a size of 0 is a valid empty file.
      if (takeHeaderField(line, "mtime=", ownsText, &value) && value > 0) {
        fileTime = value;
        timeFound = true;
      }
      if (takeHeaderField(line, "size=", ownsText, &value)) {
        fileSize = observedSize = value;
        sizeFound = true;
      }
      if (j + 2 < lineCount) {
        const char *nameLineText = namesOnPrefixLine ? line + prefixLength : lineStart(j + 1);
        const char *firstText = lineStart(namesOnPrefixLine ? j + 1 : j + 2);
        // Only a block without a name takes one from its header; with several files in one block,
        // the first usable header names it.
        if (!nameText) {
          size_t n = strlen(nameLineText);
          while (n > 0 && nameLineText[n - 1] == ' ') n--;
          nameText = (char *)malloc(n + 1);
          if (!nameText) return reportOutOfMemory(5476, (int64_t)n + 1) + 9;
          memcpy(nameText, nameLineText, n);
          nameText[n] = 0;
        }
        type = (uint32_t)syntaxTypeOf(nameLineText, firstText);
      }
    }
    // The type carries on from line to line until a later prefix line changes it; lines before the
    // first prefix line get 0.
    attrWords[j] |= type;
  }
  if (gotFileFields) *gotFileFields = timeFound && sizeFound;
  return 0;
}

// Expects line feeds still in the text, since the table size comes from counting them. Replaces
// the old tables and the line count kept by append. When an allocation fails, lineCount stays 0
// and the lookups find no line.
int TextBlock::indexLines(bool *gotFileFields) {
  if (gotFileFields) *gotFileFields = false;
  // Line offsets are 32 bits wide: a text is one file, and no 32-bit process holds 4 GB.
  if (length > (int64_t)UINT32_MAX) return logError(0, "text of 4 GB or more, not indexed: %s", nameText) + 9;
  int64_t feeds = countLineFeeds(text, length);
  free(lineGroups);
  free(lineDeltas);
  free(attrWords);
  lineGroups = nullptr;
  lineDeltas = nullptr;
  attrWords = nullptr;
  lineCount = 0;
  // There is at most one more line than there are line feeds, so the tables need no bounds check
  // while recording. With 190 line feeds there are 200 slots and (200 >> 6) + 1 = 4 groups.
  lineSlots = (int32_t)feeds + 10;
  lineShift = kLineGroupShift;
  size_t groups = ((size_t)lineSlots >> lineShift) + 1;
  lineGroups = (uint32_t *)calloc(groups, sizeof *lineGroups);
  if (!lineGroups) return reportOutOfMemory(5359, (int64_t)(groups * sizeof *lineGroups)) + 9;
  lineDeltas = (uint16_t *)calloc(lineSlots, sizeof *lineDeltas);
  if (!lineDeltas) return reportOutOfMemory(5359, (int64_t)lineSlots * sizeof *lineDeltas) + 9;
  attrWords = (uint32_t *)calloc(lineSlots, sizeof *attrWords);
  if (!attrWords) return reportOutOfMemory(5362, (int64_t)lineSlots * sizeof *attrWords) + 9;
  interleavedColor = owner ? owner->interleavedColor : 0;
  bool prefixed = owner && owner->prefixLength > 0;
  int recorded = recordLines(prefixed);
  if (recorded < 0) return 9;
  lineCount = recorded;
  return prefixed ? readHeaderFields(gotFileFields) : 0;
}

bool TextBlock::hasLine(int index) const {
  // As unsigned, a negative index turns into a huge one and fails the same comparison.
  return (uint32_t)index < (uint32_t)lineCount && lineGroups && !open;
}

const char *TextBlock::line(int index) const { return hasLine(index) ? lineStart(index) : "[null2]"; }

const char *TextBlock::lineWithAttr(int index, uint32_t *attr) const {
  if (!hasLine(index)) {
    *attr = 0;
    return "[null9]";
  }
  *attr = attrWords[index];
  return lineStart(index);
}

// Never returns null: an index without a line gets the shared spare word, so what is written there
// belongs to no line.
uint32_t *TextBlock::attrPointer(int index) { return hasLine(index) ? &attrWords[index] : &spareAttr[0]; }

// Searches the ascending line starts by halving. Only a pointer to the very start of a recorded
// line is found; one into the middle of a line gives -1. The result is the local index plus
// firstLine.
int TextBlock::globalLineOf(const char *pointer) const {
  if (!text || pointer < text || pointer >= text + length || !lineGroups || open) return -1;
  int low = 0, high = lineCount;
  while (low < high) {
    int middle = low + (high - low) / 2;
    if (lineStart(middle) < pointer)
      low = middle + 1;
    else
      high = middle;
  }
  if (low < lineCount && lineStart(low) == pointer) return firstLine + low;
  if (gVerbose.trace) logMessage("optim.2 tmis");
  return -1;
}

// Leaves out the prefix line, the name line and the closing empty line that loadFile adds: a file
// of 5 lines is stored as 8.
int TextBlock::contentLineCount() const { return lineCount > 3 ? lineCount - 3 : 0; }

static bool startsWithPrefix(const char *line, const TextSet *set) {
  return strncmp(line, set->prefix, set->prefixLength) == 0;
}

// The local line of the block's prefix line: 0, or 1 when line 0 lacks the prefix.
int TextBlock::prefixLineOffset(const char *fileName, bool withFirstLine) const {
  if (startsWithPrefix(line(0), owner)) return 0;
  if (fileName && !startsWithPrefix(line(1), owner)) {
    if (withFirstLine)
      logMessage("[blue] no prefix on %s ll=%ld", fileName, (long)firstLine);
    else
      logMessage("[blue] no prefix on %s", fileName);
  }
  return 1;
}

// Gives the number of the prefix line itself, counted from firstLine, or 0 when the owner has no
// prefix.
int TextBlock::nameLine(const char *fileName) const {
  if (!owner || owner->prefixLength == 0) return 0;
  return firstLine + prefixLineOffset(fileName, false);
}

int TextBlock::firstContentLine(const char *fileName) const {
  if (!owner || owner->prefixLength == 0) return 0;
  int k = prefixLineOffset(fileName, true);
  if (owner->nameOnPrefixLine || k + 1 >= lineCount) return firstLine + k;
  return firstLine + k + 1;
}

// Returns 1 and keeps the recorded time and sizes when there is no name or the status cannot be
// read.
int TextBlock::refreshFileStat() {
  if (!nameText) return 1;
  int folder, readable, writable;
  int64_t mtime, size;
  if (getFileStat(nameText, &folder, &readable, &writable, &mtime, &size, nullptr, nullptr, 0, 0)) return 1;
  fileTime = mtime;
  fileSize = observedSize = size;
  return 0;
}

// Returns 1 for a change and puts the reason in *code, which stays untouched when the status
// cannot be read though the file is not gone. Any other time counts as a change, an older one too.
// The recorded time and size are not updated, so the same change is reported again until they are
// refreshed.
int TextBlock::fileChanged(int *code) {
  if (!nameText) {
    *code = 1;
    return 0;
  }
  // A local file of the same name is another file.
  if (remote) {
    *code = 8;
    return 0;
  }
  if (fileTime <= 0) {
    *code = 2;
    return 0;
  }
  observedSize = fileSize;
  int folder, readable, writable;
  int64_t mtime, size;
  if (getFileStat(nameText, &folder, &readable, &writable, &mtime, &size, nullptr, nullptr, 0, 0)) {
    // A deleted file is a change the reload must report; a status that cannot be read now
    // (a share away for a moment) is not.
    if (!fileIsGone(nameText)) return 0;
    *code = 7;
    return 1;
  }
  observedSize = size;
  if (mtime <= 0) {
    *code = 3;
    return 0;
  }
  if (mtime != fileTime) {
    *code = 4;
    return 1;
  }
  if (size != fileSize) {
    *code = 5;
    return 1;
  }
  *code = 6;
  return 0;
}

// Reads a whole file into a buffer of its size plus one; null when it cannot be read.
static char *readWholeFile(const char *fileName, int64_t *size, int *status) {
  FILE *file = openFile(fileName, "rb");
  *status = 5;
  if (!file) return nullptr;
  char *content = nullptr;
  // Status 5 stands for a file that cannot be opened, measured or read in full; only a failed
  // allocation gives another one.
  if (_fseeki64(file, 0, SEEK_END) == 0 && (*size = _ftelli64(file)) >= 0 && _fseeki64(file, 0, SEEK_SET) == 0) {
    if (*size < (int64_t)(SIZE_MAX / 2)) content = (char *)malloc((size_t)*size + 1);
    if (!content) {
      *status = reportOutOfMemory(5313, *size + 1) + 9;
    } else if ((int64_t)fread(content, 1, (size_t)*size, file) != *size) {
      free(content);
      content = nullptr;
    }
  }
  fclose(file);
  return content;
}

// The file is read before the reset, so an unreadable one leaves the block as it was. fileName
// must not be the block's own nameText, which reset(0) frees before setName copies it.
int TextBlock::loadFile(const char *fileName) {
  int64_t size = 0;
  int status;
  char *content = readWholeFile(fileName, &size, &status);
  if (!content) return status;
  // The store's line form: no carriage returns, no zero bytes inside the text.
  int64_t kept = 0;
  for (int64_t i = 0; i < size; i++) {
    char c = content[i];
    if (c == '\r') continue;
    content[kept++] = c == 0 || c == 0x1A ? '.' : c;
  }
  content[kept] = 0;
  reset(0);
  status = setName(fileName);
  if (!status) status = openForAdding();
  // Counts one added blank per line feed, so that the appends seldom have to grow the buffer;
  // quoted lines may still make it grow.
  if (!status) status = reserve(kept + countLineFeeds(content, kept) + strlen(owner->prefix) + strlen(fileName) + 64);
  if (!status) status = append(owner->prefix, true);
  if (!status) status = append(fileName, true);
  for (int64_t start = 0; !status && start < kept;) {
    const char *lineFeed = (const char *)memchr(content + start, '\n', (size_t)(kept - start));
    int64_t stop = lineFeed ? lineFeed - content : kept;
    // A text line must never read as a file start or a collection header.
    if (needsSnapQuote(content + start))
      status = append(("'" + std::string(content + start, (size_t)(stop - start))).c_str(), true);
    else
      status = append(content + start, true, stop - start);
    start = stop + 1;
  }
  free(content);
  if (!status) status = append("", true);
  if (status) {
    // close is not reached on this path, so the block is marked as no longer open here; it has no
    // line index.
    open = 0;
    return status;
  }
  return close();
}

// The buffer must come from malloc, have room for a zero after its text and begin with ":file:".
// The block takes it over; when the format is wrong or the copy cannot be allocated, it stays with
// the caller.
int TextBlock::loadFromMemory(const char *newName, char *buffer, int64_t bufferLength, int64_t bufferCapacity) {
  if (strncmp(buffer, ":file:", 6) != 0) return logError(0, "wrong text format while loading") + 9;
  int64_t feeds = 0, lone = 0;
  for (int64_t i = 0; i < bufferLength; i++)
    if (buffer[i] == '\n') {
      feeds++;
      if (i == 0 || buffer[i - 1] != '\r') lone++;
    }
  if (lone > 0) {
    int64_t newCapacity = feeds + bufferCapacity + 10;
    char *copy = (char *)malloc((size_t)newCapacity);
    if (!copy) return logError(0, "out of mem while loading (%ld)", (long)newCapacity) + 9;
    int64_t n = 0;
    for (int64_t i = 0; i < bufferLength; i++) {
      // A lone line feed gets a blank in front, and the carriage return of a pair is turned into
      // one below: "a\nb\r\n" ends up as "a \nb \n".
      if (buffer[i] == '\n' && (i == 0 || buffer[i - 1] != '\r')) copy[n++] = ' ';
      copy[n++] = buffer[i];
    }
    free(buffer);
    buffer = copy;
    bufferLength = n;
    bufferCapacity = newCapacity;
  }
  buffer[bufferLength] = 0;
  reset(0);
  if (setName(newName)) return reportOutOfMemory(5071, -1) + 9;
  text = buffer;
  ownsText = 1;
  length = bufferLength;
  capacity = bufferCapacity;
  for (char *p = text; *p; p++)
    if (*p == '\r') *p = ' ';
  return indexLines();
}

int TextBlock::reindexAfterReload() {
  if (!text || length == 0) {
    static const char kFailed[] = "[failed to reload]\n";
    if (reserve(sizeof kFailed + 10)) return 9;
    memcpy(text, kFailed, sizeof kFailed);
    // The zero is copied but not counted, so the text stays terminated while length covers just
    // the line.
    length = sizeof kFailed - 1;
  }
  refreshFileStat();
  return indexLines();
}

int TextBlock::addHeaderLines() {
  if (lineCount >= 2) return 0;
  if (text && isBlankText(text)) {
    length = 0;
    text[0] = 0;
    lineCount = 0;
  }
  int status = append(owner->prefix, true);
  if (!status) status = append(nameText ? nameText : "// tmp", true);
  if (!status) status = append(" ", true);
  return status;
}

// 0 without an attachment, 1 with an unmodified one, 2 with a modified one.
int TextBlock::attachmentState() const {
  if (!attachment) return 0;
  return attachment->modified ? 2 : 1;
}

// An empty text counts as blank too.
bool isBlankText(const char *text) {
  return text[strspn(text, " \t\r\n")] == 0;
}
