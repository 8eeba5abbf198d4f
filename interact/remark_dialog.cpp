// The two small dialogs of a view that share one place on the screen: the text of a bookmark
// remark line and a word to highlight. A remark comes in and goes out through the find-mask
// text of the view's state, which the callers save and restore around the dialog.
#include <windows.h>

#include <cstdio>

#include "core/strings.h"
#include "interact/find_dialog.h"
#include "interact/small_dialogs.h"
#include "view/view.h"
#include "view/window_classes.h"

namespace {

const int kRemarkDialog = 900;
const int kRemarkEdit = 901;
const int kHighlightDialog = 920;
const int kHighlightEdit = 921;
const int kHighlightWordSize = 180;  // 179 characters

// The view whose dialog is open. runModalDialog sets it before the dialog is created, since the
// procedures get no view through their parameters.
View *gDialogView;
uint8_t gRemarkEditing;
uint8_t gRemarkBusy, gHighlightBusy;
// Last position of either dialog, kept until the program ends; -1 until one has been closed.
POINT gSmallDialogPlace = {-1, -1};

void placeSmallDialog(HWND dialog) {
  // A remembered place at zero or a negative coordinate isn't used; the dialog then goes near the
  // view as on first use.
  if (gSmallDialogPlace.x > 0 && gSmallDialogPlace.y > 0)
    SetWindowPos(dialog, nullptr, gSmallDialogPlace.x, gSmallDialogPlace.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  else
    placeDialogNearView(dialog);
}

void closeSmallDialog(HWND dialog, int command) {
  RECT rect;
  // Read while the window still exists. Cancel comes through here as well, so a dialog that was
  // moved and then cancelled reopens at its new place.
  if (GetWindowRect(dialog, &rect)) gSmallDialogPlace = {rect.left, rect.top};
  EndDialog(dialog, command);
}

INT_PTR CALLBACK remarkDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    gRemarkBusy = 1;
    placeSmallDialog(dialog);
    // Only an existing remark is filled in; for a new one the dialog keeps the texts of its
    // resource.
    if (gRemarkEditing) {
      SetDlgItemTextA(dialog, kRemarkEdit, gDialogView->state.findMask());
      SetWindowTextA(dialog, "Edit Bookmark Remark");
      SetDlgItemTextA(dialog, IDOK, "Change Remark Line");
    }
    gRemarkBusy = 0;
    return TRUE;
  }
  int command = LOWORD(wParam);
  // Commands that arrive while the dialog is being filled are ignored. The title bar's close
  // button arrives as IDCANCEL, so it ends the dialog like the Cancel button.
  if (message != WM_COMMAND || gRemarkBusy || (command != IDOK && command != IDCANCEL)) return FALSE;
  if (command == IDOK) {
    // The find mask is written on OK only; after Cancel it still holds what the caller put there.
    char *mask = gDialogView->state.findMask();
    mask[0] = 0;
    GetDlgItemTextA(dialog, kRemarkEdit, mask, kFindMaskSize);
  }
  closeSmallDialog(dialog, command);
  return TRUE;
}

INT_PTR CALLBACK highlightDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    gHighlightBusy = 1;
    placeSmallDialog(dialog);
    gHighlightBusy = 0;
    return TRUE;
  }
  int command = LOWORD(wParam);
  if (message != WM_COMMAND || gHighlightBusy || (command != IDOK && command != IDCANCEL)) return FALSE;
  if (command == IDOK) {
    char word[kHighlightWordSize] = "";
    GetDlgItemTextA(dialog, kHighlightEdit, word, sizeof word);
    // Four more bytes for "any " in front: 4 + 179 characters and the terminator fill the 184
    // exactly.
    char entry[kHighlightWordSize + 4];
    snprintf(entry, sizeof entry, "any %s", word);
    gDialogView->appendHighlight(entry, true);
  }
  closeSmallDialog(dialog, command);
  return TRUE;
}

}  // namespace

int runModalDialog(View *view, int id, DLGPROC procedure) {
  gDialogView = view;
  HINSTANCE instance = gInstanceHandle ? gInstanceHandle : GetModuleHandleA(nullptr);
  // Returns the command given to EndDialog. When the dialog can't be created the result is 0 or
  // -1, which is not IDOK, so callers treat that like Cancel.
  INT_PTR result = DialogBoxParamA(instance, MAKEINTRESOURCEA(id), view->hwnd, procedure, 0);
  if (view->hwnd) SetFocus(view->hwnd);
  return (int)result;
}

int View::editRemark(int editing) {
  // Set before the dialog opens, because its WM_INITDIALOG handling already reads it.
  gRemarkEditing = editing != 0;
  return runModalDialog(this, kRemarkDialog, remarkDlgProc) == IDOK ? 0 : 1;
}

int View::askHighlightWord() { return runModalDialog(this, kHighlightDialog, highlightDlgProc) == IDOK ? 0 : 1; }
