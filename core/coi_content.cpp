#include "core/coi_content.h"

#include <windows.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/byte_order.h"
#include "core/chunked_io.h"
#include "core/coi.h"
#include "core/content_cache.h"
#include "core/general_options.h"
#include "core/masks.h"
#include "core/numbers.h"
#include "core/options.h"
#include "core/printers.h"
#include "core/transfer_stats.h"
#include "core/wide_paths.h"

static const int kWriteChunk = 10000000;
static const int kContentTail = 104;  // zero bytes after whole content, for scanners

bool isPlainByte(unsigned char byte) { return !(byte <= 7 || byte == 11 || (byte >= 14 && byte <= 25)); }

static bool startsWithHeader(const unsigned char *bytes, int length, const char *header) {
  int headerLength = static_cast<int>(strlen(header));
  return length > headerLength && !memcmp(bytes, header, headerLength);
}

void Coi::freeLineWindow() {
  if (!dataRecord) return;
  free(dataRecord->lineBuf);
  dataRecord->lineBuf = nullptr;
  dataRecord->lineFill = dataRecord->linePos = dataRecord->lineEnd = 0;
  dataRecord->lineConsumed = 0;
  dataRecord->lineEndsKnown = dataRecord->crLineEnds = 0;
}

int Coi::open(const char *mode) {
  resetTransferStats();
  CoiData *record = data();
  if (!record) return 9;
  // A failed download keeps its reason: asking again would only repeat the failure and its wait.
  if (record->downloadFailed) return 9;
  record->reason[0] = 0;
  if (archiveEntryKind() && loadElement()) return 9;
  freeLineWindow();
  record->writeMode = record->textMode = 0;
  record->bytesRead = 0;
  record->readSinceOpen = 0;
  record->openTick = getTickCount64();
  bool writing = !strcmp(mode, "r+b") || !strcmp(mode, "wb");
  if (writing) {
    if (isNetOrArchive(true)) return printError("write not supported: %s", name()) + 9;
    if (utf16) return printError("write to utf-16 file not supported: %s", name()) + 9;
    record->writeMode = 1;
  } else if (!strcmp(mode, "r")) {
    record->textMode = 1;
  } else if (strcmp(mode, "rb")) {
    return printError("unsupported mode \"%s\": %s", mode, name()) + 9;
  }
  if (record->content) {
    if (!writing) {
      record->contentPos = 0;
      return 0;
    }
    setContent(nullptr, 0, 0);
  }
  switch (archiveEntryKind()) {
    case 1: return openArchiveEntry("rb");
    case 2: return printError("zip dir entry, cannot open: %s", name()) + 9;
    default: break;
  }
  if (isNet()) return openNet();
  return openPlainFile(writing ? mode : "rb");
}

// A failure leaves its reason for errorText; the caller reports it with the name.
int Coi::openPlainFile(const char *mode) {
  CoiData *record = dataRecord;
  record->file = openFile(name(), mode);
  if (!record->file) {
    snprintf(record->reason, sizeof record->reason, " - %s", strerror(errno));
    return 9;
  }
  record->isOpen = 1;
  return 0;
}

int Coi::readRaw(char *buffer, int size) {
  CoiData *record = data();
  if (!record || size <= 0) return 0;
  int n = 0;
  if (record->content) {
    int64_t left = record->contentSize - record->contentPos;
    if (left > 0) {
      n = left < size ? static_cast<int>(left) : size;
      memcpy(buffer, record->content + record->contentPos, n);
      record->contentPos += n;
    }
  } else if (int kind = archiveEntryKind()) {
    if (kind == 1)
      n = readArchiveEntry(buffer, size);
    else
      printError("zip dir entry, cannot read: %s", name());
  } else if (isHttp()) {
    n = httpRead(buffer, size);
  } else if (isFtp()) {
    n = ftpRead(buffer, size);
  } else if (record->file) {
    n = static_cast<int>(fread(buffer, 1, size, record->file));
  } else {
    printError("read on non-open file: %s", name());
  }
  if (n < 0) n = 0;
  record->bytesRead += n;
  record->readSinceOpen = 1;
  return n;
}

int Coi::read(char *buffer, int size) { return utf16 ? readUtf16(buffer, size) : readRaw(buffer, size); }

