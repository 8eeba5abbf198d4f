#pragma once
// File status: the status call behind every size and time test, the volume data of a path,
// and the FileStat record the file-tool commands compare and copy times and attributes with.
#include <windows.h>

#include <cstdint>

// Creation and last-access time of a status call, seconds since 1970.
struct FileTimes {
  int64_t ctime;
  int64_t atime;
};

// Flags of getFileStat: bit 0 asks for the attribute call instead of the runtime's stat.
enum { kStatByAttributes = 1 };

// Reads a path's status. 0, -1 when the path cannot be read, 9 when the copy buffer
// (which receives the runtime's 56-byte status record) is too small.
int getFileStat(const char *path, int *folder, int *readable, int *writable, int64_t *mtime,
                int64_t *size, FileTimes *times, void *copyBuffer, int copySize, int flags);
int64_t getFileSize(const char *path);  // -1 when unreadable
int64_t getFileTime(const char *path);  // 0 when unreadable

// Volume label, serial number ("%08lX %s" text), file system and sizes (-1 when unknown).
int getVolumeInfo(const char *root, int64_t *total, int64_t *freeBytes, char *fileSystem,
                  int fileSystemSize, char *text, int textSize, uint32_t *serial);
// The same for the drive of a path (the current folder's without a drive); -1 for UNC paths.
int getVolumeInfoForPath(const char *path, int64_t *total, int64_t *freeBytes, char *fileSystem,
                         int fileSystemSize, char *text, int textSize, uint32_t *serial);

// Results of compareFileTimes.
enum {
  kStatSame = 0,
  kStatSize = 1,
  kStatReadable = 3,
  kStatWritable = 4,
  kStatAttributes = 5,
  kStatTimeWft = 7,
  kStatNewerWft = 8,
  kStatNewerUft = 9,
  kStatTimeUft = 10
};

struct FileStat {
  // The raw image runs from folder to attributes.
  int32_t folder;
  int32_t readable;
  int32_t writable;
  int64_t mtime;
  int64_t ctime;
  int64_t atime;
  FILETIME winMtime;
  FILETIME winCtime;
  FILETIME winAtime;
  uint8_t winTimesKind;  // 2 once the three Windows times were read
  int64_t size;
  int32_t ntfs;
  uint32_t attributes;
  char volumeRoot[500];
  char fileSystem[200];
  char volumeText[200];
  char lineText[200];
  char timeText[200];
  char attrLetters[50];
  char diffText[100];

  FileStat() { clear(); }
  void clear();
  const void *rawImage(int *imageSize) const;
  int setRawImage(const void *image, int imageSize);
  const char *resultName(int result) const;
  int applyTo(const char *path);
  int64_t winMtimeValue() const;

  void printTimes();
  void printTime(int64_t seconds, const char *label, const FILETIME *windowsTime);
  void printDiff(const FileStat &other);
  const char *attributeLetters();
};

// 0, 10 no status, 11 no volume information, 12 no attributes.
int readFileStat(FileStat &stat, const char *path, bool withVolume, bool quiet);
// Compares stat with other; olderKind (when given) becomes 1 for an older file, 2 when it
// is older by about one hour (newer mode).
int compareFileTimes(FileStat &stat, const FileStat &other, bool newerMode, int *olderKind);
bool isAboutOneHour(int64_t seconds);
int localTimeToFileTime(int64_t time, FILETIME *fileTime, const char *path);
int copyFileAttributes(const char *source, const char *target);
int64_t adaptTimeForDst(int64_t time, const char *label);
int readConsoleKey();
