#include "net/network_items.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/archive_walk.h"
#include "core/coi.h"
#include "core/coi_table.h"
#include "core/content_cache.h"
#include "core/key_map.h"
#include "core/general_options.h"
#include "core/printers.h"
#include "core/strings.h"

uint32_t gNetFeatureMask = 0xFFFFFFFF;

bool Coi::isHttp() const { return (gNetFeatureMask & 1) && !strncmp(name(), "http://", 7); }

bool Coi::isFtp() const { return (gNetFeatureMask & 1) && !strncmp(name(), "ftp://", 6); }

bool Coi::isNetOrArchive(bool withArchives) {
  return isNet() || archiveEntryKind() || (withArchives && isWalkableArchive(false));
}

bool Coi::isFtpDir() {
  if (!isFtp()) return false;
  const char *text = name();
  size_t length = strlen(text);
  return (length && text[length - 1] == '/') || isDirFlag;
}

// The pool name of a URL: at most 189 characters, cut at the first '/' after the scheme.
static const char *poolName(const char *url, int schemeLength, char *buffer, int size) {
  strcopy(buffer, url, size);
  if (char *slash = strchr(buffer + schemeLength, '/')) *slash = 0;
  return buffer;
}

int CoiData::getHttpClient(const char *url) {
  if (httpClient) return 0;
  char pool[190];
  return printError("unable to http to: %s", poolName(url, 7, pool, sizeof pool)) + 9;
}

int CoiData::getFtpClient(const char *url) {
  if (ftpClient) return 0;
  char pool[190];
  return printError("unable to ftp to: %s", poolName(url, 6, pool, sizeof pool)) + 9;
}

int releaseFtp(CoiData *data) {
  if (!data->ftpClient) return printError("releaseFtp without ptr, %p", static_cast<void *>(data)) + 9;
  data->ftpClient = nullptr;
  return 0;
}

int releasehttp(CoiData *data) {
  if (!data->httpClient) return printError("releasehttp without ptr, %p", static_cast<void *>(data)) + 9;
  data->httpClient = nullptr;
  return 0;
}

int Coi::readDirOnce() {
  CoiData *record = data();
  if (!record) return 9;
  if (record->listed) return 1;
  record->listed = 1;
  if (isWalkableArchive(true)) return readArchiveDir();
  if (isHttp()) return record->getHttpClient(name()) ? 9 : printError("cannot open dir: %s", name()) + 9;
  if (isFtp()) return record->getFtpClient(name()) ? 9 : printError("ftp list failed: %s", name()) + 9;
  return 9;
}

// The next child of an open network traversal: the cached item of its name, else a copy
// with one reference.
static Coi *nextNetChild(Coi *item, const char *kind, bool skipFolders) {
  CoiData *record = item->data();
  if (!record || !record->dirOpen) {
    printError("%s nextEntry() called without openDir()", kind);
    return nullptr;
  }
  CoiTable *children = record->children();
  while (children && record->childCursor < children->size()) {
    Coi *child = children->get(record->childCursor++, __LINE__);
    if (!child || (skipFolders && child->isTravelDir())) continue;
    if (Coi *cached = gContentCache.get(child->name())) return cached;
    Coi *copy = child->copy();
    if (copy) copy->incref("clst");
    return copy;
  }
  return nullptr;
}

Coi *Coi::httpNextEntry() { return nextNetChild(this, "http", false); }

Coi *Coi::ftpNextEntry() { return nextNetChild(this, "ftp", true); }

void Coi::httpCloseDir() {
  if (hasData()) dataRecord->dirOpen = 0;
}

void Coi::ftpCloseDir() {
  if (hasData()) dataRecord->dirOpen = 0;
}

int Coi::httpOpen(const char *mode) {
  CoiData *record = data();
  if (!isHttp() || strcmp(mode, "rb") || !record) return 9;
  return record->getHttpClient(name());
}

int Coi::ftpOpen(const char *mode) {
  CoiData *record = data();
  if (!isFtp() || strcmp(mode, "rb") || !record) return 9;
  return record->getFtpClient(name());
}

int Coi::httpRead(char *, int) {
  return printError("http not open, cannot read: %s (%d)", name(), hasData() ? dataRecord->isOpen : 0);
}

int Coi::ftpRead(char *, int) {
  return printError("ftp not open, cannot read: %s (%d)", name(), hasData() ? dataRecord->isOpen : 0);
}

int Coi::httpClose() {
  if (!hasData() || !dataRecord->httpClient) return printError("http not open, cannot close: %s", name()) + 9;
  releasehttp(dataRecord);
  dataRecord->isOpen = 0;
  return 0;
}

