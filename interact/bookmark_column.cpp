// The bookmark column under the mouse: resizing it by its left border, dragging an entry to
// move or indent it, the set buttons, and a click on an entry that applies it here, in a
// neighbour, or in the view a right-button drag points at.
#include "interact/bookmark_column.h"

#include <cstdlib>

#include "view/cursors.h"
#include "log/message_log.h"
#include "interact/message_handler.h"
#include "interact/view_timers.h"
#include "view/master_frame.h"
#include "view/view.h"
#include "view/view_operations.h"
#include "view/window_classes.h"

// Widths in pixels, picked by isWiderThanTwoThirds(). They are global, so a border dragged in one
// view also sets the width for the others of the same kind.
int32_t gBookColumnWide = 180, gBookColumnNarrow = 120;

namespace {

const int kMinColumnWidth = 66;
const int kSetButtonHeight = 12;
const int kDragStepPixels = 25;
const int kIndentSteps = 5;

enum { kNoZone, kContextZone, kAddZone };

// Wraps round: the last view, having nothing to its right, gets the first one.
View *rightOrFirst(View *view) {
  View *right = view->rightView();
  return right ? right : firstView();
}

// Applies the entry in another view after raising all views.
void applyInView(View *view, View *target, int entry) {
  view->raiseAllViews(false);
  // The target is activated before it selects the entry. The drag flag is then cleared on the
  // clicked view, not on the target.
  target->activate(false);
  target->selectBookmark(entry, gShiftDown, true);
  view->dragToView = 0;
}

// Flips the flag in the stored entry itself. An entry without a mask is left unchanged with a
// note; the repaint is up to the caller.
void toggleSearchContext(ViewState *entry) {
  if (!entry->hasMask()) {
    logMessage("[note] this bookmark has no search context.");
  } else if (!entry->ignoreSearch) {
    entry->ignoreSearch = 1;
    logMessage("[note] ignoring search context.");
  } else {
    entry->ignoreSearch = 0;
    logMessage("[note] using search context.");
  }
}

}  // namespace

void View::updateCursor() {
  // A null arrow means that the cursors have not been loaded yet, so the first call loads them.
  if (!gCursors.arrow) loadCursors(gInstanceHandle);
  SetCursor(locked && gCursors.lock ? gCursors.lock : gCursors.arrow);
}

// The border can be caught from 10 pixels left of it to 5 right: at 600 that is 590 to 605. A hit
// also sets borderHover, which endBorderDrag() clears.
bool View::isOnBookmarkBorder(int x, int y) {
  if (!isBookmarkListShown() || bookListBottom <= 0 || y < bookColumnTop || y > bookListBottom) return false;
  if (x < bookColumnLeft - 10 || x > bookColumnLeft + 5) return false;
  SetCursor(gCursors.sizeWestEast);
  borderHover = 1;
  return true;
}

// The x position is not tested against the border, so a fast mouse does not lose it; leaving the
// column's height answers false.
bool View::dragBookmarkBorder(int x, int y) {
  if (!isBookmarkListShown() || bookListBottom <= 0 || y < bookColumnTop || y > bookListBottom) return false;
  int32_t &width = isWiderThanTwoThirds() ? gBookColumnWide : gBookColumnNarrow;
  int third = gMasterFrame.areaWidth / 3;
  // A mouse left of the border gives a positive d and widens the column: border 600, mouse 580
  // turns 180 into 200. Up to 5 pixels either way do nothing. Widening stops at a third of the
  // frame's area, narrowing at kMinColumnWidth.
  int before = width, d = bookColumnLeft - x;
  if (d > 5 && width < third)
    width = width + d < third ? width + d : third;
  else if (d < -5 && width > kMinColumnWidth)
    width = width + d > kMinColumnWidth ? width + d : kMinColumnWidth;
  SetCursor(gCursors.sizeWestEast);
  if (width == before) return true;
  repaint(0);
  if (gMasterFrame.stackedTiling) notifyOptionsChanged();
  return true;
}

bool View::endBorderDrag() {
  borderHover = 0;
  updateCursor();
  return true;
}

void View::beginBookmarkDrag(int x, int y) {
  entryDrag = 1;
  SetCursor(gCursors.hand);
  entryDragX = x;
  entryDragY = y;
  entryDragSteps = 0;
}

void View::endBookmarkDrag() {
  entryDrag = 0;
  entryDragX = entryDragY = entryDragSteps = 0;
  updateCursor();
}

// Over another entry the current one moves a place towards it; sideways the current one is
// indented or outdented after more than five steps.
bool View::dragBookmark(int x, int y) {
  // Passing &index makes onBookmarkClick() a mere hit test that selects nothing. Off the entries
  // only the cursor changes; entryDrag stays set, so the drag can go on when the mouse comes back.
  int index = -1;
  if (!onBookmarkClick(x, y, false, 0, &index)) {
    updateCursor();
    return false;
  }
  SetCursor(gCursors.hand);
  int previousX = entryDragX;
  entryDragX = x;
  entryDragY = y;
  // Each mouse move shifts the entry by one place at most, so a distant target is reached over
  // several moves. The sideways count starts again after a shift.
  if (index != gBookmarkIndex) {
    entryDragSteps = 0;
    editBookmarkList(index < gBookmarkIndex ? 'u' : 'd', false);
    return true;
  }
  // Steps count mouse moves by direction, not pixels, and moving back takes them off again. The
  // sixth net step to the right indents, then the count restarts.
  if (x > previousX) entryDragSteps++;
  if (x < previousX) entryDragSteps--;
  if (entryDragSteps > kIndentSteps || entryDragSteps < -kIndentSteps) {
    editBookmarkList(entryDragSteps > 0 ? 'r' : 'l', false);
    entryDragSteps = 0;
  }
  return true;
}

