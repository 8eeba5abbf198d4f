/*
 * Prints bytes as text in several layouts, compares two buffers side by side, and writes a
 * zero-filled file. hexDumpFile takes a file or a memory buffer, pulls one line's worth of bytes
 * at a time through DumpSource, and gives them to classicLine in mode 0 or to listLine in the
 * others. Classic and comparison lines are built by column in a blank text array with a parallel
 * array of marks, and sendLine passes both to the command chain or the console.
 */
#include "toolcmd/hex_dump.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/command_chain.h"
#include "core/console.h"
#include "core/file_helpers.h"
#include "core/numbers.h"
#include "core/options.h"
#include "core/output_buffer.h"
#include "core/printers.h"
#include "core/status_line.h"
#include "core/strings.h"
#include "core/wide_paths.h"
#include "toolcmd/tool_output.h"

namespace {

const int kLineSize = 4096;
// 500 * 1024 * 1024 bytes; writeZeroFile holds the whole content in memory at once, so this also
// bounds its allocation.
const int64_t kZeroFileLimit = 524288000;

// Column layout of the classic dump line.
struct DumpLayout {
  int bytes, width, charColumn, offsetColumn;
};
// The columns follow from hexColumn: with 16 bytes the last pair stands at 35 and 36, '<' at 37,
// the characters at 39 to 54 and the offset from 56. A change of bytes moves all of them.
const DumpLayout kClassic = {16, 76, 39, 56};
const DumpLayout kClassicWide = {32, 128, 75, 108};

// Column layout of the comparison line.
struct CompareLayout {
  int bytes, width, firstHex, firstChar, secondChar, secondHex, offset;
  int marks[4];
};
const CompareLayout kCompare = {8, 66, 1, 20, 29, 39, 58, {0, 18, 38, 56}};
const CompareLayout kCompareWide = {16, 118, 1, 38, 55, 73, 110, {0, 36, 72, 108}};

bool isShown(uint8_t c) { return c >= 32 && c != 127 && c != 255; }

// Two digits a byte and a blank after every fourth: from start 2, byte 3 stands at 8 and byte 4 at
// 11, which leaves column 10 free.
int hexColumn(int start, int i) { return start + 2 * i + i / 4; }

// Copies no terminating zero, so the columns behind the text stay as they are.
void putText(char *line, int column, const char *text) { memcpy(line + column, text, strlen(text)); }

// Two upper-case hex digits, without a format call for every byte.
void putHex(char *at, uint8_t byte) {
  static const char kDigits[] = "0123456789ABCDEF";
  at[0] = kDigits[byte >> 4];
  at[1] = kDigits[byte & 15];
}

void sendLine(const char *line, const char *attributes) {
  if (gCommandChain.collectText)
    gCommandChain.addText(line, attributes, 0);
  else
    printColored(line, attributes, true);
}

void classicLine(const uint8_t *bytes, int count, int64_t offset) {
  const DumpLayout &layout = gOptions.tool.hexWide ? kClassicWide : kClassic;
  char line[200], marks[200], digits[20];
  memset(line, ' ', layout.width);
  memset(marks, ' ', layout.width);
  line[layout.width] = marks[layout.width] = 0;
  line[1] = '>';
  marks[1] = 'i';
  bool markEnds = gOptions.tool.hexMarkLineEnds;
  for (int i = 0; i < count; i++) {
    int column = hexColumn(2, i);
    putHex(line + column, bytes[i]);
    bool shown = isShown(bytes[i]);
    line[layout.charColumn + i] = shown ? static_cast<char>(bytes[i]) : '.';
    if (shown) marks[layout.charColumn + i] = 'i';
    if (markEnds && (bytes[i] == '\r' || bytes[i] == '\n'))
      marks[column] = marks[column + 1] = marks[layout.charColumn + i] = 'e';
  }
  // The '<' follows the last byte even on a short line: 5 bytes put it at 2 + 8 + 1 + 2 = 13, and
  // no bytes put it right behind the '>'.
  int close = count ? hexColumn(2, count - 1) + 2 : 2;
  line[close] = '<';
  marks[close] = 'i';
  snprintf(digits, sizeof digits, "%08llX", static_cast<unsigned long long>(offset));
  putText(line, layout.offsetColumn, digits);
  sendLine(line, marks);
}

// A line of at most kLineSize characters (what does not fit is cut off) and its line end.
struct ListText {
  // Two more than the limit, for the newline and the zero that listLine puts behind a full text.
  char text[kLineSize + 2];
  int length;

