// The switches a view flips with its buttons and keys that reach beyond the view itself:
// the find-mask auto-reset, one-click search for all views, grey excluded files, line
// matching between neighbours, and the held mouse buttons.
#include <windows.h>

#include "settings/config_file.h"
#include "view/view.h"
#include "view/view_operations.h"
#include "view/view_state.h"

uint8_t gLineMatch;
int32_t gLineMatchLeft, gLineMatchRight;
// A second name for the config field, so each write here changes gConfigFile itself.
uint8_t &gOneClickSearchAll = gConfigFile.userKeysActive;
uint8_t gLeftButtonDown, gRightButtonDown, gMiddleButtonDown;

// Returns 1 only when this call turned the display on. findAutoResetShown makes repeats return 0
// until it is cleared, as switching the reset off does for the views.
int View::startFindMaskAutoReset() {
  if (!gAutoResetFind || !gAutoResetFindDelay || findAutoResetShown) return 0;
  findAutoResetShown = 1;
  composeStatusLines();
  repaint(0);
  return 1;
}

// Steps 0, 1000, 2000, 3000, 5000, 8000 and back to 0; a delay outside this list also gives 0,
// which means off.
static int nextAutoResetDelay(int delay) {
  switch (delay) {
    case 0: return 1000;
    case 1000: return 2000;
    case 2000: return 3000;
    case 3000: return 5000;
    case 5000: return 8000;
    default: return 0;
  }
}

void View::cycleFindMaskAutoReset(bool toggle) {
  // Timer 14 is stopped first, so it does not run on under settings that are about to change.
  if (hwnd) KillTimer(hwnd, 14);
  if (toggle) {
    bool wasOn = gAutoResetFind == 1;
    gAutoResetFind = !gAutoResetFind;
    // Switching on with a delay of 0 would leave the reset inactive, so it falls back to 3000 ms.
    if (!wasOn && !gAutoResetFindDelay) gAutoResetFindDelay = 3000;
  } else {
    gAutoResetFindDelay = nextAutoResetDelay(gAutoResetFindDelay);
    gAutoResetFind = gAutoResetFindDelay != 0;
  }
  if (gAutoResetFind && gAutoResetFindDelay) {
    showMessageF("%ld seconds auto reset of findmask", (long)(gAutoResetFindDelay / 1000));
    return;
  }
  forEachView([](View *view) {
    if (!view->findAutoResetShown) return;
    view->findAutoResetShown = 0;
    view->recomposeAndRepaint(23103);
  });
  showMessageF("auto reset of findmask is off.");
}

void View::oneClickSearchOff() {
  if (filterMode) {
    leaveFilterMode(false);
    composeScreen(23103);
  }
  // Both saves must come before the loop, which clears oneClickSearch in this view too;
  // toggleOneClickSearchAll restores from them.
  savedAutoFilter = autoFilter;
  savedOneClick = oneClickSearch;
  forEachView([](View *view) { view->oneClickSearch = 0; });
  gOneClickSearchAll = 0;
  autoFilter = 0;
}

void View::toggleOneClickSearchAll() {
  if (oneClickSearch || gOneClickSearchAll) {
    oneClickSearchOff();
  } else {
    uint8_t saved = savedOneClick;
    forEachView([&](View *view) { view->oneClickSearch = saved; });
    gOneClickSearchAll = 1;
    if (!autoFilter) autoFilter = savedAutoFilter;
  }
  repaintAllViews(true);
}

void View::toggleGrayExcluded() {
  markExcluded = !markExcluded;
  showBlueMessage(markExcluded ? "marking excluded files in gray" : "normal color for excluded files", false, false);
  recomposeAndRepaint(23103);
}

void View::toggleLineMatch() {
  // A single view has no neighbour, so the switch is forced off without a message.
  if (gViewCount < 2) {
    gLineMatch = 0;
    return;
  }
  gLineMatch = !gLineMatch;
  showMessage(gLineMatch ? "Line Match On. Press SHIFT to surf both views." : "Line Match Off.", false, true);
  // With two views, view 0 pairs 0 with 1, and view 1, being the last, gives the same pair.
  bool last = viewIndex == gViewCount - 1;
  gLineMatchLeft = last ? 0 : viewIndex;
  gLineMatchRight = last ? 1 : viewIndex + 1;
  repaintAllViews(false);
}

void View::clearMouseTrack() {
  gLeftButtonDown = gRightButtonDown = gMiddleButtonDown = 0;
  buttonHold = 0;
}
