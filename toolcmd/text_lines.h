#pragma once
// The lines of a text held in memory. A line ends at a line feed (a carriage return right
// before it is dropped); where no line feed is left, at a carriage return. Any other carriage
// return stays in its line, so no text is lost.
#include <cstdint>

struct TextLines {
  const char *at;
  const char *end;
  const char *ending;  // the end of the line last returned: "\r\n", "\n", "\r", or "" at the end

  TextLines(const char *text, int64_t length) : at(text), end(text + length), ending("") {}
  // The next line and its length without its end; false after the last one.
  bool next(const char **line, int64_t *length);
};
