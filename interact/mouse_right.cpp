// The right and middle mouse buttons of a view: selections that go to another view, copies
// with CTRL, highlights with ALT, the icon pop-up, bookmarks carried to another view, and the
// result lines entered in a neighbour view.
#include <cstdlib>

#include "settings/config_table.h"
#include "log/message_log.h"
#include "interact/message_handler.h"
#include "interact/mouse_handling.h"
#include "view/master_frame.h"
#include "view/view.h"
#include "view/view_operations.h"

namespace {

// Does nothing while no pop-up is open, so the press handlers can call it unconditionally. The
// selection is dropped together with the pop-up.
void closePopup(View *view) {
  if (!view->iconPopup.kind) return;
  view->closeIconPopup(24103, false);
  view->resetSelection(24103);
  view->recomposeAndRepaint(24103);
}

void refuseBookmarkInFilter(View *view) { view->showMessage("cannot create bookmark in filtered view.", true, false); }

// The header, or the line under the mouse, is copied and flashed; 0 when neither is there.
bool copyHeaderOrLine(View *view, const MouseEvent &event, int flags, bool withLine) {
  // A header is passed with line -1, for which copyAndFlash copies the text but starts no
  // blinking.
  if (const char *header = headerTextAt(view, event)) {
    view->copyAndFlash(header, -1, flags);
    return true;
  }
  int line = lineAtRow(view, event);
  if (!withLine || line < 0 || !isTextRow(view, event)) return false;
  view->copyAndFlash(lineTextFrom(view, line, 0), line, flags);
  return true;
}

// The icon pop-up opens where no word lies; in a filtered view its kind follows the row.
// True when a help link was followed.
bool plainRightPress(View *view, const MouseEvent &event) {
  int line = view->state.topLine + event.row, linkChar = 0;
  if (!view->followHelpLink(line, event.column, true, &linkChar, false)) return true;
  bool onBar = view->isOnScrollBar(event.x, event.y);
  if (!configGetBool(kSettingAssist)) {
    if (!view->filterMode) view->extendSelection(line, event.column, 1, 0);
    return false;
  }
  // selectAtMouse answers 0 when it marked a word, so this branch is the one where a word was
  // found. Its mark is cleared again because the press is handed to extendSelection instead.
  if (!linkChar && !view->selectAtMouse(false, false)) {
    view->clearWordSelection();
    if (!view->filterMode && !onBar) view->extendSelection(line, event.column, 1, 0);
    return false;
  }
  int anchorY = popupAnchorY(view, event);
  // In a filtered view, rows from kWrittenRows on get no pop-up, only a repaint; above that an
  // empty screen row opens kind 5 and a filled one kind 0.
  if (!view->filterMode)
    openPopup(view, event.x, anchorY, event.y, false, 0);
  else if (event.row < kWrittenRows)
    openPopup(view, event.x, anchorY, event.y, false, isScreenRowEmpty(view, event.row) ? 5 : 0);
  else
    view->repaint(0);
  return false;
}

// A bookmark carried to another view is applied there when the release points at one.
void dropBookmark(View *view, int entry, int startX, int x) {
  view->bookmarkTargetView(startX, x);
  if (gBookmarkTargetIndex >= 0 && gBookmarkTargetIndex < gViewCount) {
    // The target index counts from 0 while the views start at slot 1 of the table, so index 0
    // means gViewTable[1] and the highest valid index reaches slot gViewCount.
    View *target = gViewTable[gBookmarkTargetIndex + 1];
    target->activate(false);
    target->selectBookmark(entry, gShiftDown, true);
  }
  // The drag state is cleared even when no view was hit; otherwise the next release would be taken
  // for another drop.
  view->dragToView = 0;
  gBookmarkTargetIndex = -1;
  repaintAllViews(true);
}

// A selection counts once it has an end line or its end column lies beyond its start. A click that
// starts and ends in column 5 of one line does not, and finishButtonSelection then sends an empty
// text with the button's code.
bool coversMoreThanOneColumn(const Selection &selection) {
  return selection.endLine >= 0 || (selection.startColumn >= 0 && selection.endColumn > selection.startColumn);
}

// A selection made with a button goes to a neighbour view when the button is released.
LRESULT finishButtonSelection(View *view, int code) {
  if (coversMoreThanOneColumn(view->selection))
    view->selectionAction(true, false, code, 0);
  else
    view->sendToView("", code, 0);
  view->resetSelection(24103);
  return 1;
}

}  // namespace

