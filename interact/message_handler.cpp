// Every message of a view window: what a view answers while a load runs, the modifier keys
// sampled once per message, the count of messages in progress per view, and the dispatch of
// keys, timers, window, clipboard and private messages.
#include "interact/message_handler.h"

#include <windows.h>

#include "settings/clipboard_holder.h"
#include "settings/config_file.h"
#include "log/message_log.h"
#include "core/numbers.h"
#include "interact/find_dialog.h"
#include "core/host_callbacks.h"
#include "interact/mask_input.h"
#include "interact/view_activation.h"
#include "interact/view_timers.h"
#include "store/busy_mode.h"
#include "view/master_frame.h"
#include "view/view.h"
#include "view/view_hooks.h"
#include "view/window_classes.h"

// Passes each window message through a fixed series of gates: session end, the file monitor's
// timer during a load, messages of views that are not loading, and then either onBusyMessage or
// the normal switch. The modifier globals are sampled just before those last two, so the key and
// mouse handlers can read them instead of asking Windows again. Only the normal path enters the
// view in gWorkers, through MessageNestingGuard, and WM_DESTROY relies on that count. Clipboard
// changes do no work of their own here: they arm a timer and are passed to the next viewer.
uint8_t gShiftDown, gCtrlDown, gAltDown;
int32_t gLastKeyCode;
View *gActiveView;
View *gLastMouseView;
int32_t gInClipboardChange;

namespace {

const UINT kNextSearchDelayMessage = WM_USER + 0x100;
const UINT kSequenceOptionMessage = WM_USER + 0x101;
const UINT kRecomposeMessage = WM_USER + 0x102;
const UINT kNothingMessage = WM_USER + 0x103;
const UINT kActivateMessage = WM_USER + 0x104;
const UINT kIdleHookMessage = WM_USER + 0x106;
const UINT kClipAutomationMessage = WM_USER + 0x10E;
const int kCloseViewCommand = 105;
const int kMinMonitorPeriod = 200;

// The high bit of GetKeyState means held down; the low bit is the toggle state and must not count.
bool keyHeld(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// Double-click messages are not in the list: onLeftUp recognizes a double click from the time and
// place of two releases.
bool isMouseMessage(UINT message) {
  switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MOUSEWHEEL:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP:
      return true;
    default:
      return false;
  }
}

bool isKeyMessage(UINT message) {
  return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR || message == WM_SYSKEYDOWN ||
         message == WM_SYSKEYUP || message == WM_SYSCHAR;
}

}  // namespace

void sampleModifierKeys() {
  gShiftDown = keyHeld(VK_SHIFT);
  gCtrlDown = keyHeld(VK_CONTROL);
  gAltDown = keyHeld(VK_MENU);
  // Windows reports AltGr as CTRL plus ALT, so ALT wins: with both held gCtrlDown is 0 and
  // gAltDown 1, and CTRL branches are not taken.
  if (gAltDown) gCtrlDown = 0;
}

