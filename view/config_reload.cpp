// Reading the configuration file again when it changed, and applying what views and the
// background picture take from it: fonts, the background picture and the clipboard chain.
#include "view/background_picture.h"
#include "settings/config_file.h"
#include "settings/config_table.h"
#include "settings/fonts.h"
#include "view/view_hooks.h"
#include "log/message_log.h"
#include "core/file_status.h"
#include "store/busy_mode.h"
#include "view/view.h"
#include "view/view_operations.h"
#include "view/window_classes.h"

static bool sameBackgroundOptions(const BackgroundOptions &a, const BackgroundOptions &b) {
  return a.flip == b.flip && a.repeat == b.repeat && a.reflect == b.reflect;
}

// The picture is switched off, or loaded again when its name or its placement changed. The
// name before the reload is in the backup copy of the configuration.
static void applyBackgroundChanges(const BackgroundOptions &before) {
  const char *name = gConfigFile.backgroundPicture;
  bool optionsChanged = gBackgroundImage.ready && !sameBackgroundOptions(before, backgroundOptions());
  bool nameChanged = compareNullable(gConfigBackup.backgroundPicture, name) != 0;
  if (nameChanged && !name) {
    logMessage("[blue] background image disabled.");
    freeBackgroundImage();
    return;
  }
  if ((!optionsChanged && !nameChanged) || !name) return;
  logMessage("[blue] loading background image:");
  logMessage("[blue] %s", name);
  if (!loadBackgroundImage()) createConfiguredBackground();
}

// Parses the configuration again and applies it; 1, or 9 when it could not be read.
static int reparseConfiguration(View *view, bool force) {
  uint64_t fontHash = gConfigTable.hashRange(172, 216);
  BackgroundOptions background = backgroundOptions();
  gConfigBackup.copyFrom(gConfigFile);
  gConfigFile.languages.clear();
  // Forgetting the parsed file's time makes the file count as changed.
  if (force) gConfigFile.fileTime = 0;
  if (gConfigFile.reloadIfChanged() != 0) return 9;
  logMessage(" ");
  logMessage("config file reloaded.");
  applyBackgroundChanges(background);
  if (gConfigTable.hashRange(172, 216) != fontHash) {
    logMessage("[blue] font settings were changed in config file.");
    createFonts();
    broadcastCommand(2350, 0, 0);
    broadcastCommand(2352, 0, 0);
    broadcastCommand(2351, 0, 0);
  }
  if (clipAutomationEnabled()) joinClipboardChain();
  view->repaint(0);
  return 1;
}

// A running loader keeps the configuration as it is: the reload counts as not done.
int View::reloadConfig(bool *outExists, bool force) {
  bool exists = false;
  const char *where = gConfigFile.locate(false, &exists);
  if (!where) return 0;
  int64_t time = exists ? getFileTime(where) : 0;
  *outExists = time > 0;
  if (time <= 0 || !gConfigFile.useFile || (!force && time == gConfigFile.fileTime)) return 0;
  setBusy(2, this, 0);
  int result = gViewHooks.isLoadRunning() ? 0 : reparseConfiguration(this, force);
  clearBusy();
  return result;
}
