/*
 * Turns one item at a time into snapfile text. snapFile picks the route: snapfiles are read back
 * or skipped, binary items (and others under rewrap) go to snapBinary, plain files to the
 * whole-file loader if one is set, and the rest through snapText. Text built here leaves through
 * snapLine, to the sink or a stream, and the sink's results are or-ed on the way back, where a
 * nonzero one ends the reading loop. The counters in gSnapProgress decide when reportSnapProgress
 * is called.
 */
#include "core/snapfile_writer.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/binary_text.h"
#include "core/coi.h"
#include "core/file_helpers.h"
#include "core/host_callbacks.h"
#include "core/init_order.h"
#include "core/masks.h"
#include "core/numbers.h"
#include "core/options.h"
#include "core/printers.h"
#include "core/read_ahead.h"
#include "core/snapfile_reader.h"
#include "core/status_line.h"
#include "core/strings.h"
#include "core/tree_walker.h"
#include "core/wide_paths.h"

PXK_LIB_GLOBAL SnapProgress gSnapProgress;
uint8_t gReadSnapfilesDirect = 0;

static const int kHeaderWidth = 78;
static const int kAttrSize = 41;
static const int kMemoSlotWidth = 5;
SnapProgress::SnapProgress() { reset(); }

void SnapProgress::reset() {
  memset(this, 0, sizeof *this);
  // The steps start at 1 so that the first file and the first skip are shown at once; memoSlot
  // starts at 2 so that the first extension goes to slot (2 + 1) % 3 = 0.
  fileStep = skipStep = 1;
  countdown = 10;
  memoSlot = 2;
}

void SnapProgress::markShown() {
  filesAtDisplay = static_cast<int32_t>(fileCount);
  skippedAtDisplay = static_cast<int32_t>(skipCount);
  displayTick = currentTick;
  countdown = 10;
}

// The clock is read only on every eleventh call, and a display is due when more than 1000 ms have
// passed since the last one. File, skip and line calls share the countdown.
bool SnapProgress::tick() {
  if (countdown-- > 0) return false;
  countdown = 10;
  currentTick = getTickCount64();
  if (currentTick - displayTick <= 1000) return false;
  markShown();
  return true;
}

bool SnapProgress::countFile() {
  fileCount++;
  // The distance between displays grows by one each time: with no other display in between, files
  // 1, 3, 6 and 10 are shown. Other displays move the base to the current count, so the equality
  // cannot be jumped over.
  if (static_cast<int32_t>(fileCount) != filesAtDisplay + fileStep) return tick();
  fileStep++;
  markShown();
  return true;
}

bool SnapProgress::countSkipped(const char *name) {
  skipCount++;
  const char *dot = strrchr(name, '.');
  const char *ext = dot ? dot : name;
  int extLength = static_cast<int>(strlen(ext));
  // At most four characters are kept: ".html" is remembered as "html", which leaves a spare byte
  // in its five-byte slot.
  if (extLength > 4) ext += extLength - 4;
  bool known = false;
  for (int slot = 0; slot < 3; slot++)
    known |= !strncmp(skippedExtMemo + slot * kMemoSlotWidth, ext, strlen(ext));
  if (!known) {
    memoSlot = (memoSlot + 1) % 3;
    char *slot = skippedExtMemo + memoSlot * kMemoSlotWidth;
    memset(slot, ' ', kMemoSlotWidth);
    memcpy(slot, ext, strlen(ext));
    // The slots are read as one string, so the last blank of the third slot gives way to the
    // terminator; until then the zeros from reset end the text.
    if (memoSlot == 2) slot[kMemoSlotWidth - 1] = 0;
  }
  if (static_cast<int32_t>(skipCount) != skippedAtDisplay + skipStep) return tick();
  skipStep++;
  markShown();
  return true;
}

void resetSnapProgress() {
  gSnapProgress.reset();
  gOptions.snapLineCount = 0;
}

bool snapProgressTick() { return gSnapProgress.tick(); }

int reportSnapProgress(Coi *item, const char *verb) {
  int megabytes = static_cast<int>(gSnapByteTotal / 1000000);
  if (gProgressCallback)
    return gProgressCallback(item, static_cast<int>(gSnapProgress.files()), gOptions.snapLineCount, megabytes,
                             static_cast<int>(gSnapProgress.skipped()), gSnapProgress.skippedExts());
  gStatusLine.setInfo("%u files, %u lines, %u mb", gSnapProgress.files(), static_cast<unsigned>(gOptions.snapLineCount),
                      static_cast<unsigned>(megabytes));
  // Flag 2 keeps the info text set just above, which a null info would otherwise clear.
  gStatusLine.set(verb ? verb : "snap", item ? item->name() : "", nullptr, 2);
  return 0;
}

