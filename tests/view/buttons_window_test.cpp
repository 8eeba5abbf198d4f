// A real view window with its title buttons, bars and scroll bar, checked in a screenshot
// taken from outside Wine, and a click on its case button made by xdotool
// (buttons_screenshot.sh). The view's message handler does not take mouse clicks yet, so a
// small window procedure in front of it hands the release to View::onButtonClick.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/config_table.h"
#include "tests/view/paint_testing.h"
#include "tests/view/view_testing.h"
#include "view/master_frame.h"
#include "view/pixel_image.h"
#include "view/view.h"

namespace {

WNDPROC gViewProc;
int gClicks;

LRESULT CALLBACK clickProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN) return 0;
  if (message == WM_LBUTTONUP) {
    View *view = gViewTable[1];
    if (view->onButtonClick((short)LOWORD(lParam), (short)HIWORD(lParam), false)) gClicks++;
    return 0;
  }
  return CallWindowProcA(gViewProc, window, message, wParam, lParam);
}

void pumpFor(int ms) {
  for (int i = 0; i < ms / 50; i++) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    Sleep(50);
  }
}

// Pieces of a named button: its face colour in the normal and in the pressed look.
const uint32_t kFace = 0xFBFAF9, kPressedFace = 0xFEEADB;

TEST(ButtonWindow, BarsInAScreenshotAndAClickByTheMouse) {
  const char *folder = getenv("TARNWELL_SCREENSHOT_DIR");
  if (!folder) GTEST_SKIP() << "runs from buttons_screenshot.sh, which takes the screenshots and clicks";
  resetViewWorld();
  gConfigTable.setInt(kSettingAssist, 1);
  gConfigTable.setInt(kSettingHistoryMaxSteps, 10);
  registerTestClasses();
  clearFrame();
  loadPaintResources();
  gStartMasterMode = 1;
  gMasterFrame.initArea();
  gMasterFrame.setArea(40, 40, 900, 600, 20, false);
  std::vector<TestFile> files = {{"src\\first.txt", {}}, {"src\\second.txt", {"short line", "", "last"}}};
  for (int i = 0; i < 120; i++) files[0].lines.push_back(i % 3 ? "alpha beta gamma line " + std::to_string(i) : "");
  fillStore(gTextSet, files);
  View *view = gMasterFrame.insertView(0);
  ASSERT_NE(nullptr, view);
  SetWindowPos(gMasterFrame.frameWindow, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  gViewProc = (WNDPROC)SetWindowLongPtrA(view->hwnd, GWLP_WNDPROC, (LONG_PTR)clickProc);
  strcpy(view->state.findMask(), "beta");
  view->state.topLine = 30;
  view->composeScreen(0);
  view->scrollMaskFields();
  RedrawWindow(view->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  pumpFor(500);

  const ButtonRect &caseButton = *view->button(kButtonCase);
  ASSERT_TRUE(caseButton.shown()) << "the full bar beside the mask lines";
  ASSERT_TRUE(view->thumbRect.shown());
  bool caseBefore = view->state.findExpr.caseSensitive != 0;
  POINT origin = {0, 0};
  ClientToScreen(view->hwnd, &origin);
  std::string shotFolder = windowsPath(folder);
  FILE *ready = fopen((shotFolder + "\\ready.part").c_str(), "w");
  ASSERT_NE(nullptr, ready);
  fprintf(ready, "%d %d\n", (int)origin.x + (caseButton.left + caseButton.right) / 2,
          (int)origin.y + (caseButton.top + caseButton.bottom) / 2);
  fclose(ready);
  MoveFileA((shotFolder + "\\ready.part").c_str(), (shotFolder + "\\ready").c_str());

  ASSERT_TRUE(waitForScreenshot(shotFolder, "before.png")) << "no screenshot came";
  for (int i = 0; i < 1200 && !gClicks; i++) pumpFor(50);
  ASSERT_EQ(1, gClicks) << "the click reached the case button";
  EXPECT_NE(caseBefore, view->state.findExpr.caseSensitive != 0);
  pumpFor(500);
  FILE *clicked = fopen((shotFolder + "\\clicked").c_str(), "w");
  ASSERT_NE(nullptr, clicked);
  fclose(clicked);
  ASSERT_TRUE(waitForScreenshot(shotFolder, "after.png")) << "no second screenshot came";

  PixelImage before(false), after(false);
  ASSERT_EQ(0, before.loadPngFile((shotFolder + "\\before.png").c_str()));
  ASSERT_EQ(0, after.loadPngFile((shotFolder + "\\after.png").c_str()));
  auto onScreen = [&](const ButtonRect &rect) {
    return RECT{origin.x + rect.left, origin.y + rect.top, origin.x + rect.right, origin.y + rect.bottom};
  };
  RECT face = onScreen(caseButton);
  int area = (face.right - face.left) * (face.bottom - face.top);
  uint32_t wasFace = caseBefore ? kPressedFace : kFace, nowFace = caseBefore ? kFace : kPressedFace;
  EXPECT_GT(countPixels(before, face, wasFace), area / 4) << "the case button before the click";
  EXPECT_EQ(0, countPixels(before, face, nowFace));
  EXPECT_GT(countPixels(after, face, nowFace), area / 4) << "its other look after the click";

  // The other controls of the paint: title buttons, the bars' named buttons and the hit
  // counter, the header icons and the scroll bar with its thumb.
  for (int id : {kButtonClose, kButtonNewView, kButtonFrameMode, kButtonHelp, kButtonAssist, kButtonClearFind,
                 kButtonReset, kButtonLocal, kButtonPathUp, kButtonStatistics, kButtonBack, kButtonFilterState,
                 kButtonNextResult, kButtonFileList}) {
    const ButtonRect &rect = *view->button(id);
    ASSERT_TRUE(rect.shown()) << id;
    RECT place = onScreen(rect);
    int painted = (place.right - place.left) * (place.bottom - place.top) - countPixels(before, place, 0xFFFFFF);
    EXPECT_GT(painted, 20) << "button " << id;
  }
  RECT bar = onScreen(view->scrollRect), thumb = onScreen(view->thumbRect);
  int rail = (bar.left + bar.right) / 2;
  RECT track = {rail - 1, bar.top, rail + 1, thumb.top - 2};
  EXPECT_EQ(0, countPixels(before, track, 0xFFFFFF)) << "the rail runs down to the thumb";
  EXPECT_GT(countPixels(before, thumb, kInk), 40) << "the thumb";
  EXPECT_GT(thumb.top, bar.top + 20) << "a scrolled text moves the thumb down";
}

}  // namespace
