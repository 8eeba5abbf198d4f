// The left mouse button of a view: what a press starts (selections, one-click search, the
// icon pop-up, mask cursors, copies with CTRL) and what its release decides (click, double
// click, drag end, result-line entry, border click).
#include <cstdlib>
#include <cstring>

#include "settings/clipboard_holder.h"
#include "settings/config_file.h"
#include "settings/config_table.h"
#include "log/message_log.h"
#include "core/numbers.h"
#include "core/strings.h"
#include "interact/message_handler.h"
#include "interact/mouse_handling.h"
#include "interact/view_activation.h"
#include "interact/view_timers.h"
#include "view/master_frame.h"
#include "view/view.h"
#include "view/view_operations.h"

namespace {

// Handles a left click as a press and a release that share state in the view. The press records
// its point, time and top line, then goes by area to the tooltip, the lower buttons, an open
// pop-up or pressOnView, which chooses by modifier key and row. The release is compared with that
// record to tell click, double click and drag apart; running drags are ended before releaseClick
// tries the remaining cases in order. buttonHold links the two halves: a press handler that clears
// it has finished the gesture, and the release is then dropped.
const int kMaskTextColumn = 7;  // after "find: >"
const int kPopupMargin = 25;
const int kSendRightCommand = 2356;

// Each axis is compared alone, so the accepted area is a square: around x = 100, 97 to 103 pass
// and 104 does not.
bool closeTo(int a, int b) { return abs(a - b) <= kClickRadius; }

// A press on the tooltip that carries a key hint opens the help at that hint.
bool openTooltipHint(View *view, int x, int y) {
  if (!view->tooltipText[0] || !view->tooltipHint[0] || !view->hitButton(&view->tooltipRect, x, y, true)) return false;
  // The hint is copied because the view's field is emptied before the help opens, which makes a
  // hint good for one press.
  char hint[kKeyHintSize];
  strcopy(hint, view->tooltipHint, sizeof hint);
  view->tooltipHint[0] = 0;
  view->showHelp(hint);
  return true;
}

void copyMask(View *view, const MouseEvent &event) {
  // With 40 rows, row 38 is the find mask and row 39 the path mask. The caller has checked
  // isMaskRow, so whatever is not the find row is the path row.
  bool find = event.row == event.rowCount - 2;
  gClipboardHolder.copyText(find ? view->state.findMask() : view->state.pathMask);
  view->showClipboardStatus();
}

// CTRL with SHIFT copies the header or the whole line, trimmed; CTRL alone copies the header
// or starts a selection, an exact one right after a CTRL release at this point.
void ctrlPress(View *view, const MouseEvent &event) {
  if (isMaskRow(event)) {
    copyMask(view, event);
    return;
  }
  const char *header = headerTextAt(view, event);
  int line = lineAtRow(view, event);
  if (gShiftDown) {
    if (header)
      view->copyAndFlash(header, -1, 0);
    else if (line >= 0 && isTextRow(view, event))
      view->copyAndFlash(lineTextFrom(view, line, 0), line, 0);
    return;
  }
  if (header && configGetBool(kSettingAssist)) {
    view->copyAndFlash(header, -1, 0);
    return;
  }
  if (event.row == 0) {
    if (!header) {
      view->extendSelection(view->state.topLine, event.column, 0, 0);
    } else {
      gClipboardHolder.copyText(header);
      view->showClipboardStatus();
    }
    return;
  }
  // The tap was recorded by View::onCtrlUp and must match to the pixel, without the click radius.
  // After a tap at tick 5000 a press at 5999 is exact, one at 6000 is not.
  bool exact = gLastMouseView == view && view->ctrlTapTick > 0 && view->ctrlTapX == event.x &&
               view->ctrlTapY == event.y && event.now - view->ctrlTapTick < 1000;
  if (!exact) {
    view->extendSelection(view->state.topLine + event.row, event.column, 0, 4);
    return;
  }
  // The tap is used up here, so the coming CTRL release cannot take it for the first half of a
  // double tap and toggle a highlight.
  view->ctrlTapX = view->ctrlTapY = -1;
  view->ctrlTapTick = 0;
  view->extendSelection(view->state.topLine + event.row, event.column, 2, 4);
  view->updateCursor();
}

void oneClickSearch(View *view, const MouseEvent &event) {
  if (view->filterMode || !view->oneClickSearch) return;
  int start = view->selection.startLine;
  view->extendSelection(start >= 0 ? start : view->state.topLine + event.row, event.column, 0, 0);
}

// A plain press on text follows a help link, or searches with one click, or (with assistance)
// selects the word under the mouse and opens the icon pop-up there.
void plainPress(View *view, const MouseEvent &event) {
  int line = view->state.topLine + event.row, linkChar = 0;
  // Only a true answer with linkChar still 0 lets the press go on to searching or selecting.
  if (!view->followHelpLink(line, event.column, false, &linkChar, false) || linkChar) return;
  if (!configGetBool(kSettingAssist) || isEditMode(view)) {
    oneClickSearch(view, event);
    return;
  }
  int anchorY = popupAnchorY(view, event);
  if (!view->selectAtMouse(false, false)) {
    view->clearWordSelection();
    // No pop-up opens near the right edge: with innerW 800 a press at x = 775 or beyond ends here,
    // with the word selection already cleared.
    if (view->filterMode || event.x >= view->innerW - kPopupMargin) return;
    view->extendSelection(line, event.column, 1, 0);
    openPopup(view, event.x, anchorY, event.y, true, 0);
  } else if (view->filterMode) {
    // The row is compared with kWrittenRows first, so isScreenRowEmpty is asked only about rows
    // below that limit.
    if (event.row >= kWrittenRows || !isScreenRowEmpty(view, event.row)) return;
    openPopup(view, event.x, anchorY, event.y, true, 5);
  } else {
    oneClickSearch(view, event);
  }
}

// The length itself is allowed, as the position after the last character. For the mask "abc", 13
// becomes 3 and -2 becomes 0.
int clampCursor(int cursor, const char *mask) {
  int length = (int)strlen(mask);
  return cursor < 0 ? 0 : cursor > length ? length : cursor;
}

// A click into a mask line moves its cursor there; on the ": >" marker it empties the mask.
void maskPress(View *view, const MouseEvent &event) {
  view->endEditing(24103);
  // With the auto-reset mark still set, the next typed character would start a new mask. A click
  // means that the text is to be edited, so the timer and the mark both go.
  if (view->hwnd) KillTimer(view->hwnd, kTimerFindReset);
  view->findAutoResetShown = 0;
  ViewState &state = view->state;
  // The row is worked out again from the pixel position with an offset of 6 and may differ from
  // event.row; if it is neither mask line, no cursor moves. A cell height of 0 gives row 0.
  int line = view->cellHeight ? (event.y - event.originY - 6) / view->cellHeight : 0;
  bool onMarker = event.column >= 3 && event.column <= 5;
  if (line == event.rowCount - 2) {
    state.pathFieldActive = 0;
    // Screen column to character index: column 12 with a scroll of 4 is 12 - 7 + 4 = 9, then
    // limited to the text.
    state.findCursor = clampCursor(event.column - kMaskTextColumn + state.findScroll, state.findMask());
    if (onMarker) view->executeCommand(2074, 0, 0);
  } else if (line == event.rowCount - 1 && view->pathLine) {
    state.pathFieldActive = 1;
    state.pathCursor = clampCursor(event.column - kMaskTextColumn + state.pathScroll, state.pathMask);
    if (onMarker) view->executeCommand(2075, 0, 0);
  }
  view->recomposeAndRepaint(24103);
}

void scrollBarPress(View *view, const MouseEvent &event) {
  int zone = view->scrollBarZone(event.x, event.y);
  if (zone == 2) {
    // buttonHold stays set during the drag; onLeftUp looks at scrollDrag first and ends it there.
    view->scrollDrag = 1;
    view->scrollToBarPosition(event.x, event.y);
    return;
  }
  if (zone != 1 && zone != 3) return;
  if (zone == 1)
    view->pageUp(view->pageRows());
  else
    view->pageDown(view->pageRows());
  // Paging is complete with the press, so clearing buttonHold makes onLeftUp ignore the release.
  view->buttonHold = 0;
  gLeftButtonDown = 0;
  view->recomposeAndRepaint(24103);
}

void pressOnView(View *view, const MouseEvent &event) {
  // Areas drawn over the text are asked before the text itself. Among the modifiers CTRL comes
  // first, yet CTRL+ALT acts as ALT because sampleModifierKeys clears gCtrlDown; CTRL+SHIFT goes
  // to ctrlPress, which tests SHIFT itself.
  if (view->hitButton(&view->infoBoxRect, event.x, event.y, true)) return;
  if (view->isOnScrollBar(event.x, event.y)) {
    scrollBarPress(view, event);
    return;
  }
  if (view->onFrameMousePress(event.message, event.x, event.y, event.row, event.column, event.rowCount,
                              event.visibleColumns))
    return;
  int line = view->state.topLine + event.row;
  if (gCtrlDown) {
    ctrlPress(view, event);
  } else if (gAltDown) {
    if (view->filterMode) {
      view->showMessage("cannot create bookmark in filtered view.", true, false);
      return;
    }
    view->extendSelection(line, event.column, 1, 0);
    if (view->hwnd) KillTimer(view->hwnd, kTimerMouseRest);
  } else if (gShiftDown) {
    view->extendSelection(line, event.column, isEditMode(view) ? 6 : 0, 0);
  } else if (isTextRow(view, event)) {
    plainPress(view, event);
  } else if (isMaskRow(event) && !view->isOnUpperButtons(event.x, event.y)) {
    maskPress(view, event);
  }
}

bool keepsPopupOpen(int code) {
  return code == 101 || code == 102 || code == 103 || code == 106 || code == 107 || code == 300;
}

// A click on the open pop-up runs the icon under it, except right after the press that
// opened it.
LRESULT popupRelease(View *view, const MouseEvent &event, bool click) {
  // A drag or a long hold leaves the pop-up open and ends its just-opened state, so the next click
  // counts in full.
  if (!click) {
    view->pressTick = 0;
    view->popupJustOpened = 0;
    return 1;
  }
  // Like 0, a value of -1 fails the pressTick > 0 test, so this press cannot make a second click.
  view->pressTick = -1;
  IconPopup &popup = view->iconPopup;
  int code = popup.hitTest(event.x, event.y, true);
  // The release of the opening press usually hits no icon; without this test it would close the
  // pop-up at once.
  if (view->popupJustOpened && (code == 0 || code == 300)) {
    view->popupJustOpened = 0;
  } else {
    popup.execute(view, code, popup.mode());
    if (!keepsPopupOpen(code)) view->closeIconPopup(24103, false);
  }
  view->repaint(0);
  return 1;
}

LRESULT sendRight(View *view) {
  view->executeCommand(kSendRightCommand, 0, 0);
  view->resetSelection(24103);
  // Marks the held right button as used, so the release code does not take it for the same gesture
  // again.
  gRightButtonDown = 0;
  return 1;
}

bool rightOfMaskMarker(View *view, const MouseEvent &event) {
  // Entry 0 is the find line and entry 1 the path line; both ends of the range count. The row must
  // already be known to be a mask row.
  const int32_t *range = view->screen.maskRanges[event.row == event.rowCount - 2 ? 0 : 1];
  return event.column >= range[0] && event.column <= range[1];
}

LRESULT togglePasteMode(View *view) {
  // View::pasteClipboard reads this flag: set, it inserts at the cursor; clear, it replaces the
  // whole mask.
  view->maskInsertMode = !view->maskInsertMode;
  const char *how = view->maskInsertMode ? "insert into" : "replace whole";
  logMessage("mode set: %s mask from clipboard", how);
  view->showMessageF("Press INSERT to clear, or SHIFT+INSERT to %s from clipboard.",
                     view->maskInsertMode ? "insert" : "replace");
  return 1;
}

// What a release that ends no fly-over does, in the order the cases are tried.
LRESULT releaseClick(View *view, const MouseEvent &event, bool click, bool twice) {
  // An open pop-up takes the release before anything else. A double click counts only beside the
  // pop-up, so it closes it and goes on to the cases below.
  if (view->iconPopup.kind) {
    if (!twice) return popupRelease(view, event, click);
    view->closeIconPopup(24103, false);
  }
  if (twice && event.row < event.rowCount - 2 && !view->isOnLowerButtons(event.x, event.y) &&
      !view->selectAtMouse(false, false))
    return 1;
  if (view->optionPanel.onClick(event.x, event.y)) {
    view->repaint(0);
    return 1;
  }
  if (view->onButtonClick(event.x, event.y, false)) return 1;
  Selection &selection = view->selection;
  // Remembered before resetSelection, because the border test further down must know whether this
  // release ended a selection with text.
  bool hadNonBlank = selection.nonBlankCount >= 1;
  bool plain = !gCtrlDown && !gShiftDown && !gAltDown;
  // With a modifier held the selection is kept: onShiftUp, onAltUp or onCtrlUp finishes it when
  // the key is released.
  if (selection.startLine >= 0 && plain) {
    if (selection.endLine >= 0 || selection.startColumn >= 0)
      view->selectionAction(true, false, 'l', 0);
    else if (gRightButtonDown)
      return sendRight(view);
    view->resetSelection(24103);
  }
  if (view->filterMode && isTextRow(view, event)) {
    int linkChar = 0;
    int line = view->state.topLine + event.row;
    // Links are not followed while the right button is held, so that the gesture can still reach
    // sendRight below.
    if (!gRightButtonDown && !view->followHelpLink(line, event.column, false, &linkChar, false)) return 1;
    if (!plain) return defaultMouse(view, event);
    // The last two columns do not enter a line: with 80 visible columns, 77 is the last that does.
    if (lineAtRow(view, event) >= 0 && event.column < event.visibleColumns - 2) {
      int entered = view->enterTextFromFilteredLine(event.row, event.column, false);
      if (entered == 0 || entered == 5) return 1;
    }
    if (gRightButtonDown) return sendRight(view);
  }
  if (twice && isMaskRow(event) && rightOfMaskMarker(view, event)) return togglePasteMode(view);
  // This does not end the handling; the same release still goes through the border test and
  // default processing.
  if (twice && event.row < event.rowCount - 2) view->raiseAllViews(false);
  if (!gMasterFrame.stackedTiling && selection.startLine < 0 && !hadNonBlank &&
      view->onBorderClick(event.message, event.x, event.y, event.row, event.column, event.rowCount,
                          event.visibleColumns) == 1)
    return 1;
  return defaultMouse(view, event);
}

}  // namespace

