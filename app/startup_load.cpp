#include "app/startup_load.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "settings/config_table.h"
#include "store/load_callbacks.h"
#include "app/load_commands.h"
#include "store/load_stats.h"
#include "app/loader_threads.h"
#include "log/message_log.h"
#include "app/shell_integration.h"
#include "app/start_request.h"
#include "store/text_block.h"
#include "store/text_set.h"
#include "core/file_helpers.h"
#include "core/file_set.h"
#include "core/host_callbacks.h"
#include "core/library_startup.h"
#include "core/param_parser.h"
#include "core/printers.h"
#include "core/snapfile_writer.h"
#include "core/tree_walker.h"
#include "store/busy_mode.h"
#include "view/view.h"
#include "view/window_classes.h"

namespace {

int buildStartupFileSet(const StartRequest &request, const char *rest) {
  resetFileSet();
  if (request.folderLoad && gConfigTable.getInt(kSettingStartupLoadFilter) && loadFiltersInUse()) {
    logMessage("load: %s", rest);
    char text[kFilteredDirTextSize];
    if (filteredDirParameters(rest, text, sizeof text)) return 9;
    return processFlatDirParms(nullptr, text, 1);
  }
  if (!strcmp(rest, ".")) return processFlatDirParms(nullptr, "-dir .", 3);
  return processFlatDirParms(nullptr, rest, 1);
}

void showWrongParameters() {
  char text[4400];
  snprintf(text, sizeof text,
           "%s\nPlease check the syntax and possible missing quotes.\nThe parameter sequence is also important,\n"
           "e.g. -area must be specified before -wrapbin.\n",
           lastErrorText());
  showMessageBox(nullptr, text, "Tarnwell: wrong parameters", MB_OK | MB_TOPMOST);
}

void traceFileSet() {
  if (!gVerbose.trace && !gVerbose.verbose) return;
  logMessage(" ");
  logMessage("![blue] ===== using file set: =====");
  gFileSet.describe(libraryLogCallback);
  logMessage("![blue] ===== end of file set. =====");
}

// A colour text goes into the set line by line as it is, so that its own header makes the
// set a colour text.
int feedColourText(const char *path) {
  char *text = loadFile(path, false);
  if (!text) return 9;
  gLoadState = kLoadPassAll;
  int rc = 0;
  for (char *line = text; *line && !rc;) {
    char *end = strchr(line, '\n');
    int length = end ? static_cast<int>(end - line) : static_cast<int>(strlen(line));
    rc = loadLineCallback(length ? line : "", length, true);
    line = end ? end + 1 : line + length;
  }
  free(text);
  return rc;
}

bool nothingCameIn() {
  return !gLoadStats.files.load(std::memory_order_relaxed) && !gLoadStats.lines.load(std::memory_order_relaxed) &&
         gTextSet.blockCount == 0;
}

// A stop by the user keeps what was loaded, as every load does; the program ends only when
// nothing came in, or when the load failed without a stop. The stop is taken from the abort
// flag: a walk may answer 0 to it.
int loadOutcome(int rc) {
  bool stopped = gAbortFlag.load(std::memory_order_relaxed);
  bool atLimit = gLoadStats.stoppedAtLimit.load(std::memory_order_relaxed);
  gAbortFlag.store(false, std::memory_order_relaxed);
  gLoadStats.stoppedAtLimit.store(0, std::memory_order_relaxed);
  gWalkStopped = 0;
  if (atLimit || (!rc && !stopped)) return 0;
  if (!stopped) {
    showMessageBox(nullptr, lastErrorText(), "error while loading", MB_OK);
    return 9;
  }
  if (nothingCameIn()) {
    showMessageBox(nullptr, "loading stopped,\nnothing to view.", "info", MB_OK);
    return 1;
  }
  logMessage("[note] file collection aborted");
  return 0;
}

int loadIntoStore(View *view, const StartRequest &request, const char *rest) {
  prepareLoad(&gTextSet);
  logMessage(" ");
  gTextSet.beginLoad();
  int rc;
  if (request.loadKind == kStartCollection && gColorTextMode) {
    rc = feedColourText(rest);
  } else {
    // A snapfile behind a URL is known only once it is downloaded: it is then read as the
    // collection it is, as a local one is.
    gReadSnapfilesDirect = request.loadKind == kStartCollection || request.urlFile;
    int files = 0, dirs = 0;
    int64_t bytes = 0;
    rc = runDirLoaderThread(view, 2, &files, &dirs, &bytes);
    gReadSnapfilesDirect = 0;
  }
  gLoadTarget = nullptr;
  int outcome = loadOutcome(rc);
  if (outcome) return outcome;
  finishLoad(&gTextSet);
  return 0;
}

// The load path and the bookmark path follow the first root.
void rememberRoot() {
  const char *root = gFileSet.hasRoots() ? gFileSet.selectRoot(0) : nullptr;
  if (root) gConfigTable.setWorkspacePath(root, false);
  if (gConfigTable.hasBookmarkPath()) return;
  if (root)
    workspaceHook(root);
  else
    gConfigTable.setBookmarkPath("zz-bookmarks");
}

}  // namespace

int runStartupLoad(View *view, const StartRequest &request, const char *rest) {
  setBusy(1, view, 0);
  bool colourText = request.loadKind == kStartCollection && gColorTextMode;
  if (!colourText && buildStartupFileSet(request, rest)) {
    showWrongParameters();
    clearBusy();
    return 9;
  }
  traceFileSet();
  if (colourText || gFileSet.hasRoots() || hasExplicitFiles()) {
    int outcome = loadIntoStore(view, request, rest);
    if (outcome) {
      clearBusy();
      return outcome;
    }
  } else {
    gTextSet.finish();
  }
  view->takePrefixFlags(gTextSet);
  rememberRoot();
  // Composition leaves the text rows empty while busy: the view composes once it is over.
  clearBusy();
  view->recomposeAndRepaint(21011);
  return 0;
}
