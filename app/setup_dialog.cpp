/*
 * Runs the setup dialog as a modal window over one static record. SetupDialog::show clears the
 * record, publishes it through gSetupDialog and blocks until close ends the dialog; meanwhile
 * dialogProc hands messages to onMessage and then to onExtraMessage. A used control stores its
 * value in gConfigTable, runAction acts on it, and a true result refills the controls from the
 * table. Work put off until the dialog is gone is noted in closeAction and targetPath, which
 * afterClose reads. The text buffer is shared scratch space, overwritten by storeText, showInfo
 * and keyTesterInit.
 */
#include "app/setup_dialog.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "settings/config_file.h"
#include "settings/config_table.h"
#include "log/message_log.h"
#include "log/timing.h"
#include "core/numbers.h"
#include "core/strings.h"
#include "interact/find_dialog.h"
#include "view/view.h"
#include "view/window_classes.h"

SetupDialog *gSetupDialog;
int32_t gSetupPage = 1;

namespace {

SetupDialog gSetupDialogRecord;

const int kHoverHelpMs = 2000;
const int kConfigPathRow = 108;
const int kConfigPathCaptionRow = 107;
const int kConfigEditButton = 109;
const int kDesktopIconButton = 132;

const char kEditTip[] =
    "edit the config file with notepad. you may also right-click on the setup button to edit the config file "
    "instantly. you may also edit the file outside tarn by loading it with a different editor. ";
const char kCreateTip[] =
    "create config file at suggested path.\n\nSHIFT or CONTROL click on this button\nto create the config in your "
    "Documents folder instead.\n";

// Sets a control's text only when it differs, so that a refill neither moves the caret of the
// field being typed in nor sends a change for an unchanged text.
void setControlText(HWND control, const char *text) {
  char current[kSetupTextSize];
  GetWindowTextA(control, current, sizeof current);
  if (strcmp(current, text)) SetWindowTextA(control, text);
}

}  // namespace

// Besides returning the path, this updates the caption row, the edit button's label and its
// tooltip in the table. It must therefore run before those rows are drawn. The result is an empty
// text, not null, when no path is found.
const char *ConfigTable::configPathCaption() {
  bool exists = false;
  const char *path = gConfigFile.locate(false, &exists);
  setString(kConfigPathCaptionRow, exists ? "current path:" : "suggested path:");
  row(kConfigEditButton)->label = exists ? "edit" : "create";
  setTooltip(kConfigEditButton, exists ? kEditTip : kCreateTip);
  return path ? path : "";
}

bool isSetupDialogOpen() { return gSetupDialog != nullptr; }

// A page outside 1..5, such as the -1 from openSetup, leaves gSetupPage alone, so the page shown
// last comes up again.
int openSetupPage(View *view, int page) {
  // A refused opening keeps the page remembered for the open dialog.
  if (!isSetupDialogOpen() && page >= 1 && page <= kSetupPages) gSetupPage = page;
  return gSetupDialogRecord.show(view);
}

void enableDialogItem(HWND dialog, int id, bool on) {
  if (HWND control = GetDlgItem(dialog, id)) EnableWindow(control, on);
}

int View::openSetup() {
  if (isSetupDialogOpen()) {
    showMessage("Setup dialog is already open.", false, false);
    return 9;
  }
  return openSetupPage(this, -1);
}

int View::openLoadOptions() {
  if (isSetupDialogOpen()) {
    showMessage("Setup dialog is already open.", false, false);
    return 9;
  }
  return openSetupPage(this, 2);
}

int SetupDialog::show(View *view) {
  if (gSetupDialog) return logError(0, "Dialog already open, please close first") + 9;
  // Clears the closeAction and targetPath of the previous opening. It has to follow the check
  // above, or a second call would wipe the record of the dialog that is still open.
  memset(this, 0, sizeof *this);
  templateId = kSetupDialogTemplate;
  owner = view;
  infoField = -1;
  // Must be set before the dialog is created: dialogProc finds the record only through this
  // pointer, and WM_INITDIALOG arrives before DialogBoxParamA returns.
  gSetupDialog = this;
  HINSTANCE instance = gInstanceHandle ? gInstanceHandle : GetModuleHandleA(nullptr);
  INT_PTR result =
      DialogBoxParamA(instance, MAKEINTRESOURCEA(templateId), view ? view->hwnd : nullptr, dialogProc, 0);
  // Cleared before afterClose, so its actions run with isSetupDialogOpen false and a new dialog
  // could be opened.
  gSetupDialog = nullptr;
  window = nullptr;
  // SetupDialog::close ends the dialog with 0, so -1 stands for a dialog that could not be
  // created.
  if (result == -1) return logError(0, "cannot open the setup dialog (%lu)", GetLastError()) + 9;
  afterClose(view);
  return 0;
}