LRESULT onLeftDown(View *view, const MouseEvent &event) {
  if (gConfigFile.linuxMode && !view->active) {
    activateByInput(view, "lbd");
    view->repaint(0);
  }
  gLeftButtonDown = 1;
  view->buttonHold = 1;
  if (gVerbose.trace)
    logMessage("lbtd x=%d y=%d k=%x r=%d", event.x, event.y, (unsigned)event.keys, (int)gRightButtonDown);
  if (openTooltipHint(view, event.x, event.y)) return 1;
  view->setTooltip(nullptr, 24103, false, 0, 0);
  view->pressX = event.x;
  view->pressY = event.y;
  // A release compares itself with this time, the point and the top line, so a view that scrolled
  // in between does not report a click.
  view->pressTick = event.now;
  view->pressTopLine = view->state.topLine;
  // The buttons act on release, in releaseClick; the press only clears the selection and the
  // pop-up out of the way.
  if (view->isOnLowerButtons(event.x, event.y)) {
    view->resetSelection(24103);
    view->closeIconPopup(24103, false);
    OptionPanel &panel = view->optionPanel;
    if (panel.open && panel.hitTest(event.x, event.y, panel.panelBottom + 10, view->innerH)) view->repaint(0);
  } else if (view->iconPopup.kind) {
    // A press beside the open pop-up only closes it; starting something in the text takes another
    // press.
    if (!view->iconPopup.hitTest(event.x, event.y, true)) {
      view->closeIconPopup(24103, false);
      view->resetSelection(24103);
      view->recomposeAndRepaint(24103);
    }
  } else {
    pressOnView(view, event);
  }
  return defaultMouse(view, event);
}