// The button flag is set before any early return, because onRightUp ignores a release whose press
// was not noted. The keys are tested from the combination down: CTRL with SHIFT has to come before
// CTRL alone, which would match it too.
LRESULT onRightDown(View *view, const MouseEvent &event) {
  gRightButtonDown = 1;
  closePopup(view);
  if (view->onFrameMousePress(event.message, event.x, event.y, event.row, event.column, event.rowCount,
                              event.visibleColumns))
    return 1;
  int line = view->state.topLine + event.row;
  if (gCtrlDown && gShiftDown) {
    // copyAndFlash leaves the trimmed text in state.selectionText, with a line end because of flag
    // 2, and sendToView passes on that buffer. The copy therefore has to come first.
    if (copyHeaderOrLine(view, event, 2, true)) view->sendToView(view->state.selectionText, 'y', 0);
    return 0;
  }
  if (gCtrlDown) {
    if (copyHeaderOrLine(view, event, 0, false) || isMaskRow(event)) return 0;
    if (view->filterMode)
      refuseBookmarkInFilter(view);
    else
      view->extendSelection(line, event.column, 1, 0);
  } else if (gShiftDown) {
    view->extendSelection(line, event.column, 1, 0);
  } else if (gAltDown) {
    if (!copyHeaderOrLine(view, event, 0, false) && isTextRow(view, event))
      view->toggleHighlightAtMouse(event.row, event.column, false);
  } else if (isTextRow(view, event) && !view->isOnLowerButtons(event.x, event.y)) {
    // A followed help link ends the press here, so defaultMouse does not see it.
    if (plainRightPress(view, event)) return 0;
  }
  return defaultMouse(view, event);
}

LRESULT onRightUp(View *view, const MouseEvent &event) {
  if (!gRightButtonDown) return 1;
  gRightButtonDown = 0;
  // A double click is measured from release to release, against the position and tick of the
  // previous one. This has to be worked out before the lines below overwrite those values; a tick
  // of 0 means there was no earlier release.
  bool twice = abs(event.x - view->mouseX) <= kClickRadius && abs(event.y - view->mouseY) <= kClickRadius &&
               view->rightReleaseTick > 0 && event.now - view->rightReleaseTick < kDoubleClickMs;
  if (twice && gVerbose.trace) logMessage("rdub x=%d y=%d", event.x, event.y);
  view->mouseX = event.x;
  view->mouseY = event.y;
  gLastMouseView = view;
  view->rightReleaseTick = event.now;
  // The press closes an open pop-up and may open a new one, so a single release has to leave it
  // standing. Only the second release of a double click closes it and may send the empty text.
  if (view->iconPopup.kind) {
    if (!twice) return 1;
    closePopup(view);
    if (view->selection.startLine < 0) view->sendToView("", 'r', 0);
    return 1;
  }
  if (view->dragToView) {
    dropBookmark(view, view->dragEntry, view->dragStartX, event.x);
    return 1;
  }
  if (view->onButtonClick(event.x, event.y, true)) return 1;
  bool plain = !gCtrlDown && !gShiftDown && !gAltDown;
  // With CTRL, SHIFT or ALT held the selection is not sent on release, and the remaining checks
  // get their turn.
  if (plain && !view->isOnScrollBar(event.x, event.y) && view->selection.startLine >= 0)
    return finishButtonSelection(view, 'r');
  if (view->isHalfWidth(false) && view->isBookmarkListShown() &&
      view->onBookmarkClick(event.x, event.y, false, 1, nullptr))
    return 1;
  int line = view->state.topLine + event.row, linkChar = 0;
  if (isTextRow(view, event) && !view->followHelpLink(line, event.column, true, &linkChar, false)) return 0;
  if (view->filterMode && isTextRow(view, event)) view->enterTextInOtherView(event.row, event.column, ' ', false);
  return view->onBorderClick(event.message, event.x, event.y, event.row, event.column, event.rowCount,
                             event.visibleColumns) == 1;
}

LRESULT onMiddleDown(View *view, const MouseEvent &event) {
  gMiddleButtonDown = 1;
  closePopup(view);
  if (view->runUserKeyCommand("mbuttondown", 0)) return 1;
  if (view->onBookmarkClick(event.x, event.y, false, 2, nullptr)) return 1;
  // SHIFT extends the selection even in a filtered view or off the text rows; without it the press
  // must be on a text row of an unfiltered view.
  if (gShiftDown || (!view->filterMode && isTextRow(view, event)))
    view->extendSelection(view->state.topLine + event.row, event.column, 1, 0);
  return defaultMouse(view, event);
}

LRESULT onMiddleUp(View *view, const MouseEvent &event) {
  if (!gMiddleButtonDown) return 1;
  gMiddleButtonDown = 0;
  // The result of the release command is ignored, whereas a "mbuttondown" command that answers
  // true ends the press.
  view->runUserKeyCommand("mbuttonup", 0);
  if (view->selection.startLine >= 0) return finishButtonSelection(view, 'm');
  if (!view->filterMode || !isTextRow(view, event)) return defaultMouse(view, event);
  view->enterTextInOtherView(event.row, event.column, 'm', false);
  return 1;
}