// The window handle is taken from the first message, since the handlers need it before
// DialogBoxParamA returns. Only the result of onMessage goes back to Windows. The order matters at
// WM_INITDIALOG: showPage blanks the page's information field first, and keyTesterInit writes its
// text afterwards.
INT_PTR CALLBACK SetupDialog::dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  SetupDialog *dialog = gSetupDialog;
  if (!dialog) return TRUE;
  if (!dialog->window) dialog->window = window;
  INT_PTR result = dialog->onMessage(message, wParam, lParam);
  dialog->onExtraMessage(message, wParam, lParam);
  return result;
}

INT_PTR SetupDialog::onMessage(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      fillControls();
      showPage(gSetupPage);
      placeDialogNearView(window);
      initialised = 1;
      return FALSE;  // the page has set the focus
    case WM_COMMAND:
      onControl(LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_SETCURSOR:
      expireInfo();
      // Over the dialog's own background no control is hovered; forgetting the last one lets its
      // help appear again on the next visit.
      if ((HWND)wParam == window)
        hoverId = 0;
      else
        showHoverHelp((HWND)wParam);
      return FALSE;
    case WM_MOUSEMOVE:
      expireInfo();
      return FALSE;
    default:
      return FALSE;
  }
}

// Page buttons are handled before the table lookup, so they never reach runAction: id 103 shows
// page 3. For the rest, the row's type decides which notification counts, and the value is stored
// before the action runs, so the action already finds the new value in the table.
bool SetupDialog::onControl(int id, int notification) {
  if (id == IDCANCEL) {
    close();
    return false;
  }
  if (id > kSetupPageButton && id <= kSetupPageButton + kSetupPages) {
    showPage(id - kSetupPageButton);
    return false;
  }
  SettingRow *row = gConfigTable.row(id, true);
  if (!row) return false;
  int state = 0;
  if (row->type == kSettingText) {
    if (notification != EN_CHANGE || !storeText(id)) return false;
  } else if (row->type == kSettingSwitch || row->type == kSettingButton) {
    if (notification != BN_CLICKED) return false;
    if (row->type == kSettingSwitch) {
      state = IsDlgButtonChecked(window, id) == BST_CHECKED;
      gConfigTable.setInt(id, state);
    }
  } else {
    return false;
  }
  bool changed = runAction(id, state);
  // The action has only noted what to do; closing here lets show return and afterClose carry it
  // out. No refill is needed then.
  if (closeAction) {
    close();
  } else if (changed) {
    fillControls();
    SetForegroundWindow(window);
  }
  return changed;
}

// A field's whole text up to the row's maximum length becomes the row's value; fields that
// only show a value (read-only) are never read back.
bool SetupDialog::storeText(int id) {
  HWND control = GetDlgItem(window, id);
  if (!control || (GetWindowLongA(control, GWL_STYLE) & ES_READONLY)) return false;
  int maxLength = 0;
  const char *value = gConfigTable.getStringBuffer(id, &maxLength);
  if (!value) return false;
  GetWindowTextA(control, text, sizeof text);
  // The control may hold more than the row can take: with a maximum of 5, "abcdefg" is stored as
  // "abcde".
  if (maxLength < (int)sizeof text) text[maxLength] = 0;
  // An unchanged text ends here. When a refill writes a row's value back into its field, the
  // EN_CHANGE this raises therefore runs no action and starts no further refill.
  if (!strcmp(text, value)) return false;
  return gConfigTable.setString(id, text) == 0;
}

