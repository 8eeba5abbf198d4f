// The dispatch of a view's mouse messages, the moves (selection drags, bookmark drags, the
// background's paleness, fly-over and hover), the wheel and the extra buttons.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "view/background_picture.h"
#include "settings/config_file.h"
#include "settings/config_keywords.h"
#include "settings/config_table.h"
#include "log/message_log.h"
#include "core/numbers.h"
#include "core/strings.h"
#include "interact/mask_input.h"
#include "interact/message_handler.h"
#include "interact/mouse_handling.h"
#include "interact/view_timers.h"
#include "view/background_image.h"
#include "view/master_frame.h"
#include "view/view.h"
#include "view/view_operations.h"

namespace {

// Distance in pixels, on either axis, that a left-button drag must cover before it extends a
// selection.
const int kDragThreshold = 4;
// Equals the Windows WHEEL_DELTA, the amount one detent of an ordinary wheel reports.
const int kWheelNotch = 120;
const int kWheelLines = 5;

// Turns the raw message into cell coordinates relative to the text origin: with originX 20 and a
// cell width of 8, x = 100 gives column 10. A cell size of zero gives column and row 0 instead of
// dividing by zero. The raw wParam and lParam are kept as well, because defaultMouse hands them on
// to Windows unchanged.
MouseEvent makeEvent(View *view, UINT message, WPARAM wParam, LPARAM lParam, int originX, int originY) {
  MouseEvent event = {};
  event.message = message;
  event.keys = wParam;
  event.point = lParam;
  // The cast to short restores the sign: a captured mouse left of or above the window reports
  // negative coordinates, and LOWORD alone would turn -5 into 65531.
  event.x = (short)LOWORD(lParam);
  event.y = (short)HIWORD(lParam);
  event.originX = originX;
  event.originY = originY;
  event.column = view->cellWidth ? (event.x - originX) / view->cellWidth : 0;
  event.row = view->cellHeight ? (event.y - originY) / view->cellHeight : 0;
  event.rowCount = view->rows;
  event.visibleColumns = view->cellWidth ? (view->innerW - originX) / view->cellWidth : 800;
  if (view->isWideLayout()) event.visibleColumns -= 3;
  event.now = getTickCount64();
  return event;
}

bool anyButtonFlag() { return gLeftButtonDown || gRightButtonDown || gMiddleButtonDown; }

// A drag extends the selection to the cell under the mouse once the mouse moved a few pixels
// away from the press; while a button is held over a selection that holds text, the move
// belongs to the selection even when it is too small to extend it.
bool extendDragSelection(View *view, const MouseEvent &event) {
  // A negative startLine means that no selection has been started. The right and middle buttons
  // extend at once; the left one needs the threshold. After a press at (100, 50), a move to (103,
  // 52) extends nothing, while (104, 50) does.
  Selection &s = view->selection;
  if (s.startLine < 0 || !anyButtonFlag()) return false;
  bool moved = gRightButtonDown || gMiddleButtonDown || abs(event.x - view->pressX) >= kDragThreshold ||
               abs(event.y - view->pressY) >= kDragThreshold;
  if (moved && !view->iconPopup.kind) view->extendSelection(view->state.topLine + event.row, event.column, s.kind, 4);
  // True makes onMouseMove stop here; with only blanks selected the move goes on to the bookmark
  // drags, the paleness and the fly-over.
  return s.nonBlankCount >= 1;
}

// ALT with the left button held makes the background picture paler upwards, stronger
// downwards.
void changePaleness(View *view, int previousY, int y) {
  // Each move message changes the value by one step at most, however far the mouse went. The
  // result is held within 1 to 30, so at 30 a further move upwards yields 31, is cut back to 30
  // and returns without a repaint.
  int pale = gBackPale;
  if (y < previousY) pale++;
  if (y > previousY) pale--;
  pale = pale < 1 ? 1 : pale > 30 ? 30 : pale;
  if (pale == gBackPale) return;
  gBackPale = pale;
  view->backgroundChanged = 1;
  applyBackgroundPaleness(pale);
  view->repaint(0);
}

// Handles a move with the left button held and neither Ctrl nor ALT down: it first continues a
// scroll-bar drag, and otherwise lets the active view's mouseSurf react to the move.
LRESULT flyOver(View *view, const MouseEvent &event, int previousX, int previousY) {
  if (!isTextRow(view, event) || (gMasterFrame.stackedTiling && !view->active)) return defaultMouse(view, event);
  // A scroll drag of the active view wins over the view under the mouse, so the drag goes on when
  // the mouse strays into another view. The bar's own left edge is passed as x, so sideways
  // movement has no effect on it.
  View *dragged = gMasterFrame.activeView();
  if (!dragged || !dragged->scrollDrag) dragged = view->scrollDrag ? view : nullptr;
  if (dragged) {
    dragged->scrollToBarPosition(dragged->scrollRect.left, event.y);
    return 1;
  }
  if (view->active) {
    view->resetSelection(24103);
    // The result grades the redraw: 0 needs none, 1 a repaint of what is already composed, 2 or
    // more a new composition. With gLineMatch or Shift the other views are redrawn too.
    int result = view->mouseSurf.onMouse(event.x, event.y, previousX, previousY);
    if (result == 1) {
      view->repaint(0);
    } else if (result >= 2) {
      if (gLineMatch || gShiftDown)
        repaintAllViews(false);
      else
        view->recomposeAndRepaint(24103);
    }
  }
  return 1;
}

// Entering or leaving the bookmark rows decides about a search that waits for the mouse to
// leave them.
int followBookmarkHover(View *view, const MouseEvent &event) {
  // Returns 2 when the screen must be composed again, otherwise 0. The index from the previous
  // move is kept for comparison before hoverBookmark is overwritten.
  int before = view->hoverBookmark;
  int entry = -1;
  if (view->isBookmarkListShown())
    view->onBookmarkClick(event.x, event.y, false, 0, &entry);
  else
    gBookmarkTargetIndex = -1;
  view->hoverBookmark = entry;
  int need = 0;
  // Only crossing between "on an entry" and "on none" counts; going from entry 3 to entry 5 does
  // not touch the search.
  if ((before >= 0) != (entry >= 0)) {
    int hover = bookmarkHoverState();
    if (entry < 0 && view->searchPending && hover < 0) {
      // The timer is stopped before the pending mark is cleared, so that no new timer message is
      // generated for the cancelled search.
      if (view->hwnd) KillTimer(view->hwnd, kTimerSearch);
      view->searchPending = 0;
      gNextSearchDelay = 0;
      view->showMessage("bookmarks left, no search.", false, false);
    } else if (hover > 0 && view->searchPending) {
      view->restartSearchTimer(1);
    }
    need = 2;
  }
  if (configGetBool(kSettingTextOverBook)) {
    if (entry >= 0 && view->textOverBookmarks != 1) {
      view->textOverBookmarks = 1;
      need = 2;
    } else if (entry < 0 && view->textOverBookmarks == 1) {
      const ButtonRect &column = view->bookColumnRect;
      // On leaving an entry the value depends on x: with a column from 200 to 300, leaving to x =
      // 320 sets 2, while x = 250 is still within the column and sets 0.
      view->textOverBookmarks = event.x < column.left || event.x > column.right ? 2 : 0;
      need = 2;
    }
  }
  return need;
}

void clearMouseRested() {
  forEachView([](View *each) { each->mouseRested = 0; });
}

// With ALT held the word under the mouse is highlighted in all views once the mouse rests.
void followHoverWord(View *view) {
  // The delay goes to SetTimer as milliseconds; a value below 1 turns the highlighting off.
  int delay = gConfigFile.wordShowDelay;
  if (delay < 1) return;
  char word[sizeof view->mouseWord] = "";
  // selectAtMouse answers 0 when it marked a word, hence the negation. Only the text is wanted
  // here, so it is copied out before the word selection is cleared again.
  if (gAltDown && !gShiftDown && view->selection.startLine < 0 && !view->selectAtMouse(false, false)) {
    strcopy(word, view->wordSelection.text, sizeof word);
    view->clearWordSelection();
  }
  if (!word[0]) clearMouseRested();
  // Moves within the same word end here and leave the running timer alone. Without this test every
  // small movement would restart the delay.
  if (!strcmp(word, view->mouseWord)) return;
  strcopy(view->mouseWord, word, sizeof view->mouseWord);
  clearMouseRested();
  // SetTimer with the same window and id replaces the pending timer, so the delay counts from the
  // latest change of word.
  if (view->hwnd) SetTimer(view->hwnd, kTimerMouseRest, delay, nullptr);
}

// Combines the redraw wishes of all hover effects into the highest one: 0 nothing, 1 repaint, 2
// compose and then repaint. A tooltip that handles the move ends it before the other effects run.
LRESULT hover(View *view, const MouseEvent &event, int need) {
  if (view->updateTooltip(event.x, event.y)) return 1;
  int bookmarks = followBookmarkHover(view, event);
  if (bookmarks > need) need = bookmarks;
  TextBlock *block = nullptr;
  int file = view->fileAtMouse(event.x, event.y, &block);
  // Bit 2 of the answer forces a new composition; bit 1 does so only while the position display is
  // on.
  if ((file & 2) || ((file & 1) && view->positionDisplay)) need = 2;
  followHoverWord(view);
  if (need == 2) view->composeScreen(24103);
  if (need) view->repaint(0);
  return defaultMouse(view, event);
}

// Expects an accumulator of at least one notch in either direction, which onMouseWheel checks
// first. Upwards, 240 gives two steps, ten lines in all, and leaves 0. With Shift the partner view
// is asked to scroll even when this view is already at its end.
void scrollWheelSteps(View *view, int *accumulator, bool shift) {
  int &top = view->state.topLine;
  if (*accumulator >= kWheelNotch) {
    while (*accumulator >= 1) {
      *accumulator -= kWheelNotch;
      top = top < kWheelLines ? 0 : top - kWheelLines;
      if (shift) view->scrollPartnerView(-kWheelLines, false);
    }
  } else {
    while (*accumulator < 0) {
      *accumulator += kWheelNotch;
      // Steps down only while something lies below the window: with 100 lines, 2 header rows and
      // 30 rows shown, a top line of 71 moves to 76, while 72 stays. The loop still uses up the
      // notch, so it ends either way.
      if (top + view->rows < view->lineCount(0) + view->headerRowCount()) top += kWheelLines;
      if (shift) view->scrollPartnerView(kWheelLines, false);
    }
  }
}

LRESULT onExtraButton(View *view, const MouseEvent &event) {
  char name[40];
  // The high word of wParam is the button's number, so pressing the first extra button runs the
  // user key command named "xbutton1down".
  snprintf(name, sizeof name, "xbutton%lu%s", (unsigned long)HIWORD(event.keys),
           event.message == WM_XBUTTONDOWN ? "down" : "up");
  if (gVerbose.trace) logMessage("[blue] %s", name);
  view->runUserKeyCommand(name, 0);
  return 1;
}

}  // namespace