int snapLine(const char *text, int length, bool addLineEnd) {
  if (gLineSink) return gLineSink(text, length, addLineEnd);
  FILE *out = gOptions.redirectFile ? gOptions.redirectFile : stdout;
  // Length 0 stands for a zero-terminated text, which is how headers, names and the closing empty
  // line are passed.
  if (length > 0)
    fwrite(text, 1, length, out);
  else
    fputs(text, out);
  if (addLineEnd) fputs(gOptions.lineEndText, out);
  return 0;
}

void setSnapAttributes(int bits) { gOptions.snapAttributes = gOptionsDefault.snapAttributes = bits; }

// Every text that needs the quote begins with ':'; the test runs for every line of a load.
bool needsSnapQuote(const char *text) {
  return text[0] == ':' && (isSnapfileHeader(text) || startsWith(text, kSnapPrefix));
}

bool isBlankPrefix(const char *text, int n) {
  for (int i = 0; i < n && text[i]; i++)
    if (text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '\n') return false;
  return true;
}

// A zero byte among the first 20520 marks the file as binary; an empty or unreadable file counts
// as not binary.
bool isBinaryPath(const char *path) {
  FILE *file = openFile(path, "rb");
  if (!file) return false;
  static const int kProbe = 20520;
  char *bytes = static_cast<char *>(malloc(kProbe));
  size_t got = bytes ? fread(bytes, 1, kProbe, file) : 0;
  fclose(file);
  bool binary = got && memchr(bytes, 0, got);
  free(bytes);
  return binary;
}

int SnapLineReader::next() {
  for (;;) {
    int n = item->readLine(buffer, kSnapLineBuffer);
    if (n <= 0) return 0;
    bool lineEndOnly = n == 1 && buffer[0] == '\n';
    // A line of exactly 4086 characters arrives as a full piece and then a lone LF. The piece was
    // already given a line end on output, so passing the LF on would add an empty line.
    if (pieceOpen && lineEndOnly) {
      pieceOpen = 0;
      continue;
    }
    if (pieceOpen)
      printWarning("max line length %d reached, splitting. file %s, line %d\n", kSnapLineBuffer, item->name(),
                   static_cast<int>(lineNumber));
    else
      lineNumber++;
    pieceOpen = n >= kSnapPieceLength && buffer[n - 1] != '\n';
    return n;
  }
}

static void appendAttr(char *attrs, const char *format, const char *value, const char *suffix) {
  char part[kAttrSize];
  snprintf(part, sizeof part, format, value, suffix);
  strcopy(attrs + strlen(attrs), part, kSnapHeaderSize - static_cast<int>(strlen(attrs)));
}

// The whole-file loader reads files by name as they are: entries, URLs and UTF-16 texts
// go line by line.
static bool isPlainTextFile(Coi *item) {
  return !item->archiveEntryKind() && !item->isNet() && !item->utf16Kind();
}

void buildSnapHeader(Coi *item, char *out, int size) {
  int bits = gOptions.snapAttributes;
  if (!bits) {
    strcopy(out, kSnapPrefix, size);
    return;
  }
  char attrs[kSnapHeaderSize] = "";
  if (bits & 1) appendAttr(attrs, " mtime=%s%s", numToDec(item->time()), "");
  if (bits & 2) appendAttr(attrs, " size=%s%s", numToDec(item->size()), "");
  if ((bits & 4) && item->utf16Kind())
    appendAttr(attrs, " code=utf16%s%s", item->utf16Kind() == kUtf16LittleEndian ? "le" : "be", "");
  const char *webrc = item->headerValue("webrc");
  if (webrc) appendAttr(attrs, " content=%s%s", webrc, atoi(webrc) >= 400 ? "_error_page" : "");
  char line[kSnapHeaderSize];
  // The attributes are pushed right to end at column 78: 10 characters of them get 78 - 6 - 10 =
  // 62 blanks in front. When they are too long for that, they follow the prefix directly.
  int blanks = kHeaderWidth - kSnapPrefixLength - static_cast<int>(strlen(attrs));
  snprintf(line, sizeof line, "%s%*s%s", kSnapPrefix, blanks > 0 ? blanks : 0, "", attrs);
  strcopy(out, line, size);
}

// A line end or other control character inside a name (an archive entry or a listing can
// carry one) would split the name line and could forge a header line.
void buildSnapNameLine(Coi *item, char *out, int size) {
  strcopy(out, item->name(), size);
  for (char *c = out; *c; c++)
    if (static_cast<unsigned char>(*c) < 0x20) *c = '_';
}

// Shared by all snapText calls, so only one text can be read at a time; the extra byte makes room
// for the quote put before a line.
static char gSnapLineBuffer[kSnapLineBuffer + 1];

static int emitHeaderAndName(Coi *item, const char *header) {
  char name[kSnapLineBuffer];
  buildSnapNameLine(item, name, sizeof name);
  int rc = snapLine(header, 0, true);
  return rc | snapLine(name, 0, true);
}

