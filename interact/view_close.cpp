// Escape, "Close Window" and "Close All": a running load is asked to stop, an open Find
// dialog or information box closes first, then the view closes while others remain, or the
// program ends (after the exit question when it is configured).
#include "settings/config_table.h"
#include "log/message_log.h"
#include "view/view_hooks.h"
#include "core/host_callbacks.h"
#include "interact/find_dialog.h"
#include "interact/message_handler.h"
#include "store/busy_mode.h"
#include "view/master_frame.h"
#include "view/view.h"
#include "view/window_classes.h"

int View::closeOrExit(int forceExit) {
  if (gBusyKind.load(std::memory_order_relaxed)) {
    gAbortFlag.store(true, std::memory_order_relaxed);
    return 1;
  }
  if (!gShiftDown && gFindDialog) {
    closeFindDialog();
    return 0;
  }
  if (!gShiftDown && infoText[0]) {
    showInfoBox(nullptr, 0);
    return 0;
  }
  if (gViewHooks.isSetupDialogOpen()) {
    showMessageF("#close the setup dialog first");
    return 0;
  }
  if (!forceExit && gViewCount < 2 && !gShiftDown && !configGetBool(kSettingEscCloseApp)) {
    logMessage("close app on escape is disabled.");
    showMessageF("#Press SHIFT+ESCAPE to close Tarnwell.");
    return 0;
  }
  if (gViewCount >= 2 && !gShiftDown) {
    closeEditorsStub();
    gMasterFrame.closeView(viewIndex);
    return 2;
  }
  if (configGetBool(kSettingAppExitAsk) && showMessageBox(hwnd, "Exit Tarnwell?", "Please confirm:", MB_YESNO) != IDYES)
    return 0;
  gViewHooks.saveSession(this, true);
  gAbortFlag.store(true, std::memory_order_relaxed);
  closeFindDialog();
  waitWhileBusy(this, "exit");
  PostQuitMessage(0);
  return 2;
}