LRESULT onLeftUp(View *view, const MouseEvent &received) {
  MouseEvent event = received;
  // A drag may end left of the text; it then counts as column 0.
  if (event.x < event.originX) event.column = 0;
  if (view->scrollDrag) {
    view->scrollDrag = 0;
    view->buttonHold = 0;
    gLeftButtonDown = 0;
    view->repaint(0);
    return 1;
  }
  // Read before it is cleared: a release whose press went elsewhere, or was already completed,
  // stops below.
  bool pressed = view->buttonHold;
  view->buttonHold = 0;
  gLeftButtonDown = 0;
  if (!pressed) return 1;
  bool onPopup = view->iconPopup.kind && view->iconPopup.hitTest(event.x, event.y, true);
  // A click needs at most 3 pixels of movement per axis, less than 500 ms and a top line moved by
  // at most one.
  bool click = closeTo(event.x, view->pressX) && closeTo(event.y, view->pressY) && view->pressTick > 0 &&
               abs(view->state.topLine - view->pressTopLine) < 2 && event.now - view->pressTick < kClickMs;
  // Must be computed before the assignments below overwrite the last mouse point and release time.
  // Releases 249 ms apart make a double click, 250 ms do not; on the pop-up each release stays
  // single, so quick icon clicks all count.
  bool twice = closeTo(event.x, view->mouseX) && closeTo(event.y, view->mouseY) && view->leftReleaseTick > 0 &&
               event.now - view->leftReleaseTick < kDoubleClickMs && !onPopup;
  if (twice && gVerbose.trace)
    logMessage("ldub x=%d y=%d k=%x r=%d", event.x, event.y, (unsigned)event.keys, (int)gRightButtonDown);
  view->mouseX = event.x;
  view->mouseY = event.y;
  gLastMouseView = view;
  view->leftReleaseTick = event.now;
  if (gVerbose.trace)
    logMessage("lbtu x=%d y=%d k=%x r=%d", event.x, event.y, (unsigned)event.keys, (int)gRightButtonDown);
  view->updateCursor();
  if (view->entryDrag) view->endBookmarkDrag();
  if (view->borderHover) view->endBorderDrag();
  // The state is read before the reset clears it. A fly-over ends here without releaseClick, so
  // letting go of it does not search or enter a line.
  bool surfing = !gRightButtonDown && !click && view->mouseSurf.state != kSurfIdle;
  view->mouseSurf.reset();
  if (surfing) return defaultMouse(view, event);
  return releaseClick(view, event, click, twice);
}
