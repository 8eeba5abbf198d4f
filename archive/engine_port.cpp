/*
 * Gives the engine its Windows services: folder scans and wildcard search, time conversion, volume
 * and file queries, locale and console settings. findNextWildcardMatch keeps its scan in the state
 * from one call to the next. statWin32 asks queryVolumeInfo how the volume stores times and picks
 * the matching conversion; the answer for the last drive is cached in the state.
 */
#include "archive/engine_port.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/stat.h>

#include "archive/engine_time.h"
#include "archive/zip_engine.h"
#include "archive/zip_match.h"
#include "core/strings.h"
#include "core/wide_paths.h"

// FILETIME counts 100 ns ticks from 1601; this is its value at the start of 1970, or 11644473600
// seconds.
static const int64_t kFileTime1970 = 116444736000000000LL;
static const int64_t kTicksPerSecond = 10000000;

// Returns null when memory runs out or the folder cannot be searched; otherwise the caller ends
// the scan with closeDirScan.
DirScan *openDirScan(const char *directory) {
  char path[MAX_PATH + 4];
  strcopy(path, directory, MAX_PATH);
  size_t length = strlen(path);
  if (length && path[length - 1] == ':')
    strcat(path, ".");
  else if (length && (path[length - 1] == '/' || path[length - 1] == '\\'))
    path[--length] = 0;
  strcat(path, "/*");
  DirScan *scan = (DirScan *)calloc(1, sizeof(DirScan));
  if (!scan)
    return nullptr;
  scan->handle = FindFirstFileA(path, &scan->data);
  if (scan->handle == INVALID_HANDLE_VALUE) {
    free(scan);
    return nullptr;
  }
  scan->first = 1;
  return scan;
}

// FindFirstFileA has already fetched one entry, which the first call hands out. The name lies in
// the scan's own data and is overwritten by the next call.
const char *readDirScan(DirScan *scan) {
  if (scan->first) {
    scan->first = 0;
    return scan->data.cFileName;
  }
  return FindNextFileA(scan->handle, &scan->data) ? scan->data.cFileName : nullptr;
}

void closeDirScan(DirScan *scan) {
  if (!scan)
    return;
  FindClose(scan->handle);
  free(scan);
}

// The next name of the open scan that matches the name pattern, or null.
static const char *nextMatch(UnzipState *state, bool skipDots) {
  DirScan *scan = (DirScan *)state->dirScan;
  const char *entry;
  while ((entry = readDirScan(scan)) != nullptr) {
    if (skipDots && (strcmp(entry, ".") == 0 || strcmp(entry, "..") == 0))
      continue;
    char candidate[kFileNameSize + 2];
    strcopy(candidate, entry, kFileNameSize);
    // A name without a dot gets one for the comparison, so that a pattern such as *.* can match
    // it. The result keeps the name as it is on disk.
    if (!strchr(candidate, '.'))
      strcat(candidate, ".");
    if (!zipMatchName(candidate, state->wildName, 1))
      continue;
    state->matchName[0] = 0;
    // The folder part is put back only if the pattern had one; the default "." is not added to the
    // names.
    if (state->dirPartLength)
      strcopy(state->matchName, state->wildDir, kFileNameSize);
    size_t used = strlen(state->matchName);
    strcopy(state->matchName + used, entry, (int)(kFileNameSize - used));
    return state->matchName;
  }
  return nullptr;
}

static void endWildcardScan(UnzipState *state) {
  closeDirScan((DirScan *)state->dirScan);
  state->dirScan = nullptr;
  state->wildFirstDone = 0;
  // The folder may be the literal "." and is freed only when it came from malloc.
  if (state->wildDirAllocated)
    free(state->wildDir);
  state->wildDir = nullptr;
  state->wildDirAllocated = 0;
}

