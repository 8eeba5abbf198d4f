/*
 * Reads size, times and attributes of files and folders, compares two such records and stamps one
 * onto another path. readFileStat fills a FileStat in steps: the basic status through getFileStat,
 * volume data on request, then the Windows attributes and times. compareFileTimes and applyTo work
 * on that record and use its FILETIMEs if winTimesKind is set, else the seconds since 1970. Texts
 * for reports are built in buffers inside the record, so a later call on the same record
 * overwrites them.
 */
#include "core/file_status.h"

#include <conio.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/chunked_io.h"
#include "core/general_options.h"
#include "core/numbers.h"
#include "core/options.h"
#include "core/printers.h"
#include "core/strings.h"
#include "core/wide_paths.h"

namespace {

const int64_t kTicksPerSecond = 10000000;  // FILETIME units
const int kVolumeRootCopy = 491;            // at most 490 characters of the path

bool isSlash(char c) { return c == '\\' || c == '/'; }

// Non-empty parts of a UNC path (server, share, ...); 0 for any other path.
int uncParts(const char *path) {
  if (!isSlash(path[0]) || !isSlash(path[1])) return 0;
  int parts = 0;
  // A part starts at a character that is no slash but follows one, so "\\srv\share\a" counts 3 and
  // doubled slashes add nothing.
  for (const char *p = path + 2; *p; p++)
    if (!isSlash(*p) && isSlash(p[-1])) parts++;
  return parts;
}

// Fills the outputs from one attribute query. That query tells nothing about read access, so
// readable is 1 for whatever exists, and writable follows the read-only bit alone. On -1 no output
// is written.
int statByAttributes(const char *path, int *folder, int *readable, int *writable,
                     int64_t *mtime, int64_t *size, FileTimes *times) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!pathAttributeData(path, &data)) return -1;
  *folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
  *readable = 1;
  *writable = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0 : 1;
  *size = ((int64_t)data.nFileSizeHigh << 32) | data.nFileSizeLow;
  *mtime = fileTimeToTime64(data.ftLastWriteTime);
  if (times) {
    times->ctime = fileTimeToTime64(data.ftCreationTime);
    times->atime = fileTimeToTime64(data.ftLastAccessTime);
  }
  return 0;
}

int64_t fileTimeValue(const FILETIME &time) {
  return ((int64_t)time.dwHighDateTime << 32) | time.dwLowDateTime;
}

// Cuts the copied path down to the root of its volume.
void reduceToVolumeRoot(char *root) {
  if (root[0] && root[1] == ':') {
    root[2] = '\\';
    root[3] = 0;
  } else if (root[0] == '\\' && root[1] == '\\') {
    // Keeps the text up to its last backslash: "\\srv\share\a.txt" becomes "\\srv\share\".
    // readFileStat appends a backslash to a folder's path first, otherwise the folder's own name
    // would be cut off here.
    strrchr(root, '\\')[1] = 0;
  } else {
    strcopy(root, "\\", 2);
  }
}

int64_t absolute(int64_t value) { return value < 0 ? -value : value; }

// The raw image is a plain byte range of the struct, padding included. Adding, removing or
// reordering a field between folder and attributes changes its layout, and setRawImage notices
// that only when the size changes too.
const int kRawBegin = offsetof(FileStat, folder);
const int kRawSize = offsetof(FileStat, attributes) + sizeof(uint32_t) - kRawBegin;

}  // namespace

int getFileStat(const char *path, int *folder, int *readable, int *writable, int64_t *mtime,
                int64_t *size, FileTimes *times, void *copyBuffer, int copySize, int flags) {
  if (copyBuffer && copySize > 0) memset(copyBuffer, 0, copySize);
  int unc = uncParts(path);
  if (unc == 1) return -1;
  // The root of a share, such as "\\srv\share" with two parts, goes through the attribute query,
  // as does a call with the flag. This route leaves copyBuffer zeroed.
  if (unc == 2 || (flags & kStatByAttributes))
    return statByAttributes(path, folder, readable, writable, mtime, size, times);
  struct _stat64 st;
  if (statPath(path, &st)) return -1;
  *folder = (st.st_mode & 0x4000) ? 1 : 0;
  *readable = (st.st_mode & 0x100) ? 1 : 0;
  *writable = (st.st_mode & 0x80) ? 1 : 0;
  *mtime = st.st_mtime;
  *size = st.st_size;
  if (times) {
    times->ctime = st.st_ctime;
    times->atime = st.st_atime;
  }
  if (copyBuffer) {
    if (copySize < (int)sizeof(st)) return printError("internal #1090: statbuf too small\n") + 9;
    memcpy(copyBuffer, &st, sizeof(st));
  }
  return 0;
}