void SetupDialog::close() {
  KillTimer(window, kSetupKeyTimer);
  KillTimer(window, kSetupMaskTimer);
  // EndDialog only marks the dialog for closing; the window lives until the dialog procedure
  // returns, so the rest of the current message is still handled.
  EndDialog(window, 0);
  applyHistoryDepth();
}

void SetupDialog::fillControls() {
  // The path's captions and the edit button follow whether the file exists now.
  gConfigTable.configPathCaption();
  // The information field is left out, so a hint that an action has just shown survives the refill
  // after it. During the first fill infoField is still -1 and nothing is skipped.
  for (int id = kSettingFirstId; id <= kSettingLastId; id++)
    if (id != infoField) fillControl(id);
}

void SetupDialog::fillControl(int id) {
  HWND control = GetDlgItem(window, id);
  SettingRow *row = gConfigTable.row(id, true);
  if (!control || !row) return;
  char number[64];
  switch (row->type) {
    case kSettingText:
      setControlText(control, id == kConfigPathRow ? gConfigTable.configPathCaption() : gConfigTable.getString(id));
      break;
    case kSettingSwitch:
      CheckDlgButton(window, id, row->value ? BST_CHECKED : BST_UNCHECKED);
      break;
    case kSettingNumber:
      snprintf(number, sizeof number, "%d", (int)row->value);
      setControlText(control, number);
      break;
    case kSettingList: {
      // A font list shows its character height.
      int height = gConfigTable.getListItem(id, 1);
      // A height of 16 shows as "16 px"; zero or less leaves the field blank.
      if (height > 0)
        snprintf(number, sizeof number, "%d px", height);
      else
        number[0] = 0;
      setControlText(control, number);
      break;
    }
    case kSettingButton:
      setControlText(control, row->label);
      break;
    default:
      break;
  }
  // Evaluated on each refill, so a row whose grey flag an action changed follows at once, provided
  // that action returned true.
  bool enabled = !(row->flags & kSettingGreyed) && !(id == kDesktopIconButton && gConfigFile.linuxMode);
  EnableWindow(control, enabled);
}

// Shows one page by hiding the rows of the others, and finds that page's information field on the
// way. An invalid number falls back to page 1.
void SetupDialog::showPage(int page) {
  if (page < 1 || page > kSetupPages) page = 1;
  infoField = -1;
  for (int id = kSettingFirstId; id <= kSettingLastId; id++) {
    SettingRow *row = gConfigTable.row(id, true);
    HWND control = GetDlgItem(window, id);
    // Rows with a page below 1 belong to no single page and keep their visibility.
    if (!control || row->page < 1) continue;
    ShowWindow(control, row->page == page ? SW_SHOW : SW_HIDE);
    if (row->page == page && (row->flags & kSettingInfoField)) infoField = id;
  }
  if (infoField > 0) SetDlgItemTextA(window, infoField, "");
  // The text of the old page is gone, so its expiry and hover state go too; otherwise a leftover
  // timed text would still block hover help here.
  infoExpiry = 0;
  infoShown = 0;
  hoverId = 0;
  SetFocus(GetDlgItem(window, kSetupPageButton + page));
  gSetupPage = page;
}

// The result is formatted into the shared text buffer, so no argument may point into it. With ms
// at 0 the text has no expiry, but hover help may replace it at once.
void SetupDialog::showInfo(int ms, const char *format, ...) {
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (infoField > 0) SetDlgItemTextA(window, infoField, text);
  infoExpiry = ms > 0 ? getTickCount64() + ms : 0;
  infoShown = ms > 0;
  hoverId = 0;
}

// The help of the control under the mouse, unless a timed text is on display; it goes with
// the next mouse move two seconds later, and comes again only over another control.
void SetupDialog::showHoverHelp(HWND control) {
  int id = GetDlgCtrlID(control);
  if (infoShown || infoField < 0 || id == hoverId) return;
  SettingRow *row = gConfigTable.row(id, true);
  if (!row || !row->tooltip || !row->tooltip[0]) return;
  SetDlgItemTextA(window, infoField, row->tooltip);
  hoverId = id;
  // infoShown stays 0 for hover help, so moving to another control replaces the text without
  // waiting for the two seconds.
  infoExpiry = getTickCount64() + kHoverHelpMs;
}

