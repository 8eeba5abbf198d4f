#pragma once
// The slots through which the library reaches its host (the browser installs them), and the
// user's stop request.
#include <atomic>
#include <cstdint>

class Coi;

typedef int (*HostMessageCallback)(int kind, const char *text);  // 1 error, 2 warning, 3 note
typedef int (*FileFilterCallback)(const char *name);             // nonzero skips the file
typedef int (*WholeFileLoader)(const char *name, int64_t *lines, int64_t *bytes);
typedef int (*LineSink)(const char *text, int length, bool addLineEnd);
typedef int (*ProgressCallback)(Coi *item, int files, int lines, int megabytes, int skippedFiles,
                                const char *skippedExtensions);
typedef bool (*HostYesNoCallback)();
typedef int (*ItemHook)(Coi *item);
typedef void (*HostPrintCallback)(const char *text);

extern HostMessageCallback gHostMessageCallback;
extern FileFilterCallback gFileFilterCallback;
extern WholeFileLoader gWholeFileLoader;
extern LineSink gLineSink;
extern ProgressCallback gProgressCallback;
extern HostYesNoCallback gHostYesNoCallback;
extern ItemHook gItemHook;
extern HostPrintCallback gHostPrintCallback;

// Set by Escape, Ctrl-C or the stop button; read by the loader thread.
extern std::atomic<bool> gAbortFlag;
