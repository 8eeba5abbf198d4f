// Whole-file loading, folder creation, the path search and small helpers.
#include "core/file_helpers.h"

#include <direct.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "core/coi.h"
#include "core/file_status.h"
#include "core/init_order.h"
#include "core/numbers.h"
#include "core/options.h"
#include "core/param_parser.h"
#include "core/printers.h"
#include "core/strings.h"
#include "core/tree_walker.h"
#include "core/wide_paths.h"

// Loads whole files into zero-padded buffers, makes missing folders, looks a name up in the
// current folder and PATH, and packs big-endian numbers. Both loaders ask for the size first and
// pass it to readWhole, which allocates, opens, reads and closes. Folder creation runs from
// createDirTree or createParentDirs through makeFolders, which walks the path, to makeFolder,
// which handles one folder. The rate helpers share gStartTick and gSnapByteTotal, so
// startRateClock has to run before a rate is asked for.
int64_t gSnapByteTotal = 0;
PXK_LIB_GLOBAL StringTable gCreatedDirs;
int32_t gCreatedDirCount = 0;

static const int kPathSize = 4096;
// Zero bytes behind a loaded file's content.
static const int kLoadTail = 14;
static const int kTailZeros = 10;
// Where the rate measurement of a command begins.
static int64_t gStartTick = 0;

int myfseek(FILE *file, int64_t position, int origin) {
  // The result is 9 as long as printError returns 0; the folder functions below build their error
  // result the same way.
  if (origin != SEEK_SET) return printError("internal: myfseek: supports only SEEK_SET") + 9;
  return _fseeki64(file, position, SEEK_SET) ? 9 : 0;
}

uint64_t readBE64(const uint8_t *bytes) {
  return static_cast<uint64_t>(readBE32(bytes)) << 32 | readBE32(bytes + 4);
}