// There is no timer behind this: it runs on mouse messages, so an expired text stays until the
// mouse moves. hoverId is kept, which stops the same control's help from returning straight away.
void SetupDialog::expireInfo() {
  if (!infoExpiry || getTickCount64() < infoExpiry) return;
  infoExpiry = 0;
  infoShown = 0;
  if (infoField > 0) SetDlgItemTextA(window, infoField, "");
}

// closeAction and targetPath are still valid here, because the record is cleared only by the next
// show.
void SetupDialog::afterClose(View *view) {
  if (!view) return;
  switch (closeAction) {
    case kSetupCloseEditConfig:
      view->editConfigFile();
      break;
    case kSetupCloseCreateSuggested:
      // The next search for the configuration file finds the new one where it was suggested.
      if (view->createConfigFile(targetPath) == 0) gConfigFile.setPath("");
      break;
    case kSetupCloseCreateChosen:
      view->createConfigFile(targetPath);
      break;
    default:
      break;
  }
}

// The second handler: the key and mouse tester of the first page, and the count of files
// that the auto-reload mask selects.
INT_PTR SetupDialog::onExtraMessage(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      keyTesterInit();
      return FALSE;
    case WM_TIMER:
      if (wParam == kSetupKeyTimer) {
        onKeyTimer();
      } else if (wParam == kSetupMaskTimer) {
        // Windows timers repeat, so this one is stopped first to count once per change of the
        // mask.
        KillTimer(window, kSetupMaskTimer);
        int count = owner ? owner->fileMaskMatches(gConfigTable.autoReloadMask()) : 0;
        if (count)
          showInfo(10000, "%ld files selected for autoreload checking.", (long)count);
        else
          showInfo(10000, "no files selected. type exact beginnings of paths of loaded files.");
      }
      return TRUE;
    default:
      return onMouseMessage(message, wParam);
  }
}

// Formats into its own buffer, not the shared one, and cuts lines at 199 characters.
void SetupDialog::writeTesterText(const char *format, ...) {
  char line[200];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  SetDlgItemTextA(window, kSetupInfoField, line);
}

void SetupDialog::keyTesterInit() {
  const char *pathVariable = getenv("PATH");
  int used = snprintf(text, sizeof text, "the %s contains:\n",
                      gConfigFile.linuxMode ? "WINE PATH (not Linux shell path)" : "PATH");
  strcopy(text + used, pathVariable ? pathVariable : "", (int)sizeof text - used);
  // Starts behind the heading, at the offset snprintf returned, and turns the separators between
  // the folders into spaces.
  for (char *p = text + used; *p; p++)
    if (*p == ';') *p = ' ';
  SetDlgItemTextA(window, kSetupInfoField, text);
  SetTimer(window, kSetupKeyTimer, 200, nullptr);
}

void SetupDialog::onKeyTimer() {
  // Polls the current key state, where bit 0x8000 means held down. With several keypad keys held,
  // the highest digit is reported.
  for (int digit = 9; digit >= 0; digit--)
    if (GetAsyncKeyState(VK_NUMPAD0 + digit) & 0x8000) {
      writeTesterText("Numeric Keypad %u detected.", (unsigned)digit);
      return;
    }
}

bool SetupDialog::onMouseMessage(UINT message, WPARAM wParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
      if (GetAsyncKeyState(VK_NUMPAD0) & 0x8000)
        writeTesterText("Numeric Keypad %u and left mouse button pressed.", 0u);
      else
        writeTesterText("Left mouse button pressed.");
      return true;
    case WM_LBUTTONUP:
      writeTesterText("Left mouse button released.");
      return true;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      writeTesterText(message == WM_RBUTTONDOWN ? "Right mouse button pressed." : "Right mouse button released.");
      return true;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      writeTesterText(message == WM_MBUTTONDOWN ? "Middle mouse button pressed." : "Middle mouse button released.");
      return true;
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP:
      // For the extra buttons the high word of wParam holds the button's number, 1 or 2.
      writeTesterText("Extra button no. %lu %s", (unsigned long)HIWORD(wParam),
                      message == WM_XBUTTONDOWN ? "pressed" : "released");
      return true;
    default:
      return false;
  }
}
