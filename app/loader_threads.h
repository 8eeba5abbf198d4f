#pragma once
// The two loader threads: a load runs the library's walk on a thread of its own while the GUI
// thread waits in a loop that keeps dispatching window messages and repainting the loading
// view. The threads and the GUI share only the busy flags, the counters and the abort flag.
#include <windows.h>

#include <atomic>
#include <cstdint>

struct View;
struct StringTable;

// Set by the GUI before a loader thread starts; cleared by the thread as its very last step,
// after it stored its status.
extern std::atomic<uint8_t> gDirLoadBusy;
extern std::atomic<uint8_t> gFileLoadBusy;

// True while either loader thread runs.
bool isLoadRunning();

// Walks the current file set with the walk mode (the browser passes 2, the snapfile writer's
// code) on the directory loader thread; answers the walk's status. The out counts are filled
// only when the walk ran without a thread.
int runDirLoaderThread(View *view, int walkMode, int *outFiles, int *outDirs, int64_t *outBytes);
// Loads the path, or each name of the list, on the file loader thread (see fileLoaderBody);
// keepPaths leaves the load path and bookmark path settings alone.
int runFileLoaderThread(View *view, const char *path, StringTable *names, bool keepPaths);

// Kills the timers 1 to 20 of every view; the file monitor (16) is spared while busy.
void killAllViewTimers(View *view);

// How loader threads are started; tests install one that fails. Null: CreateThread.
typedef HANDLE (*LoaderThreadStarter)(LPTHREAD_START_ROUTINE routine);
extern LoaderThreadStarter gLoaderThreadStarter;
// The number of repaints the waiting loop made.
extern int32_t gWaitRepaintCount;
