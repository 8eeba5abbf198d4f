#include "app/loader_threads.h"

#include "app/file_loader.h"
#include "store/load_stats.h"
#include "log/message_log.h"
#include "app/message_loop.h"
#include "core/tree_walker.h"
#include "store/busy_mode.h"
#include "view/view.h"
#include "view/view_operations.h"

std::atomic<uint8_t> gDirLoadBusy;
std::atomic<uint8_t> gFileLoadBusy;
LoaderThreadStarter gLoaderThreadStarter;
int32_t gWaitRepaintCount;

namespace {

// What a loader thread works on and gives back. The thread writes the results before it
// clears its busy flag (release); the GUI reads them after it saw the flag clear (acquire).
struct DirLoad {
  int32_t walkMode;
  int files, dirs;
  int64_t bytes;
  int status;
} gDirLoad;

struct FileLoad {
  const char *path;
  StringTable *names;
  bool keepPaths;
  int status;
} gFileLoad;

DWORD WINAPI dirLoaderThread(void *) {
  gDirLoad.status = walkAllTreesWithProgress(gDirLoad.walkMode, &gDirLoad.files, &gDirLoad.dirs, &gDirLoad.bytes);
  gDirLoadBusy.store(0, std::memory_order_release);
  return 0;
}

DWORD WINAPI fileLoaderThread(void *) {
  gFileLoad.status = fileLoaderBody(gFileLoad.path, gFileLoad.names, gFileLoad.keepPaths);
  gFileLoadBusy.store(0, std::memory_order_release);
  return 0;
}

HANDLE startThread(LPTHREAD_START_ROUTINE routine) {
  if (gLoaderThreadStarter) return gLoaderThreadStarter(routine);
  return CreateThread(nullptr, 0, routine, nullptr, 0, nullptr);
}

// Until the thread clears its flag: messages every 500 ms, a repaint every 250 ms, and a wait
// on the thread between the checks, which ends the moment the thread does. The handle is
// closed once the thread has ended.
void waitForLoader(View *view, HANDLE thread, std::atomic<uint8_t> &busy) {
  while (busy.load(std::memory_order_acquire)) {
    if (gWaitPumpThrottle.due()) dispatchPendingMessages();
    if (gWaitRepaintThrottle.due()) {
      gWaitRepaintCount++;
      if (view) view->repaint(0);
    }
    WaitForSingleObject(thread, 100);
  }
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
}

// Runs the routine on a thread and waits for it; without a thread it runs here, and the load
// callbacks pump and repaint themselves. False when it ran here.
bool runOnThread(View *view, LPTHREAD_START_ROUTINE routine, std::atomic<uint8_t> &busy) {
  busy.store(1, std::memory_order_release);
  HANDLE thread = startThread(routine);
  if (!thread) {
    logMessage("[note] failed to create loader thread.");
    busy.store(0, std::memory_order_release);
    return false;
  }
  waitForLoader(view, thread, busy);
  return true;
}

void traceAndRepaint(View *view, const char *format, long value) {
  if (!gVerbose.trace) return;
  logMessage(format, value);
  if (view) view->repaint(0);
}

// After a stopped file load the Escape key may still be down: the next view would take its
// release for a close.
void waitForEscapeRelease(View *view) {
  bool waited = false;
  while (GetAsyncKeyState(VK_ESCAPE) & 0x8000) {
    if (view && !waited) view->showMessage("release ESCAPE to continue", true, true);
    waited = true;
    Sleep(500);
    dispatchPendingMessages();
  }
  if (waited && view) view->showMessage("", true, true);
}

}  // namespace

bool isLoadRunning() {
  return gDirLoadBusy.load(std::memory_order_relaxed) || gFileLoadBusy.load(std::memory_order_relaxed);
}

int runDirLoaderThread(View *view, int walkMode, int *outFiles, int *outDirs, int64_t *outBytes) {
  traceAndRepaint(view, "threaded dir load begin", 0);
  gDirLoad = DirLoad{walkMode, 0, 0, 0, 0};
  if (!runOnThread(view, dirLoaderThread, gDirLoadBusy)) {
    dirLoaderThread(nullptr);
    if (outFiles) *outFiles = gDirLoad.files;
    if (outDirs) *outDirs = gDirLoad.dirs;
    if (outBytes) *outBytes = gDirLoad.bytes;
  }
  traceAndRepaint(view, "threaded dir load done, rc=%ld", gDirLoad.status);
  return gDirLoad.status;
}

int runFileLoaderThread(View *view, const char *path, StringTable *names, bool keepPaths) {
  traceAndRepaint(view, "[blue] threaded file core begin", 0);
  gFileLoad = FileLoad{path, names, keepPaths, 0};
  if (!runOnThread(view, fileLoaderThread, gFileLoadBusy)) fileLoaderThread(nullptr);
  waitForEscapeRelease(view);
  traceAndRepaint(view, "[blue] threaded file core done, rc=%ld", gFileLoad.status);
  return gFileLoad.status;
}

void killAllViewTimers(View *) {
  bool busy = gBusyKind.load(std::memory_order_relaxed) != 0;
  forEachView([busy](View *view) {
    for (int id = 1; id <= 20 && view->hwnd; id++)
      if (!busy || id != 16) KillTimer(view->hwnd, id);
  });
}
