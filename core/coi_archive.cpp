// The archive half of the item: entry names, the archive test, entry reading through the
// item's archive reader, listing an archive into its children, and whole-entry extraction.
#include <io.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include "archive/engine_time.h"
#include "archive/zip_reader.h"
#include "core/archive_walk.h"
#include "core/coi.h"
#include "core/coi_table.h"
#include "core/content_cache.h"
#include "core/file_helpers.h"
#include "core/masks.h"
#include "core/numbers.h"
#include "core/options.h"
#include "core/printers.h"

// Splits names at the two-backslash separator and turns them into reads and listings of archives.
// The paths that read an archive keep one order: loadElement first, then archiveReader to point
// the item's reader at the held content, then opensub or list. A listing runs from readArchiveDir
// through the callback onArchiveListEntry, which fills the record's child table, and
// archiveNextEntry then hands the children out by a cursor. loadzipsub extracts one entry whole
// from a given parent and adds its time to this counter, on success only. Functions with a status
// result give 0 for success.
int64_t gEntryLoadMs = 0;

// A parent archive name longer than this cannot be split off an entry name.
static const int kMaxParentName = 290;

// Looks only at the first length characters, so a name can be tested up to a separator without
// being cut. With an extension ".zip" and length 5, "a.zip\\x.txt" is compared from offset 1.
static bool endsInArchiveExtension(const char *text, int length) {
  for (int i = 0; const char *extension = archiveExtension(i); i++) {
    int extensionLength = static_cast<int>(strlen(extension));
    if (extensionLength <= length && !strnicmpText(text + length - extensionLength, extension, extensionLength))
      return true;
  }
  return false;
}

// The first two-backslash separator (a UNC name's leading pair is none), when the text
// before it ends in an archive extension; else null.
static const char *entrySeparator(const char *name) {
  // An empty name is caught first, because name + 1 would lie past its terminator.
  const char *separator = name[0] ? strstr(name + 1, "\\\\") : nullptr;
  if (!separator) return nullptr;
  return endsInArchiveExtension(name, static_cast<int>(separator - name)) ? separator : nullptr;
}

// Points into the item's own name, so the result must not be freed and ends with that name. The
// split is at the outermost archive: "a.zip\\b.zip\\c.txt" gives "b.zip\\c.txt", whereas
// parentArchive splits at the last separator.
const char *Coi::entryPath() const {
  const char *separator = entrySeparator(name());
  return separator ? separator + 2 : nullptr;
}

int Coi::archiveEntryKind() const {
  const char *entry = entryPath();
  // A name that ends right after the separator counts as no entry.
  if (!entry || !*entry) return 0;
  char last = entry[strlen(entry) - 1];
  return last == '\\' || last == '/' ? 2 : 1;
}

bool Coi::isWalkableArchive(bool force) {
  // This test comes before force, so with quietArchives set even a forced call does not walk an
  // archive inside an archive.
  if (gOptions.quietArchives && archiveEntryKind()) return false;
  if (!force && !(gOptions.archiveSupport && gOptions.archivesAsDirs)) return false;
  if (archiveMark()) return true;
  return isArchiveName(name());
}

int archiveNestingLevel(const char *name) {
  int level = 0;
  // Separators not preceded by an archive extension are passed over, not counted:
  // "a.zip\\b.zip\\c.txt" has level 2, "a.zip" has level 0.
  for (const char *p = name[0] ? strstr(name + 1, "\\\\") : nullptr; p; p = strstr(p + 2, "\\\\"))
    if (endsInArchiveExtension(name, static_cast<int>(p - name))) level++;
  return level;
}

bool archiveNestedTooDeep(const char *name) {
  if (archiveNestingLevel(name) < kMaxArchiveNesting) return false;
  printNote("archive nested deeper than %d levels, skipping: %s\n", kMaxArchiveNesting, name);
  return true;
}

// A reader left pointing at content that was dropped since would read freed memory, so the
// input is set again on every use.
ZipReader *archiveReader(Coi *item) {
  CoiData *record = item->data();
  ZipReader *reader = record ? record->zipReader() : nullptr;
  if (!reader) {
    printError("out of memory: %s", item->name());
    return nullptr;
  }
  // The pointers are taken from the record as it is now, so callers run loadElement before asking
  // for the reader.
  reader->setInput(record->content, record->contentSize, record->contentTime);
  return reader;
}

