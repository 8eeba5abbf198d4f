#pragma once
// The timers of a view window; each handler kills its own timer first, and whoever wants it
// again sets it again.
#include <windows.h>

#include <cstdint>

enum ViewTimer {
  kTimerSearch = 1,
  kTimerMouseSettle = 2,
  kTimerTooltip = 3,
  kTimerReload = 4,
  kTimerConfigReload = 5,
  kTimerBookmarkHover = 6,
  kTimerSchedule = 7,
  kTimerWordMark = 9,
  kTimerMouseRest = 10,
  kTimerButtonMark = 11,
  kTimerClipboard = 12,
  kTimerFindReset = 14,
  kTimerFileMonitor = 16,
  kTimerIdle = 18,
  kTimerFlash = 19,
  kTimerNetLog = 20,
};

// Cuts the first blank-separated word off the text in place and answers the rest behind the
// blanks that follow it; null when the text is empty or begins with a blank.
char *splitFirstWord(char *text);
// The picture of the time schedule entries ("time HH:MM background <file>" among the user
// commands) that applies at the given minute of the day: the latest entry not after it, the
// later one of equal times. False when none applies.
struct StringTable;
bool chooseScheduledPicture(StringTable *commands, int minutesNow, char *picture, int pictureSize);
// True when the mouse pointer lies inside the window rectangle, or its position is unknown.
bool isCursorInWindow(HWND window);