int64_t getFileSize(const char *path) {
  int folder, readable, writable;
  int64_t mtime, size;
  if (getFileStat(path, &folder, &readable, &writable, &mtime, &size, nullptr, nullptr, 0, 0))
    return -1;
  return size;
}

int64_t getFileTime(const char *path) {
  int folder, readable, writable;
  int64_t mtime, size;
  if (getFileStat(path, &folder, &readable, &writable, &mtime, &size, nullptr, nullptr, 0, 0))
    return 0;
  return mtime;
}

// Sets the outputs to their unknown values first. If only the free-space query fails, the result
// is 9 although file system, text and serial are filled.
int getVolumeInfo(const char *root, int64_t *total, int64_t *freeBytes, char *fileSystem,
                  int fileSystemSize, char *text, int textSize, uint32_t *serial) {
  *total = *freeBytes = -1;
  strcopy(fileSystem, "", fileSystemSize);
  strcopy(text, "", textSize);
  *serial = 0;
  char label[191], systemName[MAX_PATH + 1];
  DWORD serialNumber, maxNameLength, systemFlags;
  if (!GetVolumeInformationA(root, label, sizeof label, &serialNumber, &maxNameLength,
                             &systemFlags, systemName, sizeof systemName))
    return printError("unable to get volume information for %s\n", root) + 9;
  strcopy(fileSystem, systemName, fileSystemSize);
  if (textSize > 0) snprintf(text, textSize, "%08lX %s", serialNumber, label);
  *serial = serialNumber;
  // callerFree is what the calling user may still use, which a quota can make smaller than
  // totalFree; it is the value handed back.
  ULARGE_INTEGER callerFree, totalBytes, totalFree;
  if (!GetDiskFreeSpaceExA(root, &callerFree, &totalBytes, &totalFree))
    return printError("unable to get free space of %s\n", root) + 9;
  *total = totalBytes.QuadPart;
  *freeBytes = callerFree.QuadPart;
  return 0;
}

int getVolumeInfoForPath(const char *path, int64_t *total, int64_t *freeBytes, char *fileSystem,
                         int fileSystemSize, char *text, int textSize, uint32_t *serial) {
  char current[MAX_PATH + 1];
  if (uncParts(path)) return -1;
  if (!path[0] || path[1] != ':') {
    // GetCurrentDirectoryA answers 0 on failure and the needed size when the buffer is too short.
    // A current folder on a share has no drive letter and gives -1 too.
    DWORD length = GetCurrentDirectoryA(sizeof current, current);
    if (!length || length >= sizeof current || current[1] != ':') return -1;
    path = current;
  }
  char root[4] = {path[0], ':', '\\', 0};
  return getVolumeInfo(root, total, freeBytes, fileSystem, fileSystemSize, text, textSize, serial);
}

// Works because the struct holds only numbers, FILETIMEs and character arrays; a member with its
// own constructor could not be wiped like this.
void FileStat::clear() { memset(this, 0, sizeof *this); }

const void *FileStat::rawImage(int *imageSize) const {
  *imageSize = kRawSize;
  return &folder;
}

int FileStat::setRawImage(const void *image, int imageSize) {
  if (imageSize != kRawSize) return printError("internal 612112005\n") + 9;
  memcpy(&folder, image, kRawSize);
  return 0;
}

// The text left by the last compareFileTimes on this record goes before the result code; the fixed
// names serve when it is empty.
const char *FileStat::resultName(int result) const {
  if (diffText[0]) return diffText;
  switch (result) {
    case kStatSame: return "none";
    case kStatSize: return "size";
    case kStatReadable: return "isreadable";
    case kStatWritable: return "iswriteable";
    case kStatAttributes: return "attributes";
    case kStatTimeWft: return "time, wft";
    case kStatNewerWft: return "newer, wft";
    case kStatNewerUft: return "newer, uft";
    case kStatTimeUft: return "time, uft";
  }
  return "unknown";
}