// The buttons stand only for the sets that exist, left to right.
bool View::bookmarkSetButtonAt(int x, int y, int *outSet) {
  // A left edge of 0 means that no buttons are shown.
  if (!setButtonsLeft || x < setButtonsLeft || y < setButtonsTop || y > setButtonsTop + kSetButtonHeight) return false;
  // Buttons are 21.3 pixels apart, kept in integers as 213 tenths: an offset of 50 gives 500 / 213
  // = 2, the third button.
  int k = (x - setButtonsLeft) * 10 / 213;
  if (k > 8) return false;
  // Turns the button's position into a set index by skipping the missing sets. With sets 2, 3 and
  // 5 present, position 1 becomes 2 at the missing first set and stops at index 2, which is set 3.
  // A position past the last button is pushed above 8.
  for (int set = 0; set <= 8; set++) {
    if (!(bookmarkSets & (1 << set)))
      k++;
    else if (set == k)
      break;
  }
  if (k > 8) {
    if (gVerbose.trace) logMessage("beyond rightmost, %ld", (long)k);
    return false;
  }
  // With outSet the button is only reported, otherwise its set is selected. Sets are numbered from
  // 1.
  if (outSet)
    *outSet = k + 1;
  else
    selectBookmarkSet(k + 1);
  return true;
}

// Every 25 pixels of a right-button drag point one view further, past this one.
bool View::bookmarkTargetView(int startX, int x) {
  // The old target is kept so that the answer is true only when the target changed.
  int old = gBookmarkTargetIndex;
  gBookmarkTargetIndex = -1;
  if (!gViewCount) return false;
  int steps = (x - startX) / kDragStepPixels;
  View *target;
  // Near the start, or with at most two views, the target is the right neighbour. From 10 to 24
  // pixels to the right the division still gives 0 steps, and the drag points at this view itself.
  if (gViewCount <= 2 || (x >= startX - 10 && x < startX + 10)) {
    target = rightOrFirst(this);
  } else {
    int index = viewIndex;
    for (int s = 0; s < abs(steps); s++) {
      // Passes over this view's own index. With four views, a drag from view 1 by 100 pixels
      // visits 2, 3, 0 and then 2 again.
      do
        index = steps > 0 ? (index + 1) % gViewCount : (index + gViewCount - 1) % gViewCount;
      while (index == viewIndex);
    }
    // The table is indexed one above viewIndex.
    target = gViewTable[index + 1];
  }
  if (target) gBookmarkTargetIndex = target->viewIndex;
  return gBookmarkTargetIndex != old;
}

// With outIndex this only finds the entry under the mouse. Without it the click is carried out,
// tested in this order: the two zones, the middle button, the right button, then a plain or Ctrl
// click.
bool View::onBookmarkClick(int x, int y, bool zones, int button, int *outIndex) {
  if (!bookColumnLeft || x < bookColumnLeft || x > bookColumnRight + 50 || y < bookColumnTop || bookRowHeight <= 0)
    return false;
  int zone = kNoZone;
  // With bookColumnRight at 700, x from 705 to 722 is the context zone and from 723 to 750 the add
  // zone.
  if (zones && isWiderThanTwoThirds()) zone = x > bookColumnRight + 22 ? kAddZone : x > bookColumnRight + 4 ? kContextZone : kNoZone;
  int first = bookFirstShown < 0 ? 0 : bookFirstShown, entry = first;
  // Walks the rows down from the first one shown: top 100, height 20 and y 130 give the second
  // row. An unused slot or a row cut off by the list's bottom ends the walk without a hit.
  for (;; entry++) {
    if (entry >= kBookmarksUsed || !gBookmarkList.slots[entry].valid) return false;
    int bottom = bookColumnTop + (entry - first + 1) * bookRowHeight;
    if (bookListBottom && bottom > bookListBottom) return false;
    if (y < bottom) break;
  }
  if (outIndex) {
    if (zone != kNoZone) return false;
    *outIndex = entry;
    return true;
  }
  if (zone == kAddZone) {
    storeBookmark(entry, 1);
    lastBookmarkClick = -1;
    return true;
  }
  if (zone == kContextZone) {
    toggleSearchContext(&gBookmarkList.slots[entry]);
    repaint(0);
    return true;
  }
  bool listShown = isBookmarkListShown();
  if (button == 2 && listShown) {
    View *left = leftOrLastView();
    if (!left) return true;
    gMiddleButtonDown = 0;
    applyInView(this, left, entry);
    return true;
  }
  if (button != 0 && button != 2 && listShown) {
    // A maximized view applies the entry at once and starts no drag.
    if (maximized) {
      gRightButtonDown = 0;
      applyInView(this, rightOrFirst(this), entry);
      return true;
    }
    dragToView = 1;
    dragEntry = entry;
    dragStartX = x;
    // A distance of 0 makes the right neighbour, or the first view, the target until the mouse
    // moves.
    bookmarkTargetView(x, x);
    raiseAllViews(false);
  }
  if (gCtrlDown) {
    // Ctrl picks the entry only by its index. In the other branch a pending drag skips the
    // selection here, since the entry is meant for another view.
    selectBookmarkIndex(entry);
    if (hwnd) SetTimer(hwnd, kTimerBookmarkHover, 100, nullptr);
  } else if (!dragToView && !selectBookmark(entry, gShiftDown, true) && hwnd) {
    SetTimer(hwnd, kTimerBookmarkHover, 100, nullptr);
  }
  return true;
}