// Pieces end after their last blank, TAB or comma; a piece and its line end fit the width.
static int snapWrapped(const char *text, int n, int width) {
  int room = width > 1 ? width - 1 : 1;
  int rc = 0;
  for (int start = 0; start < n;) {
    int length = n - start;
    if (length > room) {
      length = room;
      // Width 10 leaves room 9: "alpha beta gamma" goes out as "alpha ", "beta " and "gamma".
      // Without a blank, TAB or comma in reach the piece is cut at the full room.
      for (int i = room; i > 0; i--) {
        char c = text[start + i - 1];
        if (c == ' ' || c == '\t' || c == ',') {
          length = i;
          break;
        }
      }
    }
    bool last = start + length >= n;
    // A blank piece of fewer than five characters is dropped, such as the lone LF left after a
    // cut; the piece before it was not the last and so was given its own line end.
    if (length >= 5 || !isBlankPrefix(text + start, length))
      rc |= snapLine(text + start, length, !last || text[n - 1] != '\n');
    start += length;
  }
  return rc;
}

// A taken binary file (or any file with rewrap) goes through the binary text extractor.
static int snapBinary(Coi *item, const char *header, bool binary, bool *taken) {
  bool take = gOptions.includeBinary || gWalkingExplicitFiles || (!binary && gOptions.rewrap) ||
              matchFileMasks(item->namePart()) > 1;
  // The filter is asked only about files that would be taken, and its veto counts as a skip here.
  if (take && gFileFilterCallback && gFileFilterCallback(item->name())) take = false;
  *taken = take;
  if (!take) return gSnapProgress.countSkipped(item->name()) ? reportSnapProgress(item, "skip") : 0;
  if (item->open("rb")) {
    printWarning("cannot read.23: %s%s\n", item->name(), item->errorText());
    return 0;
  }
  int rc = emitHeaderAndName(item, header);
  if (!rc) {
    BinaryTextExtractor extractor(item);
    rc = extractor.run(kExtractSnap);
  }
  item->close();
  return rc ? rc : snapLine("", 0, true);
}

// *lineCount receives the number of lines read; a file without lines adds nothing to the
// stream, so that the file before it keeps its own lines.
static int snapText(Coi *item, const char *header, int *lineCount) {
  if (item->open("rb")) {
    printWarning("cannot read.24: %s%s\n", item->name(), item->errorText());
    return 0;
  }
  char *buffer = gSnapLineBuffer;
  SnapLineReader reader(item, buffer);
  int rc = 0;
  int n = 0;
  while (!rc && (n = reader.next()) > 0) {
    gOptions.snapLineCount++;
    if (needsSnapQuote(buffer)) {
      memmove(buffer + 1, buffer, n + 1);
      buffer[0] = '\'';
      n++;
    }
    if (++*lineCount == 1) rc |= emitHeaderAndName(item, header);
    if (gOptions.wrapWidth > 0 && n > gOptions.wrapWidth)
      rc |= snapWrapped(buffer, n, gOptions.wrapWidth);
    else
      rc |= snapLine(buffer, n, buffer[n - 1] != '\n');
    gSnapByteTotal += n;
    if (gSnapProgress.tick()) rc |= reportSnapProgress(item, nullptr);
  }
  item->close();
  return *lineCount ? rc | snapLine("", 0, true) : rc;
}

int snapFile(Coi *item) {
  ContentDropGuard dropContent(item);
  holdWholeFile(item);
  bool binary = item->isBinaryFile();
  if (item->isSnapfile()) {
    if (gReadSnapfilesDirect) return readSnapFile(item);
    printNote("skipping snap file: %s\n", item->name());
    return 0;
  }
  char header[kSnapHeaderSize];
  buildSnapHeader(item, header, sizeof header);
  int rc;
  // -1 means that this route counts no lines; 0 after snapText marks a file that gave none and is
  // therefore left out of the file count.
  int lineCount = -1;
  if (binary || gOptions.rewrap) {
    bool taken;
    rc = snapBinary(item, header, binary, &taken);
    if (!taken) return rc;
  } else if (gWholeFileLoader && isPlainTextFile(item)) {
    int64_t lines = 0, bytes = 0;
    rc = gWholeFileLoader(item->name(), &lines, &bytes);
    gOptions.snapLineCount += static_cast<int32_t>(lines);
    gSnapByteTotal += bytes;
  } else {
    if (gFileFilterCallback && gFileFilterCallback(item->name())) return 1;
    lineCount = 0;
    rc = snapText(item, header, &lineCount);
  }
  if (lineCount == 0 || rc >= gOptions.stopCode) return rc;
  return gSnapProgress.countFile() ? rc | reportSnapProgress(item, nullptr) : rc;
}
