// The whole walk: the files a chained command handed over, names from standard input, the
// files named one by one, then every root of the file set.
#include "core/tree_walker.h"

#include <cstdio>
#include <new>

#include "core/coi.h"
#include "core/coi_table.h"
#include "core/command_chain.h"
#include "core/content_cache.h"
#include "core/file_helpers.h"
#include "core/file_links.h"
#include "core/file_list.h"
#include "core/file_set.h"
#include "core/general_options.h"
#include "core/host_callbacks.h"
#include "core/options.h"
#include "core/printers.h"
#include "core/read_ahead.h"
#include "core/snapfile_writer.h"
#include "core/strings.h"
#include "toolcmd/dispatchers.h"

// walkExplicitFiles, walkFileListFile and walkAllTrees each store the code before they dispatch
// anything.
int32_t gCommandCode = 0;
int32_t gWalkStopped = 0;
uint8_t gWalkingExplicitFiles = 0;

// A walk that ended on a stop result answers 9 and blocks later walks, unless the file
// window of the commands ended it (stopAll), which is a normal end.
static int finishWalk(int rc) {
  uint8_t byStopAll = 0;
  if (!gOptions.checkStop(rc, &byStopAll)) return 0;
  if (byStopAll) return 0;
  // walkAllTrees tests this flag before it does anything else, so one stopped walk makes each
  // later call answer 9 at once. resetFileSet leaves it set.
  gWalkStopped = 1;
  return 9;
}

static bool aborted() { return gAbortFlag.load(std::memory_order_relaxed); }

// Dispatches the table's entries without looking inside folders. It returns the raw result of the
// last entry, so walkAllTrees still has to pass it through finishWalk.
int walkExplicitFiles(CoiTable &table, int code, int *files, int64_t *bytes, int *dirs) {
  gCommandCode = code;
  gWalkingExplicitFiles = 1;
  int count = 0;
  int64_t byteCount = 0;
  int rc = 0;
  for (int i = 0; i < table.size() && !userAbort(false, false); i++) {
    Coi *entry = table.get(i, __LINE__);
    if (!entry) {
      rc = printError("int. #50\n") + 9;
      continue;
    }
    // A cached object takes the place of the table's entry. The two are held differently: the
    // cached one goes back through Coi::release, while the table's own entry gets an incref here
    // and a matching decref below, so the table keeps it.
    Coi *item = gContentCache.get(entry->name());
    bool fromCache = item != nullptr;
    if (!fromCache) {
      item = entry;
      item->incref("wfl");
    }
    bool travel = item->isTravelDir();
    if (gOptions.debug)
      printf("] wfl: %s   %s   %s   dir=%d\n", item->name(), item->root(true) ? item->root(true) : "[no root]",
             item->ref(true) ? item->ref(true) : "[no ref]", travel);
    int64_t dirNewest = 0, treeNewest = 0;
    // A folder closes the running file count: it goes into the totals and starts again at 0. With
    // two files, a folder and one more file, *files grows by 2 at the folder and by 1 after the
    // loop, and *dirs by 1. The folder itself is dispatched with an empty list and zero counters,
    // as its contents were not walked.
    if (gOptions.withDirs && travel) {
      *files += count;
      *bytes += byteCount;
      count = 0;
      byteCount = 0;
      int dirFiles = 0, subdirs = 0;
      int64_t dirBytes = 0;
      FileList list;
      rc = dispatchDir(item, 0, &dirFiles, &list, &subdirs, &dirBytes, &dirNewest, &treeNewest);
      (*dirs)++;
    } else {
      rc = dispatchFile(item, 0, &count, 1, dirs, &byteCount, &dirNewest, &treeNewest);
      // An entry whose dispatch gives any result but 0 is not counted.
      if (rc == 0) count++;
    }
    if (fromCache)
      Coi::release(item);
    else
      item->decref();
    if (gOptions.checkStop(rc)) break;
  }
  *files += count;
  *bytes += byteCount;
  gWalkingExplicitFiles = 0;
  return rc;
}

