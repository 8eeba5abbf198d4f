#pragma once
// What the views and the interaction ask of the program shell and of the bookmark set files
// above them: slots the shell fills (app/view_hooks.cpp), the way the library reaches its host.
#include <windows.h>

#include <cstdint>

struct View;

const int kLoadPathSize = 562;  // the open dialog's path buffer

struct ViewHooks {
  bool (*isLoadRunning)();
  int (*shellOpen)(const char *target);
  bool (*shellOpenAllowed)(const char *target);
  int (*createDesktopIcon)(HWND owner);
  bool (*isSetupDialogOpen)();
  uint32_t (*existingBookmarkSets)();
  bool (*bookmarkSetsInUse)();
  // The open-file dialog of the view's window; the chosen path (shared buffer) or null.
  const char *(*chooseFile)(View *view, const char *title);
  // The system's save-file dialog preset with a name; false when none was chosen.
  bool (*chooseSaveFile)(HWND owner, const char *title, const char *preset, char *path, int size);
  // The settings and bookmarks of the run saved as the program ends (attended: failures are
  // shown), and once as the Windows session ends.
  int (*saveSession)(View *view, bool attended);
  void (*saveAtSessionEnd)();
};

extern ViewHooks gViewHooks;
