// The program becoming active again: changed files and a changed configuration file are
// reloaded shortly after, by the view's timers 4 and 5.
#include <windows.h>

#include "settings/config_file.h"
#include "settings/config_table.h"
#include "app/program_start.h"
#include "app/reload.h"
#include "app/setup_dialog.h"
#include "store/text_set.h"
#include "interact/message_handler.h"
#include "interact/view_timers.h"
#include "view/view.h"
#include "view/view_operations.h"

namespace {

const int kActivationReloadDelay = 200;

uint8_t gProgramActive;

}  // namespace

void View::autoReloadOnActivate(bool on) {
  bool wasActive = gProgramActive != 0;
  gProgramActive = on;
  if (wasActive || !on || !gStartupDone) return;
  broadcastClearMarks();
  bool autoReload = gConfigTable.autoReload();
  bool configReload = gConfigFile.reloadOnActivate != 0;
  if (attachmentCount() > 0 && gTextSet.modifiedBlockCount() > 0) {
    if (autoReload || configReload) showMessage("Editor(s) have unsaved changes, no reload.", false, false);
    return;
  }
  if (!autoReload) {
    // Without auto reload the file-change panel shows what changed; its reload icon and F5
    // reload it.
    gChangedFileCount = countChangedFiles(textSet ? textSet : &gTextSet, kChangeCountMs);
    if (gChangedFileCount) repaint(0);
  }
  if (autoReload) {
    const char *key = gShiftDown ? "SHIFT" : gCtrlDown ? "CTRL" : gAltDown ? "ALT" : nullptr;
    if (key) {
      showMessageF("AutoReload skipped by %s key.", key);
      hoverMark = 1;
    } else if (hwnd) {
      SetTimer(hwnd, kTimerReload, kActivationReloadDelay, nullptr);
    }
  } else if (configReload && hwnd) {
    SetTimer(hwnd, kTimerConfigReload, kActivationReloadDelay, nullptr);
  }
}
