// Directory traversal of items: folders, archives walked as folders, HTTP pages and FTP
// folders all list the same way: openDir, nextEntry until null, closeDir.
#include "core/dir_listing.h"

#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>

#include "core/chunked_io.h"
#include "core/coi.h"
#include "core/options.h"
#include "core/printers.h"
#include "core/read_ahead.h"
#include "core/wide_paths.h"
#include "toolcmd/dispatchers.h"

static const int kPathSize = 4096;

int Coi::openDir() {
  if (isWalkableArchive(false) || isNet()) {
    int rc = readDirOnce();
    if (rc > 4) return rc;
    CoiData *record = data();
    if (!record) return 9;
    record->dirOpen = 1;
    return 0;
  }
  if (isFsDir()) return openFsDir();
  return printError("no filesystem directory, cannot open: %s", name()) + 9;
}

Coi *Coi::nextEntryRaw() {
  if (isHttp()) return httpNextEntry();
  if (isFtp()) return ftpNextEntry();
  if (isWalkableArchive(false)) return archiveNextEntry();
  if (isFsDir()) return nextFsEntry();
  printError("no directory, cannot read: %s", name());
  return nullptr;
}

// A listing may hold the folder itself; it is never handed out.
Coi *Coi::nextEntry() {
  while (Coi *candidate = nextEntryRaw()) {
    if (candidate == this) {
      if (decref() <= 0) printError("int. #1310281137");
      continue;
    }
    if (!strcmp(candidate->name(), name())) {
      release(candidate);
      continue;
    }
    return candidate;
  }
  return nullptr;
}

int Coi::closeDir() {
  if (isHttp()) {
    httpCloseDir();
    return 0;
  }
  if (isFtp()) {
    ftpCloseDir();
    return 0;
  }
  if (isWalkableArchive(false)) return archiveCloseDir();
  if (isFsDir()) return closeFsDir();
  return printError("no directory, cannot close: %s", name()) + 9;
}

bool Coi::isDirOpen() const { return dataRecord && dataRecord->dirOpen; }

int Coi::openFsDir() {
  CoiData *record = data();
  char pattern[kPathSize];
  char *copy = record ? strdup(joinPath(pattern, sizeof pattern, name(), "*")) : nullptr;
  if (!copy) return printError("out of memory: %s", name()) + 9;
  endFolderSearch(record);
  free(record->dirPattern);
  record->dirPattern = copy;
  record->dirOpen = 1;
  return 0;
}

// A folder is read in batches of records that carry, besides each entry's name and status,
// its file index: the walk's loop guard takes folder identities from there instead of
// opening every folder a second time. A folder whose file system does not give these records
// is listed by a plain folder search instead, without indexes (listingNext says so; the
// listing buffer then holds the search's last record). Both give names in their wide form.
static const int kListingSize = 32768;
static const int32_t kRuntimeSearch = -2;

// The batch just read goes to the read-ahead of a loading walk; names without an exact form
// are left to the walk, which names them.
static void offerBatch(const uint8_t *listing, const char *folder) {
  if (!readAheadOpen()) return;
  beginReadAheadBatch();
  for (size_t at = 0;;) {
    const FILE_ID_BOTH_DIR_INFO *entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO *>(listing + at);
    char name[MAX_PATH];
    if (wideToNameExact(entry->FileName, static_cast<int>(entry->FileNameLength / sizeof(WCHAR)), name, sizeof name) > 0)
      offerReadAhead(folder, name, entry->FileAttributes, entry->EndOfFile.QuadPart);
    if (!entry->NextEntryOffset) return;
    at += entry->NextEntryOffset;
  }
}