// UTF-16 text becomes text of the ANSI code page; characters without an ANSI form become
// the code page's default character. The raw block is sized so that the converted text
// always fits the buffer, also for code pages of several bytes per character.
int Coi::readUtf16(char *buffer, int size) {
  CoiData *record = data();
  if (!record) return 0;
  if (!record->readSinceOpen) gOptionsDefault.readCallCount++;
  CPINFO info;
  int perUnit = GetCPInfo(CP_ACP, &info) && info.MaxCharSize > 2 ? static_cast<int>(info.MaxCharSize) : 2;
  int rawSize = size > 0 ? size / perUnit * 2 : 0;
  if (rawSize < 2) return printError("cannot read ucs-2, buffer too small: %s", name());
  int n = readRaw(buffer, rawSize);
  const unsigned char *bytes = reinterpret_cast<const unsigned char *>(buffer);
  bool little = utf16 == kUtf16LittleEndian;
  int skip = n >= 2 && bytes[0] == (little ? 0xFF : 0xFE) && bytes[1] == (little ? 0xFE : 0xFF) ? 2 : 0;
  int units = (n - skip) / 2;
  if (units <= 0) return 0;
  wchar_t *wide = static_cast<wchar_t *>(malloc(units * sizeof(wchar_t)));
  if (!wide) return printError("out of memory: %s", name());
  for (int i = 0; i < units; i++) {
    unsigned first = bytes[skip + 2 * i], second = bytes[skip + 2 * i + 1];
    wide[i] = static_cast<wchar_t>(little ? first | second << 8 : second | first << 8);
  }
  // The UTF-8 and GB18030 code pages refuse the best-fit flag; they have no best fit anyway.
  UINT codePage = GetACP();
  DWORD flags = codePage == CP_UTF8 || codePage == 54936 ? 0 : WC_NO_BEST_FIT_CHARS;
  int written = WideCharToMultiByte(CP_ACP, flags, wide, units, buffer, size, nullptr, nullptr);
  free(wide);
  return written;
}

// Held 8-bit content needs no window buffer: the window is a view of the content, filled and
// emptied by the same rules, so that the lines come out the same without a copy.
static bool windowOnContent(const CoiData *record, uint8_t utf16) { return record->content && !utf16; }

// Moves the unread bytes to the front and fills the rest of the window with one read.
int Coi::refillLineWindow() {
  CoiData *record = dataRecord;
  if (windowOnContent(record, utf16)) {
    int64_t left = record->contentSize - record->contentPos;
    int got = left < kLineWindowData - record->lineFill ? static_cast<int>(left) : kLineWindowData - record->lineFill;
    record->readSinceOpen = 1;
    if (got <= 0) {
      record->lineEnd = 1;
      return 0;
    }
    record->contentPos += got;
    record->bytesRead += got;
    record->lineFill += got;
    return 0;
  }
  memmove(record->lineBuf, record->lineBuf + record->linePos, record->lineFill);
  record->linePos = 0;
  int room = kLineWindowData - record->lineFill;
  int got = read(record->lineBuf + record->lineFill, room);
  if (got > room) return printError("int. #60\n") + 9;
  if (got <= 0)
    record->lineEnd = 1;
  else
    record->lineFill += got;
  return 0;
}

// The bytes a line copy must look at: CR (dropped, or the line end of a text without LF), LF
// (ends the line), NUL and 0x1A (shown as '.').
static const struct LineStops {
  bool stop[256];
  LineStops() : stop() { stop['\r'] = stop['\n'] = stop[0] = stop[0x1A] = true; }
  bool operator[](unsigned char c) const { return stop[c]; }
} kLineStops;

// Whether any of the eight bytes is one of the four: a byte equal to c gives a zero byte in
// word ^ (c * 0x01..01), which the borrow test finds.
static bool hasLineStop(uint64_t word) {
  const uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
  auto hasZero = [&](uint64_t v) { return ((v - ones) & ~v & highs) != 0; };
  return hasZero(word) || hasZero(word ^ ones * '\r') || hasZero(word ^ ones * '\n') || hasZero(word ^ ones * 0x1A);
}

