#pragma once
// File-level services shared by many parts of the library: whole-file loading, folder
// creation, the executable path search, a buffered line reader, the user's Escape abort,
// MD5 digests of files, big-endian packing and a few text helpers. The line reader, the
// digest readers, the folder creators and the path search use shared buffers: one thread
// at a time.
#include <cstdint>
#include <cstdio>

#include "core/tables.h"

struct PXKMD5;

// Bytes the library read or wrote for its callers; the digest readers count into it too.
extern int64_t gSnapByteTotal;
// Folders that createDirTree made, and their number.
extern StringTable gCreatedDirs;
extern int32_t gCreatedDirCount;

// Only SEEK_SET is supported; 0 or 9.
int myfseek(FILE *file, int64_t position, int origin);

void resetLineReader();
// One line into buffer (at most size - 10 characters, CR dropped, NUL and 0x1A as '.'):
// its length, 0 at the end, 9 on an internal error.
int readBufferedLine(char *buffer, int size, FILE *file, bool *binary);

int md5OfFile(const char *path, PXKMD5 &digest, bool quiet, bool progress);
int md5OfFileToBuffer(const char *path, uint8_t digest[16]);
// Unbuffered reads: 0, 8 stopped by the user, 9 cannot open, 10 read failure, 11 no buffer.
int getFileMd5(const char *path, uint8_t digest[16], bool quiet);

uint64_t readBE64(const uint8_t *bytes);
uint32_t readBE32(const uint8_t *bytes);
void readBE64Pair(const uint8_t *bytes, uint64_t *first, uint64_t *second);
void writeBE64(uint64_t value, uint8_t *bytes);
void writeBE32(uint32_t value, uint8_t *bytes);
void writeBE64Pair(uint64_t first, uint64_t second, uint8_t *bytes);

void startRateClock();
int64_t elapsedSinceStart();
int bytesPerMs();
int64_t mbPerSecond();

// One waiting console event as a virtual-key code (kind 1 presses, 2 releases, 0 both), else -1.
int peekConsoleKey(int kind);
// True once the user asked to stop: the abort flag, or Escape on the library's console.
bool userAbort(bool quiet, bool wait);

// The whole file in a new buffer with ten zero bytes behind the content (the caller frees
// it), or null after a message (quiet keeps all but the out-of-memory one back).
char *loadFile(const char *path, bool quiet);
char *loadFileWithSize(const char *path, int64_t *size);

void padRight(char *text, int size, char fill, int column);
bool isUncRoot(const char *path);
// A relative path that neither climbs out of its folder ("..") nor names another root.
bool isContainedPath(const char *path);
// Create every missing folder of folder + path (path relative, without ".."), or above a file.
int createDirTree(const char *folder, const char *path);
int createParentDirs(const char *path);
const char *findBytes(const char *pattern, int patternLength, const char *data, int dataLength);
void noteMemoryLimit();
// The full path of the first match in the current folder or on PATH, in a shared buffer.
const char *findInPath(const char *name, bool skipCurrent);
// The path the system resolves the name to, every link on the way followed (in the system's
// "\\?\" form); false when the name cannot be opened.
bool resolvedPath(const char *name, char *out, int size);
