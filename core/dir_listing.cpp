// Directory traversal of items: folders, archives walked as folders, HTTP pages and FTP
// folders all list the same way: openDir, nextEntry until null, closeDir.
#include "core/dir_listing.h"

#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/coi.h"
#include "core/options.h"
#include "core/printers.h"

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
  free(record->dirPattern);
  record->dirPattern = copy;
  record->dirOpen = 1;
  return 0;
}

Coi *Coi::nextFsEntry() {
  CoiData *record = dataRecord;
  if (!record || !record->dirOpen || !record->dirPattern) {
    printError("nextEntry() called without openDir()");
    return nullptr;
  }
  struct __finddata64_t entry;
  do {
    if (record->findHandle == -1) {
      record->findHandle = _findfirst64(record->dirPattern, &entry);
      if (record->findHandle == -1) return nullptr;
    } else if (_findnext64(record->findHandle, &entry)) {
      return nullptr;
    }
  } while (isDotEntry(entry.name));
  char path[kPathSize];
  Coi *child = new (std::nothrow) Coi(joinPath(path, sizeof path, name(), entry.name), rootText);
  if (!child) {
    printError("out of memory: coi.ctr.1");
    return nullptr;
  }
  child->setStatFromEntry(entry);
  child->incref("fsdir");
  return child;
}

int Coi::closeFsDir() {
  CoiData *record = dataRecord;
  if (!record || !record->dirOpen) return printWarning("closeDir() called on non-open dir") + 1;
  if (record->findHandle != -1) _findclose(record->findHandle);
  record->findHandle = -1;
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
