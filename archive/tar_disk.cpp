/*
 * Guards, matches and creates paths for tar extraction, and puts file times and modes back
 * afterwards. Attributes are pushed onto a caller-owned linked list and applied when that list is
 * drained, so they can be set after the contents are written. The path check runs before folders
 * are created and again before a time or mode is set. The two functions that return text each use
 * their own static buffer, so a result lasts only until the next call of the same function.
 */
#include "archive/tar_disk.h"

#include <windows.h>

#include <direct.h>
#include <io.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "archive/zip_log.h"
#include "core/strings.h"

static const char *const kTarSuffixes[] = {"", ".tar", ".tar.gz", ".taz", ".tgz"};
enum { kSuffixCount = 5, kPathSize = 1024 };

static bool isSeparator(char c) { return c == '/' || c == '\\'; }

bool isSafeTarPath(const char *path) {
  if (!path || isSeparator(path[0]) || strchr(path, ':'))
    return false;
  for (const char *part = path; *part;) {
    const char *end = part;
    while (*end && !isSeparator(*end))
      end++;
    // Only a part of exactly two dots is refused: "a/../b" fails, while "a/..b" passes. An empty
    // path passes too, so callers that need a name must test for that themselves.
    if (end - part == 2 && part[0] == '.' && part[1] == '.')
      return false;
    part = *end ? end + 1 : end;
  }
  return true;
}

const char *findTarArchiveName(const char *name) {
  static char found[kPathSize];
  for (const char *suffix : kTarSuffixes) {
    int length = snprintf(found, sizeof found, "%s%s", name, suffix);
    // snprintf returns the length it needed, so a name cut short by the buffer is not looked up.
    if (length < (int)sizeof found && GetFileAttributesA(found) != INVALID_FILE_ATTRIBUTES)
      return found;
  }
  return nullptr;
}

int reportTarNotFound(const char *name) {
  fprintf(stderr, "%s: Couldn't find ", "read tar");
  for (int i = 0; i < kSuffixCount - 1; i++)
    fprintf(stderr, "%s%s, ", name, kTarSuffixes[i]);
  fprintf(stderr, "or %s%s\n", name, kTarSuffixes[kSuffixCount - 1]);
  return 9;
}

const char *formatTarTime(int64_t time) {
  static char text[32];
  __time64_t value = time;
  struct tm *local = _localtime64(&value);
  struct tm zero = {};
  // A time that cannot be converted prints as zeros: year -1900 + 1900 and month -1 + 1 both give
  // 0.
  if (!local) {
    zero.tm_year = -1900;
    zero.tm_mon = -1;
    local = &zero;
  }
  snprintf(text, sizeof text, "%4d/%02d/%02d %02d:%02d:%02d", local->tm_year + 1900,
           local->tm_mon + 1, local->tm_mday, local->tm_hour, local->tm_min, local->tm_sec);
  return text;
}

int setTarFileTime(const char *fileName, int64_t time) {
  if (!isSafeTarPath(fileName))
    return -1;
  __time64_t value = time;
  struct tm *local = _localtime64(&value);
  if (!local)
    return -1;
  SYSTEMTIME system = {};
  system.wYear = (WORD)(local->tm_year + 1900);
  system.wMonth = (WORD)(local->tm_mon + 1);
  system.wDay = (WORD)local->tm_mday;
  system.wHour = (WORD)local->tm_hour;
  system.wMinute = (WORD)local->tm_min;
  system.wSecond = (WORD)local->tm_sec;
  FILETIME localTime, fileTime;
  if (!SystemTimeToFileTime(&system, &localTime) || !LocalFileTimeToFileTime(&localTime, &fileTime))
    return -1;
  // The backup flag lets the call open folders as well as files.
  HANDLE file = CreateFileA(fileName, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return -1;
  BOOL done = SetFileTime(file, nullptr, nullptr, &fileTime);
  CloseHandle(file);
  return done ? 0 : -1;
}

// Puts the newest record first, so restoring runs in reverse order of pushing. When memory runs
// out, the list stays as it was and the entry is only logged.
void pushTarAttributes(TarAttributes **list, const char *name, int32_t mode, int64_t time) {
  TarAttributes *record = (TarAttributes *)malloc(sizeof(TarAttributes));
  char *copy = strdup(name);
  if (!record || !copy) {
    free(record);
    free(copy);
    zipLog(9, "out of memory");
    return;
  }
  *record = TarAttributes{*list, copy, mode, time};
  *list = record;
}

void restoreTarAttributes(TarAttributes **list) {
  while (TarAttributes *record = *list) {
    if (isSafeTarPath(record->name)) {
      // The time goes first: once the mode makes the file read-only, opening it for writing would
      // fail.
      setTarFileTime(record->name, record->time);
      // Windows keeps only the owner's read and write bits.
      _chmod(record->name, record->mode & (_S_IREAD | _S_IWRITE));
    }
    *list = record->next;
    free(record->name);
    free(record);
  }
}

static bool sameChar(char text, char pattern) {
  return pattern == '/' ? isSeparator(text) : text == pattern;
}

int tarNameMatch(const char *text, const char *pattern) {
  while (*pattern) {
    if (*pattern == '*') {
      pattern++;
      if (!*text++)
        return 0;
      if (!*pattern)
        return 1;
      // The star stops at the first fitting character and never backtracks: "*.gz" matches "a.gz"
      // but not "a.tar.gz", where 'g' then meets 't'.
      while (*text && !sameChar(*text, *pattern))
        text++;
      if (!*text)
        return 0;
      continue;
    }
    if (!*text || !sameChar(*text, *pattern))
      return 0;
    text++;
    pattern++;
  }
  return *text == 0;
}

// Creates one folder; true when it exists afterwards.
static bool makeDir(const char *path) {
  if (_mkdir(path) == 0)
    return true;
  // _mkdir also fails when the name exists, so this tells an existing folder from a file in the
  // way.
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int makeTarDirs(const char *path) {
  char folder[kPathSize];
  if (!path || strlen(path) >= sizeof folder)
    return 0;
  strcopy(folder, path, sizeof folder);
  size_t length = strlen(folder);
  if (length && isSeparator(folder[length - 1]))
    folder[--length] = 0;
  // An empty path or a lone separator fails without a log line.
  if (!length || !isSafeTarPath(folder)) {
    if (length)
      zipLog(9, "cannot create directory: %s\n", folder);
    return 0;
  }
  // Cuts the path at each separator in turn, then restores it: "a/b/c" makes "a" and "a/b" here,
  // and the whole path after the loop.
  for (char *p = folder; *p; p++) {
    if (!isSeparator(*p))
      continue;
    char separator = *p;
    *p = 0;
    bool made = makeDir(folder);
    *p = separator;
    if (!made) {
      zipLog(9, "cannot create directory: %s\n", folder);
      return 0;
    }
  }
  if (!makeDir(folder)) {
    zipLog(9, "cannot create directory: %s\n", folder);
    return 0;
  }
  return 1;
}

int tarNameSelected(int first, int count, const char *const *names, const char *name) {
  if (count <= 0)
    return 1;
  for (int i = first; i < first + count; i++)
    if (tarNameMatch(name, names[i]))
      return 1;
  return 0;
}