LRESULT View::onMouseInput(HWND, UINT message, WPARAM wParam, LPARAM lParam, int originX, int originY) {
  MouseEvent event = makeEvent(this, message, wParam, lParam, originX, originY);
  // The handlers read these globals, so they are set before the dispatch. ALT is not among the
  // wParam bits and comes from gAltDown. Ctrl does not count while ALT is down, which makes AltGr,
  // reported by Windows as Ctrl plus Alt, act as ALT alone.
  gShiftDown = (wParam & MK_SHIFT) != 0;
  gCtrlDown = (wParam & MK_CONTROL) != 0 && !gAltDown;
  switch (message) {
    case WM_MOUSEMOVE: return onMouseMove(this, event);
    case WM_LBUTTONDOWN: return onLeftDown(this, event);
    case WM_LBUTTONUP: return onLeftUp(this, event);
    case WM_RBUTTONDOWN: return onRightDown(this, event);
    case WM_RBUTTONUP: return onRightUp(this, event);
    case WM_MBUTTONDOWN: return onMiddleDown(this, event);
    case WM_MBUTTONUP: return onMiddleUp(this, event);
    case WM_MOUSEWHEEL: return onMouseWheel(this, event);
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP: return onExtraButton(this, event);
    default: return defaultMouse(this, event);
  }
}