// The first call returns the first match, or the pattern itself when it has no wildcard or nothing
// matches. Later calls return further matches, then null, which also resets the search. The result
// lies in matchName and lasts until the next call.
const char *findNextWildcardMatch(UnzipState *state, const char *pattern) {
  if (state->wildFirstDone) {
    const char *found = state->dirScan ? nextMatch(state, false) : nullptr;
    if (!found)
      endWildcardScan(state);
    return found;
  }
  state->wildFirstDone = 1;
  strcopy(state->matchName, pattern, kFileNameSize);
  if (!zipIsWild(pattern))
    return state->matchName;
  const char *separator = strrchr(pattern, '/');
  if (!separator)
    separator = strrchr(pattern, ':');
  if (separator) {
    state->dirPartLength = (int32_t)(separator - pattern + 1);
    state->wildDir = (char *)malloc(state->dirPartLength + 1);
    if (!state->wildDir) {
      zipMessage(state, 1, "warning:  cannot allocate wildcard buffers\n");
      return state->matchName;
    }
    memcpy(state->wildDir, pattern, state->dirPartLength);
    state->wildDir[state->dirPartLength] = 0;
    state->wildDirAllocated = 1;
    state->wildName = separator + 1;
  } else {
    state->dirPartLength = 0;
    state->wildDir = (char *)".";
    state->wildName = pattern;
  }
  state->dirScan = openDirScan(state->wildDir);
  const char *found = state->dirScan ? nextMatch(state, true) : nullptr;
  if (found)
    return found;
  closeDirScan((DirScan *)state->dirScan);
  state->dirScan = nullptr;
  strcopy(state->matchName, pattern, kFileNameSize);
  return state->matchName;
}

// Returns 1 for a time that fits 32 bits, or 0 after clamping to the nearer limit. One second
// after the start of 1970 gives 1.
int fileTimeToUnixTime(const FILETIME *fileTime, uint32_t *out) {
  int64_t ticks = (int64_t)((uint64_t)fileTime->dwHighDateTime << 32 | fileTime->dwLowDateTime);
  int64_t seconds = (ticks - kFileTime1970) / kTicksPerSecond;
  // The ticks are compared, not the seconds: division rounds toward zero, so a time just before
  // 1970 would also give 0 seconds.
  if (ticks < kFileTime1970) {
    *out = 0;
    return 0;
  }
  if (seconds > 0xFFFFFFFFLL) {
    *out = 0xFFFFFFFFu;
    return 0;
  }
  *out = (uint32_t)seconds;
  return 1;
}

// For volumes that store local time. Windows converts with the offset in force now, while
// _mktime64 uses the one for the file's date. With UTC+1 in winter and +2 now, a January file
// reported as 09:00 UTC reads 11:00 local, which becomes 10:00 UTC.
int localFileTimeToUnixTime(const FILETIME *fileTime, uint32_t *out) {
  FILETIME local;
  SYSTEMTIME fields;
  if (!FileTimeToLocalFileTime(fileTime, &local) || !FileTimeToSystemTime(&local, &fields)) {
    *out = (uint32_t)time(nullptr);
    return 1;
  }
  struct tm calendar = {};
  calendar.tm_year = fields.wYear - 1900;
  calendar.tm_mon = fields.wMonth - 1;
  calendar.tm_mday = fields.wDay;
  calendar.tm_hour = fields.wHour;
  calendar.tm_min = fields.wMinute;
  calendar.tm_sec = fields.wSecond;
  // -1 lets the runtime decide whether daylight saving applied on that date.
  calendar.tm_isdst = -1;
  int64_t seconds = _mktime64(&calendar);
  if (seconds < 0) {
    *out = 0;
    return 0;
  }
  if (seconds > 0xFFFFFFFFLL) {
    *out = 0xFFFFFFFFu;
    return 0;
  }
  *out = (uint32_t)seconds;
  return 1;
}

void unixTimeToFileTime(int64_t time, FILETIME *out) {
  uint64_t ticks = (uint64_t)(time * kTicksPerSecond + kFileTime1970);
  out->dwLowDateTime = (DWORD)ticks;
  out->dwHighDateTime = (DWORD)(ticks >> 32);
}

