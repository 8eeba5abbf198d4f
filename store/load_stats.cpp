/*
 * Counts what the current load takes in, sums it up in the message log and watches the memory
 * limit. beginLoadInto sets the throttles and calls begin; the progress callback then stores files
 * and lines and passes its megabytes to checkLoadLimit. A refusal there returns 19 and raises
 * gAbortFlag, after which the load callbacks return 19 as well. The indent counts stand apart:
 * begin leaves them alone, so they add up over several loads.
 */
#include "store/load_stats.h"

#include <windows.h>

#include <cstdio>

#include "settings/config_table.h"
#include "store/load_preview.h"
#include "log/message_log.h"
#include "store/text_set.h"
#include "archive/zip_log.h"
#include "core/file_helpers.h"
#include "core/host_callbacks.h"
#include "core/init_order.h"
#include "core/numbers.h"
#include "core/snapfile_writer.h"
#include "core/transfer_stats.h"

LoadStats gLoadStats;
IndentStats gIndentStats;
// Until start-up measures the memory, the highest limit it would choose.
int32_t gSafeLoadLimitMb = 1000;
uint8_t gLoadLimitContinue = 0;
LoadLimitQuestion gLoadLimitQuestion = nullptr;

TARN_APP_GLOBAL IntervalLimiter gProgressRowThrottle(1000);
TARN_APP_GLOBAL IntervalLimiter gWaitRepaintThrottle(1000);
TARN_APP_GLOBAL IntervalLimiter gWaitPumpThrottle(1000);
TARN_APP_GLOBAL IntervalLimiter gSinkPumpThrottle(1000);

void setLoadThrottles() {
  gProgressRowThrottle.setInterval(100);
  gWaitRepaintThrottle.setInterval(250);
  gWaitPumpThrottle.setInterval(500);
  gSinkPumpThrottle.setInterval(500);
}

// Leaves gAbortFlag and gLoadLimitContinue as they are, so an earlier consent to pass the limit
// still holds for the new load.
void LoadStats::begin(int previewMode) {
  files.store(0, std::memory_order_relaxed);
  lines.store(0, std::memory_order_relaxed);
  notes.store(0, std::memory_order_relaxed);
  rowCounter = 0;
  stoppedAtLimit.store(0, std::memory_order_relaxed);
  rowReset.store(0, std::memory_order_relaxed);
  gSnapByteTotal = 0;
  lineBuffer[0] = 0;
  lastNameRow[0] = 0;
  startTick = getTickCount64();
  stopTick.store(0, std::memory_order_relaxed);
  shownSecond = 0;
  resetSnapProgress();
  gSkippedEntries = 0;
  resetTransferStats();
  gLoadPreviewText.previewMode = previewMode;
  gLoadPreviewText.startTick = getTickCount64();
}

void LoadStats::report() {
  static bool firstReport = true;
  unsigned long fileCount = files.load(std::memory_order_relaxed);
  // The progress callback overwrites lines with its own count at each call, so the note lines are
  // counted apart and added here.
  unsigned long lineCount = lines.load(std::memory_order_relaxed) + notes.load(std::memory_order_relaxed);
  int64_t stopped = stopTick.load(std::memory_order_relaxed);
  // A load refused at the limit is timed up to the refusal; a zero stopTick means that the clock
  // is read now.
  int64_t ms = (stopped ? stopped : getTickCount64()) - startTick;
  logMessage("loaded %lu files, %lu lines, %s msec.", fileCount, lineCount, numToDec(ms));
  // Each skipped entry was reported when it was passed over; the summary counts them.
  if (gSkippedEntries) logMessage("[note] skipped %s archive entries.", numToDec(gSkippedEntries));
  if (gConfigTable.getInt(kSettingShowSpeed)) {
    double km, kmh, miles, mph, mach;
    kmAndSpeed(lineCount, ms, &km, &kmh, &miles, &mph, &mach);
    if (gConfigTable.getInt(kSettingShowMiles))
      logMessage("%.1f miles, %.0f mph, mach %.1f", miles, mph, mach);
    else
      logMessage("%.1f km, %.0f kmh, mach %.1f", km, kmh, mach);
  }
  logMessage("total %lu files, %lu lines, %lu mb.", static_cast<unsigned long>(gTextSet.fileCount()),
             static_cast<unsigned long>(gTextSet.contentLineCount()),
             static_cast<unsigned long>(gTextSet.allocatedMb()));
  if (!firstReport) return;
  firstReport = false;
  if (gWholeFileLoader || !gIndentStats.lineCount()) return;
  logMessage("[silent] indent scan over %s lines:", numToDec(gIndentStats.lineCount()));
  const int32_t *counts = gIndentStats.divisorCounts;
  logMessage("[silent] 3=%ld 4=%ld 5=%ld 8=%ld", static_cast<long>(counts[3]), static_cast<long>(counts[4]),
             static_cast<long>(counts[5]), static_cast<long>(counts[8]));
}

int checkLoadLimit(int megabytes) {
  // With a limit of 1000, 999 passes and 1000 asks the question.
  if (gLoadLimitContinue || megabytes < gSafeLoadLimitMb) return 0;
  char text[400];
  snprintf(text, sizeof text,
           "safe load limit of %ld mbytes reached,\nfurther loading may cause memory swapping.\n\n"
           "click YES to continue, or NO to stop loading.\n\ndo you want to continue loading?",
           static_cast<long>(gSafeLoadLimitMb));
  const char *title = "LOAD LIMIT REACHED";
  int answer = gLoadLimitQuestion ? gLoadLimitQuestion(text, title) : MessageBoxA(nullptr, text, title, MB_YESNO);
  if (answer == IDYES) {
    gLoadLimitContinue = 1;
    return 0;
  }
  gLoadStats.stopTick.store(getTickCount64(), std::memory_order_relaxed);
  gLoadStats.stoppedAtLimit.store(1, std::memory_order_relaxed);
  gAbortFlag.store(true, std::memory_order_relaxed);
  return 19;
}

void IndentStats::add(const char *line) {
  // Counting ends after 1,000,001 lines, which also keeps the 32-bit counters far from overflow.
  if (lines >= 1000001) return;
  lines++;
  int blanks = 0;
  while (blanks < 60 && line[blanks] == ' ') blanks++;
  blankCounts[blanks]++;
  if (!blanks) return;
  for (int divisor = 3; divisor <= 8; divisor++) {
    if (blanks % divisor) continue;
    // Only a higher count replaces the best, so a tie keeps the divisor that got there first. A
    // line with 12 blanks counts for 3, 4 and 6 and makes 3 the best; one with 8 blanks then
    // brings 4 to two and makes it the best.
    if (++divisorCounts[divisor] > bestCount) {
      bestDivisor = divisor;
      bestCount = divisorCounts[divisor];
    }
  }
}
