// The Find dialog: the view's own search in a classic form. Typing into it edits the served
// view's masks as typing in the view does; its buttons step through the hits.
#include "interact/find_dialog.h"

#include <cstdio>
#include <cstring>

#include "log/message_log.h"
#include "core/strings.h"
#include "view/master_frame.h"
#include "view/view.h"
#include "view/window_classes.h"

// Keeps a modeless dialog and the view it serves in step, in both directions. Control
// notifications pass from findDialogProc through onCommand into the view's masks, filter and
// search. Changes made in the view come back through refreshFindDialog or serveFindDialog, which
// send kFindDialogRefresh so that fillDialog reads the view again. The served view is held as an
// index and looked up for each message that reaches servedView, since views can go away while the
// dialog is open. The filling flag stops fillDialog's own writes from returning as user input.
HWND gFindDialog;
// -1 means no served view. The table is read one slot higher than the index, so view 0 is found in
// gViewTable[1].
int32_t gFindDialogView = -1;

namespace {

enum {
  kFindText = 801,
  kPathText = 802,
  kPreviousButton = 803,
  kNextButton = 804,
  kFilteredBox = 805,
  kStatusText = 807,
  kCaseBox = 810,
  kReplaceButton = 811,
};
const int kMaskChars = 300;
const int kReplaceChars = 490;

// What the dialog holds between its messages.
struct FindDialog {
  int32_t savedX = -1, savedY = -1;
  // Last texts typed into or written to the find form. Comparing against them lets a refresh leave
  // an unchanged field alone, because rewriting an edit control moves its caret to the start.
  char findText[310];
  char pathText[310];
  char replaceFind[kReplaceChars + 1];
  char replaceWith[kReplaceChars + 1];
  uint8_t replaceVariant;
  uint8_t filling;      // control notifications are ignored meanwhile
  uint8_t noMoreHits;   // "no further hits" stays until the next command
};

FindDialog gDialogState;

// The served view, its index first lowered to the last view; null after the dialog closed
// because no view is left to serve.
View *servedView() {
  // With index 2 and two views left, the last view, 1, takes over. With no views the index becomes
  // -1 and the dialog closes, so callers must not use the dialog after a null result.
  if (gFindDialogView >= gViewCount) gFindDialogView = gViewCount - 1;
  if (gFindDialogView >= 0 && gViewTable[gFindDialogView + 1]) return gViewTable[gFindDialogView + 1];
  closeFindDialog();
  return nullptr;
}

void setStatus(HWND dialog, const char *text) { SetDlgItemTextA(dialog, kStatusText, text); }

// Takes the view's masks (the path, or the editor's replacement text in the replace form)
// into the dialog, its copies and its title.
void fillDialog(HWND dialog, View *view, bool creating) {
  FindDialog &d = gDialogState;
  // Setting the text of an edit control sends WM_COMMAND before the call returns. Without this
  // flag, filling the first field would run a search with the second field still holding its old
  // text.
  d.filling = 1;
  d.noMoreHits = 0;
  char title[100];
  if (d.replaceVariant) {
    SetDlgItemTextA(dialog, kFindText, view->state.findMask());
    SetDlgItemTextA(dialog, kPathText, "");
    CheckDlgButton(dialog, kCaseBox, view->state.findExpr.caseSensitive ? BST_CHECKED : BST_UNCHECKED);
    snprintf(title, sizeof title, "%s Find And Replace", view->tilePrefix());
  } else {
    // A new dialog's fields must be written even when the copies match, since the copies outlive
    // the previous dialog.
    if (creating || strcmp(d.findText, view->state.findMask())) {
      strcopy(d.findText, view->state.findMask(), kMaskChars + 1);
      SetDlgItemTextA(dialog, kFindText, d.findText);
    }
    if (creating || strcmp(d.pathText, view->state.pathMask)) {
      strcopy(d.pathText, view->state.pathMask, kMaskChars + 1);
      SetDlgItemTextA(dialog, kPathText, d.pathText);
    }
    CheckDlgButton(dialog, kFilteredBox, view->filterMode ? BST_CHECKED : BST_UNCHECKED);
    snprintf(title, sizeof title, "%s Find", view->tilePrefix());
  }
  SetWindowTextA(dialog, title);
  if (creating) {
    // The position left by the last cancel is reused only when both coordinates are above 0;
    // otherwise, as on first opening, the dialog is centred.
    if (d.savedX > 0 && d.savedY > 0)
      SetWindowPos(dialog, nullptr, d.savedX, d.savedY, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    else
      placeDialogNearView(dialog);
    ShowWindow(dialog, SW_SHOWNOACTIVATE);
  }
  d.filling = 0;
}

const char *hoverHint(int id, bool replace) {
  switch (id) {
    case kNextButton: return replace ? "Find next occurrence" : "[F3 in main window]";
    case kPreviousButton: return replace ? "Find previous occurrence" : "[SHIFT+F3 in main window]";
    case kFilteredBox: return replace ? "" : "Results only [F4 in main window]";
    case IDCANCEL: return "Continue search without this dialog";
    case kFindText: return replace ? "" : "Use AND OR NOT to combine words";
    case kPathText: return replace ? "" : "For example: .cpp OR .hpp";
    case kReplaceButton: return replace ? "Replace current, or repeat find/replace" : "";
    default: return "";
  }
}

void onHover(HWND dialog, HWND control) {
  if (gDialogState.noMoreHits || !control) return;
  setStatus(dialog, hoverHint(GetDlgCtrlID(control), gDialogState.replaceVariant));
}

// Typing or ticking in the find form searches the view as typing in the view does.
void onMaskChange(HWND dialog, View *view, int id, bool filtered) {
  if (id == kFindText || id == kPathText) view->noteKeyTime('x');
  char find[kMaskChars + 1], path[kMaskChars + 1];
  GetDlgItemTextA(dialog, kFindText, find, sizeof find);
  GetDlgItemTextA(dialog, kPathText, path, sizeof path);
  // Updated before the view changes, so that a refresh arriving during the search finds the same
  // text and leaves the field being typed in untouched.
  strcopy(gDialogState.findText, find, sizeof gDialogState.findText);
  strcopy(gDialogState.pathText, path, sizeof gDialogState.pathText);
  // The notification code is not examined, so focus changes in the edit fields arrive here too;
  // equal masks mean there is nothing to search. Ticking the filter box changes no text and must
  // pass.
  if (!strcmp(find, view->state.findMask()) && !strcmp(path, view->state.pathMask) && id != kFilteredBox) return;
  ShowWindow(view->hwnd, SW_SHOWNA);
  view->setPathMask(path, true);
  view->highResultLine = 1;
  if (filtered) {
    view->setFindMask(find, true);
    if (!view->filterMode) view->switchFilter(1, true, 24115);
    view->setFindMask(find, true);
    view->restartSearchTimer(0);
  } else {
    view->leaveFilterMode(true);
    view->setFindMask(find, true);
    view->runSearch(false);
  }
}

// The editor that the replace form serves finds nothing in this system.
void onReplaceCommand(HWND dialog, View *view, int id) {
  FindDialog &d = gDialogState;
  GetDlgItemTextA(dialog, kFindText, d.replaceFind, sizeof d.replaceFind);
  GetDlgItemTextA(dialog, kPathText, d.replaceWith, sizeof d.replaceWith);
  if (id == kCaseBox) {
    bool on = IsDlgButtonChecked(dialog, kCaseBox) == BST_CHECKED;
    view->state.findExpr.caseSensitive = on;
    logMessage("[blue] %s", on ? "case" : "nocase");
    return;
  }
  // Typing in the replace form ends here: the texts are copied, but the view's mask waits for a
  // button.
  if (id != kPreviousButton && id != kNextButton && id != kReplaceButton) return;
  view->setFindMask(d.replaceFind, true);
  if (id != kReplaceButton) {
    logMessage("[blue] skip to %s %s", id == kNextButton ? "next" : "prev", d.replaceFind);
    setStatus(dialog, "no further hits");
    // Set after onCommand cleared it, so that moving the mouse does not replace the message with a
    // hint.
    d.noMoreHits = 1;
  }
  view->recomposeAndRepaint(24115);
}

void onCommand(HWND dialog, View *view, int id) {
  FindDialog &d = gDialogState;
  if (d.filling) return;
  bool filtered = !d.replaceVariant && IsDlgButtonChecked(dialog, kFilteredBox) == BST_CHECKED;
  d.noMoreHits = 0;
  setStatus(dialog, "");
  if (id == IDCANCEL) {
    // The position has to be read while the window still exists.
    RECT rect;
    if (GetWindowRect(dialog, &rect)) {
      d.savedX = rect.left;
      d.savedY = rect.top;
    }
    SetFocus(view->hwnd);
    closeFindDialog();
  } else if (d.replaceVariant) {
    onReplaceCommand(dialog, view, id);
  } else if (id == kFindText || id == kPathText || id == kFilteredBox) {
    onMaskChange(dialog, view, id, filtered);
  } else if (id == kNextButton || id == kPreviousButton) {
    ShowWindow(view->hwnd, SW_SHOWNA);
    if (id == kNextButton)
      view->findNext();
    else
      view->findPrevious();
  }
}

}  // namespace

bool isFindDialogMessage(MSG *message) { return gFindDialog && IsDialogMessageA(gFindDialog, message); }

void closeFindDialog() {
  HWND dialog = gFindDialog;
  // Cleared before the window is destroyed, so that messages sent during destruction fail the
  // handle test in findDialogProc and do not reach a view.
  gFindDialog = nullptr;
  gFindDialogView = -1;
  if (dialog) DestroyWindow(dialog);
}

void serveFindDialog(View *view) {
  if (!gFindDialog || gFindDialogView == view->viewIndex) return;
  int previous = gFindDialogView;
  // Changed before the repaint, so that the previous view already finds itself no longer served
  // when it draws.
  gFindDialogView = view->viewIndex;
  if (previous >= 0 && previous < gViewCount && gViewTable[previous + 1]) gViewTable[previous + 1]->repaint(0);
  SendMessageA(gFindDialog, kFindDialogRefresh, 0, 0);
}

void placeDialogNearView(HWND dialog) {
  RECT rect;
  if (!GetWindowRect(dialog, &rect)) return;
  int w = rect.right - rect.left, h = rect.bottom - rect.top;
  int areaW = gMasterFrame.areaWidth, areaH = gMasterFrame.areaHeight;
  if (w >= areaW && h >= areaH) return;
  // An area starting at 100 and 800 wide puts a dialog 300 wide at 100 + 500 / 2 = 350.
  int x = gMasterFrame.areaX + (areaW - w) / 2, y = gMasterFrame.areaY + (areaH - h) / 2;
  SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void View::openFindDialog(int) {
  if (gFindDialog) {
    SetFocus(gFindDialog);
    return;
  }
  // Both the index and the variant must be set before creation, because WM_INITDIALOG arrives
  // inside CreateDialogParamA and fills the dialog from them. A failed creation takes the index
  // back.
  gFindDialogView = viewIndex;
  gDialogState.replaceVariant = isEditMode(this);
  int resource = gDialogState.replaceVariant ? kReplaceDialog : kFindDialog;
  HWND dialog = CreateDialogParamA(gInstanceHandle, MAKEINTRESOURCEA(resource), GetDesktopWindow(), findDialogProc, 0);
  if (dialog) return;
  gFindDialogView = -1;
  logError(0, "cannot create find dialog (%lu)", (unsigned long)GetLastError());
}

void View::refreshFindDialog() {
  if (!gFindDialog || gFindDialogView != viewIndex || gDialogState.replaceVariant) return;
  char find[kMaskChars + 1], path[kMaskChars + 1];
  GetDlgItemTextA(gFindDialog, kFindText, find, sizeof find);
  GetDlgItemTextA(gFindDialog, kPathText, path, sizeof path);
  bool ticked = IsDlgButtonChecked(gFindDialog, kFilteredBox) == BST_CHECKED;
  if (strcmp(find, state.findMask()) || strcmp(path, state.pathMask) || ticked != (filterMode != 0))
    SendMessageA(gFindDialog, kFindDialogRefresh, 0, 0);
}

INT_PTR CALLBACK findDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  // The handle is stored here and not by the creator, as the next test would otherwise reject the
  // initial message. Messages sent before WM_INITDIALOG are turned away.
  if (message == WM_INITDIALOG) gFindDialog = dialog;
  if (dialog != gFindDialog) return FALSE;
  View *view = servedView();
  if (!view) return FALSE;
  switch (message) {
    case WM_INITDIALOG:
      fillDialog(dialog, view, true);
      // FALSE tells Windows not to set the focus to a control.
      return FALSE;
    case kFindDialogRefresh:
      fillDialog(dialog, view, false);
      return TRUE;
    case WM_SETCURSOR:
      onHover(dialog, (HWND)wParam);
      return FALSE;
    case WM_CHAR:
      logMessage("dialog.wmchar");
      view->repaint(0);
      return TRUE;
    case WM_COMMAND:
      onCommand(dialog, view, LOWORD(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}
