// The archive walk: one pass of the item's reader over all entries, deciding each entry with
// the file set's masks and handing the extracted ones on.
#include "core/archive_walk.h"

#include <cstdlib>
#include <cstring>

#include "archive/archive_kind.h"
#include "archive/zip_log.h"
#include "archive/zip_reader.h"
#include "core/coi.h"
#include "core/coi_table.h"
#include "core/command_chain.h"
#include "core/content_cache.h"
#include "core/file_helpers.h"
#include "core/host_callbacks.h"
#include "core/general_options.h"
#include "core/masks.h"
#include "core/options.h"
#include "core/printers.h"
#include "core/snapfile_writer.h"
#include "toolcmd/dispatchers.h"

// Set once a delivery answered a stop result: the tar reader does not end its run on the
// answer of a delivery, so the next selection ends it.
static bool gWalkStopSeen = false;

// What the archive being walked and the archives it lies in hold in memory, for the entries
// of that walk: nested archives are walked only after the walk of their parent has ended.
static int64_t gOpenArchiveBytes = 0;

static int64_t heldContent(const Coi *item) {
  return item && item->hasContent() ? item->dataRecord->contentSize : 0;
}

// Bytes held in memory by the archive being walked and by every archive it lies in: each
// stays while the entries within it are walked.
static int64_t openArchiveBytes(const Coi *archive) {
  int64_t held = heldContent(archive);
  char *name = strdup(archive->name());
  if (!name) return held;
  for (char *separator = name[0] ? strstr(name + 1, "\\\\") : nullptr; separator;
       separator = strstr(separator + 2, "\\\\")) {
    *separator = 0;
    held += heldContent(static_cast<const Coi *>(gContentCache.map.get(name)));
    *separator = '\\';
  }
  free(name);
  return held;
}

// A zip run that ended on the archive itself (the tar reader reports its own) is the one
// report of the entries it could not reach.
static void reportUnreadArchive(const char *name, int rc) {
  if (isTarFamilyName(name)) return;
  if (rc == 9)
    printWarning("cannot read archive: %s\n", name);
  else
    printWarning("damaged archive, not every entry loaded: %s\n", name);
}

int Coi::walkArchive() {
  Coi *archive = this;
  if (archiveNestedTooDeep(archive->name())) return 9;
  if (archive->loadElement()) return 9;
  ZipReader *reader = archiveReader(archive);
  if (!reader) return 9;
  gWalkStopSeen = false;
  gOpenArchiveBytes = openArchiveBytes(archive);
  int rc = reader->process(archive->name(), onArchiveSelectEntry, onArchiveDeliverEntry, archive);
  bool stopped = gWalkStopSeen || userAbort(false, false);
  gWalkStopSeen = false;
  archive->data()->listed = 1;
  // Entries the readers passed over were reported one by one (refused ones give 81): the
  // walk itself went well.
  if (rc == 0 || rc == 1 || rc == 11 || rc == 81) return 0;
  if (!stopped) reportUnreadArchive(archive->name(), rc);
  return 9;
}

static int64_t entrySize(uint32_t sizeLow, uint32_t sizeHigh) {
  return static_cast<int64_t>((static_cast<uint64_t>(sizeHigh) << 32) | sizeLow);
}

// The file set's masks decide an entry as they decide a file in a folder; an archive entry
// is taken whatever they say, unless it lies too deep.
static int selectByName(Coi *parent, const char *name) {
  char *childName = entryItemName(parent, name);
  if (!childName) return 9;
  int rc = 0;
  if (isArchiveName(name)) {
    if (archiveNestingLevel(parent->name()) + 1 >= kMaxArchiveNesting) {
      printNote("archive nested deeper than %d levels, skipping: %s\n", kMaxArchiveNesting, childName);
      rc = 1;
    }
  } else if (!matchDirMasks(childName, false, true) || matchFileMasks(strrchr(childName, '\\') + 1) <= 0) {
    rc = 1;
  }
  free(childName);
  return rc;
}

