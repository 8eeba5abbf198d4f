#pragma once
// The progress record of one file that the replace commands show while they work: the
// file's name cut to a display width, its size, and a display pace of once per second.
#include <cstdint>

struct FileProgress {
  char *name;
  int32_t nameLength;
  int32_t width;
  int64_t startTick;
  int64_t nextTick;
  int64_t total;  // the file size, 0 when not given

  FileProgress() : name(nullptr), nameLength(0), width(0), startTick(0), nextTick(0), total(0) {}
  ~FileProgress();
  FileProgress(const FileProgress &) = delete;
  FileProgress &operator=(const FileProgress &) = delete;

  // 0, or 9 when the name cannot be copied.
  int init(const char *fileName, int displayWidth, int64_t fileSize);
  bool hasTotal() const { return total >= 0; }
  // True once a second; the next display is then a second away.
  bool due();
  int percent(int64_t done) const;
  const char *ellipsis() const;
  const char *tail() const;
  void clearLine(int count);
};