int64_t FileStat::winMtimeValue() const { return fileTimeValue(winMtime); }

// Each step has its own code, which tells how far the record is filled: after 11 the attributes
// and Windows times are still zero, after 12 size and runtime times are there but winTimesKind is
// 0.
int readFileStat(FileStat &stat, const char *path, bool withVolume, bool quiet) {
  stat.clear();
  bool debug = gOptions.debug;
  if (debug) printConsole("filestat.1: \"%s\"\n", path);
  int folder, readable, writable;
  FileTimes times;
  if (getFileStat(path, &folder, &readable, &writable, &stat.mtime, &stat.size, &times, nullptr,
                  0, 0))
    return 10;
  stat.folder = folder;
  stat.readable = readable;
  stat.writable = writable;
  stat.ctime = times.ctime;
  stat.atime = times.atime;
  if (withVolume) {
    // The copy is bounded one character lower than the append below, so a folder's closing
    // backslash fits even after a path was cut at 490 characters.
    strcopy(stat.volumeRoot, path, kVolumeRootCopy);
    if (folder) strcatf(stat.volumeRoot, kVolumeRootCopy + 1, "\\");
    reduceToVolumeRoot(stat.volumeRoot);
    if (debug) printConsole("filestat: \"%s\" => \"%s\"\n", path, stat.volumeRoot);
    int64_t total, freeBytes;
    uint32_t serial;
    if (getVolumeInfoForPath(stat.volumeRoot, &total, &freeBytes, stat.fileSystem,
                             sizeof stat.fileSystem, stat.volumeText, sizeof stat.volumeText,
                             &serial))
      return 11;
    if (debug) printConsole("\"%s\" => %s, %s\n", stat.volumeRoot, stat.fileSystem, stat.volumeText);
    stat.ntfs = !strcmp(stat.fileSystem, "NTFS");
  }
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!pathAttributeData(path, &data)) {
    stat.attributes = 0;
    if (!quiet) printError("cannot read attributes: %s (rc %u)\n", path, (unsigned)GetLastError());
    return 12;
  }
  stat.attributes = data.dwFileAttributes;
  stat.winMtime = data.ftLastWriteTime;
  stat.winCtime = data.ftCreationTime;
  stat.winAtime = data.ftLastAccessTime;
  stat.winTimesKind = 2;
  return 0;
}

bool isAboutOneHour(int64_t seconds) { return seconds >= 3598 && seconds <= 3602; }

// A positive difference means that stat is newer than other. olderKind is written only when stat
// is older, so the caller has to preset it to recognize the other cases.
int compareFileTimes(FileStat &stat, const FileStat &other, bool newerMode, int *olderKind) {
  stat.diffText[0] = 0;
  bool windows = stat.winTimesKind && other.winTimesKind;
  int64_t difference = 0, ageDays = 0;
  if (windows) {
    // The division cuts toward zero, so times 29,999,999 ticks apart differ by 2 seconds and,
    // being under 3, count as equal.
    difference = (stat.winMtimeValue() - other.winMtimeValue()) / kTicksPerSecond;
    ageDays = (currentTime64() - fileTimeToTime64(stat.winMtime)) / 86400;
  } else if (stat.mtime != other.mtime) {
    difference = stat.mtime - other.mtime;
    ageDays = (currentTime64() - stat.mtime) / 86400;
  }
  // With gIgnore3600 set and gKeepStaleDays at 30, a distance of 3600 is equal once stat is 31
  // days old; at 30 days it is still a difference.
  int64_t distance = absolute(difference);
  // A stale file one hour off was usually copied across a daylight-saving change.
  bool equal = distance < 3 || (gIgnore3600 && isAboutOneHour(distance) && ageDays > gKeepStaleDays);
  const char *kind = windows ? "wft" : "uft";
  // In this mode only a newer stat is a difference. An older one answers kStatSame and shows only
  // in olderKind; sizes and attributes are not compared.
  if (newerMode) {
    if (equal) return kStatSame;
    if (difference > 0) {
      snprintf(stat.diffText, sizeof stat.diffText, "newer, %s by %s sec", kind, numToDec(difference));
      return windows ? kStatNewerWft : kStatNewerUft;
    }
    if (olderKind) *olderKind = isAboutOneHour(distance) ? 2 : 1;
    return kStatSame;
  }
  // The time result is held back: a difference in size, access or attributes found below replaces
  // it, and it is returned only when those match.
  int result = kStatSame;
  if (!equal) {
    snprintf(stat.diffText, sizeof stat.diffText, "time, %s by %s sec", kind, numToDec(difference));
    result = windows ? kStatTimeWft : kStatTimeUft;
    if (difference < 0 && olderKind) *olderKind = 1;
  }
  if (gOptions.verbose >= 2)
    printConsole("wft diff %lld [%d]\n", (long long)difference, (windows ? 1 : 3) + (equal ? 0 : 1));
  if (stat.size != other.size) return kStatSize;
  if (stat.readable != other.readable) return kStatReadable;
  if (stat.writable != other.writable) return kStatWritable;
  // The XOR leaves the differing bits and the mask keeps the lowest five: 0x21 against 0x20 leaves
  // 0x01 and differs, 0x20 against 0 leaves nothing.
  if ((stat.attributes ^ other.attributes) & 0x1F) {
    if (gOptions.verbose >= 2)
      printConsole("[win_attributes differ, %x %x]\n", stat.attributes, other.attributes);
    return kStatAttributes;
  }
  if (gOptions.verbose >= 3)
    printConsole("[win_attributes match, %x %x]\n", stat.attributes, other.attributes);
  return result;
}

