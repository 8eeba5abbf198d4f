// The library's one buffered line reader: lines of any file through a fixed buffer, with
// NUL bytes made visible and flagged.
#include <cstring>

#include "core/file_helpers.h"
#include "core/options.h"
#include "core/printers.h"

namespace {

const int kReaderSize = 20530;
// Below this many held bytes the reader refills before it hands out a line.
const int kRefillMark = 10264;

struct LineReader {
  char buffer[kReaderSize];
  int32_t held;
  int32_t index;
  int32_t endState;  // 0 reading, 1 the file gave no more bytes, 2 everything delivered
  int64_t delivered;
};

LineReader gLineReader;

int checkReader(const LineReader &reader, FILE *file) {
  if (!file) return printError("int. #66 missing file handle\n") + 9;
  if (reader.held < 0 || reader.held > kReaderSize)
    return printError("int. #62 %d %d\n", reader.held < 0, reader.held > kReaderSize) + 9;
  if (reader.index < 0 || reader.index > kReaderSize)
    return printError("int. #63 %d %d\n", reader.index < 0, reader.index > kReaderSize) + 9;
  if (reader.held < reader.index) return printError("int. #64\n") + 9;
  if (reader.endState >= 2) return printError("int. #65\n") + 9;
  return 0;
}

}  // namespace

void resetLineReader() { memset(&gLineReader, 0, sizeof gLineReader); }

int readBufferedLine(char *buffer, int size, FILE *file, bool *binary) {
  LineReader &reader = gLineReader;
  if (int rc = checkReader(reader, file)) return rc;
  while (reader.endState == 0 && reader.held <= kRefillMark) {
    int room = kReaderSize - reader.held;
    int got = static_cast<int>(fread(reader.buffer + reader.held, 1, room, file));
    if (gOptions.debug) printf("] pre size %d index %d free %d nread %d\n", reader.held, reader.index, room, got);
    if (got <= 0)
      reader.endState = 1;
    else
      reader.held += got;
  }
  if (reader.index == reader.held) {
    reader.endState = 2;
    return 0;
  }
  bool sawNul = false;
  int stored = 0;
  while (stored < size - 10 && reader.index < reader.held) {
    char c = reader.buffer[reader.index++];
    reader.delivered++;
    if (c == '\r') continue;
    if (c == 0) sawNul = true;
    buffer[stored++] = c == 0 || c == 0x1A ? '.' : c;
    if (c == '\n') break;
  }
  buffer[stored] = 0;
  if (binary) *binary = sawNul;
  reader.held -= reader.index;
  memmove(reader.buffer, reader.buffer + reader.index, reader.held);
  reader.index = 0;
  if (reader.held < 0) return printError("int. #60\n") + 9;
  if (reader.held > kReaderSize) return printError("int. #61\n") + 9;
  return stored;
}
