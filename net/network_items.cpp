// The network half of the item: http:// and ftp:// names, the pooled client an item holds,
// FTP folders listed as folders, URLs read as streams or whole, and whole loads of archives
// behind URLs and of archive entries.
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
#include "core/file_helpers.h"
#include "core/general_options.h"
#include "core/key_map.h"
#include "core/masks.h"
#include "core/printers.h"
#include "core/strings.h"
#include "net/connection_cache.h"
#include "net/ftp_client.h"
#include "net/http_client.h"

uint32_t gNetFeatureMask = 0xFFFF;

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
// Null for a URL no longer than its scheme, and for one without that '/' when it is needed.
static const char *poolName(const char *url, int schemeLength, bool needSlash, char *buffer, int size) {
  if (static_cast<int>(strlen(url)) <= schemeLength) return nullptr;
  strcopy(buffer, url, size);
  char *slash = strchr(buffer + schemeLength, '/');
  if (slash)
    *slash = 0;
  else if (needSlash)
    return nullptr;
  return buffer;
}

int CoiData::getHttpClient(const char *url) {
  if (startNetwork()) return 9;
  if (httpClient) return 0;
  char pool[190];
  const char *name = poolName(url, 7, false, pool, sizeof pool);
  if (!name) return 9;
  httpClient = gConnectionCache.getHttp(name);
  return httpClient ? 0 : printError("unable to http to: %s", name) + 9;
}

int CoiData::getFtpClient(const char *url) {
  if (startNetwork()) return 9;
  if (ftpClient) return 0;
  char pool[190];
  const char *name = poolName(url, 6, true, pool, sizeof pool);
  if (!name) return 9;
  ftpClient = gConnectionCache.getFtp(name);
  return ftpClient ? 0 : printError("unable to ftp to: %s", name) + 9;
}

int releaseFtp(CoiData *data) {
  if (!data->ftpClient) return printError("releaseFtp without ptr, %p", static_cast<void *>(data)) + 9;
  unlockClient(data->ftpClient);
  data->ftpClient = nullptr;
  return 0;
}

int releasehttp(CoiData *data) {
  if (!data->httpClient) return printError("releasehttp without ptr, %p", static_cast<void *>(data)) + 9;
  data->httpClient->clearChunks();
  unlockClient(data->httpClient);
  data->httpClient = nullptr;
  return 0;
}

int Coi::readDirOnce() {
  CoiData *record = data();
  if (!record) return 9;
  if (record->listed) return 1;
  record->listed = 1;
  if (isWalkableArchive(true)) return readArchiveDir();
  if (isHttp()) return readHtmlDir();
  if (isFtp()) return readFtpDir();
  return 9;
}

int Coi::readFtpDir() {
  CoiData *record = data();
  if (!isFtp() || !record || record->getFtpClient(name())) return 9;
  FtpClient *client = record->ftpClient;
  // The URL, the login and the listing each say why they failed, with the server's line.
  int rc = 9;
  if (!client->parseUrl(name()) && !client->ensureLogin(client->host, client->port)) {
    CoiTable *children = record->children();
    if (children) children->clear();
    rc = children ? client->list(client->path, children, name()) : printError("out of memory: %s", name()) + 9;
    // A session that failed a listing may be out of step: the next use logs in anew.
    if (rc) client->logout();
  }
  record->childCursor = 0;
  releaseFtp(record);
  return rc;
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
  if (!isHttp() || strcmp(mode, "rb") || !record || record->getHttpClient(name())) return 9;
  int rc = record->httpClient->readMeta(name(), mode, this);
  if (!rc) record->isOpen = 1;
  return rc;
}

int Coi::ftpOpen(const char *mode) {
  CoiData *record = data();
  if (!isFtp() || strcmp(mode, "rb") || !record || record->getFtpClient(name())) return 9;
  FtpClient *client = record->ftpClient;
  if (client->parseUrl(name())) {
    releaseFtp(record);
    return 9;
  }
  // A pooled login may have expired: an open that fails in transport is tried once more on
  // a new login. A login made for this open has not expired: its failure is the answer.
  int rc = 9;
  for (int attempt = 0; attempt < 2 && !netStopped(); attempt++) {
    bool pooled = client->loggedIn;
    if (client->ensureLogin(client->host, client->port)) {
      rc = 9;
      break;
    }
    rc = client->openFile(client->path, mode);
    if (rc < 10) break;
    client->logout();
    if (!pooled) break;
    printNote("ftp session expired, retrying\n");
  }
  if (!rc) {
    record->isOpen = 1;
    // The size the server announced is the file's: a transfer of another size is no whole file.
    if (client->dlTotal >= 0 && !(known & kKnownSize)) setSize(client->dlTotal);
    return 0;
  }
  if (rc > 9) printNetError("ftp: cannot open %s: %s", name(), client->failure);
  releaseFtp(record);
  return rc;
}

int Coi::httpRead(char *buffer, int size) {
  if (hasData() && dataRecord->httpClient && dataRecord->isOpen) return dataRecord->httpClient->readBody(buffer, size);
  return printError("http not open, cannot read: %s (%d)", name(), hasData() ? dataRecord->isOpen : 0);
}