int walkFileListFile(int code, int *files, int64_t *bytes) {
  gCommandCode = code;
  // The walk below asks for the current root, for example when walkFile adds a name to the list,
  // so one is selected before the first name is read.
  gFileSet.selectRoot(0);
  char line[4096];
  int rc = 0;
  // The flag is tested before fgets, so a stop does not wait for another line. userAbort would
  // look for keys on the standard input handle, which is where the names come from.
  while (!aborted() && fgets(line, sizeof line, stdin)) {
    cutLineEnd(line);
    if (!line[0] || line[0] == '#') continue;
    Coi *item = new (std::nothrow) Coi(line, nullptr);
    if (!item) return printError("out of memory: %s\n", line) + 9;
    CoiReleaser releaser(item, false);
    if (gOptions.debug) printf("] siw: %s\n", line);
    int itemFiles = 0, itemDirs = 0;
    int64_t itemBytes = 0, dirNewest = 0, treeNewest = 0;
    FileList list;
    // walkDir takes a folder or a single file. A file is its own only child there and is fully
    // handled after this call, so just a folder goes on to dispatchDir.
    rc = walkDir(item, 0, &itemFiles, &list, &itemDirs, &itemBytes, &dirNewest, &treeNewest);
    *files += itemFiles;
    *bytes += itemBytes;
    if (gOptions.checkStop(rc)) break;
    if (!item->isTravelDir()) continue;
    if (gOptions.debug) printf("] sid: %s\n", line);
    rc = dispatchDir(item, 0, &itemFiles, &list, &itemDirs, &itemBytes, &dirNewest, &treeNewest);
    if (gOptions.checkStop(rc)) break;
  }
  return finishWalk(rc);
}

// Walks one root of the file set and dispatches the root folder itself.
static int walkRoot(int index, int *files, int *dirs, int64_t *bytes) {
  // selectRoot also makes this root the current one, which currentRootPath and the mask tests of
  // the walk rely on. It must come before the Coi is made.
  const char *path = gFileSet.selectRoot(index);
  Coi *root = gContentCache.get(path);
  if (!root) {
    root = new (std::nothrow) Coi(path, gFileSet.currentRootPath(false));
    if (!root) return printError("out of memory: %s\n", path) + 9;
    // A new root takes a reference of its own, so that it and a cached root can leave through the
    // same releaser.
    root->incref("wat");
  }
  CoiReleaser releaser(root, true);
  // walkChild makes this test for children only, so a root that is a link needs its own. The
  // answer is 0 and the next root is still walked.
  if (gOptions.tool.writesFiles && isFolderLink(root->name())) return leaveFolderLink(root->name());
  int rootFiles = 0, rootDirs = 0;
  int64_t rootBytes = 0, dirNewest = 0, treeNewest = 0;
  FileList list;
  if (gOptions.debug) printf("] wat: tree %s\n", root->name());
  int rc = walkDir(root, 0, &rootFiles, &list, &rootDirs, &rootBytes, &dirNewest, &treeNewest);
  if (gOptions.checkStop(rc)) return rc;
  if (gOptions.debug) printf("] wat: edir %s\n", root->name());
  // The root comes after its contents because dispatchDir is given the list and counters that
  // walkDir filled. walkDir counts subfolders only, so the root adds the 1 below: two subfolders
  // raise *dirs by 3.
  rc = dispatchDir(root, 0, &rootFiles, &list, &rootDirs, &rootBytes, &dirNewest, &treeNewest);
  *files += rootFiles;
  *dirs += 1 + rootDirs;
  *bytes += rootBytes;
  return rc;
}

int walkAllTrees(int code, int *files, int *dirs, int64_t *bytes) {
  if (gWalkStopped) return 9;
  gCommandCode = code;
  // Files from a chain replace all other sources. An empty chain is an error and does not fall
  // through to the roots, which would run the command on files the chain never chose.
  if (gCommandChain.useFiles) {
    if (gCommandChain.inFileCount() > 0)
      return finishWalk(walkExplicitFiles(*gCommandChain.inFiles, code, files, bytes, dirs));
    return printError("no filenames to process. command chaining stopped.\n") + 9;
  }
  if (gNamesFromStdin) return walkFileListFile(code, files, bytes);
  // A load (2), a digest (1) and a search (9) take each small file whole: one file is worked
  // on while the next ones are read. Under Wine every open, first read and close waits on the
  // Wine server, and two readers keep it busy.
  ReadAheadSession readAhead((code == 2 || code == 1 || code == 9) && !gWholeFileLoader);
  int rc = 0;
  // Files named one by one go first, and a stop among them returns before any root is touched.
  if (gExplicitFiles.size() > 0) {
    rc = walkExplicitFiles(gExplicitFiles, code, files, bytes, dirs);
    if (gOptions.checkStop(rc)) return finishWalk(rc);
  }
  for (int i = 0; gFileSet.hasRoot(i) && !userAbort(false, false); i++) {
    rc = walkRoot(i, files, dirs, bytes);
    if (gOptions.checkStop(rc) || aborted()) break;
  }
  return finishWalk(rc);
}

int walkAllTreesWithProgress(int code, int *files, int *dirs, int64_t *bytes) {
  int rc = walkAllTrees(code, files, dirs, bytes);
  // The closing report with null arguments is sent after a load whatever its result, also when the
  // walk was stopped.
  if (code == 2 && gProgressCallback) reportSnapProgress(nullptr, nullptr);
  return rc;
}

void resetFileSet() {
  gFileSet.clear();
  gCommandChain.useFiles = 0;
  gNamesFromStdin = 0;
  gExplicitFiles.clear();
}
