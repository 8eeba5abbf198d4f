// The archive half of the item: entry names, the archive test, entry reading through the
// item's archive reader and the traversal of an archive's listed children.
#include <cstdlib>
#include <cstring>

#include "archive/zip_reader.h"
#include "core/coi.h"
#include "core/coi_table.h"
#include "core/content_cache.h"
#include "core/masks.h"
#include "core/options.h"
#include "core/printers.h"

// The first two-backslash separator (a UNC name's leading pair is none), when the text
// before it ends in an archive extension; else null.
static const char *entrySeparator(const char *name) {
  const char *separator = name[0] ? strstr(name + 1, "\\\\") : nullptr;
  if (!separator) return nullptr;
  int length = static_cast<int>(separator - name);
  for (int i = 0; const char *extension = archiveExtension(i); i++) {
    int extensionLength = static_cast<int>(strlen(extension));
    if (extensionLength <= length && !strnicmpText(separator - extensionLength, extension, extensionLength))
      return separator;
  }
  return nullptr;
}

const char *Coi::entryPath() const {
  const char *separator = entrySeparator(name());
  return separator ? separator + 2 : nullptr;
}

int Coi::archiveEntryKind() const {
  const char *entry = entryPath();
  if (!entry || !*entry) return 0;
  char last = entry[strlen(entry) - 1];
  return last == '\\' || last == '/' ? 2 : 1;
}

bool Coi::isWalkableArchive(bool force) {
  if (gOptions.quietArchives && archiveEntryKind()) return false;
  if (!force && !(gOptions.archiveSupport && gOptions.archivesAsDirs)) return false;
  if (archiveMark()) return true;
  return isArchiveName(name());
}

int Coi::openArchiveEntry(const char *mode) {
  if (strcmp(mode, "rb")) return 9;
  if (loadElement()) return 9;
  CoiData *record = data();
  ZipReader *reader = record ? record->zipReader() : nullptr;
  if (!reader) return 9;
  if (record->content) reader->setInput(record->content, record->contentSize, record->contentTime);
  if (!rootText || !record->entryPath) {
    const char *entry = entryPath();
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
    free(rootText);
    rootText = archive;
    free(record->entryPath);
    record->entryPath = path;
  }
  if (reader->opensub(rootText, record->entryPath)) return 9;
  record->isOpen = 1;
  return 0;
}

int Coi::readArchiveEntry(char *buffer, int size) {
  if (!rootText || !hasData() || !dataRecord->reader) return printError("read on non-open file: %s", name());
  return dataRecord->reader->read(buffer, size);
}

int Coi::closeArchiveEntry() {
  CoiData *record = data();
  if (!record) return 9;
  if (record->reader) record->reader->releaseBuffer();
  record->isOpen = 0;
  return 0;
}

// Listing comes with the archive reader; until then every archive reads as unreadable.
int Coi::readArchiveDir() {
  if (loadElement()) return 9;
  return printNote("cannot read, skipping: %s\n", name()) + 9;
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
