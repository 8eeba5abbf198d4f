// Least forms of operations that other parts own and that the setup dialog, the reload on
// activation and the reload command call: each is replaced here by its own part's code.
#include <windows.h>

#include <cstring>

#include "app/setup_dialog.h"
#include "core/strings.h"
#include "view/master_frame.h"
#include "view/view.h"

// Program start: set once start-up, with its first load, has finished.
uint8_t gStartupDone;

// Find dialog: centred over the frame's area wherever that is larger than the window.
void placeDialogNearView(HWND window) {
  RECT rect;
  if (!window || !GetWindowRect(window, &rect)) return;
  int width = rect.right - rect.left, height = rect.bottom - rect.top;
  bool wider = gMasterFrame.areaWidth > width, taller = gMasterFrame.areaHeight > height;
  if (!wider && !taller) return;
  int x = wider ? gMasterFrame.areaX + (gMasterFrame.areaWidth - width) / 2 : rect.left;
  int y = taller ? gMasterFrame.areaY + (gMasterFrame.areaHeight - height) / 2 : rect.top;
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Load commands: the system's open-file dialog.
const char *chooseFile(View *view, const char *title) {
  static char path[562];
  path[0] = 0;
  OPENFILENAMEA dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = view ? view->hwnd : nullptr;
  dialog.lpstrFilter = "All\0*.*\0Text\0*.TXT\0";
  dialog.lpstrFile = path;
  dialog.nMaxFile = sizeof path;
  dialog.lpstrTitle = title;
  dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
  return GetOpenFileNameA(&dialog) ? path : nullptr;
}

// Load commands: nothing is loaded yet.
int View::openZipFile(int, const char *) { return 1; }

// Reload and wrap: no file is checked yet.
int View::reloadTexts(int, const char *, TextBlock *, int, bool) { return 0; }

// Fonts: the font dialog counts as cancelled.
int View::chooseFont(int) { return 5; }

// Bookmark list text: nothing is copied, and there are no messages.
int View::copyBookmarkList() { return 1; }
void View::showBookmarkMessages() {}

// Bookmark-set files are written and read through the bookmark record writer and reader.
int View::loadBookmarkSetFrom() { return 1; }
int View::saveBookmarkSetTo() { return 1; }