int Coi::ftpRead(char *buffer, int size) {
  if (hasData() && dataRecord->ftpClient && dataRecord->isOpen) return dataRecord->ftpClient->read(buffer, size);
  return printError("ftp not open, cannot read: %s (%d)", name(), hasData() ? dataRecord->isOpen : 0);
}

int Coi::httpClose() {
  if (!hasData() || !dataRecord->httpClient) return printError("http not open, cannot close: %s", name()) + 9;
  dataRecord->httpClient->close();
  releasehttp(dataRecord);
  dataRecord->isOpen = 0;
  return 0;
}

int Coi::ftpClose() {
  if (!hasData() || !dataRecord->ftpClient) return printError("ftp not open, cannot close: %s", name()) + 9;
  int rc = dataRecord->ftpClient->closeFile();
  releaseFtp(dataRecord);
  dataRecord->isOpen = 0;
  return rc;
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

// "content too large" for an item whose known size is above the limit; 0 otherwise.
static int refuseKnownSize(Coi *item, int64_t limit) {
  if (!(item->known & kKnownSize) || item->sizeBytes <= limit) return 0;
  return printError("content too large (%lld mb): %s", static_cast<long long>(item->sizeBytes / 1000000), item->name()) + 9;
}

int Coi::readWhole(int64_t limit, char **buffer, int64_t *size) {
  *buffer = nullptr;
  *size = 0;
  if (!isNet()) return 9;
  if (limit > gMemLimit) limit = gMemLimit;
  if (limit > PTRDIFF_MAX - 100) limit = PTRDIFF_MAX - 100;
  // A size known before the body (a listing's, a stated length) is held to the limit before
  // any of the body is received.
  if (refuseKnownSize(this, limit)) return 9;
  if (isHttp() ? httpOpen("rb") : ftpOpen("rb")) return 9;
  int rc = refuseKnownSize(this, limit);
  int64_t capacity = 10000, filled = 0;
  char *bytes = rc ? nullptr : static_cast<char *>(malloc(capacity + 100));
  if (!rc && !bytes) rc = printError("out of memory: %s", name()) + 9;
  while (!rc) {
    if (capacity - filled < capacity / 4) {
      // The limit holds also when the server states no length.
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
    int got = isHttp() ? httpRead(bytes + filled, chunk) : ftpRead(bytes + filled, chunk);
    if (got < 0) rc = 9;
    if (got <= 0) break;
    filled += got;
  }
  if (isHttp() ? httpClose() : ftpClose()) rc = 9;
  // The size a listing or the server gave is the file's: a download of another size is not
  // the whole file.
  if (!rc && isFtp() && (known & kKnownSize) && filled != sizeBytes)
    rc = printNetError("download has unexpected size: %s %lld/%lld", name(), static_cast<long long>(filled),
                    static_cast<long long>(sizeBytes)) + 9;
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

int Coi::openNet() {
  if (dataRecord->downloadFailed) return 9;
  char *bytes;
  int64_t length;
  if (readWhole(gMemLimit, &bytes, &length)) {
    snprintf(dataRecord->reason, sizeof dataRecord->reason, netStopped() ? " - download stopped" : " - download failed");
    dataRecord->downloadFailed = 1;
    return 9;
  }
  setContent(bytes, length, 0);
  return 0;
}

int Coi::prefetch(bool force) {
  if (!isNet()) return 1;
  readStat();
  bool isBinary = (known & kKnownBinary) && binary;
  if (isBinary && !archiveMark() && !force) {
    const char *type = headerValue("content-type");
    printNote("skip web prefetch, isbin=%d arc=%d type=%s", binary, archiveMark(), type ? type : "");
    return 2;
  }
  printNote("prefetch, b=%d a=%d: %s", binary, archiveMark(), name());
  if (open("rb")) return 9;
  close();
  printNote("prefetch done, %lld", static_cast<long long>(dataRecord->contentSize));
  return 0;
}

static int refuseTooLarge(CoiData *record, int64_t size) {
  snprintf(record->reason, sizeof record->reason, " - content too large (%u mb)",
           static_cast<unsigned>(size / 1000000));
  noteMemoryLimit();
  return 1;
}

// The entry of that name in the parent archive's listing, or null.
static Coi *findElement(Coi *parent, const char *name) {
  if (strnicmpText(name, parent->name(), static_cast<int>(strlen(parent->name())))) {
    printWarning("cannot get element, name mismatch: %s / %s", name, parent->name());
    return nullptr;
  }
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
  // A download is held to the limit by readWhole, on the length its server states: asking
  // for the size first would request the archive twice.
  bool sizeKnown = entry || (known & kKnownSize);
  if (sizeKnown && size() > gMemLimit) return refuseTooLarge(record, size());
  if (entry) return loadEntryContent(this, record);
  char *bytes;
  int64_t length;
  if (readWhole(gMemLimit, &bytes, &length)) return 9;
  setContent(bytes, length, 0);
  // The download stays in the content cache for the entries read from it, and an archive
  // download goes on to the disk cache from there.
  if (!isCached()) gContentCache.put(origName(), this, "net", false);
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
