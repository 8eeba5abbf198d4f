#include "toolcmd/text_lines.h"

#include <cstdlib>
#include <cstring>

#include "core/chunked_io.h"

bool TextLines::next(const char **line, int64_t *length) {
  if (at >= end) return false;
  *line = at;
  const char *stop = static_cast<const char *>(memchr(at, '\n', end - at));
  if (stop) {
    at = stop + 1;
    ending = "\n";
    if (stop > *line && stop[-1] == '\r') {
      stop--;
      ending = "\r\n";
    }
  } else {
    stop = static_cast<const char *>(memchr(at, '\r', end - at));
    at = stop ? stop + 1 : end;
    ending = stop ? "\r" : "";
    if (!stop) stop = end;
  }
  *length = stop - *line;
  return true;
}

static const size_t kPiece = 1 << 20;

FileLines::FileLines(FILE *source, int64_t limit)
    : ending(""), file(source), left(limit), buffer(nullptr), size(0), start(0), fill(0), readFailed(false) {}

FileLines::~FileLines() { free(buffer); }

// Moves the unread bytes to the front and reads the next piece behind them; false at the end,
// which a failure makes the end too.
bool FileLines::readMore() {
  if (left <= 0) return false;
  if (buffer) memmove(buffer, buffer + start, fill - start);
  fill -= start;
  start = 0;
  if (size - fill < kPiece) {
    char *larger = static_cast<char *>(realloc(buffer, size ? size * 2 : kPiece));
    if (!larger) {
      readFailed = true;
      left = 0;
      return false;
    }
    buffer = larger;
    size = size ? size * 2 : kPiece;
  }
  int64_t want = left < static_cast<int64_t>(size - fill) ? left : static_cast<int64_t>(size - fill);
  int64_t got = readBlock(buffer + fill, want, file);
  fill += static_cast<size_t>(got);
  left -= got;
  // The file ended early or could not be read: what was read is not all there is.
  if (got < want) {
    readFailed = true;
    left = 0;
  }
  return got > 0;
}

static bool endsWithLineFeed(const char *ending) {
  return ending[0] == '\n' || (ending[0] == '\r' && ending[1] == '\n');
}

bool FileLines::next(const char **line, int64_t *length) {
  for (;;) {
    TextLines rest(buffer + start, static_cast<int64_t>(fill - start));
    // A line that ends in a line feed is the line of the whole text; any other needs the rest.
    bool taken = rest.next(line, length);
    if (taken && (endsWithLineFeed(rest.ending) || left <= 0)) {
      ending = rest.ending;
      start = static_cast<size_t>(rest.at - buffer);
      return true;
    }
    if (!readMore() && !taken) return false;
  }
}
