// The search and display toggles of a view, each with its status message and follow-up, and
// the operations that minimise the views and reset the fonts.
#include "interact/view_toggles.h"

#include <windows.h>

#include "settings/config_table.h"
#include "settings/fonts.h"
#include "log/message_log.h"
#include "core/numbers.h"
#include "interact/message_handler.h"
#include "interact/view_timers.h"
#include "view/master_frame.h"
#include "view/view.h"
#include "view/view_operations.h"

// Shared with view activation, which clears it and restores the windows as soon as one view is
// used by input.
uint8_t gViewsMinimized;

namespace {

// Indexed by state.focusMode, so the number of names must match the modulo 3 in cycleResultFocus.
const char *const kFocusNames[] = {"top result focus", "middle result focus", "bottom result focus"};
const int kFocusFlashMs = 1000;

}  // namespace

// Both search toggles end by restarting the search timer, so that the search follows the changed
// option; the tab toggle only recomposes the screen.
void View::toggleWordSequence() {
  searchOptions.wordSequence = !searchOptions.wordSequence;
  setMessageHold(1000);
  showMessage(searchOptions.wordSequence ? "checking search word sequence." : "ignoring search word sequence.", false,
              false);
  restartSearchTimer(0);
}

void View::toggleSearchOperators() {
  searchOptions.operatorsOn = !searchOptions.operatorsOn;
  setMessageHold(1500);
  showMessage(searchOptions.operatorsOn ? "[blue] AND OR NOT * used as operators."
                                        : "[blue] AND OR NOT * treated as search text.",
              true, false);
  restartSearchTimer(0);
}

void View::toggleTabMarks() {
  showTabMarks = !showTabMarks;
  setMessageHold(1500);
  showMessage(showTabMarks ? "[blue] TABs are shown in blue, spaces in yellow." : "[blue] TABs highlighting off.", false,
              false);
  recomposeAndRepaint(24112);
}

void View::toggleHitHighlight() { executeCommand(filterMode ? 2171 : 2172, 0, 0); }

// Only a highlight this toggle switched on is switched off by it; one set elsewhere flips.
void View::togglePositionHighlight() {
  // When this toggle did the switching on, the highlight goes off whatever value it has now.
  // Otherwise it flips, so a 2 set elsewhere becomes 0.
  if (positionByToggle) {
    positionByToggle = 0;
    positionDisplay = 0;
  } else {
    positionDisplay = !positionDisplay;
    // Becomes 1 only on the way on; a flip to off leaves 0, and the next call flips again.
    positionByToggle = positionDisplay;
  }
  if (positionDisplay) {
    // The flip gave only 0 or 1; Shift selects the second kind, and both count as on.
    positionDisplay = gShiftDown ? 2 : 1;
    showMessage("position highlight on", false, false);
    TextBlock *block = nullptr;
    if (mouseX >= 0 && mouseY >= 0) fileAtMouse(mouseX, mouseY, &block);
  } else {
    showMessage("position highlight off", false, false);
    resultLine = -1;
    composeScreen(24112);
  }
  repaint(0);
}

// The line at the focus row stays where it is while the focus row moves.
void View::cycleResultFocus() {
  int oldRow = focusRowOffset();
  int mode = (state.focusMode + 1) % 3;
  state.focusMode = mode;
  state.focusOffset = focusOffsets[mode];
  showMessage(kFocusNames[mode], false, false);
  int top = state.topLine + oldRow - focusRowOffset();
  // A negative top stops at 0; one within the last 5 lines or beyond them leaves the old top line.
  if (top < 0)
    state.topLine = 0;
  else if (top < lineCount(0) - 5)
    state.topLine = top;
  // Taken from the final topLine, not from top, which may have been refused above.
  flashLine = state.topLine + focusRowOffset();
  flashDeadline = getTickCount64() + kFocusFlashMs;
  // The timer's handler resets flashLine and recomposes; without a window no timer runs.
  if (hwnd) SetTimer(hwnd, kTimerFlash, kFocusFlashMs, nullptr);
  recomposeAndRepaint(24112);
}

// Shift comes first, even with fontCycle set: it flips the text-over-bookmarks setting and shows
// the bookmarks again. fontCycle steps the font flags through 0, 1, 2, 3 and back to 0. Otherwise
// the bookmarks are hidden or shown.
void View::toggleBookmarkColumn(bool fontCycle) {
  if (gShiftDown) {
    gBookmarksHidden = 0;
    if (gConfigTable.toggle(kSettingTextOverBook)) {
      showMessage("text over bookmarks enabled.", false, false);
      logMessage("mouse gestures: leave bookmarks to the left");
      logMessage("to keep them permanently visible. leave them");
      logMessage("to the bottom to allow text over bookmarks.");
      textOverBookmarks = 0;
    } else {
      showMessage("text over bookmarks disabled.", false, false);
      textOverBookmarks = 2;
    }
  } else if (fontCycle) {
    gBookFontFlags = (gBookFontFlags + 1) % 4;
    forEachView([](View *view) {
      view->updateCellMetrics(nullptr, 24112);
      view->repaint(0);
    });
    // The loop has already updated every view, so the others need no notice.
    return;
  } else {
    gBookmarksHidden = !gBookmarksHidden;
    if (gBookmarksHidden) {
      // No hidden bookmark may stay hovered: the hover timer begins a drag for an index of 0 or
      // more.
      hoverBookmark = -1;
      gBookmarkTargetIndex = -1;
    } else {
      textOverBookmarks = 2;
    }
  }
  recomposeAndRepaint(24112);
  notifyOptionsChanged();
}

void minimizeAllViews() {
  // Chosen from the old value, so it must come before the flip.
  int how = gViewsMinimized ? SW_RESTORE : SW_MINIMIZE;
  gViewsMinimized = !gViewsMinimized;
  forEachView([how](View *view) {
    if (view->hwnd) ShowWindow(view->hwnd, how);
  });
}

void View::minimizeAll() {
  if (gMasterFrame.isMasterMode())
    gMasterFrame.toggleMinimized();
  else
    minimizeAllViews();
}

void View::reloadFonts() {
  // The defaults must be set before the fonts are created, and the commands go out last, when the
  // new fonts exist.
  gConfigTable.setDefaultFonts();
  createFonts();
  broadcastCommand(2350, 0, 0);
  broadcastCommand(2352, 0, 0);
  broadcastCommand(2351, 0, 0);
}