int Coi::readLine(char *buffer, int size) {
  CoiData *record = data();
  if (!record || size <= 0) return 0;
  buffer[0] = 0;
  if (size <= 10) return 0;  // no room for a character besides the reserve
  bool onContent = windowOnContent(record, utf16);
  if (!onContent && !record->lineBuf) {
    record->lineBuf = static_cast<char *>(malloc(kLineWindowSize));
    if (!record->lineBuf) return printError("out of memory: %s", name());
    record->lineFill = record->linePos = record->lineEnd = 0;
    record->lineConsumed = 0;
    record->lineEndsKnown = record->crLineEnds = 0;
  }
  if (record->lineFill < 0 || record->lineFill > kLineWindowData)
    return printError("int. #62 %d %d\n", record->lineFill < 0, record->lineFill > kLineWindowData);
  if (record->linePos < 0 || record->linePos > kLineWindowData)
    return printError("int. #63 %d %d\n", record->linePos < 0, record->linePos > kLineWindowData);
  if (record->lineEnd == 2) return printError("int. #65\n");
  int capacity = size - 10, consumed = 0, stored = 0;
  bool heldNul = false;
  // A window of nothing but CRs stores nothing: read on rather than end the file there.
  while (stored == 0) {
    if (record->lineEnd == 0 && record->lineFill < kLineRefillBelow && refillLineWindow()) return 0;
    if (record->lineFill == 0) {
      record->lineEnd = 2;
      return 0;
    }
    const unsigned char *window =
        onContent ? reinterpret_cast<unsigned char *>(record->content) + record->contentPos - record->lineFill
                  : reinterpret_cast<unsigned char *>(record->lineBuf) + record->linePos;
    // The first window decides, held content and a file alike, so that a folder, its zip and
    // its tar give the same lines.
    if (!record->lineEndsKnown) {
      record->lineEndsKnown = 1;
      record->crLineEnds = !memchr(window, '\n', record->lineFill) && memchr(window, '\r', record->lineFill);
    }
    for (consumed = 0; consumed < record->lineFill && stored < capacity;) {
      // Plain bytes go across in one tight loop; only the four special ones are looked at
      // one by one.
      int run = record->lineFill - consumed < capacity - stored ? record->lineFill - consumed : capacity - stored;
      const unsigned char *from = window + consumed;
      char *to = buffer + stored;
      int plain = 0;
      for (uint64_t word; plain + 8 <= run && !hasLineStop(word = readLe64(from + plain)); plain += 8)
        memcpy(to + plain, &word, 8);
      for (unsigned char b; plain < run && !kLineStops[b = from[plain]]; plain++) to[plain] = static_cast<char>(b);
      stored += plain;
      consumed += plain;
      if (plain == run) continue;
      unsigned char c = window[consumed++];
      if (c == '\r' && !record->crLineEnds) continue;
      if (c == '\r') c = '\n';
      if (c == 0 || c == 0x1A) {
        heldNul |= c == 0;
        c = '.';
      }
      buffer[stored++] = static_cast<char>(c);
      if (c == '\n') break;
    }
    if (!onContent) record->linePos += consumed;
    record->lineFill -= consumed;
    record->lineConsumed += consumed;
  }
  buffer[stored] = 0;
  return record->textMode && heldNul ? 0 : stored;
}

int Coi::seek(int64_t position, int origin) {
  if (origin != 0) return printError("internal: seek: supports only SEEK_SET") + 9;
  CoiData *record = data();
  if (!record) return 9;
  if (!record->content && (isNet() || archiveEntryKind())) {
    char *bytes;
    int64_t length;
    if (loadContent(&bytes, &length)) return printError("seek failed: %s", name()) + 9;
  }
  if (record->content) {
    if (position < 0 || position > record->contentSize)
      return printError("cannot seek to position %s", numToDec(position)) + 9;
    record->contentPos = position;
    return 0;
  }
  if (isHttp()) return printError("cannot seek on http file") + 9;
  if (isFtp()) return printError("cannot seek on ftp file") + 9;
  if (archiveEntryKind()) return printError("cannot seek on zip entry") + 9;
  if (!record->file) return printError("seek on non-open file: %s", name()) + 9;
  if (_fseeki64(record->file, position, SEEK_SET)) return printError("cannot seek to position %s", numToDec(position)) + 9;
  return 0;
}

int64_t Coi::write(const void *bytes, int64_t length) {
  CoiData *record = data();
  if (!record) return -1;
  if (record->content) return printError("write: conflict with cached data") - 1;
  if (isHttp()) return printError("cannot write on http file") - 1;
  if (isFtp()) return printError("cannot write on ftp file") - 1;
  if (archiveEntryKind()) return printError("cannot write on zip entry") - 1;
  if (!record->file) return printError("write on non-open file: %s", name());
  const char *source = static_cast<const char *>(bytes);
  int64_t done = 0;
  while (done < length) {
    size_t chunk = static_cast<size_t>(length - done < kWriteChunk ? length - done : kWriteChunk);
    size_t written = fwrite(source + done, 1, chunk, record->file);
    done += static_cast<int64_t>(written);
    if (written < chunk) break;
  }
  return done;
}

int Coi::close() {
  resetTransferStats();
  CoiData *record = data();
  if (!record) return 9;
  freeLineWindow();
  if (record->content) {
    record->contentPos = 0;
    return 0;
  }
  if (isHttp()) return httpClose();
  if (isFtp()) return ftpClose();
  switch (archiveEntryKind()) {
    case 1: return closeArchiveEntry();
    case 2: return printError("zip dir entry, cannot close: %s", name()) + 9;
    default: break;
  }
  record->isOpen = 0;
  if (!record->file) return printError("close on non-open file: %s", name()) + 9;
  fclose(record->file);
  record->file = nullptr;
  return 0;
}

