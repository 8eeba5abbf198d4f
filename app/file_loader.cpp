#include "app/file_loader.h"

#include <new>

#include "settings/config_table.h"
#include "app/load_commands.h"
#include "store/load_stats.h"
#include "log/message_log.h"
#include "app/shell_integration.h"
#include "core/coi.h"
#include "core/content_cache.h"
#include "core/file_set.h"
#include "core/host_callbacks.h"
#include "core/param_parser.h"
#include "core/snapfile_writer.h"
#include "core/tables.h"
#include "core/tree_walker.h"

namespace {

bool userStopped() { return gAbortFlag.load(std::memory_order_relaxed); }

void clearStopFlags() {
  gAbortFlag.store(false, std::memory_order_relaxed);
  gLoadStats.stoppedAtLimit.store(0, std::memory_order_relaxed);
  gWalkStopped = 0;
}

bool nothingCameIn() {
  return !gLoadStats.files.load(std::memory_order_relaxed) && !gLoadStats.lines.load(std::memory_order_relaxed);
}

// The file set of a folder load: the folder as its single root, or the folder with the
// configured filters.
int buildFolderFileSet(const char *path) {
  if (gVerbose.trace) logMessage("loading directory tree");
  resetFileSet();
  if (!loadFiltersInUse()) return addSingleDirRoot(path);
  char text[kFilteredDirTextSize];
  if (filteredDirParameters(path, text, sizeof text)) return 9;
  return processFlatDirParms(nullptr, text, 1);
}

// A walk that did not end cleanly keeps what it loaded; only a stop before anything came in
// counts as a failure. The walk may answer 0 to a stop inside an archive, so the stop is
// taken from the abort flag; it ends the list of paths too.
int walkStatus(int rc, bool *endLoop) {
  if (gLoadStats.stoppedAtLimit.load(std::memory_order_relaxed)) return rc;
  *endLoop = userStopped();
  if (!rc && !*endLoop) return 0;
  if (*endLoop && nothingCameIn()) return 9;
  logMessage("[note] file collection aborted");
  return 1;
}

int loadFolder(const char *path, bool keepPaths, bool *endLoop) {
  *endLoop = true;
  int rc = buildFolderFileSet(path);
  if (rc) return rc;
  if (!gFileSet.hasRoots()) return logError(0, "missing directory") + 9;
  *endLoop = false;
  const char *root = gFileSet.selectRoot(0);
  if (!keepPaths) {
    gConfigTable.setWorkspacePath(root, false);
    if (!gConfigTable.hasBookmarkPath()) gConfigTable.setBookmarkPath("zz-bookmarks");
    workspaceHook(root);
  }
  int files = 0, dirs = 0;
  int64_t bytes = 0;
  rc = walkStatus(walkAllTreesWithProgress(2, &files, &dirs, &bytes), endLoop);
  clearStopFlags();
  return rc;
}

// A snapfile or cluster file is read as the collection it holds.
int loadSingleFile(const char *path, Coi *cached, bool keepPaths, bool *endLoop) {
  if (!keepPaths) gConfigTable.setWorkspacePath(path, true);
  Coi *item = cached;
  if (!item) {
    item = new (std::nothrow) Coi(path, nullptr);
    if (!item) {
      *endLoop = true;
      return reportOutOfMemory(45554, 72) + 9;
    }
  }
  item->incref("tw2");
  gReadSnapfilesDirect = 1;
  int rc = snapFile(item);
  gReadSnapfilesDirect = 0;
  Coi::release(item);
  return rc;
}

// Archive loading follows "loadzips", and is on for a name that is an archive's.
void chooseArchiveLoading(const char *path, Coi *cached) {
  uint8_t configured = gConfigTable.getInt(kSettingLoadZips) != 0;
  setArchiveLoading(configured, configured);
  if (isArchiveName(path) || (cached && isArchiveName(cached->name()))) {
    if (gVerbose.trace) logMessage("load arc by name: %s", path);
    setArchiveLoading(1, 1);
  }
}

// 0 with *folder set, or 9 when no item could be made.
int isFolderToLoad(const char *path, Coi *cached, bool *folder) {
  if (cached) {
    *folder = cached->isTravelDir();
    return 0;
  }
  Coi *item = new (std::nothrow) Coi(path, nullptr);
  if (!item) return reportOutOfMemory(45393, 72) + 9;
  item->incref("twtmp");
  *folder = item->isTravelDir();
  Coi::release(item);
  return 0;
}

int loadPath(const char *path, bool keepPaths, bool *endLoop) {
  Coi *cached = gContentCache.get(path);
  chooseArchiveLoading(path, cached);
  bool folder = false;
  int rc = isFolderToLoad(path, cached, &folder);
  if (rc)
    *endLoop = true;
  else if (folder)
    rc = loadFolder(path, keepPaths, endLoop);
  else
    rc = loadSingleFile(path, cached, keepPaths, endLoop);
  if (cached) Coi::release(cached);
  return rc;
}

}  // namespace

int fileLoaderBody(const char *path, StringTable *names, bool keepPaths) {
  int count = names ? names->size() : 1;
  int rc = 0;
  for (int i = 0; i < count; i++) {
    bool endLoop = false;
    rc = loadPath(names ? names->get(i, __LINE__) : path, keepPaths, &endLoop);
    if (endLoop) break;
    if (userStopped()) {
      clearStopFlags();
      logMessage("[note] file collection aborted");
      return 1;
    }
  }
  return rc;
}
