#pragma once
// The per-item archive reader. The reader itself comes with the archive work; until then it
// answers every request with "not available" (9, nothing read).
#include <cstdint>

struct ZipReader {
  char *archiveName;
  char *entryPath;
  uint8_t done;
  uint8_t *entry;
  int64_t entrySize;
  int64_t entryPos;
  const char *input;  // borrowed: the item's held content
  int64_t inputSize;
  int64_t inputTime;

  ZipReader();
  ~ZipReader();
  ZipReader(const ZipReader &) = delete;
  ZipReader &operator=(const ZipReader &) = delete;

  void setInput(const char *buffer, int64_t size, int64_t time);
  int opensub(const char *archive, const char *path);
  int read(char *buffer, int size);
  void releaseBuffer();
};