// The order of the tests is the priority: a bookmark carried to another view, an open menu or
// panel, the selection, and then the left-button drags. Hover comes last and needs a message with
// no main button held.
LRESULT onMouseMove(View *view, const MouseEvent &event) {
  // Both the message and the program's own flag must report the button, so neither one alone
  // starts a drag.
  bool leftHeld = (event.keys & MK_LBUTTON) && gLeftButtonDown;
  // Saved before being overwritten, because changePaleness needs the direction of the move and
  // flyOver both old coordinates.
  int previousX = view->mouseX, previousY = view->mouseY;
  view->mouseX = event.x;
  view->mouseY = event.y;
  gLastMouseView = view;
  int need = 0;
  if (view->iconPopup.kind) {
    view->iconPopup.onMouseMove(event.x, event.y);
    need = 1;
  } else if (configGetBool(kSettingAssist)) {
    need = 1;
  }
  if (view->dragToView) {
    if (view->bookmarkTargetView(view->dragStartX, event.x)) repaintAllViews(true);
    return 1;
  }
  // While the load menu or the option panel is open it takes every move, so nothing beneath it
  // reacts.
  if (view->loadMenu.open || view->optionPanel.open) {
    if (view->loadMenu.hitTest(event.x, event.y, view->button(kButtonOpen)->top)) need = 2;
    if (view->optionPanel.hitTest(event.x, event.y, view->optionPanel.panelBottom + 10, view->innerH)) need = 2;
    if (!view->updateTooltip(event.x, event.y) && need) view->repaint(0);
    return 1;
  }
  if (extendDragSelection(view, event)) return 1;
  if (leftHeld && view->entryDrag) {
    view->dragBookmark(event.x, event.y);
  } else if (leftHeld && view->borderHover) {
    view->dragBookmarkBorder(event.x, event.y);
  } else if (leftHeld && gAltDown && gBackgroundLoaded) {
    changePaleness(view, previousY, event.y);
  } else if (leftHeld && !gCtrlDown && !gAltDown) {
    return flyOver(view, event, previousX, previousY);
  } else if (!(event.keys & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))) {
    return hover(view, event, need);
  }
  return defaultMouse(view, event);
}

