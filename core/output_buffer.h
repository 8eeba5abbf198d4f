#pragma once
// Output gathered in memory and written in large pieces. Under Wine the C runtime writes a
// stream at every line end its character functions pass, and for each write to standard
// output asks the server whether it is a console: a long output crawls, and to the null device
// it hardly moves. Bulk output goes through a buffer instead. Standard output's buffer writes
// through its handle, with the line ends the runtime's text mode would give; when that write
// fails (the reader of a pipe has gone, the disk is full) the console program ends at once.
#include <cstddef>
#include <cstdio>
#include <cstring>

class OutputBuffer {
 public:
  // A null stream takes nothing: a command that only counts writes nowhere.
  explicit OutputBuffer(FILE *stream);
  ~OutputBuffer();
  OutputBuffer(const OutputBuffer &) = delete;
  OutputBuffer &operator=(const OutputBuffer &) = delete;

  void write(const char *bytes, size_t length);
  void text(const char *text) { write(text, strlen(text)); }
  void put(char c) {
    if (used + 2 > size || translate) {
      write(&c, 1);
      return;
    }
    data[used++] = c;
  }
  void printf(const char *format, ...) __attribute__((format(gnu_printf, 2, 3)));
  // Writes what is held; 0, or 9 when the stream did not take everything.
  int flush();

 private:
  friend class StdoutBuffering;
  FILE *stream;
  char *data;
  size_t used, size;
  bool translate;  // a line feed becomes CR LF, as in the runtime's text mode
  bool failed;

  bool reserve();
  void writeOut();
};

// While one lives, standard output goes through one buffer: the console printers and
// stdoutBuffer() write into it, after whatever the C runtime still held. On a console nothing
// is held back, since colours are set on the console as the text is written.
class StdoutBuffering {
 public:
  StdoutBuffering();
  ~StdoutBuffering();
  StdoutBuffering(const StdoutBuffering &) = delete;
  StdoutBuffering &operator=(const StdoutBuffering &) = delete;

 private:
  bool engaged;
};

// The buffer of standard output while a StdoutBuffering lives, else null.
OutputBuffer *stdoutBuffer();
// Writes text to standard output: into its buffer while one is in use, else through the runtime.
void writeStdout(const char *bytes, size_t length);
// Writes out whatever standard output holds, in its buffer and in the runtime's.
void flushStdout();

// Ends the console program when standard output can no longer be written: the reader of a pipe
// has gone, or the runtime could not write what it held. Checked once a file.
void endRunIfOutputFailed();