int Coi::ftpClose() {
  if (!hasData() || !dataRecord->ftpClient) return printError("ftp not open, cannot close: %s", name()) + 9;
  releaseFtp(dataRecord);
  dataRecord->isOpen = 0;
  return 0;
}

StringMap *Coi::headerTable() {
  CoiData *record = data();
  if (record && !record->headers) record->headers = new (std::nothrow) StringMap();
  return record ? record->headers : nullptr;
}

const char *Coi::headerValue(const char *headerName) {
  if (!hasData() || !dataRecord->headers) return nullptr;
  return dataRecord->headers->get(headerName, nullptr);
}

int Coi::readWhole(int64_t limit, char **buffer, int64_t *size) {
  *buffer = nullptr;
  *size = 0;
  if (limit > PTRDIFF_MAX - 100) limit = PTRDIFF_MAX - 100;
  if (open("rb")) return 9;
  int64_t capacity = 10000, filled = 0;
  char *bytes = static_cast<char *>(malloc(capacity + 100));
  int rc = bytes ? 0 : printError("out of memory: %s", name()) + 9;
  while (!rc) {
    if (capacity - filled < capacity / 4) {
      if (capacity >= limit) {
        rc = printError("content too large (%lld mb): %s", static_cast<long long>(limit / 1000000), name()) + 9;
        break;
      }
      int64_t grownCapacity = capacity * 2 < limit ? capacity * 2 : limit;
      char *grown = static_cast<char *>(realloc(bytes, static_cast<size_t>(grownCapacity) + 100));
      if (!grown) {
        rc = printError("out of memory: %s", name()) + 9;
        break;
      }
      bytes = grown;
      capacity = grownCapacity;
    }
    int chunk = capacity - filled > 0x40000000 ? 0x40000000 : static_cast<int>(capacity - filled);
    int got = read(bytes + filled, chunk);
    if (got <= 0) break;
    filled += got;
  }
  close();
  if (rc) {
    free(bytes);
    return rc;
  }
  if (capacity - filled > 1000) {
    if (char *fitted = static_cast<char *>(realloc(bytes, filled + 10))) bytes = fitted;
  }
  bytes[filled] = 0;
  *buffer = bytes;
  *size = filled;
  return 0;
}

static int refuseTooLarge(CoiData *record, int64_t size) {
  snprintf(record->reason, sizeof record->reason, " - content too large (%u mb)",
           static_cast<unsigned>(size / 1000000));
  return 1;
}

// The entry of that name in the parent archive's listing, or null.
static Coi *findElement(Coi *parent, const char *name) {
  if (parent->readDirOnce() > 4) return nullptr;
  CoiTable *children = parent->data() ? parent->data()->children() : nullptr;
  for (int i = 0; children && i < children->size(); i++) {
    Coi *child = children->get(i, __LINE__);
    if (child && !strcmp(child->name(), name)) return child;
  }
  return nullptr;
}

// An entry whose parent cannot be split off is left to the reader's entry stream.
static int loadEntryContent(Coi *item, CoiData *record) {
  Coi *parent = item->parentArchive();
  if (!parent) return 0;
  CoiReleaser holder(parent, true);
  Coi *listed = findElement(parent, item->name());
  if (!listed) {
    snprintf(record->reason, sizeof record->reason, " - no such element");
    return 1;
  }
  if (listed->size() > gMemLimit) return refuseTooLarge(record, listed->size());
  char *bytes = nullptr;
  int64_t length = 0, time = 0;
  if (int rc = loadzipsub(parent, item->name(), &bytes, &length, &time))
    return printError("loading failed (%d): %s", rc, item->name()) + 9;
  item->setContent(bytes, length, time);
  return 0;
}

int Coi::loadElement() {
  bool entry = archiveEntryKind() != 0;
  if (hasContent() || !(entry || (isNet() && isWalkableArchive(false)))) return 0;
  // A folder entry has no content of its own.
  if (archiveEntryKind() == 2) return 0;
  CoiData *record = data();
  if (!record) return 9;
  if (size() > gMemLimit) return refuseTooLarge(record, size());
  if (entry) return loadEntryContent(this, record);
  char *bytes;
  int64_t length;
  if (readWhole(100000000, &bytes, &length)) return 9;
  setContent(bytes, length, 0);
  return 0;
}

static int64_t textMemory(const char *text) { return text ? static_cast<int64_t>(strlen(text)) + 1 : 0; }

int64_t Coi::memSize() const {
  int64_t total = sizeof(Coi) + textMemory(nameText) + textMemory(rootText) + textMemory(refText) + textMemory(extra);
  if (dataRecord)
    total += sizeof(CoiData) + dataRecord->contentSize + textMemory(dataRecord->entryPath) +
             textMemory(dataRecord->dirPattern);
  return total;
}
