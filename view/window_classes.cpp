/*
 * Registers the window classes, creates the view windows and routes their messages to the View
 * objects. The class name and instance handle must be set before registering and creating, since
 * createWindow looks its class up by gViewClassName. It then stores the View pointer in the
 * window's user data, where viewWndProc finds it for each message. The same procedure keeps the
 * clipboard chain intact: joinClipboardChain enters one view's window, chain changes update or
 * pass on the link, and destroying that window leaves the chain.
 */
#include "view/window_classes.h"

#include <cstdio>
#include <cstring>

#include "settings/config_file.h"
#include "settings/config_keywords.h"
#include "log/message_log.h"
#include "store/text_set.h"
#include "core/strings.h"
#include "view/master_frame.h"
#include "view/view.h"

char gViewClassName[kViewClassNameSize] = "Tarnwell";
HINSTANCE gInstanceHandle;
int gShowCommand = SW_SHOWNORMAL;
HWND gClipViewerWindow;
HWND gClipViewerNext;
MessageBoxHook gMessageBoxHook;
View *gLastCreatedView;
static char gStartupErrorText[4400];

int showMessageBox(HWND owner, const char *text, const char *caption, UINT type) {
  if (gMessageBoxHook) return gMessageBoxHook(owner, text, caption, type);
  return MessageBoxA(owner, text, caption, type);
}

void setViewClassName(const char *instanceId) {
  // The id is cut to 100 characters; with the 9 of the prefix and the final zero that makes 110,
  // which fits the buffer of 120.
  if (instanceId && *instanceId)
    snprintf(gViewClassName, sizeof gViewClassName, "Tarnwell_%.100s", instanceId);
  else
    strcopy(gViewClassName, "Tarnwell", sizeof gViewClassName);
}

static ATOM registerClass(HINSTANCE instance, WNDPROC procedure, HICON icon, const char *menu, const char *name) {
  WNDCLASSEXA windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  // Both flags make a change of width or height redraw the whole window.
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = procedure;
  windowClass.cbWndExtra = 16;
  windowClass.hInstance = instance;
  windowClass.hIcon = icon;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  windowClass.lpszMenuName = menu;
  windowClass.lpszClassName = name;
  return RegisterClassExA(&windowClass);
}

ATOM registerViewClass(HINSTANCE instance) {
  return registerClass(instance, viewWndProc, nullptr, nullptr, gViewClassName);
}

ATOM registerFrameClass(HINSTANCE instance) {
  return registerClass(instance, frameWndProc, LoadIcon(instance, MAKEINTRESOURCE(500)), "TarnMenu",
                       "TarnwellMasterFrame");
}

int setInstanceHandle(HINSTANCE instance, int showCommand) {
  gInstanceHandle = instance;
  gShowCommand = showCommand;
  return 1;
}

static void leaveClipboardChain(HWND hwnd) {
  // A next window that no longer exists must not be handed on as the successor. Clearing both
  // handles afterwards lets joinClipboardChain run again.
  if (gClipViewerNext && !IsWindow(gClipViewerNext)) gClipViewerNext = nullptr;
  ChangeClipboardChain(hwnd, gClipViewerNext);
  gClipViewerWindow = gClipViewerNext = nullptr;
  gClipAutomation.reset();
  logMessage("[note] clipboard automation deactivated");
  logMessage("event receiver view was closed.");
}

// wParam is the window leaving the chain, lParam the one after it. If our next window A leaves and
// B follows it, our link becomes B; if another window leaves, the message goes on to the next one,
// which may hold the link concerned.
static void followChainChange(UINT message, WPARAM wParam, LPARAM lParam) {
  if ((HWND)wParam == gClipViewerNext) {
    gClipViewerNext = (HWND)lParam;
    if (gVerbose.trace) logMessage("[blue] clip chain changed, next=%lxh", (unsigned long)(uintptr_t)lParam);
  } else if (gClipViewerNext) {
    if (IsWindow(gClipViewerNext)) {
      if (gVerbose.trace) logMessage("[blue] clip chain changed, forwarding message");
      SendMessageA(gClipViewerNext, message, wParam, lParam);
    } else {
      if (gVerbose.trace) logMessage("[blue] clip chain changed, next window was closed");
      gClipViewerNext = nullptr;
    }
  }
}