  void add(const char *piece, int pieceLength) {
    int take = pieceLength < kLineSize - length ? pieceLength : kLineSize - length;
    memcpy(text + length, piece, take);
    length += take;
  }
};

// Modes 1 to 4: one line of digits, a list of values, or the text bytes.
void listLine(const uint8_t *bytes, int count, bool lastLine) {
  ListText line;
  line.length = 0;
  int mode = gOptions.tool.hexMode;
  char piece[64];
  for (int i = 0; i < count; i++) {
    if (mode == 1) {
      putHex(piece, bytes[i]);
      line.add(piece, 2);
    } else if (mode == 2) {
      piece[0] = '0', piece[1] = 'x', piece[4] = ',';
      putHex(piece + 2, bytes[i]);
      line.add(piece, 5);
    } else if (mode == 3) {
      line.add(piece, snprintf(piece, sizeof piece, "%u,", bytes[i]));
    } else if (!bytes[i]) {
      // A zero byte ends the text of this block only: at index 5 of 16 bytes the note says 11, and
      // the next block is printed again.
      line.add(piece, snprintf(piece, sizeof piece, " [binary, skipping %u bytes]\n", static_cast<unsigned>(count - i)));
      break;
    } else if (bytes[i] == '\t' || bytes[i] == '\n' || bytes[i] == '\r' || bytes[i] >= 32) {
      line.add(reinterpret_cast<const char *>(bytes + i), 1);
    }
  }
  int flags = gOptions.tool.hexCommaFlags;
  // Flag 2 drops the comma on every line, flag 1 only on the last. The comma is checked because
  // ListText may have cut the line inside a value: 1024 values of five characters exceed its 4096.
  if ((mode == 2 || mode == 3) && line.length && line.text[line.length - 1] == ',' &&
      ((flags & 2) || ((flags & 1) && lastLine)))
    line.length--;
  if (mode != 4 && !gCommandChain.collectText) line.text[line.length++] = '\n';
  line.text[line.length] = 0;
  if (gCommandChain.collectText)
    gCommandChain.addText(line.text, "", mode == 4 ? 1 : 0);
  else
    writeStdout(line.text, line.length);
}

void dumpHeader(const char *name) {
  if (gOptions.noFileNames) return;
  if (gCommandChain.collectText)
    addChainFileHeader(name, 2);
  else
    printConsoleFileHeader(name);
}

// The source of the dump: a file read block by block, or a buffer.
struct DumpSource {
  FILE *file;
  const uint8_t *memory;
  int64_t memoryLength;
  int64_t position;

  // Gives the number of bytes read, 0 at the end; the position counts for the buffer only, as a
  // file keeps its own.
  int read(uint8_t *block, int want) {
    if (file) return static_cast<int>(fread(block, 1, want, file));
    int64_t left = memoryLength - position;
    int got = left < want ? static_cast<int>(left) : want;
    if (got > 0) memcpy(block, memory + position, got);
    position += got > 0 ? got : 0;
    return got > 0 ? got : 0;
  }
};

int bytesPerLine() {
  const ToolOptions &t = gOptions.tool;
  int count = t.hexWide ? 32 : 16;
  // The cap is the size of the block array in hexDumpFile; a higher cap needs a larger block.
  if (t.hexMode >= 1 && t.hexMode <= 4 && t.hexLineBytes > 0) count = t.hexLineBytes < 1024 ? t.hexLineBytes : 1024;
  return count;
}

}  // namespace

