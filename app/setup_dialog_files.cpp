// The configuration file as the setup dialog leaves it to the view: edited in the configured
// editor, or written anew where the user wants it.
#include <windows.h>

#include <cstring>

#include "settings/config_file.h"
#include "settings/config_table.h"
#include "log/message_log.h"
#include "app/load_commands.h"
#include "app/setup_dialog.h"
#include "core/strings.h"
#include "view/view.h"

namespace {

const char kFileMacro[] = "$absfile";

// The editor command with every "$absfile" replaced by the path; false when it does not fit.
bool expandEditorCommand(const char *command, const char *path, char *out, int size) {
  int used = 0, macroLength = (int)strlen(kFileMacro), pathLength = (int)strlen(path);
  for (const char *p = command; *p;) {
    bool macro = !strncmp(p, kFileMacro, macroLength);
    const char *piece = macro ? path : p;
    int length = macro ? pathLength : 1;
    if (used + length >= size) return false;
    memcpy(out + used, piece, length);
    used += length;
    p += macro ? macroLength : 1;
  }
  out[used] = 0;
  return true;
}

}  // namespace

// The editor is the configured command (refused when it could chain other commands, see
// the setting table); it runs on its own, the program does not wait for it.
int View::editConfigFile() {
  bool exists = false;
  const char *path = gConfigFile.locate(false, &exists);
  if (!path || !exists) return logError(0, "no config file to edit") + 9;
  char command[2 * kConfigPathSize + 600];
  if (!expandEditorCommand(gConfigTable.getString(kSettingRunEditor), path, command, sizeof command))
    return logError(0, "editor command too long") + 9;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return logError(0, "cannot start the editor (%lu): %.200s", GetLastError(), command) + 9;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return 0;
}

// The file becomes the configuration file; when it cannot be written the previous path stays
// and the user is told why.
int View::createConfigFile(const char *target) {
  if (!target || !target[0]) return 1;
  char previous[kConfigPathSize];
  strcopy(previous, gConfigFile.path, sizeof previous);
  gConfigFile.setPath(target);
  if (gConfigFile.save(false) == 0) {
    logMessage("[blue] config file written:");
    logMessage("[blue] %s", target);
    return 0;
  }
  gConfigFile.reportSaveError();
  gConfigFile.setPath(previous);
  return 9;
}

bool chooseConfigTarget(HWND owner, char *path, int size) {
  return chooseSaveFile(owner, "select config target filename", "tarn-config.txt", path, size);
}
