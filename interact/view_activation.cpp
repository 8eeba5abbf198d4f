// A view window becoming active or inactive, by the system or by a click in the frame, and
// the view's rectangle taken over from its window after the user moved or sized it.
#include <windows.h>

#include "app/config_file.h"
#include "app/message_log.h"
#include "interact/message_handler.h"
#include "view/master_frame.h"
#include "view/view.h"

namespace {

const int kMinWindowSide = 300;

}  // namespace

void View::onActivate(bool on, bool) {
  bool wasActive = active;
  setActive(on);
  if (gVerbose.trace) logMessage("[blue] view %lu %s", (unsigned long)(viewIndex + 1), on ? "active" : "inactive");
  if (on) {
    gActiveView = this;
    if (!startFindMaskAutoReset() && !wasActive) repaint(0);
  } else {
    tooltipText[0] = 0;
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

// The client size comes from the frame's window margins, as when the frame places the view.
int View::updateRectFromWindow(bool remember) {
  RECT rect;
  if (!hwnd || !GetWindowRect(hwnd, &rect)) return 0;
  int x = rect.left, y = rect.top, w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (x < 0 || y < 0 || w < kMinWindowSide || h < kMinWindowSide || w - gConfigFile.borderWidth < kMinWindowSide ||
      h - gConfigFile.borderHeight < kMinWindowSide)
    return 0;
  setRect(x, y, w, h);
  if (!remember || !maximized || gViewCount != 1 || w < 400 || h < 300) return 0;
  gMasterFrame.setArea(x, y, w, h, gMasterFrame.areaExtra, true);
  return 1;
}
