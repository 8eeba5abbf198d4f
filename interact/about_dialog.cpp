// The About dialog: product name with its version and description, and a button to the
// product's web page.
// Both web pages are fixed https addresses; nothing configurable is ever opened from here.
#include "interact/about_dialog.h"

#include <cstdio>

#include "settings/fonts.h"
#include "view/view_hooks.h"
#include "interact/find_dialog.h"
#include "view/view.h"
#include "view/window_classes.h"

namespace {

const char kProgramVersion[] = "1.0.0";
const char kProductPage[] = "https://tarnwell.example.org/";
const char kFeedbackPage[] = "https://tarnwell.example.org/feedback";
const char kProductName[] = "Tarnwell";
const char kDescription[] =
    "A text browser: it loads every text file of a folder tree, of zip and tar archives and of "
    "web and ftp addresses into memory, and finds any word in all of them while you type.\n\n"
    "Filtered views list the matching lines, bookmarks and word highlights mark what matters, "
    "and several views show different places side by side.";
const int kAboutDialog = 2501;
const int kNameText = 2310, kDescriptionText = 2315;
const int kOkButton = 2399, kWebButton = 2400, kOtherEnd = 2398;

// While this is set, the dialog procedure ignores WM_COMMAND, so notifications sent while the
// controls are being filled are not taken for clicks.
uint8_t gAboutInitialising;

// Appends the version as a query, "?twver=1.0.0". The text lives in the caller's buffer, which
// must outlast the use of the result; snprintf cuts an address that does not fit and still
// terminates it.
const char *withVersion(const char *page, char *buffer, size_t size) {
  snprintf(buffer, size, "%s?twver=%s", page, kProgramVersion);
  return buffer;
}

void initAbout(HWND dialog) {
  gAboutInitialising = 1;
  // A control does not own the font it is given, so gMenuFont must live at least as long as the
  // dialog.
  if (gMenuFont) SendDlgItemMessageA(dialog, kNameText, WM_SETFONT, (WPARAM)gMenuFont, 0);
  char name[40];
  snprintf(name, sizeof name, "%s %s", kProductName, kProgramVersion);
  SetDlgItemTextA(dialog, kNameText, name);
  SetDlgItemTextA(dialog, kDescriptionText, kDescription);
  placeDialogNearView(dialog);
  gAboutInitialising = 0;
}

}  // namespace

// The static buffer keeps the result valid after the return; each call writes the same text into
// it again.
const char *productPageAddress() {
  static char address[100];
  return withVersion(kProductPage, address, sizeof address);
}

const char *feedbackPageAddress() {
  static char address[100];
  return withVersion(kFeedbackPage, address, sizeof address);
}

INT_PTR CALLBACK aboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    initAbout(dialog);
    return 1;
  }
  // Returning 0 leaves a message to the default handling of the dialog manager.
  if (message != WM_COMMAND || gAboutInitialising) return 0;
  int id = LOWORD(wParam);
  if (id == kWebButton) {
    gViewHooks.shellOpen(productPageAddress());
    return 1;
  }
  // IDCANCEL arrives for Escape and the close box, so both must end the dialog as its buttons do.
  // The web button returned earlier and leaves it open.
  if (id != kOkButton && id != kOtherEnd && id != IDCANCEL) return 0;
  EndDialog(dialog, id);
  return 1;
}

void View::showAbout() { DialogBoxParamA(gInstanceHandle, MAKEINTRESOURCEA(kAboutDialog), hwnd, aboutDlgProc, 0); }
