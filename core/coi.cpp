/*
 * Implements an item for a file, directory, archive entry or URL, with its own copies of its
 * texts, a reference count and a data record created on first use. A new item has no references;
 * release deletes it when the count comes down to 0, while destroy refuses as long as references
 * are left. The record owns the network clients, archive reader, child table and buffers and gives
 * them up in its destructor. Small guard types release, close or free at the end of a scope.
 */
#include "core/coi.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "archive/zip_reader.h"
#include "core/coi_table.h"
#include "core/dir_listing.h"
#include "core/key_map.h"
#include "core/general_options.h"
#include "core/options.h"
#include "core/printers.h"
#include "net/network_items.h"

// A copy of the text, or null for null; false when memory is short.
static bool copyText(const char *text, char **copy) {
  *copy = nullptr;
  // Null is a valid value here; only a failed strdup counts as an error.
  if (!text) return true;
  *copy = strdup(text);
  return *copy != nullptr;
}

static int replaceText(char **field, const char *text) {
  char *copy;
  // The copy is made before the old text is freed, so the old value survives a failure and the new
  // text may even point into it.
  if (!copyText(text, &copy)) return 9;
  free(*field);
  *field = copy;
  return 0;
}

// A bare-host URL is stored with a final '/' so that every URL has a path.
static char *copyItemName(const char *name) {
  if (name[0] == '.' && name[1] == '\\') name += 2;
  const char *scheme = !strncmp(name, "http://", 7) ? name + 7 : !strncmp(name, "ftp://", 6) ? name + 6 : nullptr;
  bool addSlash = scheme && !strchr(scheme, '/');
  size_t length = strlen(name);
  char *copy = static_cast<char *>(malloc(length + 2));
  if (!copy) return nullptr;
  memcpy(copy, name, length + 1);
  if (addSlash) strcpy(copy + length, "/");
  return copy;
}

// When memory is short the item still comes into being, with only a message printed; nameText can
// then be null, which copy() tests for.
Coi::Coi(const char *name, const char *root)
    : nameText(nullptr), rootText(nullptr), refText(nullptr), extra(nullptr), status(0), known(0),
      sizeBytes(0), modTime(0), createTime(0), readable(0), writable(0), isDirFlag(0), hidden(0), reparsePoint(0), fileIndex(0),
      binary(0), archiveMarkFlag(0), utf16(0), snapfile(0), refs(0), dataRecord(nullptr), cached(0),
      cacheCharge(0) {
  if (!name) {
    printError("int. #21161820");
    name = "";
  }
  nameText = copyItemName(name);
  if (!nameText || !copyText(root, &rootText)) printError("out of memory: coi.ctr.1");
}

Coi::~Coi() {
  // The record's destructor does not close this file, so it happens here, while the name is still
  // there for the message.
  if (dataRecord && dataRecord->file) {
    printError("missing close on %s", name());
    fclose(dataRecord->file);
    dataRecord->file = nullptr;
  }
  delete dataRecord;
  free(nameText);
  free(rootText);
  free(refText);
  free(extra);
}

bool Coi::destroy(Coi *item) {
  if (!item) return true;
  if (item->refs > 0) {
    printError("url has %d refs open, cannot dtr: %s", item->refs, item->name());
    return false;
  }
  delete item;
  return true;
}

int Coi::release(Coi *item) {
  int count = item->decref();
  // After an answer of 0 the pointer is dead. A count below 0, from one release too many, deletes
  // nothing.
  if (count == 0) delete item;
  return count;
}

// The data record, the reference count and the cache fields are not taken over. The new item has
// no references, so destroy can remove it when copying a text fails.
Coi *Coi::copy() const {
  Coi *item = new (std::nothrow) Coi(name(), rootText);
  if (!item) {
    printError("out of memory: coi.ctr.1");
    return nullptr;
  }
  if (!item->nameText || item->setRef(refText) || item->setExtraText(extra)) {
    destroy(item);
    return nullptr;
  }
  item->status = status;
  item->known = known;
  item->sizeBytes = sizeBytes;
  item->modTime = modTime;
  item->createTime = createTime;
  item->readable = readable;
  item->writable = writable;
  item->isDirFlag = isDirFlag;
  item->hidden = hidden;
  item->reparsePoint = reparsePoint;
  item->fileIndex = fileIndex;
  item->binary = binary;
  item->archiveMarkFlag = archiveMarkFlag;
  item->utf16 = utf16;
  return item;
}

