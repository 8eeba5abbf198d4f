/*
 * Saves the settings and then the bookmarks, and remembers in one flag that this was done. A save
 * at program close sets the flag, so the session-end path then returns without saving or logging.
 */
#include "app/session_save.h"

#include <windows.h>

#include "settings/config_file.h"
#include "settings/config_table.h"
#include "log/message_log.h"
#include "interact/bookmark_set_file.h"
#include "view/master_frame.h"
#include "view/view.h"
#include "view/window_classes.h"

namespace {

bool gSessionSaved;

// 0 saved or nothing changed, else the status of the failed save.
int saveSettings(bool attended) {
  if (!gConfigTable.getInt(kSettingSaveConfigOnExit)) return 0;
  int status = gConfigFile.listTouched();
  if (status <= 1) return 0;
  if (attended)
    gConfigFile.reportSaveError();
  else
    logError(0, "configuration not saved: %s", gConfigFile.saveErrorText);
  return status;
}

int saveBookmarks(View *view, bool attended) {
  if (!view || !saveCurrentBookmarkSet(view, attended ? 2101 : kSessionEndSave)) return 0;
  if (attended)
    showMessageBox(IsWindow(view->hwnd) ? view->hwnd : nullptr, bookmarkSaveProblem(), "Bookmarks not saved",
                   MB_OK | MB_ICONWARNING);
  return 9;
}

}  // namespace

int saveSession(View *view, bool attended) {
  // Set before saving and whatever the outcome, so saveAtSessionEnd does not repeat a failed save.
  gSessionSaved = true;
  int settings = saveSettings(attended);
  // Both results are taken before they are combined, so failed settings do not keep the bookmarks
  // from being saved.
  int bookmarks = saveBookmarks(view, attended);
  return settings || bookmarks ? 9 : 0;
}

void saveAtSessionEnd() {
  if (gSessionSaved) return;
  logMessage("[note] the Windows session ends: settings and bookmarks are saved.");
  saveSession(firstView(), false);
}

bool sessionSaved() { return gSessionSaved; }
