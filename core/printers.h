#pragma once
// The library's three message printers; with a host callback installed they go to the GUI.
#include <atomic>
#include <cstdint>

int printError(const char *format, ...) __attribute__((format(gnu_printf, 1, 2)));
int printWarning(const char *format, ...) __attribute__((format(gnu_printf, 1, 2)));
int printNote(const char *format, ...) __attribute__((format(gnu_printf, 1, 2)));
const char *lastErrorText();
int printSystemError(const char *operation);
// The system's text for an error code, without its line end; empty when it has none.
void systemErrorText(unsigned long code, char *text, int size);
int afterErrorPause();
int printConsole(const char *format, ...) __attribute__((format(gnu_printf, 1, 2)));

// The archive reader's log sink (7 note, 8 warning, 9 error) and its installation.
void archiveLogBridge(int kind, const char *text);
void installArchiveLogBridge();

extern std::atomic<bool> gErrorSeen;
extern std::atomic<int32_t> gErrorCount;
extern std::atomic<int32_t> gWarningCount;
extern uint8_t gWaitOnError;  // "-waitonerr"