bool Coi::isOpen() const { return dataRecord && dataRecord->isOpen; }

int64_t Coi::msSinceOpen() const {
  if (!dataRecord || !dataRecord->openTick) return 0;
  return getTickCount64() - dataRecord->openTick;
}

const char *Coi::errorText() const { return dataRecord ? dataRecord->reason : ""; }

void Coi::setContent(char *buffer, int64_t size, int64_t time) {
  CoiData *record = data();
  if (!record) {
    free(buffer);
    return;
  }
  int64_t oldSize = record->contentSize;
  free(record->content);
  record->content = buffer;
  record->contentSize = buffer ? size : 0;
  record->contentPos = 0;
  record->contentTime = buffer ? time : 0;
  if (cached) gContentCache.adjustTotal(this, oldSize, record->contentSize);
}

int Coi::releaseContent() {
  freeLineWindow();
  if (hasContent()) setContent(nullptr, 0, 0);
  return 0;
}

bool Coi::hasContent() const { return dataRecord && dataRecord->content; }

int Coi::loadFileContent() {
  int64_t length = size();
  if (length < 0) return printError("unable to read: %s", name()) + 9;
  // The buffer size must fit this process and the memory limit before anything is allocated.
  if (length > gMemLimit || length > static_cast<int64_t>(PTRDIFF_MAX) - kContentTail)
    return printError("too large to load: %s (%lld mb)\n", name(), static_cast<long long>(length / 1000000)) + 9;
  char *bytes = static_cast<char *>(malloc(static_cast<size_t>(length) + kContentTail));
  if (!bytes) return printError("out of memory: %s\n", name()) + 9;
  memset(bytes + length, 0, kContentTail);
  FILE *file = openFile(name(), "rb");
  if (!file) {
    free(bytes);
    return printError("cannot read.1: %s\n", name()) + 9;
  }
  int64_t got = readChunked(bytes, length, file, 0, 0, nullptr);
  fclose(file);
  if (got < length) {
    free(bytes);
    return printError("cannot read: %s (%lld %lld)\n", name(), static_cast<long long>(got),
                      static_cast<long long>(length)) + 9;
  }
  setContent(bytes, length, time());
  return 0;
}

int Coi::loadContent(char **buffer, int64_t *size) {
  *buffer = nullptr;
  *size = 0;
  CoiData *record = data();
  if (!record) return 9;
  if (!record->content) {
    int rc;
    if (isNet()) {
      rc = openNet();
    } else if (archiveEntryKind()) {
      rc = loadElement() ? 9 : record->content ? 0 : printError("unable to read: %s", name()) + 9;
    } else {
      rc = loadFileContent();
    }
    if (rc) return 9;
  }
  *buffer = record->content;
  *size = record->contentSize;
  return 0;
}

// A UTF-16 mark counts when the first characters after it have a plain low byte and a
// high byte that is not one (also when none can be checked).
static bool looksLikeUtf16(const unsigned char *bytes, int length, bool little) {
  int check = (length - 2) / 2 < 10 ? (length - 2) / 2 : 10;
  for (int i = 0; i < check; i++) {
    unsigned char low = bytes[2 + 2 * i + (little ? 0 : 1)], high = bytes[2 + 2 * i + (little ? 1 : 0)];
    if (!isPlainByte(low) || isPlainByte(high)) return false;
  }
  return true;
}

bool Coi::isBinaryFile() {
  if (known & kKnownBinary) return binary;
  if (open("rb")) return false;
  CoiData *record = dataRecord;
  record->lineBuf = static_cast<char *>(malloc(kLineWindowSize));
  int n = record->lineBuf ? readRaw(record->lineBuf, kBinaryScanLength) : 0;
  if (n <= 0) {
    close();
    return false;
  }
  const unsigned char *bytes = reinterpret_cast<const unsigned char *>(record->lineBuf);
  bool little = n >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
  bool big = n >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF;
  if ((little || big) && looksLikeUtf16(bytes, n, little)) {
    gOptionsDefault.binaryTestCount++;
    if (gOptions.detectUtf16) utf16 = little ? kUtf16LittleEndian : kUtf16BigEndian;
    if (gOptions.verbose) printf("utf16%s%s: %s\n", little ? "le" : "", big ? "be" : "", name());
  }
  bool isBinary;
  if (endsWith(name(), ".twdb") && startsWithHeader(bytes, n, ":tarnwell-database,"))
    isBinary = true;
  else
    isBinary = !utf16 && memchr(bytes, 0, n);
  if (startsWithHeader(bytes, n, ":snapfile pxk,") || startsWithHeader(bytes, n, ":cluster pxk,")) snapfile = 1;
  close();
  setBinary(isBinary);
  return isBinary;
}