// The opposite direction: the calendar uses the offset of the date itself, the final call the
// current one. With clamp set, years before 1980, where FAT dates begin, become 1 January 1980.
void unixTimeToLocalFatFileTime(int64_t time, FILETIME *out, int clamp) {
  __time64_t value = time;
  struct tm *calendar = _localtime64(&value);
  if (!calendar)
    calendar = _gmtime64(&value);
  SYSTEMTIME fields = {};
  if (calendar) {
    fields.wYear = (WORD)(calendar->tm_year + 1900);
    fields.wMonth = (WORD)(calendar->tm_mon + 1);
    fields.wDay = (WORD)calendar->tm_mday;
    fields.wHour = (WORD)calendar->tm_hour;
    fields.wMinute = (WORD)calendar->tm_min;
    fields.wSecond = (WORD)calendar->tm_sec;
  }
  if (!calendar || (clamp && fields.wYear < 1980)) {
    // A time that no calendar call can convert becomes the current time if it is above this limit,
    // and the 1980 date otherwise.
    bool useNow = !calendar && time > 315619200;
    if (useNow) {
      GetLocalTime(&fields);
    } else {
      fields = {};
      fields.wYear = 1980;
      fields.wMonth = 1;
      fields.wDay = 1;
    }
  }
  FILETIME local;
  SystemTimeToFileTime(&fields, &local);
  LocalFileTimeToFileTime(&local, out);
}

// True for //server/share, false for // alone or for three slashes in a row.
static bool isUncName(const char *path) {
  return (path[0] == '/' || path[0] == '\\') && (path[1] == '/' || path[1] == '\\') &&
         path[2] && path[2] != '/' && path[2] != '\\';
}

// Only a true result makes the lastVol fields valid for this path; after false they may still
// describe another drive.
bool queryVolumeInfo(UnzipState *state, const char *path) {
  if (isUncName(path))
    return false;
  char full[MAX_PATH + 1];
  if (isalpha((unsigned char)path[0]) && path[1] == ':') {
    strcopy(full, path, sizeof full);
  } else if (!GetFullPathNameA(path, sizeof full, full, nullptr)) {
    return false;
  }
  // The first two characters, drive letter and colon, identify the cached volume.
  if (state->lastRoot[0] && strncmp(full, state->lastRoot, 2) == 0)
    return true;
  state->lastRoot[0] = full[0];
  state->lastRoot[1] = full[1];
  state->lastRoot[2] = '/';
  state->lastRoot[3] = 0;
  DWORD maxComponent = 0;
  DWORD flags = 0;
  char fileSystem[MAX_PATH + 1] = "";
  char root[4] = {full[0], full[1], '\\', 0};
  if (!GetVolumeInformationA(root, nullptr, 0, nullptr, &maxComponent, &flags, fileSystem,
                             sizeof fileSystem)) {
    // Clearing the root keeps a failed query from being taken for a cached answer next time.
    state->lastRoot[0] = 0;
    return false;
  }
  // An 8.3 name has at most 8 + 1 + 3 = 12 characters, so a limit below 13 means no long names.
  state->lastVolOldFat = maxComponent < 13;
  CharUpperA(fileSystem);
  state->lastVolLocalTime = startsWith(fileSystem, "VFAT") || startsWith(fileSystem, "HPFS") ||
                            startsWith(fileSystem, "FAT");
  return true;
}

bool volumeUsesLocalTime(UnzipState *state, const char *path) {
  return queryVolumeInfo(state, path) && state->lastVolLocalTime;
}

bool isVolumeOldFat(UnzipState *state, const char *path) {
  return queryVolumeInfo(state, path) && state->lastVolOldFat;
}

