// Escape on a view, in the least form until the view toggles are built: it stops a running
// load, closes the view while others remain, and ends the program with SHIFT.
#include "core/host_callbacks.h"
#include "interact/message_handler.h"
#include "view/busy_mode.h"
#include "view/master_frame.h"
#include "view/view.h"

int View::closeOrExit(int flag) {
  if (gBusyKind.load(std::memory_order_relaxed)) {
    gAbortFlag.store(true, std::memory_order_relaxed);
    return 1;
  }
  if (!flag && gViewCount < 2 && !gShiftDown) {
    showMessageF("#Press SHIFT+ESCAPE to close Tarnwell.");
    return 0;
  }
  if (gViewCount >= 2 && !gShiftDown) {
    gMasterFrame.closeView(viewIndex);
    return 2;
  }
  gAbortFlag.store(true, std::memory_order_relaxed);
  destroyWindow();
  PostQuitMessage(0);
  return 2;
}
