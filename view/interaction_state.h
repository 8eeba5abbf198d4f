#pragma once
// What the interaction layer keeps that the views read while they paint and answer: the
// modifier keys, the view the Find dialog serves, the bookmark column's widths and the ids of a
// view window's timers.
#include <cstdint>

// Sampled at every view message; ALT clears CTRL, so AltGr never acts as CTRL.
extern uint8_t gShiftDown, gCtrlDown, gAltDown;
extern int32_t gInClipboardChange;
extern int32_t gFindDialogView;  // the served view's index, -1 none
// The column's width in views at least two thirds of the frame wide, and in narrower ones.
extern int32_t gBookColumnWide, gBookColumnNarrow;
// The selection action's flag that joins copied lines into paragraphs.
const int kJoinLines = 0x20;

// The timers of a view window; each handler kills its own timer first, and whoever wants it
// again sets it again.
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
