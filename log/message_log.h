#pragma once
// The program-wide message history: 100 short lines, newest first, each with the tick
// until which the overlay shows it at full strength.
#include <atomic>
#include <cstdint>

const int kMessageLogLines = 100;
const int kMessageSlotSize = 200;
const int kMessageLineMax = 189;
const int kMessageFormatSize = 4096;

struct MessageLog {
  char lines[kMessageLogLines][kMessageSlotSize];
  int64_t stamps[kMessageLogLines];
  uint8_t transient;
  char format[kMessageFormatSize + 1];
};

// Diagnostic switches: trace (-trace), verbose (-verbose) and portable mode.
struct VerboseSwitches {
  uint8_t trace;
  uint8_t verbose;
  uint8_t portable;
};

// Shows the out-of-memory box; null means a real MessageBox. Tests install a counter here.
typedef void (*OutOfMemoryBox)(const char *text, const char *title);

extern MessageLog gMessageLog;
extern char *gMessageHistoryText;
extern VerboseSwitches gVerbose;
extern std::atomic<bool> gOutOfMemory;
extern std::atomic<int> gOutOfMemoryReports;
extern OutOfMemoryBox gOutOfMemoryBox;

void clearMessageLog();
void logMessage(const char *format, ...) __attribute__((format(gnu_printf, 1, 2)));
int logError(int kind, const char *format, ...) __attribute__((format(gnu_printf, 2, 3)));
const char *messageHistoryText();
int libraryMessageCallback(int kind, const char *text);
int reportOutOfMemory(long site, int64_t size);
