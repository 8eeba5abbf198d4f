#pragma once
// Shared by the setup dialog tests: the real dialog opened modally, driven from inside its
// own message loop, and its controls used as a user would.
#include <windows.h>

#include <functional>
#include <string>

#include "app/setup_dialog.h"

inline std::function<void(HWND)> gSetupDriver;

// Runs once the dialog window exists, then closes the dialog (again, when the driver did).
inline void CALLBACK driveSetupDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  if (!gSetupDialog || !gSetupDialog->window || !gSetupDialog->initialised) return;
  KillTimer(nullptr, timer);
  HWND dialog = gSetupDialog->window;
  gSetupDriver(dialog);
  if (gSetupDialog) SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

// Opens the dialog for the view on the page (-1 the page shown last), lets the driver use
// it, and answers what opening it answered.
inline int runSetupDialog(View *view, int page, std::function<void(HWND)> driver) {
  gSetupDriver = std::move(driver);
  UINT_PTR timer = SetTimer(nullptr, 0, 50, driveSetupDialog);
  int status = openSetupPage(view, page);
  KillTimer(nullptr, timer);
  return status;
}

inline std::string itemText(HWND dialog, int id) {
  static char text[kSetupTextSize];
  text[0] = 0;
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

inline void clickItem(HWND dialog, int id) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog, id));
}

// An auto check box or radio button set as a click would, and the click reported.
inline void checkItem(HWND dialog, int id, bool on) {
  CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
  clickItem(dialog, id);
}

inline bool isChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// Replaces the whole text of an edit field as typing over a selection does.
inline void typeInto(HWND dialog, int id, const std::string &text) {
  HWND field = GetDlgItem(dialog, id);
  SendMessageA(field, EM_SETSEL, 0, -1);
  SendMessageA(field, EM_REPLACESEL, TRUE, (LPARAM)text.c_str());
}