int Coi::openArchiveEntry(const char *mode) {
  if (strcmp(mode, "rb")) return 9;
  if (loadElement()) return 9;
  ZipReader *reader = archiveReader(this);
  if (!reader) return 9;
  CoiData *record = dataRecord;
  // The split is made once and kept: later opens reuse both texts. For "a.zip\\dir\x.txt" the
  // archive length is 5 and the path is "dir\x.txt".
  if (!rootText || !record->entryPath) {
    const char *entry = entryPath();
    // The sums here and below count on the print functions returning 0, which makes the result 9.
    if (!entry) return printError("wrong name format, cannot read: %s", name()) + 9;
    int archiveLength = static_cast<int>(entry - 2 - name());
    if (archiveLength <= 0) return printError("wrong zip name, cannot read: %s", name()) + 9;
    char *archive = static_cast<char *>(malloc(archiveLength + 1));
    char *path = strdup(entry);
    if (!archive || !path) {
      free(archive);
      free(path);
      return printError("out of memory: %s", name()) + 9;
    }
    memcpy(archive, name(), archiveLength);
    archive[archiveLength] = 0;
    // The old texts are freed only after both new ones are allocated, so running out of memory
    // leaves the item as it was.
    free(rootText);
    rootText = archive;
    free(record->entryPath);
    record->entryPath = path;
  }
  if (reader->opensub(rootText, record->entryPath)) return 9;
  record->isOpen = 1;
  return 0;
}

// Uses the reader as openArchiveEntry left it, without setting its input again, so the content
// must stay in place between open and the last read.
int Coi::readArchiveEntry(char *buffer, int size) {
  if (!rootText || !hasData() || !dataRecord->reader) return printError("read on non-open file: %s", name());
  return dataRecord->reader->read(buffer, size);
}

int Coi::closeArchiveEntry() {
  CoiData *record = data();
  if (!record) return 9;
  // Only the buffer goes; the reader and the split name stay for the next open.
  if (record->reader) record->reader->releaseBuffer();
  record->isOpen = 0;
  return 0;
}

int Coi::readArchiveDir() {
  // Checked before loadElement, so a refused archive is not loaded for nothing.
  if (archiveNestedTooDeep(name())) return 9;
  if (loadElement()) return 9;
  ZipReader *reader = archiveReader(this);
  if (!reader) return 9;
  int rc = reader->list(name(), onArchiveListEntry, this);
  if (rc == 1) return printNote("empty zip, skipping: %s\n", name()) + 9;
  if (rc) return printNote("cannot read, skipping: %s\n", name()) + 9;
  // The cursor returns to the first child only after a successful listing. Opening the directory
  // flag is left to the caller.
  dataRecord->childCursor = 0;
  return 0;
}

Coi *Coi::archiveNextEntry() {
  CoiData *record = data();
  if (!record || !record->dirOpen) {
    printError("nextEntry() called without openDir()");
    return nullptr;
  }
  CoiTable *children = record->children();
  if (!children || record->childCursor >= children->size()) return nullptr;
  Coi *child = children->get(record->childCursor++, __LINE__);
  if (!child) return nullptr;
  // An item in the content cache is preferred to the listed child. Otherwise a copy with one
  // reference goes out, so the caller never holds the table's own item.
  if (Coi *cached = gContentCache.get(child->name())) return cached;
  Coi *copy = child->copy();
  if (copy) copy->incref("clst");
  return copy;
}

int Coi::archiveCloseDir() {
  if (!hasData() || !dataRecord->dirOpen) return printWarning("closeDir() called on non-open dir") + 1;
  dataRecord->dirOpen = 0;
  return 0;
}

char *entryItemName(Coi *parent, const char *entryName) {
  size_t parentLength = strlen(parent->name());
  // The 3 covers two separator characters and the terminator: "a.zip" and "dir/x.txt" need 5 + 9 +
  // 3 = 17 bytes. The caller frees the result.
  char *childName = static_cast<char *>(malloc(parentLength + strlen(entryName) + 3));
  if (!childName) {
    printError("out of memory: %s", entryName);
    return nullptr;
  }
  memcpy(childName, parent->name(), parentLength);
  memcpy(childName + parentLength, "\\\\", 2);
  strcpy(childName + parentLength + 2, entryName);
  // Only the entry part is converted; the parent's name must stay unchanged because subPathOf
  // compares it byte for byte.
  toBackslashes(childName + parentLength + 2);
  return childName;
}

// The new item carries no reference yet, so the caller must take one or destroy it. Its size and
// time come from the listing; the other fields of the find record are zero.
Coi *makeEntryItem(Coi *parent, const char *entryName, int64_t size, int64_t time) {
  char *childName = entryItemName(parent, entryName);
  if (!childName) return nullptr;
  Coi *child = new (std::nothrow) Coi(childName, parent->name());
  free(childName);
  if (!child) {
    printError("out of memory: entry of %s", parent->name());
    return nullptr;
  }
  struct __finddata64_t entry = {};
  entry.time_write = time;
  entry.size = size;
  child->setStatFromEntry(entry);
  return child;
}

int64_t entryTimeOf(uint32_t flags, uint32_t timeLow, uint32_t timeHigh) {
  // Bit 0 marks a 64-bit time in two halves: high 1 and low 0 give 4294967296. Without it the low
  // half is a DOS time and the high half is ignored.
  if (flags & 1) return static_cast<int64_t>((static_cast<uint64_t>(timeHigh) << 32) | timeLow);
  return dosTimeToTime(timeLow);
}

