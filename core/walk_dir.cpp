// One level of the tree walk: the children of a folder, an archive or a single file, each
// selected by the masks and handed to the dispatchers; subfolders recurse.
#include <windows.h>

#include <cstdio>

#include "core/archive_walk.h"
#include "core/coi.h"
#include "core/content_cache.h"
#include "core/file_links.h"
#include "core/file_list.h"
#include "core/file_set.h"
#include "core/host_callbacks.h"
#include "core/masks.h"
#include "core/options.h"
#include "core/param_parser.h"
#include "core/printers.h"
#include "core/tree_walker.h"
#include "core/wide_paths.h"
#include "toolcmd/dispatchers.h"

namespace {

// The identity of a file-system folder. Junctions and symbolic links reach a folder under
// another name; its identity is the same, so a folder met again on its own path is a loop.
struct FolderId {
  uint8_t known;
  uint32_t volume;
  uint64_t index;
};

// The folders of the current path by depth: entries below the walked depth are its ancestors.
FolderId gPathIds[kMaxWalkDepth + 1];

// The folder's listing gave its file index. Only the volume needs care: reading its serial
// costs a query of the volume's device, and the volume can only change at the walk's root and
// at a reparse point (mount point, junction or link), so every other folder takes its
// parent's volume and needs no reading at all.
FolderId folderId(Coi *item, int depth) {
  FolderId id = {};
  if (!item->isFsDir()) return id;
  const FolderId &parent = gPathIds[depth > 0 ? depth - 1 : 0];
  if (depth > 0 && parent.known && item->fileIndex && !item->reparsePoint) {
    id.known = 1;
    id.volume = parent.volume;
    id.index = item->fileIndex;
    return id;
  }
  HANDLE handle = openFileHandle(item->name(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS);
  if (handle == INVALID_HANDLE_VALUE) return id;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(handle, &info)) {
    id.known = 1;
    id.volume = info.dwVolumeSerialNumber;
    id.index = static_cast<uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
  }
  CloseHandle(handle);
  return id;
}

bool sameFolder(const FolderId &a, const FolderId &b) {
  return a.known && b.known && a.volume == b.volume && a.index == b.index;
}

// Records the folder at its depth; false (with a warning) when it must not be entered.
bool enterPathLevel(Coi *item, int depth) {
  if (depth > kMaxWalkDepth) {
    printWarning("folders nested deeper than %d levels, not entered: %s\n", kMaxWalkDepth, item->name());
    return false;
  }
  FolderId id = folderId(item, depth);
  for (int level = 0; level < depth; level++) {
    if (sameFolder(gPathIds[level], id)) {
      printWarning("folder loop, not entered again: %s\n", item->name());
      return false;
    }
  }
  gPathIds[depth] = id;
  return true;
}

struct Level {
  int depth;
  int *files;
  FileList *list;
  int *dirs;
  int64_t *bytes;
  int64_t *value1;
  int64_t *value2;
};

int walkSubfolder(Coi *item, Coi *child, bool travel, const Level &level) {
  bool enterable = child == item ? travel : child->isTravelDir() && !child->isNet();
  if (!matchDirMasks(child->name(), true, false)) return 0;
  int files = 0, dirs = 0;
  int64_t bytes = 0, newest = 0;
  FileList list;
  int rc = 0;
  if (gOptions.recurse && enterable)
    rc = walkDir(child, level.depth + 1, &files, &list, &dirs, &bytes, &newest, level.value2);
  (*level.dirs)++;
  if (!gOptions.checkStop(rc)) {
    if (gOptions.debug)
      printf("] esd: %d %s files=%d ts=%d sd=%d\n", level.depth + 1, child->name(), files, static_cast<int>(bytes),
             dirs);
    rc = dispatchDir(child, level.depth + 1, &files, &list, &dirs, &bytes, &newest, level.value2);
  }
  *level.files += files;
  *level.dirs += dirs;
  *level.bytes += bytes;
  return rc;
}

int walkFile(Coi *item, Coi *child, const Level &level) {
  if (level.depth == 0 && gPlusDirMasks && isRootItself(item->name())) return 0;
  if (!matchDirMasks(child->name(), gOptions.broad, true)) return 0;
  if (matchFileMasks(child->namePart()) <= 0) return 0;
  if (gOptions.justDirs) return 0;
  int rc = dispatchFile(child, level.depth + 1, level.files, level.list->names.size(), level.dirs, level.bytes,
                        level.value1, level.value2);
  if (rc) return rc;
  (*level.files)++;
  return level.list->add(child->name(), gFileSet.currentRootPath(false), child->time(), child->size(), 0) ? 9 : 0;
}

int walkChild(Coi *item, Coi *child, bool travel, const Level &level) {
  if (!gOptions.includeHidden && child->isHidden()) {
    gOptions.hiddenSkipped++;
    return 0;
  }
  if (child->isDir() && gOptions.tool.writesFiles && child->reparsePoint && isLink(child->name()))
    return leaveFolderLink(child->name());
  if (child->isDir()) return walkSubfolder(item, child, travel, level);
  return walkFile(item, child, level);
}

// The first child of the item, or null when it has none to walk.
Coi *firstChild(Coi *item, bool travel, int depth) {
  if (!travel) {
    item->readStat();
    if (item->statStatus() > 8) {
      if (depth == 0 || gOptions.verbose) printWarning("cannot read.6: %s\n", item->name());
      return nullptr;
    }
    return item;
  }
  if (!enterPathLevel(item, depth)) return nullptr;
  if (item->openDir()) {
    if (gOptions.verbose > 1) printConsole("cannot read dir: %s\n", item->name());
    return nullptr;
  }
  Coi *child = item->nextEntry();
  if (!child) {
    if (gOptions.verbose > 1) printConsole("empty dir: %s\n", item->name());
    return nullptr;
  }
  if ((item->isNet() || item->archiveEntryKind()) && !item->isCached())
    gContentCache.put(item->origName(), item, "wf", false);
  return child;
}

}  // namespace

int walkDir(Coi *item, int depth, int *files, FileList *list, int *dirs, int64_t *bytes, int64_t *value1,
            int64_t *value2) {
  DirCloseGuard guard(item);
  if (gAbortFlag.load(std::memory_order_relaxed)) return 0;
  if (gOptions.archivesAsDirs && gOptions.walkArchiveContents && item->isWalkableArchive(false)) {
    if (int rc = item->walkArchive()) return rc;
  }
  bool travel = item->isTravelDir();
  Coi *child = firstChild(item, travel, depth);
  Level level = {depth, files, list, dirs, bytes, value1, value2};
  int rc = 0;
  while (child) {
    rc = walkChild(item, child, travel, level);
    if (child != item) Coi::release(child);
    if (gOptions.checkStop(rc) || gAbortFlag.load(std::memory_order_relaxed) || !travel) break;
    child = item->nextEntry();
  }
  return rc;
}

int leaveFolderLink(const char *name) {
  printWarning("link left in place, not followed: %s\n", name);
  gFailedItems++;
  return 0;
}