int onArchiveSelectEntry(void *archive, const char *name, uint32_t flags, uint32_t sizeLow, uint32_t sizeHigh,
                         uint32_t, uint32_t, uint32_t, uint32_t) {
  if (gWalkStopSeen || userAbort(false, false)) return 2;
  if (!(flags & 0x80000000u)) return printError("int. error #2129.1: invalid call") + 9;
  Coi *parent = static_cast<Coi *>(archive);
  int64_t size = entrySize(sizeLow, sizeHigh);
  if (size > gMemLimit) {
    zipSkipEntry(7, name, parent->name(), "content too large (%lldm)", static_cast<long long>(size / 1000000));
    return 1;
  }
  if (size > gMemLimit - gOpenArchiveBytes) {
    zipSkipEntry(8, name, parent->name(), "memory limit reached, %lldm held by the archives it lies in",
                 static_cast<long long>(gOpenArchiveBytes / 1000000));
    return 1;
  }
  return selectByName(parent, name);
}

static bool isFolderEntryName(const char *name) {
  size_t length = strlen(name);
  return length && name[length - 1] == '/';
}

// The result when it stops the walk, else 0.
static int stopResult(int rc) {
  if (rc < gOptions.stopCode) return 0;
  gWalkStopSeen = true;
  return rc;
}

// A plain entry goes to the per-file dispatcher; it is kept only when the command chain
// collects files or someone took a reference on it. *done tells whether it was dropped.
static int dispatchEntry(Coi *child, bool *done) {
  int files = 0, dirs = 0;
  int64_t bytes = 0, dirNewest = 0, treeNewest = 0;
  int rc = dispatchFile(child, 0, &files, 1, &dirs, &bytes, &dirNewest, &treeNewest);
  *done = !gCommandChain.collectFiles && child->refCount() == 0;
  if (!*done) return 0;
  Coi::destroy(child);
  return stopResult(rc);
}

// Cached children are counted, reported to the progress callback and, on the first walk,
// listed as the archive's children. A nested archive is reported at once with the memory
// the open archives hold, so that the load limit's question counts it.
static int keepChild(Coi *parent, Coi *child, int64_t size) {
  if (gContentCache.put(child->name(), child, "pcf", false)) {
    printError("unable to cache: %s (%lld)", child->name(), static_cast<long long>(size));
    if (child->refCount() == 0) Coi::destroy(child);
    return 0;
  }
  CoiData *record = parent->data();
  record->deliveredFiles++;
  record->deliveredBytes += size;
  bool nested = isArchiveName(child->name());
  if (gProgressCallback && (nested || snapProgressTick())) {
    int64_t held = record->deliveredBytes + (nested ? gOpenArchiveBytes : 0);
    int rc = gProgressCallback(child, static_cast<int>(record->deliveredFiles), 0, static_cast<int>(held / 1000000), 0,
                               "");
    if (stopResult(rc)) return rc;
  }
  if (!record->listed) {
    CoiTable *children = record->children();
    if (!children || children->add(child, -1)) return printError("out of memory: %s", child->name()) + 9;
  }
  return 0;
}

int onArchiveDeliverEntry(void *archive, const char *name, uint32_t flags, uint32_t sizeLow, uint32_t sizeHigh,
                          uint32_t timeLow, uint32_t timeHigh, uint32_t, uint32_t, uint8_t *buffer) {
  if (userAbort(false, false)) {
    free(buffer);
    return 9;
  }
  if (!(flags & 0x80000000u)) {
    free(buffer);
    return printError("int. error #2129.3: invalid call") + 9;
  }
  bool folder = isFolderEntryName(name);
  if (folder && !gOptions.withDirs) {
    free(buffer);
    return 0;
  }
  Coi *parent = static_cast<Coi *>(archive);
  int64_t size = buffer ? entrySize(sizeLow, sizeHigh) : 0;
  int64_t time = entryTimeOf(flags, timeLow, timeHigh);
  Coi *child = makeEntryItem(parent, name, size, time);
  // The content gets ten zero bytes behind it, as every whole load does.
  char *content = child ? static_cast<char *>(realloc(buffer, static_cast<size_t>(size) + 10)) : nullptr;
  if (!content) {
    free(buffer);
    if (child) Coi::destroy(child);
    return printError("out of memory: %s", name) + 9;
  }
  memset(content + size, 0, 10);
  child->setContent(content, size, time);
  if (!folder && !isArchiveName(name) && !gOptions.cacheAll) {
    bool done = false;
    int rc = dispatchEntry(child, &done);
    if (done) return rc;
  }
  return keepChild(parent, child, size);
}
