#pragma once
// The lines of a text held in memory. A line ends at a line feed (a carriage return right
// before it is dropped); where no line feed is left, at a carriage return. Any other carriage
// return stays in its line, so no text is lost.
#include <cstdint>
#include <cstdio>

struct TextLines {
  const char *at;
  const char *end;
  const char *ending;  // the end of the line last returned: "\r\n", "\n", "\r", or "" at the end

  TextLines(const char *text, int64_t length) : at(text), end(text + length), ending("") {}
  // The next line and its length without its end; false after the last one.
  bool next(const char **line, int64_t *length);
};

// The lines of a file, as TextLines gives the lines of its whole text, read in large pieces
// through one buffer used again and again: a whole file in fresh memory costs a page fault
// every few kilobytes. Only a rest without a line feed, which may split at carriage returns,
// is held whole. At most limit bytes are read.
class FileLines {
 public:
  FileLines(FILE *file, int64_t limit);
  ~FileLines();
  FileLines(const FileLines &) = delete;
  FileLines &operator=(const FileLines &) = delete;

  bool next(const char **line, int64_t *length);
  // A read failed or memory ran out: the lines given are not the whole file.
  bool failed() const { return readFailed; }

  const char *ending;  // as TextLines::ending

 private:
  FILE *file;
  int64_t left;  // bytes still to read
  char *buffer;
  size_t size, start, fill;
  bool readFailed;

  bool readMore();
};