int localTimeToFileTime(int64_t time, FILETIME *fileTime, const char *path) {
  __time64_t value = time;
  struct tm *local = _localtime64(&value);
  if (!local) return printError("cannot convert time for: %s %lld\n", path, (long long)time) + 9;
  SYSTEMTIME system;
  // The runtime counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
  system.wYear = local->tm_year + 1900;
  system.wMonth = local->tm_mon + 1;
  system.wDayOfWeek = local->tm_wday;
  system.wDay = local->tm_mday;
  system.wHour = local->tm_hour;
  system.wMinute = local->tm_min;
  system.wSecond = local->tm_sec;
  system.wMilliseconds = 0;
  FILETIME localTime;
  if (!SystemTimeToFileTime(&system, &localTime) || !LocalFileTimeToFileTime(&localTime, fileTime))
    return printError("cannot convert file time: %s %lld\n", path, (long long)time) + 9;
  return 0;
}

int FileStat::applyTo(const char *path) {
  // Windows opens a folder only with backup semantics. The choice follows the record, so record
  // and path must both be folders or both be files.
  HANDLE file = openFileHandle(path, FILE_WRITE_ATTRIBUTES, 0, OPEN_EXISTING, folder ? FILE_FLAG_BACKUP_SEMANTICS : 0);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD rc = GetLastError();
    printError("cannot set attributes (rc=%u): %s\n", (unsigned)rc, path);
    if (rc == ERROR_ACCESS_DENIED)
      printNote("make sure you have full access rights. maybe you have to be administrator.\n");
    return 9;
  }
  FILETIME times[3] = {winMtime, winCtime, winAtime};
  // A kind of 1 means that only the write time is valid, 2 that all three are.
  bool present[3] = {winTimesKind > 0, winTimesKind > 1, winTimesKind > 1};
  if (!winTimesKind) {
    const int64_t seconds[3] = {mtime, ctime, atime};
    for (int i = 0; i < 3; i++) {
      present[i] = seconds[i] != 0;
      if (present[i] && localTimeToFileTime(seconds[i], &times[i], path)) {
        CloseHandle(file);
        return 9;
      }
    }
  }
  // SetFileTime takes creation, access and write time, while the arrays hold write, creation,
  // access. A null pointer leaves that time unchanged.
  if ((present[0] || present[1] || present[2]) &&
      !SetFileTime(file, present[1] ? &times[1] : nullptr, present[2] ? &times[2] : nullptr,
                   present[0] ? &times[0] : nullptr)) {
    DWORD rc = GetLastError();
    CloseHandle(file);
    return printError("cannot set file time (rc=%u): %s %s\n", (unsigned)rc, path, numToHex(mtime)) + 9;
  }
  CloseHandle(file);
  // The times are already written here, so a record with zero attributes changes the target's
  // times and still answers 9.
  if (!attributes) return printError("no attributes to set for %s\n", path) + 9;
  if (!setPathAttributes(path, attributes))
    return printError("failed to set attributes (rc=%u): %s %s\n", (unsigned)GetLastError(), path,
                      numToHex(attributes)) + 9;
  return 0;
}

