#pragma once
// The engine's disk output: entry names turned into output paths with their folders, file
// and folder attributes and times, and NT security descriptors. This system extracts to
// memory; the names, folders and checks stand for callers that write to disk, and the
// options that keep "..", restore security data or set volume labels stay off.
#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "archive/nt_security.h"

struct UnzipState;

// Functions of checkdir.
enum {
  kCheckdirRoot = 0,
  kCheckdirInit = 1,
  kCheckdirAppendDir = 2,
  kCheckdirAppendName = 3,
  kCheckdirGetPath = 4,
  kCheckdirEnd = 5
};

// Mapping codes in bits 8 to 14 of the results of mapname and checkdir; the low byte is
// an engine result (0 ok, 1 warning).
enum {
  kMapTruncated = 0x100,
  kMapSkip = 0x200,
  kMapErrorSkip = 0x300,
  kMapTooLong = 0x400,
  kCheckdirNoMemory = 0xA00,
  kMapCreatedDir = 0x1000,
  kMapVolumeLabel = 0x1100,
  kMapInvalid = 0x6300
};

// Attributes, times and security of a folder, set after all entries were written.
struct DeferredDir {
  DeferredDir *next;
  char *name;
  FILETIME modTime;
  FILETIME accessTime;
  FILETIME createTime;
  uint32_t timeFlags;  // bit 0 modification, bit 1 access, bit 2 creation time valid
  uint32_t attributes;
  uint32_t securityLength;
  uint8_t *security;
};

int checkdir(UnzipState *state, const char *path, int function);
// Turns the entry's name (state->filename) into its output path in place.
int mapname(UnzipState *state, int renamed);
void maskDeviceName(UnzipState *state, char *component);
// Writes the 8.3 form of one name component at *build and moves *build behind it.
void mapToFatName(const char *component, char **build);
bool isFloppyDrive(int drive);
int setFileSize(FILE *file, int64_t size);
void zipCloseOutput(UnzipState *state);
int getEntryFileTimes(UnzipState *state, FILETIME *modTime, FILETIME *accessTime, FILETIME *createTime);
// Sets the archive file's time to the newest entry time; 0 done.
int stampFile(const char *path, int32_t time);
int deferDirAttributes(UnzipState *state, DeferredDir **record);
int setDirAttributes(UnzipState *state, DeferredDir *record);