uint32_t readBE32(const uint8_t *bytes) {
  // The casts come before the shifts because a byte promotes to signed int, where 0x80 or more
  // shifted by 24 does not fit. The hex bytes 12 34 56 78 give 0x12345678 whatever the byte order
  // of the host.
  return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
         static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

void readBE64Pair(const uint8_t *bytes, uint64_t *first, uint64_t *second) {
  *first = readBE64(bytes);
  *second = readBE64(bytes + 8);
}

void writeBE64(uint64_t value, uint8_t *bytes) {
  writeBE32(static_cast<uint32_t>(value >> 32), bytes);
  writeBE32(static_cast<uint32_t>(value), bytes + 4);
}

void writeBE32(uint32_t value, uint8_t *bytes) {
  // Fills from the last byte backwards, since the lowest eight bits of the value belong at the
  // highest address.
  for (int i = 3; i >= 0; i--, value >>= 8) bytes[i] = static_cast<uint8_t>(value);
}

void writeBE64Pair(uint64_t first, uint64_t second, uint8_t *bytes) {
  writeBE64(first, bytes);
  writeBE64(second, bytes + 8);
}

void startRateClock() {
  // Tick and byte total restart together, so that a rate divides bytes and time of the same
  // interval.
  gStartTick = getTickCount64();
  gSnapByteTotal = 0;
}

int64_t elapsedSinceStart() { return getTickCount64() - gStartTick; }

int bytesPerMs() {
  int64_t elapsed = elapsedSinceStart();
  // Within the first clock tick the elapsed time can be 0; it then counts as 1 ms to avoid a
  // division by zero.
  return static_cast<int>(gSnapByteTotal / (elapsed ? elapsed : 1));
}

// One byte per ms is 1000 bytes per second, so 5,000,000 bytes in 1000 ms give 5000 and then 5.
// Below 1000 bytes per ms the result is 0.
int64_t mbPerSecond() { return bytesPerMs() / 1000; }

// A buffer of size + 14 bytes holding the file, or null; missing files are reported by the caller.
static char *readWhole(const char *path, int64_t size, bool quiet, const char *openFailure) {
  // Content plus tail must fit an int, which also keeps the int casts in the short-read message
  // exact.
  if (size > INT32_MAX - kLoadTail) {
    if (!quiet) printError("cannot read: %s (%d %d)\n", path, 0, -1);
    return nullptr;
  }
  char *buffer = static_cast<char *>(malloc(static_cast<size_t>(size) + kLoadTail));
  if (!buffer) {
    printError("out of memory: %s\n", path);
    return nullptr;
  }
  // fread writes at most size bytes, so these zeros survive it and the content can be read as a
  // terminated string.
  memset(buffer + size, 0, kLoadTail);
  FILE *file = openFile(path, "rb");
  if (!file) {
    if (!quiet) printError(openFailure, path);
    free(buffer);
    return nullptr;
  }
  size_t got = fread(buffer, 1, static_cast<size_t>(size), file);
  fclose(file);
  // A file that shrank since its size was taken ends up here; one that grew is loaded up to the
  // old size.
  if (static_cast<int64_t>(got) != size) {
    if (!quiet) printError("cannot read: %s (%d %d)\n", path, static_cast<int>(got), static_cast<int>(size));
    free(buffer);
    return nullptr;
  }
  return buffer;
}

char *loadFile(const char *path, bool quiet) {
  int64_t size = getFileSize(path);
  if (size < 0) {
    if (!quiet) printError("file not found: %s", path);
    return nullptr;
  }
  return readWhole(path, size, quiet, "cannot read.4: %s\n");
}

// On null, a negative *size means the file was not found and nothing was printed; with any other
// size readWhole has already reported the failure.
char *loadFileWithSize(const char *path, int64_t *size) {
  *size = getFileSize(path);
  if (*size < 0) return nullptr;
  return readWhole(path, *size, false, "cannot read.5: %s\n");
}

void padRight(char *text, int size, char fill, int column) {
  int length = static_cast<int>(strlen(text));
  // The column must be below size to leave room for the terminator, and longer text is never cut.
  // With column 5 and fill '.', "ab" becomes "ab...".
  if (length >= column || column >= size) return;
  memset(text + length, fill, column - length);
  text[column] = 0;
}

bool isUncRoot(const char *path) {
  if (path[0] != '\\' || path[1] != '\\' || !path[2] || path[2] == '\\') return false;
  const char *separator = strchr(path + 2, '\\');
  return !separator || !separator[1];
}

bool isContainedPath(const char *path) {
  // A colon is refused anywhere, which covers drive-relative names such as C:file as well as
  // stream names.
  if (isAbsolutePath(path) || strchr(path, ':')) return false;
  for (const char *part = path; *part;) {
    int length = static_cast<int>(strcspn(part, "\\/"));
    // The whole part has to be "..": a\..\b is refused, while a..b is an ordinary name.
    if (length == 2 && part[0] == '.' && part[1] == '.') return false;
    part += length;
    if (*part) part++;
  }
  return true;
}

// An empty prefix, a bare drive such as C: and a server name cannot be created as folders, so they
// count as present and the walk goes on below them.
static bool needsCreation(const char *folder) {
  bool drive = strlen(folder) == 2 && folder[1] == ':';
  return folder[0] && !drive && !isUncRoot(folder) && !isDirectory(folder);
}

static int makeFolder(const char *folder, const char *trace, bool record) {
  if (!needsCreation(folder)) return 0;
  if (gOptions.verbose >= 1) printf(trace, folder);
  // Creation may fail because another process made the folder after the check above; if it is
  // there now, that is success.
  if (!createFolder(folder) && !isDirectory(folder))
    return printError("cannot create dir: %s\n", folder) + 9;
  if (record) {
    gCreatedDirs.insert(folder, -1);
    gCreatedDirCount++;
  }
  return 0;
}

// Creates every folder of the path: each prefix before a backslash, then the path itself.
static int makeFolders(char *path, const char *trace, const char *lastTrace, bool record) {
  // Starts at the second character so that a leading backslash does not yield an empty prefix. For
  // C:\a\b the prefixes are C: and C:\a, and the full path follows after the loop. Parents must
  // come first, and the cut backslash is put back before any return.
  for (char *cursor = path + 1; *cursor; cursor++) {
    if (*cursor != '\\') continue;
    *cursor = 0;
    int rc = makeFolder(path, trace, record);
    *cursor = '\\';
    if (rc) return rc;
  }
  return makeFolder(path, lastTrace, record);
}

int createDirTree(const char *folder, const char *path) {
  // Checked before joining, because afterwards a ".." part could no longer be told from one that
  // belongs to the folder itself.
  if (!isContainedPath(path)) return printError("cannot create dir outside %s: %s\n", folder, path) + 9;
  char joined[kPathSize];
  joinPath(joined, sizeof joined, folder, path);
  return makeFolders(joined, "mkdir.1: %s\n", "mkdir.2: %s\n", true);
}

int createParentDirs(const char *path) {
  const char *slash = strrchr(path, '\\');
  if (!slash) return 0;
  int length = static_cast<int>(slash - path);
  char parent[kPathSize];
  // The size passed counts the terminator: in C:\a\f.txt the last backslash is at index 4, so size
  // 5 keeps C:\a.
  strcopy(parent, path, (length < kPathSize ? length : kPathSize - 1) + 1);
  return makeFolders(parent, "mkdir.3: %s\n", "mkdir.4: %s\n", false);
}

const char *findBytes(const char *pattern, int patternLength, const char *data, int dataLength) {
  if (patternLength <= 0 || patternLength > dataLength) return nullptr;
  // One past the last possible start: with 3 pattern bytes in 10 data bytes, starts 0 to 7 are
  // tried, so memcmp stays inside the data.
  const char *end = data + (dataLength - patternLength + 1);
  for (const char *cursor = data; cursor < end; cursor++) {
    // Jumps to the next place where the first byte matches; the loop's increment then steps past a
    // failed candidate.
    cursor = static_cast<const char *>(memchr(cursor, pattern[0], end - cursor));
    if (!cursor) return nullptr;
    if (!memcmp(cursor, pattern, patternLength)) return cursor;
  }
  return nullptr;
}

void noteMemoryLimit() {
  static bool noted = false;
  if (noted) return;
  noted = true;
  printNote("some file(s) are larger than the memory limit. see option -memlimit under \"pxk help opt\"\n");
}

// Returns a static buffer that the next call overwrites, so a caller that keeps the path must copy
// it. If the current folder cannot be read, the search goes on with PATH.
const char *findInPath(const char *name, bool skipCurrent) {
  static char found[kPathSize + 10];
  if (!skipCurrent) {
    char folder[kPathSize - 9];
    if (_getcwd(folder, kPathSize - 10)) {
      snprintf(found, sizeof found, "%s\\%s", folder, name);
      if (fileExists(found, false)) {
        if (gOptions.debug) printf("hit: %s [cwd]\n", found);
        return found;
      }
    }
  }
  const char *path = getenv("PATH");
  if (!path) {
    printError("no PATH variable found.\n");
    return nullptr;
  }
  while (*path) {
    int length = static_cast<int>(strcspn(path, ";"));
    char entry[kPathSize + 1];
    strcopy(entry, path, (length < kPathSize ? length : kPathSize) + 1);
    // Steps over the semicolon but not over the final terminator, which ends the loop.
    path += length + (path[length] ? 1 : 0);
    if (!entry[0]) continue;
    // Matches just the entry "."; the current folder written out in full on PATH is still
    // searched.
    if (skipCurrent && !strcmp(entry, ".")) {
      if (gOptions.debug) printf("skip: %s\n", entry);
      continue;
    }
    if (gOptions.debug) printf("probe: %s\n", entry);
    trimTrailingBackslashes(entry);
    snprintf(found, sizeof found, "%s\\%s", entry, name);
    if (fileExists(found, false)) {
      if (gOptions.debug) printf("hit: %s\n", found);
      return found;
    }
  }
  return nullptr;
}
