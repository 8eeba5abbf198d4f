// The view window procedure's clipboard-viewer bookkeeping, the message names and the
// start-up error box.
#include <gtest/gtest.h>

#include "settings/config_keywords.h"
#include "tests/view/view_testing.h"
#include "view/master_frame.h"
#include "view/view.h"
#include "view/window_classes.h"

namespace {

// An unknown number gives "?", an unknown name gives 0. As 0 is also the number of WM_NULL, that
// result alone does not tell the two apart.
TEST(MessageNames, BothWays) {
  EXPECT_STREQ("WM_LBUTTONDOWN", wmNameOf(0x0201));
  EXPECT_STREQ("WM_NULL", wmNameOf(0));
  EXPECT_STREQ("WM_USER", wmNameOf(0x400));
  EXPECT_STREQ("?", wmNameOf(0x7777));
  EXPECT_EQ(0x0113u, wmIdOf("WM_TIMER"));
  EXPECT_EQ(0u, wmIdOf("WM_NOTHING"));
}

TEST(StartupError, Box) {
  resetViewWorld();
  EXPECT_EQ(0, reportStartupError("cannot load\nimage resources (1)", 9));
  EXPECT_EQ("cannot load\nimage resources (1)\n\nstatus code : 9", gTestBoxText);
  EXPECT_EQ("startup error", gTestBoxCaption);
}

// Keeps the lParam of a chain message in the window's user data, where the test can read whether
// and with what the message was forwarded.
LRESULT CALLBACK recordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CHANGECBCHAIN) SetWindowLongPtrA(hwnd, GWLP_USERDATA, (LONG_PTR)lParam);
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The class is registered on the first call only; each call makes another window, which stays
// hidden for lack of WS_VISIBLE.
HWND recordingWindow() {
  static ATOM atom = 0;
  if (!atom) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = recordingProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "TarnTestRecorder";
    atom = RegisterClassA(&windowClass);
  }
  return CreateWindowA("TarnTestRecorder", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, GetModuleHandleA(nullptr),
                       nullptr);
}

TEST(ClipboardChain, JoinFollowAndLeave) {
  resetViewWorld();
  clearFrame();
  // With no view to receive the messages, joining fails with 9 and leaves a log line.
  EXPECT_EQ(9, joinClipboardChain());
  EXPECT_TRUE(viewLogHas("int. #161291"));
  registerTestClasses();
  gStartMasterMode = 0;
  gMasterFrame.initArea();
  View *view = gMasterFrame.insertView(0);
  ASSERT_NE(nullptr, view);
  ASSERT_EQ(0, joinClipboardChain());
  EXPECT_EQ(view->hwnd, gClipViewerWindow);
  EXPECT_TRUE(viewLogHas("listening for clipboard changes."));

  HWND next = recordingWindow(), other = recordingWindow(), replacement = recordingWindow();
  gClipViewerNext = next;
  // wParam names the window that leaves the chain, lParam the one behind it. The leaving window is
  // the view's next one, so the view takes over the replacement.
  SendMessageA(view->hwnd, WM_CHANGECBCHAIN, (WPARAM)next, (LPARAM)replacement);
  EXPECT_EQ(replacement, gClipViewerNext) << "the removed next window is replaced";
  // Here the leaving window is not the view's neighbour, so the message travels on to the
  // replacement. SendMessage returns after handling, so the result can be read at once.
  SendMessageA(view->hwnd, WM_CHANGECBCHAIN, (WPARAM)other, (LPARAM)next);
  EXPECT_EQ((LONG_PTR)next, GetWindowLongPtrA(replacement, GWLP_USERDATA)) << "any other change is forwarded";
  DestroyWindow(replacement);
  // The same message as before now meets a next handle whose window is gone.
  SendMessageA(view->hwnd, WM_CHANGECBCHAIN, (WPARAM)other, (LPARAM)next);
  EXPECT_EQ(nullptr, gClipViewerNext) << "a closed next window is forgotten";

  // Set before the close, so that the checks below see the view's destruction turn the automation
  // off.
  gClipAutomation.options[2] = 1;
  view->destroyWindow();
  EXPECT_EQ(nullptr, gClipViewerWindow);
  EXPECT_FALSE(clipAutomationEnabled());
  EXPECT_TRUE(viewLogHas("clipboard automation deactivated"));
  EXPECT_TRUE(viewLogHas("event receiver view was closed."));
  DestroyWindow(next);
  DestroyWindow(other);
  clearFrame();
  // The mode is a global that outlives this test, so the 0 set above must not stay.
  gStartMasterMode = 1;
}

}  // namespace
