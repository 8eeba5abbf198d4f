// What the user does to the tiling from inside a view: widening a view by its weight with a
// click near its border, raising all views (a double click widens a middle view), the frame
// parts of a press, and a partner view scrolled along.
#include <windows.h>

#include "settings/config_file.h"
#include "settings/config_table.h"
#include "log/message_log.h"
#include "view/master_frame.h"
#include "view/view.h"
#include "view/view_operations.h"

namespace {

const int64_t kWeightStep = 200;
const int64_t kMinWeight = 200;
const int64_t kMaxWeight = 2000;

bool isRightButton(UINT message) { return message == WM_RBUTTONDOWN || message == WM_RBUTTONUP; }
bool isLeftButton(UINT message) { return message == WM_LBUTTONDOWN || message == WM_LBUTTONUP; }

void bringToTop(View *view) {
  if (view->hwnd)
    SetWindowPos(view->hwnd, HWND_TOP, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
}

// The first double click in a middle view of equal weights widens it at the cost of its
// right neighbour; the next one makes all weights equal again.
void expandMiddleView(View *view, bool equal) {
  int64_t expand = gConfigFile.expandWeight;
  if (!equal) {
    forEachView([](View *each) { each->weight = kNormalWeight; });
  } else {
    if (view->weight < kMaxWeight) view->weight += expand;
    View *right = view->rightView();
    if (right && right->weight > expand) right->weight -= expand;
  }
  gMasterFrame.retile();
}

}  // namespace

int View::changeWeight(int direction) {
  if (direction < 0 && leftView()) {
    logMessage("[note] %d: inc own weight", (int)viewIndex);
    if (weight >= kMaxWeight) return 1;
    weight += kWeightStep;
    gMasterFrame.retile();
    return 0;
  }
  View *right = direction > 0 ? rightView() : nullptr;
  if (!right || right->weight <= kMinWeight) return 1;
  right->weight -= kWeightStep;
  gMasterFrame.retile();
  return 0;
}

// A click in the two outer columns, or a right click on the scroll bar, widens the view
// towards that side.
int View::onBorderClick(UINT message, int x, int y, int row, int column, int rowCount, int visibleColumns) {
  if (row > rowCount + 10 || column > visibleColumns) return 9;
  if (gMasterFrame.stackedTiling || isMaximized()) return 0;
  if (!configGetBool(kSettingOneClickResize) && row < rowCount - 2) return 0;
  if (isOnScrollBar(x, y)) {
    if (!isRightButton(message) || x < scrollRect.left + 10) return 0;
    changeWeight(1);
    return 1;
  }
  if (!isLeftButton(message)) return 0;
  if (column >= 2 && column <= visibleColumns - 3) return 0;
  changeWeight(column < 2 ? -1 : 1);
  return 1;
}

int View::onFrameMousePress(UINT message, int x, int y, int, int, int, int) {
  bool right = isRightButton(message);
  if (isOnBookmarkBorder(x, y)) return 1;
  int button = onButtonRightClick(x, y, right);
  if (button > 1) return 1;
  if (button == 1) {
    leftReleaseTick = 0;
    return 1;
  }
  bool listShown = isBookmarkListShown();
  if (isHalfWidth(false) && listShown && bookmarkSetButtonAt(x, y, nullptr)) return 1;
  if (listShown && onBookmarkClick(x, y, false, right, nullptr)) return 1;
  if (!right && scrollToBarPosition(x, y)) return 1;
  return 0;
}

void View::raiseAllViews(bool noRaise) {
  bool expand = gConfigFile.doubleClickExpand != 0;
  bool covered = expand && gMasterFrame.findOverlappingWindow();
  bool equal = true, unmaximized = false;
  forEachView([&](View *each) {
    if (each->weight != weight) equal = false;
    if (gViewCount > 1 && each->maximized) {
      each->toggleMaximize(false);
      unmaximized = true;
    }
    if (!noRaise && each != this) bringToTop(each);
  });
  if (!noRaise) bringToTop(this);
  if (!expand) return;
  if (covered) {
    if (gVerbose.trace) logMessage("view %d covered by %.20s", (int)(gOverlapIndex + 1), gOverlapName);
    return;
  }
  if (!unmaximized && gViewCount >= 3 && leftView() && rightView()) expandMiddleView(this, equal);
}

// With the line match on, the two matched views scroll each other; otherwise the right
// neighbour (or the first view) follows.
void View::scrollPartnerView(int delta, bool repaintPartner) {
  View *partner = nullptr;
  if (!gLineMatch)
    partner = rightOrFirstView();
  else if (viewIndex == gLineMatchLeft)
    partner = rightOrFirstView();
  else if (viewIndex == gLineMatchRight)
    partner = leftView();
  if (!partner) return;
  partner->state.topLine = partner->clampLine(partner->state.topLine + delta);
  if (repaintPartner) partner->recomposeAndRepaint(24105);
}