LRESULT onMouseWheel(View *view, const MouseEvent &event) {
  // Decided before the pop-up is closed below, since that resets the selection: a selection
  // present when the wheel turns still prevents the jump.
  bool jump = ((gConfigFile.jumpByShiftWheel && gShiftDown) || (gConfigFile.jumpByLButtonWheel && gLeftButtonDown)) &&
              view->selection.startLine < 0 && !view->scrollDrag && view->state.hitCount > 0;
  // The delta is signed and is collected across messages, so a fine wheel that sends 40 at a time
  // acts on the third message.
  view->wheelRemainder += (short)HIWORD(event.keys);
  if (view->iconPopup.kind) {
    view->closeIconPopup(24103, false);
    view->resetSelection(24103);
    view->recomposeAndRepaint(24103);
  }
  int &accumulator = view->wheelRemainder;
  if (accumulator < kWheelNotch && accumulator > -kWheelNotch) return defaultMouse(view, event);
  if (jump) {
    bool up = accumulator > 0;
    // Cleared whole, so one message makes at most one jump, even for a fast turn of several
    // notches.
    accumulator = 0;
    view->setLocked(true);
    view->updateCursor();
    if (up)
      view->findPrevious();
    else
      view->findNext();
    return defaultMouse(view, event);
  }
  scrollWheelSteps(view, &accumulator, gShiftDown);
  if (gLineMatch)
    repaintAllViews(false);
  else
    view->recomposeAndRepaint(24103);
  return defaultMouse(view, event);
}

LRESULT defaultMouse(View *view, const MouseEvent &event) {
  return DefWindowProcA(view->hwnd, event.message, event.keys, event.point);
}

// The last two rows of the view: with 40 rows, rows 38 and 39.
bool isMaskRow(const MouseEvent &event) { return event.row >= event.rowCount - 2 && event.row < event.rowCount; }

bool isTextRow(const View *view, const MouseEvent &event) { return view->isBelowHeaderRows(event.row); }

// Gives -1 for a row above the text or past the last line, so callers must test the result before
// using it as a line index.
int lineAtRow(View *view, const MouseEvent &event) {
  int line = view->state.topLine + event.row;
  return event.row >= 0 && line < view->lineCount(0) ? line : -1;
}

const char *headerTextAt(View *view, const MouseEvent &event) {
  if (!view->isHeaderRowWithText(event.row) || event.row >= kWrittenRows) return nullptr;
  return view->screen.textRows[event.row];
}

// Returns a pointer into the line's own text, not a copy. The prefix is stepped over first, so
// skip counts from behind it. Skip is held between 0 and the remaining length: 5 on "abc" points
// at the terminator and reads as an empty string.
const char *lineTextFrom(View *view, int line, int skip) {
  const char *text = view->lineText(line, 0);
  const char *prefix = view->textSetPrefix();
  if (view->prefixOnNameLine && *prefix && startsWith(text, prefix)) text += strlen(prefix);
  int length = (int)strlen(text);
  return text + (skip < 0 ? 0 : skip > length ? length : skip);
}

// Half a cell above the top of the row: row 4 with a cell height of 16 and an origin of 10 gives
// 64 + 10 - 8 = 66.
int popupAnchorY(const View *view, const MouseEvent &event) {
  return event.row * view->cellHeight + event.originY - view->cellHeight / 2;
}

void openPopup(View *view, int x, int anchorY, int y, bool leftButton, int flags) {
  view->iconPopup.open(x, anchorY, y, leftButton, flags);
  view->popupJustOpened = 1;
  view->repaint(0);
}

// Rows outside the written screen count as empty, which also keeps the index within textRows.
bool isScreenRowEmpty(const View *view, int row) {
  if (row < 0 || row >= kWrittenRows) return true;
  for (const char *p = view->screen.textRows[row]; *p; p++)
    if (*p != ' ') return false;
  return true;
}