LRESULT CALLBACK viewWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null for messages sent while CreateWindowExA is still running, so these go to DefWindowProcA.
  View *view = reinterpret_cast<View *>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (message == WM_DESTROY && hwnd == gClipViewerWindow) leaveClipboardChain(hwnd);
  if (message == WM_CHANGECBCHAIN) followChainChange(message, wParam, lParam);
  if (view) return view->onMessage(hwnd, message, wParam, lParam);
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

int joinClipboardChain() {
  // Already in the chain: joining twice would lose the real next window, so this counts as
  // success.
  if (gClipViewerWindow) return 0;
  if (gViewCount <= 0) return logError(0, "int. #161291") + 9;
  if (!gViewTable[1]) return logError(0, "int. #161292") + 9;
  if (!gViewTable[1]->hwnd) return logError(0, "int. #161293") + 9;
  // Set before the call, because SetClipboardViewer can send messages to this window before it
  // returns.
  gClipViewerWindow = gViewTable[1]->hwnd;
  gClipViewerNext = SetClipboardViewer(gClipViewerWindow);
  if (gVerbose.trace)
    logMessage("[blue] clipviewer set, next=%lxh, own=%lxh", (unsigned long)(uintptr_t)gClipViewerNext,
               (unsigned long)(uintptr_t)gClipViewerWindow);
  else
    logMessage("listening for clipboard changes.");
  return 0;
}

int reportStartupError(const char *text, int code) {
  // Text too long for the buffer is cut at the end, which drops the status code first.
  snprintf(gStartupErrorText, sizeof gStartupErrorText, "%s\n\nstatus code : %d", text, code);
  showMessageBox(nullptr, gStartupErrorText, "startup error", MB_OK);
  return 0;
}

void View::repaint(int) {
  if (hiddenByMaximize || !hwnd) return;
  // FALSE leaves the background unerased, and UpdateWindow paints at once instead of waiting for
  // the message queue.
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateWindow(hwnd);
  startMouseSettleTimer();
}

// The margins are those of the window style chosen here, so the inner size is measured
// against them.
int View::createWindow(HWND parent, int x, int y, int w, int h) {
  if (gConfigFile.instanceName[0])
    setTitle(false, "%.100s_%lu", gConfigFile.instanceName, (unsigned long)(viewIndex + 1));
  else if (viewIndex > 0)
    setTitle(false, "tarn_%lu", (unsigned long)(viewIndex + 1));
  else
    setTitle(false, "tarn");
  if (textSet != &gTextSet) attachTextSet(&gTextSet);
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
  // Only a window without a parent sets the margins; a child leaves them as they are.
  if (!parent) {
    gViewMarginX = gIsolatedMode ? 20 : 0;
    gViewMarginY = gIsolatedMode ? 40 : 0;
    style = gIsolatedMode ? WS_OVERLAPPEDWINDOW : WS_POPUP;
  }
  setRect(x, y, w, h);
  snprintf(numberText, sizeof numberText, "%u", (unsigned)(viewIndex + 1));
  hwnd = CreateWindowExA(0, gViewClassName, title, style, winX, winY, winW, winH, parent, nullptr, gInstanceHandle,
                         nullptr);
  if (!hwnd) return 9;
  // Must come before ShowWindow, or the first size and paint messages would miss onMessage.
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  updateCellMetrics(nullptr, 3106);
  ShowWindow(hwnd, gShowCommand);
  if (parent) SetFocus(hwnd);
  setActive(true);
  gLastCreatedView = this;
  repaint(0);
  return 0;
}
