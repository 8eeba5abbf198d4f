// The mouse handling driven by the real mouse: run by paint_screenshot.sh, which plays the
// steps this test writes with xdotool on the X display, where Wine turns them into the mouse
// messages of the views, and then takes a screenshot.
#include <gtest/gtest.h>

#include <string>

#include "settings/clipboard_holder.h"
#include "settings/config_table.h"
#include "core/numbers.h"
#include "tests/interact/view_search_testing.h"
#include "tests/view/paint_testing.h"
#include "view/master_frame.h"
#include "view/view_operations.h"
#include "view/pixel_image.h"

namespace {

POINT screenPoint(View *view, int row, int column) {
  POINT point = {view->textLeft + column * view->cellWidth + view->cellWidth / 2,
                 view->textTop + row * view->cellHeight + view->cellHeight / 2};
  ClientToScreen(view->hwnd, &point);
  return point;
}

// The colours along the middle row of a view's window on the screenshot.
int distinctColours(const PixelImage &shot, View *view) {
  RECT rect;
  GetWindowRect(view->hwnd, &rect);
  int y = view->textTop + 3 * view->cellHeight + view->cellHeight / 2 + rect.top;
  uint32_t seen[8];
  int count = 0;
  for (int x = rect.left + 5; x < rect.right - 5 && count < 8; x++) {
    uint32_t pixel = shot.getPixel(x, y) & 0xFFFFFF;
    bool known = false;
    for (int i = 0; i < count; i++) known = known || seen[i] == pixel;
    if (!known) seen[count++] = pixel;
  }
  return count;
}

std::string moveTo(POINT point) { return "mousemove " + std::to_string(point.x) + " " + std::to_string(point.y) + "\n"; }

TEST(MouseDrive, DoubleClickWheelAndCopyWithTheRealMouse) {
  if (!screenshotFolder()) GTEST_SKIP() << "runs from paint_screenshot.sh, which plays the mouse steps";
  resetViewWorld();
  gTickSource = nullptr;  // double clicks are timed by the real clock here
  loadPaintResources();
  gConfigTable.setInt(kSettingAssist, 0);
  View *first = framedView(makeFiles(6, 60, [](int f, int j) { return f == 2 && j == 9; }));
  ASSERT_NE(nullptr, first);
  View *middle = gMasterFrame.insertView(1), *last = gMasterFrame.insertView(2);
  ASSERT_TRUE(middle && last);
  clipboardOwnedBy(first->hwnd);
  SetWindowPos(gMasterFrame.frameWindow, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  forEachView([](View *view) {
    view->state.topLine = 0;
    view->recomposeAndRepaint(0);
  });
  // The mouse steps need the views on the display, which Wine may map late.
  PixelImage shot(false);
  for (int tries = 0; tries < 10; tries++) {
    ASSERT_TRUE(takeScreenshot("mouse_drive_before", &shot)) << "no screenshot came";
    if (distinctColours(shot, middle) > 2) break;
    forEachView([](View *view) { view->repaint(0); });
  }
  ASSERT_GT(distinctColours(shot, middle), 2) << "the views never showed";
  int lastWidth = last->winW;

  std::string steps = moveTo(screenPoint(middle, 6, 20)) + "click --repeat 2 --delay 50 1\n" +
                      moveTo(screenPoint(first, 10, 20)) + "click 1\nsleep 0.4\nclick 5\nclick 5\n" +
                      moveTo(screenPoint(first, 7, 3)) + "keydown ctrl+shift\nclick 3\nkeyup ctrl+shift\n" +
                      "mousemove 5 5\n";
  ASSERT_TRUE(writeScreenshotSteps(steps));
  ASSERT_TRUE(takeScreenshot("mouse_drive", &shot)) << "no screenshot came";
  pumpUntil([] { return false; }, 300);

  EXPECT_EQ(1200, middle->weight) << "the double click widened the middle view";
  EXPECT_EQ(800, last->weight);
  EXPECT_LT(last->winW, lastWidth);
  EXPECT_EQ(10, first->state.topLine) << "two wheel notches down";
  EXPECT_STREQ("plain line 13\n", first->state.selectionText) << "Ctrl+Shift+right click took row 7's line";
  EXPECT_EQ("plain line 13", clipboardText());
  EXPECT_GT(distinctColours(shot, middle), 2) << "the widened middle view is on the screenshot";
  gClipboardHolder.clear();
  clipboardOwnedBy(nullptr);
  closeViews();
}

}  // namespace
