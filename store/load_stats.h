#pragma once
// The statistics of the current load, their summary in the message log, the safe load limit
// with its question, the throttles that keep the GUI alive during a load, and the indent
// scan that chooses the tab size.
#include <atomic>
#include <cstdint>

#include "log/timing.h"

const int kLoadLineSize = 4096;

struct LoadStats {
  // Counts of the last progress call; the GUI thread reads them while the loader writes.
  std::atomic<uint32_t> files;
  std::atomic<uint32_t> lines;
  std::atomic<uint32_t> notes;  // lines that say why a file shows no text, counted with the lines
  int64_t startTick;
  std::atomic<int64_t> stopTick;  // set when the user stops at the load limit
  int32_t shownSecond;
  int32_t rowCounter;
  std::atomic<uint8_t> stoppedAtLimit;
  std::atomic<uint8_t> rowReset;  // the progress rows start afresh at the next call
  char lineBuffer[kLoadLineSize + 100];
  char lastNameRow[1000];

  void begin(int previewMode);
  void report();
};

extern LoadStats gLoadStats;
extern int32_t gSafeLoadLimitMb;
extern uint8_t gLoadLimitContinue;  // the user chose to go on; stays set for the process

extern IntervalLimiter gProgressRowThrottle;
extern IntervalLimiter gWaitRepaintThrottle;
extern IntervalLimiter gWaitPumpThrottle;
extern IntervalLimiter gSinkPumpThrottle;

void setLoadThrottles();
// 0, or 19 when the user refuses to load beyond the safe load limit.
int checkLoadLimit(int megabytes);

// Asks the load-limit question: IDYES or IDNO. Null means a real message box.
typedef int (*LoadLimitQuestion)(const char *text, const char *title);
extern LoadLimitQuestion gLoadLimitQuestion;

// How loaded lines are indented, to choose the tab size.
struct IndentStats {
  int32_t blankCounts[100];
  int32_t divisorCounts[9];  // indexed by the divisor, 3 to 8
  int32_t bestDivisor;
  int32_t bestCount;
  int64_t lines;

  void add(const char *line);
  int64_t lineCount() const { return lines; }
};

extern IndentStats gIndentStats;
