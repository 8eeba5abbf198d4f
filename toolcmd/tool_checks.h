#pragma once
// Argument, path and hexadecimal-text checks of the file-tool commands, and their random seed.
#include <cstdint>

// 0 exactly wanted bytes decoded, 1 a digit without its partner, 2 a character that is not a
// hexadecimal digit, 3 text left over or fewer pairs than wanted.
int hexToBytes(const char *text, unsigned char *out, int wanted);
// What a text command must know of a file before it rewrites it, gathered over all of its
// content given in order, in pieces of any size.
struct ContentScan {
  bool binary = false;  // as isBinaryContent says of the whole
  bool zero = false;
  bool tabs = false;

  void add(const char *bytes, int64_t length);

 private:
  char head[2] = {};  // the first two bytes, which a UTF-16 mark would be
  int headLength = 0;
};
// The line for a file that a text command leaves alone as binary, counted for the final line; 5.
int skipBinaryFile(const char *name, bool zeroByte);
// 0, or 9 after the "missing arguments" error.
int checkArgCount(int present, int needed);
// Creates, closes and deletes the file: whether that worked.
bool canWriteFile(const char *name);
// Copies in shared buffers (512 and 1,014 bytes) with '/' as '\', or '\' as '/'.
const char *toBackslashCopy(const char *text);
const char *toSlashCopy(const char *text);
// "-h", "-help", "-?", "/?" and "/help".
bool isHelpOption(const char *argument);
// True when the argument at *index carries the option's value ("-to=x", or "-to" and the
// next argument, which moves *index); a leading '+' is passed over.
bool getOptionValue(char **arguments, int count, int *index, const char *option, const char **value);
// Seeds the C random generator from the time and the texts (null-terminated list).
void seedRandomFromText(const char *const *texts);