// GetVersion leaves its top bit clear on the NT family; the answer is kept after the first call.
bool isWinNt() {
  static int winNt = -1;
  if (winNt < 0)
    winNt = (GetVersion() & 0x80000000u) == 0;
  return winNt != 0;
}

// The low byte holds the DOS attributes. Files also get the archive bit, so 0x01 becomes 0x21,
// while a folder's 0x10 stays as it is.
int mapAttributes(UnzipState *state) {
  uint32_t attributes = state->centralHeader.externalAttributes & 0xFF;
  if (!(attributes & 0x10))
    attributes |= 0x20;
  state->currentInfo->fileAttributes = attributes;
  return 0;
}

int statWin32(UnzipState *state, const char *path, FileStatus *status) {
  struct _stat64 info;
  if (statPath(path, &info) != 0) {
    // Some folders can be seen by their attributes although stat fails; they get a fixed time and
    // a mode built from the read-only bit. Anything else returns -1.
    DWORD attributes = pathAttributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
      return -1;
    memset(status, 0, sizeof *status);
    status->modTime = status->accessTime = status->createTime = dosToUnixTime(0x00210000);
    status->mode = _S_IFDIR | _S_IREAD;
    if (!(attributes & FILE_ATTRIBUTE_READONLY))
      status->mode |= _S_IWRITE;
    return 0;
  }
  status->size = info.st_size;
  status->mode = info.st_mode;
  status->modTime = info.st_mtime;
  status->accessTime = info.st_atime;
  status->createTime = info.st_ctime;
  // The backup flag is required to open a folder. If no handle can be had, the times from stat
  // stay and the call still succeeds.
  HANDLE file = openFileHandle(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS);
  if (file == INVALID_HANDLE_VALUE)
    return 0;
  FILETIME created, accessed, written;
  if (GetFileTime(file, &created, &accessed, &written)) {
    bool local = volumeUsesLocalTime(state, path);
    auto convert = [local](const FILETIME *from, int64_t *to) {
      uint32_t seconds;
      if (local)
        localFileTimeToUnixTime(from, &seconds);
      else
        fileTimeToUnixTime(from, &seconds);
      *to = seconds;
    };
    // The modification time goes first because it replaces an access or creation time of zero,
    // which means the file system does not record one.
    convert(&written, &status->modTime);
    auto zero = [](const FILETIME &t) { return t.dwLowDateTime == 0 && t.dwHighDateTime == 0; };
    if (zero(accessed))
      status->accessTime = status->modTime;
    else
      convert(&accessed, &status->accessTime);
    if (zero(created))
      status->createTime = status->modTime;
    else
      convert(&created, &status->createTime);
  }
  CloseHandle(file);
  return 0;
}

// Returns 0 for month first, 1 for day first and 2 for year first; a failed query also gives 0.
int getDateOrder() {
  char order[4];
  if (!GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IDATE, order, sizeof order))
    return 0;
  return order[0] == '1' ? 1 : order[0] == '2' ? 2 : 0;
}

// Only the first character of the locale's separator is used, and a failed or empty answer gives a
// hyphen.
char getDateSeparator() {
  char separator[8];
  if (!GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDATE, separator, sizeof separator) ||
      !separator[0])
    return '-';
  return separator[0];
}

// Without a console the outputs are left alone and the result is still 0, so callers should set
// defaults first. The window edges are inclusive: top 0 and bottom 24 make 25 rows.
int getScreenSize(int *rows, int *columns) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) {
    if (rows)
      *rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    if (columns)
      *columns = info.srWindow.Right - info.srWindow.Left + 1;
  }
  return 0;
}

// The engine runs inside a GUI program, which owns no console to read from.
int zipReadConsoleKey() { return -1; }

int printVersionInfo(UnzipState *state) {
  return zipMessage(state, 0, "Compiled with %s%s for %s%s%s%s.\n\n", "gcc ", __VERSION__,
                    "\nWindows 9x / Windows NT/2K/XP/2K3", " (32-bit)", " on ", __DATE__);
}
