// A view window becoming active or inactive, by the system, by a click in the frame or by
// input in Linux mode, and the view's rectangle taken over from its window after the user
// moved or sized it.
#include <windows.h>

#include "settings/config_file.h"
#include "log/message_log.h"
#include "interact/find_dialog.h"
#include "interact/message_handler.h"
#include "interact/view_activation.h"
#include "interact/view_toggles.h"
#include "view/master_frame.h"
#include "view/view.h"
#include "view/view_operations.h"

namespace {

const int kMinWindowSide = 300;

// Views minimised together come back when one of them is used again.
void restoreMinimizedViews(View *view) {
  if (!gViewsMinimized) return;
  gViewsMinimized = 0;
  if (view->hwnd) ShowWindow(view->hwnd, SW_SHOWNOACTIVATE);
  forEachView([view](View *other) {
    if (other != view && other->hwnd) ShowWindow(other->hwnd, SW_RESTORE);
  });
}

}  // namespace

void traceActivation(const View *view, bool on, const char *how) {
  if (!gVerbose.trace) return;
  if (how)
    logMessage("[blue] view %lu %s (%s)", (unsigned long)(view->viewIndex + 1), on ? "active" : "inactive", how);
  else
    logMessage("[blue] view %lu %s", (unsigned long)(view->viewIndex + 1), on ? "active" : "inactive");
}

void activateByInput(View *view, const char *how) {
  view->setActive(true);
  traceActivation(view, true, how);
  gActiveView = view;
  serveFindDialog(view);
  restoreMinimizedViews(view);
}

void View::onActivate(bool on, bool) {
  bool wasActive = active;
  if (on) {
    activateByInput(this, nullptr);
    if (!startFindMaskAutoReset() && !wasActive) repaint(0);
  } else {
    setActive(false);
    traceActivation(this, false, nullptr);
    setTooltip(nullptr, 24105, false, 0, 0);
    if (wasActive) repaint(0);
  }
  gMasterFrame.updateMenu();
}

// In the frame a click activates the view it lands in; the result is the message's answer.
int View::activateByClick() {
  if (!gMasterFrame.isMasterMode()) return 0;
  gMasterFrame.setActiveIndex(viewIndex);
  for (int i = 1; i <= gViewCount; i++) {
    View *other = gViewTable[i];
    if (other == this) continue;
    other->setActive(false);
    other->repaint(0);
  }
  SetFocus(hwnd);
  onActivate(true, true);
  return 1;
}

bool isPlacementAllowed(int x, int y, int w, int h, int borderWidth, int borderHeight, const RECT &virtualScreen) {
  return x >= virtualScreen.left && y >= virtualScreen.top && w >= kMinWindowSide && h >= kMinWindowSide &&
         w - borderWidth >= kMinWindowSide && h - borderHeight >= kMinWindowSide;
}

// Monitors left of or above the primary one have negative coordinates; a window that lies
// partly off every monitor keeps the view's old rectangle. The client size comes from the
// frame's window margins, as when the frame places the view.
int View::updateRectFromWindow(bool remember) {
  RECT rect;
  if (!hwnd || !GetWindowRect(hwnd, &rect)) return 0;
  int x = rect.left, y = rect.top, w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (!isPlacementAllowed(x, y, w, h, gConfigFile.borderWidth, gConfigFile.borderHeight, virtualScreenRect())) return 0;
  setRect(x, y, w, h);
  if (!remember || !maximized || gViewCount != 1 || w < 400 || h < 300) return 0;
  gMasterFrame.setArea(x, y, w, h, gMasterFrame.areaExtra, true);
  return 1;
}
