// The item's status cache: read once from the file system, a listing or the HTTP header.
#include <winsock2.h>  // before any windows.h

#include <cstring>

#include "core/coi.h"
#include "core/file_status.h"
#include "core/general_options.h"
#include "core/options.h"
#include "core/tree_walker.h"
#include "net/http_client.h"

// Status is 0 while nothing was read, 1 after a successful read and 9 after a failed one. A stored
// result, good or bad, is not read again.
int Coi::readStat() {
  if (status > 0) return status;
  if (isNet() || archiveEntryKind()) {
    // Facts supplied by a listing are enough. Only an http item about which nothing is known asks
    // the server, which costs a request.
    if (known || !isHttp()) {
      status = 1;
      return 0;
    }
    CoiData *record = data();
    // This failure leaves status at 0, so a later call tries again.
    if (!record || record->getHttpClient(name())) return 9;
    status = record->httpClient->readHead(name(), this) ? 9 : 1;
    return status == 1 ? 0 : 9;
  }
  // There is no TLS here: such a name is no file either.
  if (refuseHttps(name())) {
    status = 9;
    return 9;
  }
  int folder, canRead, canWrite;
  int64_t mtime, bytes;
  FileTimes times;
  if (getFileStat(name(), &folder, &canRead, &canWrite, &mtime, &bytes, &times, nullptr, 0, 0)) {
    status = 9;
    return 9;
  }
  status = 1;
  sizeBytes = bytes;
  modTime = mtime;
  createTime = times.ctime;
  readable = static_cast<uint8_t>(canRead);
  writable = static_cast<uint8_t>(canWrite);
  isDirFlag = static_cast<uint8_t>(folder);
  // The bits go with the fields just filled and tell the getters that no further read is needed.
  known |= kKnownSize | kKnownTimes | kKnownReadable | kKnownWritable | kKnownDir;
  return 0;
}

// A size stored by setSize spares the read. A failed read gives -1.
int64_t Coi::size() {
  if (!(known & kKnownSize) && status == 0) readStat();
  return status > 8 ? -1 : sizeBytes;
}

int64_t Coi::time() {
  if (!(known & kKnownTimes) && status == 0) readStat();
  if (status > 8) return -1;
  return gOptions.useCTime ? createTime : modTime;
}

void Coi::setSize(int64_t size) {
  sizeBytes = size;
  known |= kKnownSize;
}

void Coi::setTimes(int64_t mtime, int64_t ctime) {
  modTime = mtime;
  createTime = ctime;
  known |= kKnownTimes;
}

void Coi::setIsDir(uint8_t on) {
  isDirFlag = on;
  known |= kKnownDir;
}

void Coi::setBinary(uint8_t on) {
  binary = on;
  known |= kKnownBinary;
}

void Coi::setIsArchive(uint8_t on) {
  archiveMarkFlag = on;
  known |= kKnownArchiveMark;
}

void Coi::setStatFromEntry(const struct __finddata64_t &entry) {
  isDirFlag = (entry.attrib & 0x10) ? 1 : 0;
  // The mask covers the hidden and the system attribute, so either one makes the item hidden.
  hidden = (entry.attrib & 0x06) ? 1 : 0;
  reparsePoint = (entry.attrib & FILE_ATTRIBUTE_REPARSE_POINT) ? 1 : 0;
  writable = (entry.attrib & 0x01) ? 0 : 1;
  modTime = entry.time_write;
  createTime = entry.time_create;
  sizeBytes = entry.size;
  // The readable bit is left out, since a directory entry does not tell it. Status 1 then keeps
  // readStat from touching the disk.
  known |= kKnownDir | kKnownHidden | kKnownEntryWritable | kKnownTimes | kKnownSize;
  status = 1;
}

// Self-test mode decides folders by name alone: "." or a name containing "dir".
static bool selfTestDir(const char *name) { return !strcmp(name, ".") || strstr(name, "dir"); }

bool Coi::isDir() {
  if (gSelfTest) return selfTestDir(name());
  // The archive tests come before the cached flag, because readStat records an archive file as a
  // plain file.
  if (isWalkableArchive(false)) {
    setIsDir(1);
    return true;
  }
  if (int kind = archiveEntryKind()) {
    setIsDir(kind == 2);
    return kind == 2;
  }
  if (known & kKnownDir) return isDirFlag;
  bool folder = isHttp() ? isHttpDir() : isFtp() ? isFtpDir() : fsDirFlag();
  setIsDir(folder);
  return folder;
}

bool Coi::isTravelDir() {
  if (gSelfTest) return selfTestDir(name());
  if (isWalkableArchive(false)) return true;
  // Unlike in isDir, even a folder entry of an archive (kind 2) is no folder here.
  if (archiveEntryKind()) return false;
  return isDir();
}

bool Coi::isFsDir() { return !isNet() && !archiveEntryKind() && fsDirFlag(); }

bool Coi::fsDirFlag() {
  if (status == 0) readStat();
  // After a failed read the flag may be left from earlier, so it counts only with status 1.
  return status == 1 && isDirFlag;
}

bool Coi::isHidden() {
  if (status == 0) readStat();
  return hidden;
}

bool Coi::isWritable() {
  if (isNet() || archiveEntryKind() || isWalkableArchive(false)) return false;
  // Either source will do: a full read or a directory entry.
  if (!(known & (kKnownWritable | kKnownEntryWritable)) && status == 0) readStat();
  return writable && !isDirFlag;
}

bool Coi::existsAsFile(bool folderToo) {
  // Network items and archive entries are taken to exist without a check.
  return isNet() || archiveEntryKind() || fileExists(name(), folderToo);
}