int Coi::incref(const char *tag) {
  if (tracing()) printf("] coi.incref %s %d: %s\n", tag, refs + 1, name());
  return ++refs;
}

int Coi::decref() {
  if (--refs < 0) printWarning("ref.cnt underflow (%d): %s\n", refs, name());
  return refs;
}

int Coi::rename(const char *name, const char *root) {
  char *newName = copyItemName(name);
  if (!newName) return printError("out of memory: coi.ctr.1") + 9;
  // The first name moves into the record instead of being freed. Renaming a to b to c keeps a as
  // the original name and frees b; an item without a record keeps no original name.
  if (dataRecord && !dataRecord->origName) {
    dataRecord->origName = nameText;
  } else {
    free(nameText);
  }
  nameText = newName;
  if (root) replaceText(&rootText, root);
  return 0;
}

const char *Coi::origName() { return dataRecord && dataRecord->origName ? dataRecord->origName : name(); }

// With raw a missing root stays null and can be told from an empty one; otherwise the answer can
// be used as text without a test.
const char *Coi::root(bool raw) const { return rootText || raw ? rootText : ""; }

const char *Coi::ref(bool raw) const { return refText || raw ? refText : ""; }

int Coi::setRef(const char *text) { return replaceText(&refText, text); }

int Coi::setExtraText(const char *text) { return replaceText(&extra, text); }

const char *Coi::namePart() const {
  // An archive entry is cut at its last slash or backslash, so "dir\a.txt" gives "a.txt".
  if (const char *entry = entryPath()) {
    // Entry paths in item names use backslashes, so file masks see the entry's own name.
    for (const char *p = entry + strlen(entry); p > entry; p--)
      if (p[-1] == '\\' || p[-1] == '/') return p;
    return entry;
  }
  return lastPathPart(name());
}

const char *Coi::rootRelName() const {
  if (!rootText) {
    if (tracing()) printf("coi.rrname.noroot: %s\n", name());
    return name();
  }
  const char *relative = relativeToRoot(rootText, name());
  if (*relative == '\\') relative++;
  if (tracing()) printf("coi.rootrelname: %s\n", relative);
  return relative;
}

bool Coi::tracing() { return gOptions.debug || gCoiTrace; }

CoiData *Coi::data() {
  // The pointer stays null when memory is short, so callers must test the answer; a later call
  // tries again.
  if (!dataRecord) dataRecord = new (std::nothrow) CoiData();
  if (!dataRecord) printError("out of memory: coi.data");
  return dataRecord;
}

CoiData::CoiData() {
  memset(static_cast<void *>(this), 0, sizeof *this);
  // Has to come after the memset, which would wipe it. Zero could be mistaken for a search handle,
  // -1 cannot.
  findHandle = -1;
}

CoiData::~CoiData() {
  // The clients go first, while the record passed to their release functions is still whole.
  if (ftpClient) releaseFtp(this);
  if (httpClient) releasehttp(this);
  delete headers;
  delete childTable;
  delete reader;
  free(content);
  free(lineBuf);
  free(entryPath);
  // Belongs to the record since Coi::rename handed the item's first name over.
  free(origName);
  if (dirOpen) printError("missing closeDir() after dir traversal, %p", static_cast<void *>(this));
  endFolderSearch(this);
  free(dirPattern);
  memset(static_cast<void *>(this), 0, sizeof *this);
}

ZipReader *CoiData::zipReader() {
  // Created at the first request and owned by the record; null when memory is short.
  if (!reader) reader = new (std::nothrow) ZipReader();
  return reader;
}

CoiTable *CoiData::children() {
  if (!childTable) childTable = new (std::nothrow) CoiTable();
  return childTable;
}

CoiReleaser::~CoiReleaser() {
  if (!item) return;
  // Once release answers 0 the item is gone, and returning here keeps the next line from touching
  // it. In the other cases an item whose count is 0 is destroyed, and one with references left
  // stays.
  if (owns && Coi::release(item) == 0) return;
  if (item->refCount() == 0) Coi::destroy(item);
}

DirCloseGuard::~DirCloseGuard() {
  // A directory closed earlier by hand is left alone. The item must outlive the guard.
  if (item->isDirOpen()) item->closeDir();
}

// The block must come from malloc or a relative of it; null is allowed.
MemFreeGuard::~MemFreeGuard() { free(block); }

ContentDropGuard::~ContentDropGuard() { item->releaseContent(); }