// Opens the folder and reads its first batch of records, or leaves the folder to the plain
// folder search.
static void openListing(CoiData *record, const char *folder) {
  HANDLE handle = openFileHandle(folder, FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  record->listing = static_cast<uint8_t *>(malloc(kListingSize));
  if (handle != INVALID_HANDLE_VALUE && record->listing &&
      GetFileInformationByHandleEx(handle, FileIdBothDirectoryRestartInfo, record->listing, kListingSize)) {
    record->findHandle = reinterpret_cast<intptr_t>(handle);
    record->listingNext = 0;
    offerBatch(record->listing, folder);
    return;
  }
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  record->listingNext = kRuntimeSearch;
}

// The next record of the folder's listing, reading the next batch when needed; null at the end.
static const FILE_ID_BOTH_DIR_INFO *nextListingRecord(CoiData *record, const char *folder) {
  if (record->listingNext < 0) {
    if (!GetFileInformationByHandleEx(reinterpret_cast<HANDLE>(record->findHandle), FileIdBothDirectoryInfo,
                                      record->listing, kListingSize))
      return nullptr;
    record->listingNext = 0;
    offerBatch(record->listing, folder);
  }
  const FILE_ID_BOTH_DIR_INFO *entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO *>(record->listing + record->listingNext);
  record->listingNext = entry->NextEntryOffset ? record->listingNext + static_cast<int32_t>(entry->NextEntryOffset) : -1;
  return entry;
}

static int64_t recordTime(const LARGE_INTEGER &time) { return fileTimeToTime(time.LowPart, time.HighPart); }
static int64_t searchTime(const FILETIME &time) { return fileTimeToTime(time.dwLowDateTime, time.dwHighDateTime); }

// One entry of a folder as the system lists it: the wide name, the status (its name unset)
// and the file index (0 unknown).
struct FolderEntry {
  const wchar_t *name;
  int units;
  struct __finddata64_t status;
  uint64_t index;
};

// The next record of the plain folder search; false at the end.
static bool nextSearchRecord(CoiData *record, FolderEntry *entry) {
  WIN32_FIND_DATAW *found = reinterpret_cast<WIN32_FIND_DATAW *>(record->listing);
  if (!found) return false;
  if (record->findHandle != -1) {
    if (!FindNextFileW(reinterpret_cast<HANDLE>(record->findHandle), found)) return false;
  } else {
    WidePath pattern(record->dirPattern);
    HANDLE handle = pattern.text ? FindFirstFileW(pattern.text, found) : INVALID_HANDLE_VALUE;
    if (handle == INVALID_HANDLE_VALUE) return false;
    record->findHandle = reinterpret_cast<intptr_t>(handle);
  }
  entry->name = found->cFileName;
  entry->units = static_cast<int>(wcslen(found->cFileName));
  entry->status.attrib = found->dwFileAttributes;
  entry->status.time_create = searchTime(found->ftCreationTime);
  entry->status.time_access = searchTime(found->ftLastAccessTime);
  entry->status.time_write = searchTime(found->ftLastWriteTime);
  entry->status.size = static_cast<int64_t>(static_cast<uint64_t>(found->nFileSizeHigh) << 32 | found->nFileSizeLow);
  return true;
}

// The next entry of the folder; false at the end.
static bool nextFolderEntry(CoiData *record, const char *folder, FolderEntry *entry) {
  entry->index = 0;
  if (record->findHandle == -1 && record->listingNext != kRuntimeSearch) openListing(record, folder);
  if (record->listingNext == kRuntimeSearch) return nextSearchRecord(record, entry);
  const FILE_ID_BOTH_DIR_INFO *found = nextListingRecord(record, folder);
  if (!found) return false;
  entry->name = found->FileName;
  entry->units = static_cast<int>(found->FileNameLength / sizeof(WCHAR));
  entry->status.attrib = found->FileAttributes;
  entry->status.time_create = recordTime(found->CreationTime);
  entry->status.time_access = recordTime(found->LastAccessTime);
  entry->status.time_write = recordTime(found->LastWriteTime);
  entry->status.size = found->EndOfFile.QuadPart;
  entry->index = static_cast<uint64_t>(found->FileId.QuadPart);
  return true;
}

static bool isDotName(const wchar_t *name, int units) {
  return name[0] == L'.' && (units == 1 || (units == 2 && name[1] == L'.'));
}

// The entry's path in the code page, or false with one line naming the entry: a name without
// an exact form or a path too long for the library's names is never handed on as another.
// Such an entry counts as an item the command failed on.
static bool childPath(const char *folder, const FolderEntry &entry, char *path, int size) {
  char name[MAX_PATH * 2];
  int length = wideToNameExact(entry.name, entry.units, name, sizeof name);
  if (length >= 0 && static_cast<int>(strlen(folder)) + length + 5 <= size) {
    joinPath(path, size, folder, name);
    return true;
  }
  char escaped[MAX_PATH * 9], shown[kPathSize + sizeof escaped];
  escapeWideName(entry.name, entry.units, escaped, sizeof escaped);
  joinPath(shown, sizeof shown, folder, escaped);
  printWarning(length == -1 ? "name outside the code page, skipped: %s\n" : "path too long, skipped: %s\n", shown);
  gFailedItems++;
  return false;
}

Coi *Coi::nextFsEntry() {
  CoiData *record = dataRecord;
  if (!record || !record->dirOpen || !record->dirPattern) {
    printError("nextEntry() called without openDir()");
    return nullptr;
  }
  FolderEntry entry = {};
  char path[kPathSize];
  do {
    if (!nextFolderEntry(record, name(), &entry)) return nullptr;
  } while (isDotName(entry.name, entry.units) || !childPath(name(), entry, path, sizeof path));
  Coi *child = new (std::nothrow) Coi(path, rootText);
  if (!child) {
    printError("out of memory: coi.ctr.1");
    return nullptr;
  }
  child->setStatFromEntry(entry.status);
  child->fileIndex = entry.index;
  child->incref("fsdir");
  return child;
}

void endFolderSearch(CoiData *record) {
  if (record->findHandle != -1) {
    if (record->listingNext == kRuntimeSearch)
      FindClose(reinterpret_cast<HANDLE>(record->findHandle));
    else
      CloseHandle(reinterpret_cast<HANDLE>(record->findHandle));
  }
  record->findHandle = -1;
  record->listingNext = 0;
  free(record->listing);
  record->listing = nullptr;
}

int Coi::closeFsDir() {
  CoiData *record = dataRecord;
  if (!record || !record->dirOpen) return printWarning("closeDir() called on non-open dir") + 1;
  endFolderSearch(record);
  free(record->dirPattern);
  record->dirPattern = nullptr;
  record->dirOpen = 0;
  return 0;
}

bool isEmptyDir(const char *path) {
  char pattern[kPathSize];
  joinPath(pattern, sizeof pattern, path, "*");
  WidePath widePattern(pattern);
  WIN32_FIND_DATAW entry;
  HANDLE handle = widePattern.text ? FindFirstFileW(widePattern.text, &entry) : INVALID_HANDLE_VALUE;
  bool empty = true;
  if (handle != INVALID_HANDLE_VALUE) {
    do {
      if (!isDotName(entry.cFileName, static_cast<int>(wcslen(entry.cFileName)))) {
        empty = false;
        break;
      }
    } while (FindNextFileW(handle, &entry));
    FindClose(handle);
  }
  if (gOptions.verbose > 1) printf("%d = isEmptyDir(%s)\n", empty, path);
  return empty;
}
