/*
 * Declares the Windows side of the engine: directory walking, file status, time conversion, volume
 * and console queries, several of them working on the caller's UnzipState. A DirScan carries one
 * find handle and its record from openDirScan through readDirScan to closeDirScan, in that order.
 */
#pragma once
// The zip engine's port to Windows: archive-name wildcards, file status with Windows file
// times, time conversions, volume properties, attributes and locale values.
#include <windows.h>

#include <cstdint>

struct UnzipState;
struct FileStatus;

struct DirScan {
  HANDLE handle;
  WIN32_FIND_DATAA data;
  int first;
};

const char *findNextWildcardMatch(UnzipState *state, const char *pattern);
DirScan *openDirScan(const char *directory);
const char *readDirScan(DirScan *scan);
void closeDirScan(DirScan *scan);
// Zero means success; checkForNewer reads the status only after a zero result.
int statWin32(UnzipState *state, const char *path, FileStatus *status);
int fileTimeToUnixTime(const FILETIME *fileTime, uint32_t *out);
int localFileTimeToUnixTime(const FILETIME *fileTime, uint32_t *out);
void unixTimeToFileTime(int64_t time, FILETIME *out);
void unixTimeToLocalFatFileTime(int64_t time, FILETIME *out, int clamp);
bool queryVolumeInfo(UnzipState *state, const char *path);
bool volumeUsesLocalTime(UnzipState *state, const char *path);
bool isVolumeOldFat(UnzipState *state, const char *path);
bool isWinNt();
int mapAttributes(UnzipState *state);
int getDateOrder();
char getDateSeparator();
int getScreenSize(int *rows, int *columns);
int zipReadConsoleKey();
int printVersionInfo(UnzipState *state);
