// A real view window with its title buttons, bars and scroll bar, checked in screenshots
// taken from outside Wine (paint_screenshot.sh) before and after a click of the mouse on its
// case button, made by xdotool and taken by the view's own message handler.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "settings/config_table.h"
#include "tests/view/paint_testing.h"
#include "tests/view/view_testing.h"
#include "view/master_frame.h"
#include "view/pixel_image.h"
#include "view/view.h"

namespace {

// The face colour of a named button in its normal and in its pressed look.
const uint32_t kFace = 0xFBFAF9, kPressedFace = 0xFEEADB;

TEST(ButtonWindow, ScreenshotsAroundAClickOnTheCaseButton) {
  if (!screenshotFolder()) GTEST_SKIP() << "runs from paint_screenshot.sh, which takes the screenshots and clicks";
  openPaintFrame();
  gConfigTable.setInt(kSettingAssist, 1);
  gConfigTable.setString(kSettingHistoryMaxSteps, "10");
  std::vector<TestFile> files = {{"src\\first.txt", {}}, {"src\\second.txt", {"short line", "", "last"}}};
  for (int i = 0; i < 120; i++) files[0].lines.push_back(i % 3 ? "alpha beta gamma line " + std::to_string(i) : "");
  fillStore(gTextSet, files);
  View *view = gMasterFrame.insertView(0);
  ASSERT_NE(nullptr, view);
  SetWindowPos(gMasterFrame.frameWindow, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  strcpy(view->state.findMask(), "beta");
  view->state.topLine = 30;
  view->composeScreen(0);
  view->scrollMaskFields();
  RedrawWindow(view->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  PixelImage before(false), after(false);
  ASSERT_TRUE(takeScreenshot("buttons-before", &before)) << "no screenshot came";

  // The click starts a search that changes the bar, so the rectangles of this paint are kept.
  const ButtonRect scrollBar = view->scrollRect, scrollThumb = view->thumbRect;
  const ButtonRect &caseButton = *view->button(kButtonCase);
  ASSERT_TRUE(caseButton.shown()) << "the full bar beside the mask lines";
  bool caseBefore = view->state.findExpr.caseSensitive != 0;
  POINT origin = {0, 0};
  ClientToScreen(view->hwnd, &origin);
  ASSERT_TRUE(clickOnScreen(origin.x + (caseButton.left + caseButton.right) / 2,
                            origin.y + (caseButton.top + caseButton.bottom) / 2));
  for (int i = 0; i < 1200 && caseBefore == (view->state.findExpr.caseSensitive != 0); i++) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    Sleep(50);
  }
  ASSERT_NE(caseBefore, view->state.findExpr.caseSensitive != 0) << "the click reached the case button";
  ASSERT_TRUE(takeScreenshot("buttons-after", &after)) << "no second screenshot came";

  auto onScreen = [&](const ButtonRect &rect) {
    return RECT{origin.x + rect.left, origin.y + rect.top, origin.x + rect.right, origin.y + rect.bottom};
  };
  RECT face = onScreen(caseButton);
  int area = (face.right - face.left) * (face.bottom - face.top);
  uint32_t wasFace = caseBefore ? kPressedFace : kFace, nowFace = caseBefore ? kFace : kPressedFace;
  EXPECT_GT(countPixels(before, face, wasFace), area / 4) << "the case button before the click";
  EXPECT_EQ(0, countPixels(before, face, nowFace));
  EXPECT_GT(countPixels(after, face, nowFace), area / 4) << "its other look after the click";

  // The other controls of the last paint: title buttons, the bars' named buttons and the hit
  // counter, the header icons; then the scroll bar with its thumb before the click.
  for (int id : {kButtonClose, kButtonNewView, kButtonFrameMode, kButtonHelp, kButtonAssist, kButtonClearFind,
                 kButtonReset, kButtonLocal, kButtonPathUp, kButtonStatistics, kButtonBack, kButtonFilterState,
                 kButtonNextResult, kButtonFileList}) {
    const ButtonRect &rect = *view->button(id);
    ASSERT_TRUE(rect.shown()) << id;
    RECT place = onScreen(rect);
    int painted = (place.right - place.left) * (place.bottom - place.top) - countPixels(after, place, 0xFFFFFF);
    EXPECT_GT(painted, 20) << "button " << id;
  }
  ASSERT_TRUE(scrollThumb.shown());
  RECT bar = onScreen(scrollBar), thumb = onScreen(scrollThumb);
  int rail = (bar.left + bar.right) / 2;
  EXPECT_EQ(0, countPixels(before, RECT{rail - 1, bar.top, rail + 1, thumb.top - 2}, 0xFFFFFF))
      << "the rail runs down to the thumb";
  EXPECT_GT(countPixels(before, thumb, kInk), 40) << "the thumb";
  EXPECT_GT(thumb.top, bar.top + 20) << "a scrolled text moves the thumb down";
}

}  // namespace