int copyFileAttributes(const char *source, const char *target) {
  FileStat stat;
  if (readFileStat(stat, source, false, false)) return 9;
  return stat.applyTo(target);
}

void FileStat::printTime(int64_t seconds, const char *label, const FILETIME *windowsTime) {
  __time64_t value = seconds;
  struct tm *local = _localtime64(&value);
  int hour = local ? local->tm_hour : 0;
  strcopy(timeText, "", sizeof timeText);
  if (local) strftime(timeText, sizeof timeText, "%Y-%m-%d %H:%M:%S loc", local);
  snprintf(lineText, sizeof lineText, "%lld%s%d mh, %s", (long long)seconds, label, hour, timeText);
  // The runtime may use one buffer for both conversions, so the hour and the local text are taken
  // before this call.
  struct tm *utc = _gmtime64(&value);
  if (utc && strftime(timeText, sizeof timeText, ", %H:%M:%S utc", utc))
    strcatf(lineText, sizeof lineText, "%s", timeText);
  if (windowsTime) {
    // The hour shown is that of the UTC day: 90000 seconds are 25 hours and print as 1.
    int64_t windowsSeconds = fileTimeToTime64(*windowsTime);
    strcatf(lineText, sizeof lineText, ", %lld wft [%lld sec %d h]",
            (long long)fileTimeValue(*windowsTime), (long long)windowsSeconds,
            (int)((windowsSeconds / 3600) % 24));
  }
  printConsole("%s\n", lineText);
}

void FileStat::printTimes() {
  bool windows = winTimesKind > 0;
  printTime(mtime, " mtime, ", windows ? &winMtime : nullptr);
  printTime(atime, " atime, ", windows ? &winAtime : nullptr);
  printTime(ctime, " ctime, ", windows ? &winCtime : nullptr);
}

void FileStat::printDiff(const FileStat &other) {
  bool windows = winTimesKind && other.winTimesKind;
  const int64_t seconds[2] = {mtime - other.mtime, ctime - other.ctime};
  const int64_t ticks[2] = {winMtimeValue() - other.winMtimeValue(),
                            fileTimeValue(winCtime) - fileTimeValue(other.winCtime)};
  const char *names[2] = {"mtime", "ctime"};
  for (int i = 0; i < 2; i++) {
    printConsole("diff: %s %s sec ", names[i], numToDec(seconds[i]));
    if (windows) {
      printConsole(", wft %s %s usec*10 ", names[i], numToDec(ticks[i]));
      printConsole(" (= %s sec, ", numToDec(ticks[i] / kTicksPerSecond));
      printConsole("or %s hours)", numToDec(ticks[i] / (3600 * kTicksPerSecond)));
    }
    printConsole("\n");
  }
}

// Each letter has a fixed place: a readable, hidden file without write access gives "a-h- ". The
// result is overwritten by the next call.
const char *FileStat::attributeLetters() {
  strcopy(attrLetters, "---- ", sizeof attrLetters);
  if (readable) attrLetters[0] = 'a';
  if (writable) attrLetters[1] = 'w';
  if (attributes & FILE_ATTRIBUTE_HIDDEN) attrLetters[2] = 'h';
  if (attributes & FILE_ATTRIBUTE_SYSTEM) attrLetters[3] = 's';
  return attrLetters;
}

// The given moment itself decides, not today's date; a time that cannot be converted comes back
// unchanged.
int64_t adaptTimeForDst(int64_t time, const char *label) {
  __time64_t value = time;
  struct tm *local = _localtime64(&value);
  if (!local) return time;
  bool adapt = local->tm_isdst > 0;
  printConsole(adapt ? "%s time adapted, %02d.%02d., %d\n" : "%s time not adapted, %02d.%02d., %d\n",
               label, local->tm_mday, local->tm_mon + 1, local->tm_year + 1900);
  return adapt ? time + 3600 : time;
}

// Enter is skipped. Function and arrow keys arrive as two codes; the first is returned and the
// second waits for the next call.
int readConsoleKey() {
  int key;
  do key = _getch();
  while (key == '\r' || key == '\n');
  return key;
}
