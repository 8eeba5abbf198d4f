/*
 * Builds text stores of generated files, opens views over them with or without a window, and
 * drives those views through messages, keys, dialogs and the clipboard. Both ways of opening a
 * view close the earlier views first and refill the one shared store, so a view from an earlier
 * call must not be used afterwards. The waiting helpers share one message loop on the test's own
 * thread. The dialog, clipboard and key helpers keep their request in globals, because their
 * callbacks get no context, so each serves one request at a time.
 */
#include "tests/interact/view_search_testing.h"

#include <cstdio>

#include "core/numbers.h"
#include "settings/clipboard_holder.h"
#include "settings/config_keywords.h"
#include "store/text_set.h"
#include "store/busy_mode.h"
#include "view/master_frame.h"

std::vector<TestFile> makeFiles(int files, int linesPerFile, const std::function<bool(int, int)> &marks) {
  std::vector<TestFile> out;
  for (int f = 0; f < files; f++) {
    TestFile file;
    file.name = "dir\\file" + std::to_string(f) + ".txt";
    for (int j = 0; j < linesPerFile; j++)
      file.lines.push_back(marks(f, j) ? "line " + std::to_string(j) + " has a hit here" : "plain line " +
                                                                                             std::to_string(j));
    out.push_back(file);
  }
  return out;
}

// The collection header is block 0 with two lines; each file block holds its prefix line, its
// name line, its lines and an empty line.
int globalLineOf(int, int linesPerFile, int f, int j) { return 2 + f * (linesPerFile + 3) + 2 + j; }

View *windowlessView(const std::vector<TestFile> &files) {
  closeViews();
  fillStore(gTextSet, files);
  View *view = new View();
  view->attachTextSet(&gTextSet);
  uint8_t inUse = 0, onNameLine = 0;
  gTextSet.linePrefix(&inUse, &onNameLine);
  view->setPrefixFlags(inUse, onNameLine);
  view->viewIndex = 0;
  // No frame inserts this view, so its table entry and the count are set by hand. The table starts
  // at 1 while viewIndex starts at 0.
  gViewTable[1] = view;
  gViewCount = 1;
  return view;
}

View *framedView(const std::vector<TestFile> &files) {
  closeViews();
  fillStore(gTextSet, files);
  registerTestClasses();
  gStartMasterMode = 1;
  gMasterFrame.initArea();
  gMasterFrame.setArea(40, 40, 900, 700, 20, false);
  return gMasterFrame.insertView(0);
}

void closeViews() {
  clearBusy();
  clearFrame();
}

// Pumps until the condition becomes true. The condition is tested before every message, so nothing
// is dispatched once it holds. The bound is looked at only between messages and cannot cut a long
// handler short.
static bool pumpWhile(HWND window, UINT first, UINT last, const std::function<bool()> &condition, int boundMs) {
  DWORD start = GetTickCount();
  while (!condition()) {
    if ((int)(GetTickCount() - start) > boundMs) return false;
    MSG message;
    if (PeekMessageA(&message, window, first, last, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    } else {
      Sleep(5);
    }
  }
  return true;
}

bool pumpUntil(const std::function<bool()> &condition, int boundMs) {
  return pumpWhile(nullptr, 0, 0, condition, boundMs);
}

bool pumpTimersUntil(HWND window, const std::function<bool()> &condition, int boundMs) {
  // A thread timer's messages belong to no window, so the one set by cancelNextDialog is not
  // served while a window's timers are pumped here.
  return pumpWhile(window, WM_TIMER, WM_TIMER, condition, boundMs);
}

void typeText(View *view, const char *text) {
  // Sent, not posted, so each character is handled before the next. The cast keeps characters
  // above 127 from turning negative.
  for (const char *p = text; *p; p++) SendMessageA(view->hwnd, WM_CHAR, (unsigned char)*p, 1);
}

std::vector<std::string> listEntries(View *view) {
  std::vector<std::string> out;
  for (int i = 0; i < view->filteredCount; i++) out.push_back(view->filteredLines[i]);
  return out;
}

static const char *gDialogToCancel;
static bool gDialogCancelled;

static void CALLBACK cancelDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = FindWindowA("#32770", gDialogToCancel);
  if (!dialog) return;
  // The timer ticks until the dialog exists. It is stopped before the command is sent, so that no
  // later tick cancels another dialog.
  KillTimer(nullptr, timer);
  gDialogCancelled = true;
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

void cancelNextDialog(const char *caption) {
  gDialogToCancel = caption;
  gDialogCancelled = false;
  SetTimer(nullptr, 0, 30, cancelDialog);
}

bool cancelledDialogSeen() { return gDialogCancelled; }
static HWND gClipboardWindow;

void clipboardOwnedBy(HWND window) {
  gClipboardWindow = window;
  gClipboardHolder.owner = nullptr;
  if (window) gClipboardHolder.owner = [] { return gClipboardWindow; };
}

std::string clipboardText() {
  std::string text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    // The memory belongs to the clipboard, so the text is copied before closing.
    if (const char *locked = static_cast<const char *>(GlobalLock(data))) text = locked;
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

namespace {

View *gSearchingView;
bool gKeyPressed;
int gReadsBeforeKey;

int64_t clockThatPressesAKey() {
  // Reads count only while searchProgress is 2, since the tests before the decrement cut it off.
  // With reads = 3 the third such read presses the key.
  if (gSearchingView && gSearchingView->searchProgress == 2 && !gKeyPressed && --gReadsBeforeKey <= 0) {
    gKeyPressed = true;
    INPUT key[2] = {};
    key[0].type = key[1].type = INPUT_KEYBOARD;
    key[0].ki.wVk = key[1].ki.wVk = VK_F24;
    key[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, key, sizeof key[0]);
  }
  return gTestNow += 60;
}

}  // namespace

void pressKeyDuringSearch(View *view, int reads) {
  gSearchingView = view;
  gKeyPressed = false;
  gReadsBeforeKey = reads;
  gTickSource = clockThatPressesAKey;
}

bool keyPressedDuringSearch() { return gKeyPressed; }

// The clock stays installed and goes on stepping by 60, but without the pointer it no longer looks
// into a view that may be closed.
void stopPressingKeys() { gSearchingView = nullptr; }