int hexDumpFile(const char *name, const char *memory, int64_t memoryLength) {
  const ToolOptions &t = gOptions.tool;
  DumpSource source = {nullptr, reinterpret_cast<const uint8_t *>(memory), memoryLength, 0};
  int64_t offset = 0;
  if (!memory) {
    source.file = openFile(name, "rb");
    if (!source.file) return printWarning("%s : cannot read - skipping\n", name) + 1;
    dumpHeader(name);
    if (t.hexStart > 0) {
      if (myfseek(source.file, t.hexStart, SEEK_SET)) {
        fclose(source.file);
        return printWarning("%s : cannot seek - skipping\n", name) + 1;
      }
      offset = t.hexStart;
    }
  }
  int64_t end = t.hexLength > 0 ? t.hexStart + t.hexLength : -1;
  if (gOptions.verbose) {
    printf("dump from %s ", numToDec(t.hexStart));
    printf("to %s ", numToDec(end));
    printf("a total of %s bytes\n", numToDec(t.hexLength));
  }
  int lineBytes = bytesPerLine();
  uint8_t block[1024];
  StdoutBuffering buffering;
  for (;;) {
    int want = lineBytes;
    // With a length of 20 and 16 bytes a line, want is 16, then 4, then 0, which ends the loop.
    if (end >= 0 && end - offset < want) want = static_cast<int>(end - offset);
    int got = want > 0 ? source.read(block, want) : 0;
    if (got <= 0) break;
    bool last = got < want || (end >= 0 && offset + got >= end);
    if (t.hexMode == 0)
      classicLine(block, got, offset);
    else
      listLine(block, got, last);
    offset += got;
  }
  if (source.file) fclose(source.file);
  return 0;
}

// Both buffers must hold length bytes; offset is only added to the printed position.
int hexCompareLines(const uint8_t *first, const uint8_t *second, int64_t length, int64_t offset) {
  const CompareLayout &layout = gOptions.tool.hexWide ? kCompareWide : kCompare;
  for (int64_t at = 0; at < length; at += layout.bytes) {
    int count = length - at < layout.bytes ? static_cast<int>(length - at) : layout.bytes;
    char line[200], marks[200], digits[20];
    memset(line, ' ', layout.width);
    memset(marks, ' ', layout.width);
    line[layout.width] = marks[layout.width] = 0;
    for (int k = 0; k < 4; k++) {
      line[layout.marks[k]] = k % 2 ? '<' : '>';
      marks[layout.marks[k]] = 'i';
    }
    snprintf(digits, sizeof digits, "%08llX", static_cast<unsigned long long>(offset + at));
    putText(line, layout.offset, digits);
    for (int i = 0; i < count; i++) {
      uint8_t a = first[at + i], b = second[at + i];
      int hexA = hexColumn(layout.firstHex, i), hexB = hexColumn(layout.secondHex, i);
      putHex(line + hexA, a);
      putHex(line + hexB, b);
      line[layout.firstChar + i] = isShown(a) ? static_cast<char>(a) : '.';
      line[layout.secondChar + i] = isShown(b) ? static_cast<char>(b) : '.';
      if (isShown(a)) marks[layout.firstChar + i] = 'i';
      if (isShown(b)) marks[layout.secondChar + i] = 'i';
      if (a == b) continue;
      // A difference overwrites the 'i' of shown characters, so 'e' has to be set last.
      marks[hexA] = marks[hexA + 1] = marks[hexB] = marks[hexB + 1] = 'e';
      marks[layout.firstChar + i] = marks[layout.secondChar + i] = 'e';
    }
    if (gOptions.tool.hexCompact) {
      // The offset with its zero moves over the second character column, which drops the second
      // side: with an eight-digit offset the normal line becomes 29 + 8 = 37 characters.
      memmove(line + layout.secondChar, line + layout.offset, strlen(line + layout.offset) + 1);
      memmove(marks + layout.secondChar, marks + layout.offset, strlen(marks + layout.offset) + 1);
    }
    sendLine(line, marks);
  }
  return 0;
}

int writeZeroFile(const char *name, int64_t size) {
  if (size <= 0 || size > kZeroFileLimit) return printError("illegal size") + 9;
  void *block = calloc(1, static_cast<size_t>(size));
  if (!block) return printError("out of memory") + 9;
  FILE *file = openFile(name, "wb");
  if (!file) {
    free(block);
    return printError("cannot open") + 9;
  }
  int64_t written = static_cast<int64_t>(fwrite(block, 1, static_cast<size_t>(size), file));
  fclose(file);
  free(block);
  printf("expected / written: %s ", numToDec(size));
  printf("%s\n", numToDec(written));
  if (written != size) printf("... block write failed\n");
  return 0;
}