LRESULT View::onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A view of its own on the desktop hears the session's end itself, during a load too.
  if (message == WM_ENDSESSION) {
    // wParam is zero when the session end was called off, and then nothing is saved.
    if (wParam) gViewHooks.saveAtSessionEnd();
    return 0;
  }
  bool busy = gBusyKind.load(std::memory_order_relaxed) != 0;
  // Tested before the loading view is looked up, so the timer is renewed for whichever view owns
  // it. SetTimer with the same id replaces the running timer and takes up the current interval.
  if (busy && message == WM_TIMER && wParam == kTimerFileMonitor) {
    int period = gConfigFile.fileMonitorInterval;
    if (fileMonitorOn && period >= kMinMonitorPeriod)
      SetTimer(window, kTimerFileMonitor, period, nullptr);
    else
      logMessage("[note] monitor stopped during reload.");
    return DefWindowProcA(window, message, wParam, lParam);
  }
  View *loading = gBusyView.load(std::memory_order_relaxed);
  // Other views get default processing only. When busy is set but no view is recorded, the test
  // fails and each view goes on to onBusyMessage.
  if (busy && loading && loading != this) return DefWindowProcA(window, message, wParam, lParam);
  int originX = textLeft, originY = textTop;
  sampleModifierKeys();
  if (busy) return onBusyMessage(window, message, wParam, lParam, originX, originY);
  // Counts this message until the function returns by whatever path. A message nested in a dialog
  // raises the view's count from 1 to 2 and takes it back to 1; the entry goes away with the
  // outermost one.
  MessageNestingGuard guard(this);
  switch (message) {
    case WM_DESTROY:
      closeFindDialog();
      // The guard has already entered this view, so a map size of 1 means that no other view is
      // inside its handler.
      waitWhileBusy(this, "exit");
      PostQuitMessage(0);
      return 0;
    case WM_MOVE:
    case WM_SIZE:
      if (!moving) {
        updateRectFromWindow(!gMasterFrame.isMasterMode());
        recomposeAndRepaint(24101);
      }
      return 0;
    case WM_ACTIVATE:
      // The low word holds the activation state; the high word only tells whether the window is
      // minimized.
      onActivate(LOWORD(wParam) != 0, false);
      return 0;
    case WM_MOUSEACTIVATE:
      return activateByClick();
    case WM_CANCELMODE:
      if (gConfigFile.linuxMode) {
        bool wasActive = active;
        setActive(false);
        traceActivation(this, false, "wcm");
        tooltipText[0] = 0;
        if (wasActive) repaint(0);
      }
      return 0;
    case WM_SETCURSOR:
      updateCursor();
      // A nonzero answer stops further cursor processing, which would otherwise put the class
      // cursor back.
      return 1;
    case WM_ACTIVATEAPP:
      autoReloadOnActivate(LOWORD(wParam) != 0);
      return 0;
    case WM_WINDOWPOSCHANGING:
    case WM_ENTERSIZEMOVE:
    case kNothingMessage:
    case kIdleHookMessage:
    case kClipAutomationMessage:
      return 0;
    case WM_PAINT:
      paint(window, originX, originY);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) != kCloseViewCommand) break;
      // DestroyWindow sends WM_DESTROY before it returns, so that case runs nested in this one;
      // gWorkers still holds one entry for the view, now with count 2.
      DestroyWindow(window);
      return 0;
    case WM_TIMER:
      onTimer((int)wParam);
      return 0;
    case WM_EXITSIZEMOVE:
      logMessage("[blue] area %ld:%ld:%ld:%ld:%ld", (long)gMasterFrame.areaX, (long)gMasterFrame.areaY,
                 (long)gMasterFrame.areaWidth, (long)gMasterFrame.areaHeight, (long)gMasterFrame.areaExtra);
      if (updateRectFromWindow(!gMasterFrame.isMasterMode()))
        showBlueMessage("Window Creation Area was changed.", false, false);
      recomposeAndRepaint(24101);
      return 0;
    case WM_DRAWCLIPBOARD:
      onClipboardChange(wParam, lParam);
      return 0;
    case kNextSearchDelayMessage:
      // Stays in force for later arming: with 50 here, restartSearchTimer waits 50 ms after a
      // typed key but 100 ms after other causes.
      gNextSearchDelay = (int32_t)lParam;
      return 0;
    case kSequenceOptionMessage:
      searchOptions.wordSequence = (uint8_t)lParam;
      return 0;
    case kRecomposeMessage:
      recomposeAndRepaint(24101);
      return 0;
    case kActivateMessage:
      logMessage("ext. activate %d", (int)wParam);
      activate((uint8_t)wParam != 0);
      return 0;
    default:
      if (isKeyMessage(message)) return onKeyInput(window, message, wParam, lParam);
      if (isMouseMessage(message)) return onMouseInput(window, message, wParam, lParam, originX, originY);
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// While a load runs the loading view only paints, stops the load on Escape or on its stop
// button, and follows activation; every message then also gets default processing.
LRESULT View::onBusyMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int originX, int originY) {
  switch (message) {
    case WM_KEYUP:
      if (wParam == VK_ESCAPE && closeOrExit(0)) return 0;
      break;
    case WM_PAINT:
      paint(window, originX, originY);
      break;
    case WM_LBUTTONDOWN:
      // The casts to short keep client coordinates signed, since a point left of or above the
      // client area is negative. The press only raises the flag and does not wait for the load to
      // end.
      if (hitButton(&stopButtonRect, (short)LOWORD(lParam), (short)HIWORD(lParam), false))
        gAbortFlag.store(true, std::memory_order_relaxed);
      break;
    case WM_ACTIVATE: {
      bool wasActive = active, on = LOWORD(wParam) != 0;
      setActive(on);
      traceActivation(this, on, "lp");
      // Losing activation leaves gActiveView as it was, so it names the last view activated, not
      // necessarily an active one.
      if (on) gActiveView = this;
      if (wasActive != on) repaint(0);
      break;
    }
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Clipboard automation is fed by the first view only, and never by the program's own writes;
// the notification always travels on along the viewer chain.
void View::onClipboardChange(WPARAM wParam, LPARAM lParam) {
  if (gVerbose.trace) logMessage("received drawclip, phase=%ld", (long)gClipboardHolder.ownWrites);
  // SendMessageA below can let another clipboard message in before it returns. That one is logged
  // and dropped here, without being forwarded, which keeps the handler from nesting.
  if (gInClipboardChange) {
    logError(0, "too many clip messages, skipping");
    return;
  }
  gInClipboardChange = 1;
  int64_t deadline = gClipboardHolder.ownWriteDeadline;
  if (deadline > 0 && getTickCount64() < deadline) {
    if (gVerbose.trace) logMessage("ignoring clip event after own write");
  } else if (gConfigFile.startupFinished && viewIndex == 0 && !gClipboardHolder.ownWrites &&
             gClipboardHolder.hasText()) {
    // Each change restarts the delay, so several quick copies lead to one timer event after the
    // last. With a delay of zero or less the timer is only stopped.
    KillTimer(hwnd, kTimerClipboard);
    if (gConfigFile.clipDelayCurrent > 0) SetTimer(hwnd, kTimerClipboard, gConfigFile.clipDelayCurrent, nullptr);
  }
  if (gClipViewerNext) {
    // The next viewer may have closed without leaving the chain; its handle is then forgotten, so
    // later changes skip the forwarding.
    if (IsWindow(gClipViewerNext)) {
      if (gVerbose.trace)
        logMessage("[blue] forwarding clip change to %lxh", (unsigned long)(uintptr_t)gClipViewerNext);
      SendMessageA(gClipViewerNext, WM_DRAWCLIPBOARD, wParam, lParam);
    } else {
      if (gVerbose.trace) logMessage("[blue] next clipviewer window was closed");
      gClipViewerNext = nullptr;
    }
  }
  gInClipboardChange = 0;
}