int onArchiveListEntry(void *archive, const char *name, uint32_t flags, uint32_t sizeLow, uint32_t sizeHigh,
                       uint32_t timeLow, uint32_t timeHigh, uint32_t, uint32_t) {
  if (userAbort(false, false)) return 2;
  if (!(flags & 0x80000000u)) return printError("int. error #2129.2: invalid call") + 9;
  Coi *parent = static_cast<Coi *>(archive);
  int64_t size = static_cast<int64_t>((static_cast<uint64_t>(sizeHigh) << 32) | sizeLow);
  Coi *child = makeEntryItem(parent, name, size, entryTimeOf(flags, timeLow, timeHigh));
  if (!child) return 9;
  CoiTable *children = parent->data() ? parent->data()->children() : nullptr;
  int rc = children ? children->add(child, -1) : 9;
  // Runs whether or not the add succeeded, so a failed add does not leak the child.
  Coi::destroy(child);
  return rc ? 9 : 0;
}

Coi *Coi::parentArchive() {
  Coi *entry = this;
  const char *name = entry->name();
  const char *separator = nullptr;
  for (const char *p = strstr(name, "\\\\"); p; p = strstr(p + 2, "\\\\")) separator = p;
  // Fewer than four characters before the separator, or a colon right before it, cannot be an
  // archive name; this also rejects a lone leading UNC pair.
  if (!separator || separator - name < 4 || separator[-1] == ':') return nullptr;
  int length = static_cast<int>(separator - name);
  if (length > kMaxParentName) {
    printError("url overflow, cannot split: %s", name);
    return nullptr;
  }
  char parentName[kMaxParentName + 1];
  memcpy(parentName, name, length);
  parentName[length] = 0;
  if (Coi *parent = gContentCache.get(parentName)) return parent;
  Coi *parent = new (std::nothrow) Coi(parentName, nullptr);
  if (!parent) {
    printError("out of memory: archive of %s", name);
    return nullptr;
  }
  // The caller's reference is taken before the cache gets the item.
  parent->incref("cpar");
  gContentCache.put(parentName, parent, "cpar", false);
  return parent;
}

// The entry path after the parent's name and the separator; null after a reported error.
static const char *subPathOf(Coi *parent, const char *entryName) {
  const char *parentName = parent->name();
  size_t length = strlen(parentName);
  if (strncmp(entryName, parentName, length)) {
    printError("loadzipsub failed: %.30s not relative to %.30s", entryName, parentName);
    return nullptr;
  }
  // A matching prefix is not enough: without this test "a.zipx\\y" would pass as an entry of
  // "a.zip".
  if (strncmp(entryName + length, "\\\\", 2)) {
    printError("loadzipsub: wrong subname format: %s", entryName);
    return nullptr;
  }
  if (!entryName[length + 2]) {
    printError("loadzipsub: wrong call, no subfile: %s", entryName);
    printError("loadzipsub: ... called on parent  : %s", parentName);
    return nullptr;
  }
  return entryName + length + 2;
}

static int cannotOpenEntry(Coi *parent, const char *path) {
  return printError("loadzipsub: cannot open %s within %s", path, parent->name()) + 9;
}

// The three outputs are set only on success, and the caller then owns the buffer and releases it
// with free. A failure gives 9 or the code from loadEntry.
int loadzipsub(Coi *parent, const char *entryName, char **buffer, int64_t *size, int64_t *time) {
  int64_t start = getTickCount64();
  const char *path = subPathOf(parent, entryName);
  if (!path) return 9;
  if (parent->loadElement()) return 9;
  ZipReader *reader = archiveReader(parent);
  if (!reader) return 9;
  uint8_t *bytes = nullptr;
  uint32_t length = 0;
  int64_t entryTime = 0;
  if (reader->opensub(parent->name(), path)) return cannotOpenEntry(parent, path);
  if (int rc = reader->loadEntry(&bytes, &length, &entryTime)) return rc;
  // A run that found no such entry hands out no buffer.
  if (!bytes) return cannotOpenEntry(parent, path);
  // The ten extra bytes are zeroed below, so text ends in a terminator, but size leaves them out.
  // The length is widened before the addition, so on a 64-bit build it cannot wrap at 32 bits.
  char *copy = static_cast<char *>(realloc(bytes, static_cast<size_t>(length) + 10));
  if (!copy) {
    // A failed realloc leaves the old block allocated.
    free(bytes);
    return printError("out of memory: %s", entryName) + 9;
  }
  memset(copy + length, 0, 10);
  *buffer = copy;
  *size = length;
  *time = entryTime;
  gEntryLoadMs += getTickCount64() - start;
  return 0;
}
