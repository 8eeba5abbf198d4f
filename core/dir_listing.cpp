// Directory traversal of items: folders, archives walked as folders, HTTP pages and FTP
// folders all list the same way: openDir, nextEntry until null, closeDir.
#include "core/dir_listing.h"

#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/chunked_io.h"
#include "core/coi.h"
#include "core/options.h"
#include "core/printers.h"
#include "core/read_ahead.h"

static const int kPathSize = 4096;

static bool isDotEntry(const char *name) { return !strcmp(name, ".") || !strcmp(name, ".."); }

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
// is listed by the C runtime's search instead, without indexes (listingNext says so).
static const int kListingSize = 32768;
static const int32_t kRuntimeSearch = -2;

// The entry's name in the code page of the file functions; 0 for one that does not fit.
static int listingName(const FILE_ID_BOTH_DIR_INFO *entry, char *name, int size) {
  int n = WideCharToMultiByte(AreFileApisANSI() ? CP_ACP : CP_OEMCP, 0, entry->FileName,
                              static_cast<int>(entry->FileNameLength / sizeof(WCHAR)), name, size - 1, nullptr, nullptr);
  name[n > 0 ? n : 0] = 0;
  return n > 0 ? n : 0;
}

// The batch just read goes to the read-ahead of a loading walk.
static void offerBatch(const uint8_t *listing, const char *folder) {
  if (!readAheadOpen()) return;
  beginReadAheadBatch();
  for (size_t at = 0;;) {
    const FILE_ID_BOTH_DIR_INFO *entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO *>(listing + at);
    char name[MAX_PATH];
    if (listingName(entry, name, sizeof name))
      offerReadAhead(folder, name, entry->FileAttributes, entry->EndOfFile.QuadPart);
    if (!entry->NextEntryOffset) return;
    at += entry->NextEntryOffset;
  }
}

// Opens the folder and reads its first batch of records, or leaves the folder to the C
// runtime's search.
static void openListing(CoiData *record, const char *folder) {
  HANDLE handle = CreateFileA(folder, FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  record->listing = static_cast<uint8_t *>(malloc(kListingSize));
  if (handle != INVALID_HANDLE_VALUE && record->listing &&
      GetFileInformationByHandleEx(handle, FileIdBothDirectoryRestartInfo, record->listing, kListingSize)) {
    record->findHandle = reinterpret_cast<intptr_t>(handle);
    record->listingNext = 0;
    offerBatch(record->listing, folder);
    return;
  }
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  free(record->listing);
  record->listing = nullptr;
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

// The next entry of the folder: its status as a search record gives it, and its file index
// (0 unknown); false at the end.
static bool nextFolderEntry(CoiData *record, const char *folder, struct __finddata64_t *status, uint64_t *index) {
  *index = 0;
  if (record->findHandle == -1 && record->listingNext != kRuntimeSearch) openListing(record, folder);
  if (record->listingNext == kRuntimeSearch) {
    if (record->findHandle != -1) return !_findnext64(record->findHandle, status);
    record->findHandle = _findfirst64(record->dirPattern, status);
    return record->findHandle != -1;
  }
  for (;;) {
    const FILE_ID_BOTH_DIR_INFO *entry = nextListingRecord(record, folder);
    if (!entry) return false;
    // A name that does not fit is passed over.
    if (!listingName(entry, status->name, sizeof status->name)) continue;
    status->attrib = entry->FileAttributes;
    status->time_create = recordTime(entry->CreationTime);
    status->time_access = recordTime(entry->LastAccessTime);
    status->time_write = recordTime(entry->LastWriteTime);
    status->size = entry->EndOfFile.QuadPart;
    *index = static_cast<uint64_t>(entry->FileId.QuadPart);
    return true;
  }
}

Coi *Coi::nextFsEntry() {
  CoiData *record = dataRecord;
  if (!record || !record->dirOpen || !record->dirPattern) {
    printError("nextEntry() called without openDir()");
    return nullptr;
  }
  struct __finddata64_t entry = {};
  uint64_t index;
  do {
    if (!nextFolderEntry(record, name(), &entry, &index)) return nullptr;
  } while (isDotEntry(entry.name));
  char path[kPathSize];
  Coi *child = new (std::nothrow) Coi(joinPath(path, sizeof path, name(), entry.name), rootText);
  if (!child) {
    printError("out of memory: coi.ctr.1");
    return nullptr;
  }
  child->setStatFromEntry(entry);
  child->fileIndex = index;
  child->incref("fsdir");
  return child;
}

void endFolderSearch(CoiData *record) {
  if (record->findHandle != -1) {
    if (record->listingNext == kRuntimeSearch)
      _findclose(record->findHandle);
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
  struct __finddata64_t entry;
  intptr_t handle = _findfirst64(pattern, &entry);
  bool empty = true;
  if (handle != -1) {
    do {
      if (!isDotEntry(entry.name)) {
        empty = false;
        break;
      }
    } while (!_findnext64(handle, &entry));
    _findclose(handle);
  }
  if (gOptions.verbose > 1) printf("%d = isEmptyDir(%s)\n", empty, path);
  return empty;
}
