// The message overlay, the boxes and the loading screen of a real view window, checked in
// screenshots taken from outside Wine (paint_screenshot.sh), and the paint of a loading
// view too narrow for its stop button.
#include <gtest/gtest.h>

#include <cstring>

#include "store/load_stats.h"
#include "app/loader_threads.h"
#include "log/message_log.h"
#include "core/transfer_stats.h"
#include "interact/view_timers.h"
#include "tests/view/paint_testing.h"
#include "tests/view/view_testing.h"
#include "store/busy_mode.h"
#include "view/cell_rows.h"
#include "view/master_frame.h"
#include "view/message_overlay.h"
#include "view/view.h"

namespace {

// Shows one view in a real frame window, sets its fields directly, forces a repaint and counts
// colours in a picture of the whole display. The rectangles to count in come from the view's own
// layout, and onScreen() moves them from client to screen coordinates. Painting also fills in
// fields such as tooltipRect and stopButtonRect, so tests read those only after screenshot().
// Tests that need a picture skip themselves when no screenshot folder is set; the narrow-view test
// calls the painter directly and runs without one.
class OverlayWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    openPaintFrame();
    fillStore(gTextSet, {{"src\\main.c", {"int main(void) {", "  return 0;", "}"}}});
    view = gMasterFrame.insertView(0);
    ASSERT_NE(nullptr, view);
    // A picture of the display shows whatever lies on top, so the frame is made visible above
    // ordinary windows, with its place and size kept.
    SetWindowPos(gMasterFrame.frameWindow, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    view->composeScreen(0);
    // The real pointer off the window, and no hover timer left from its way out: a view
    // follows the mouse, which would end the tooltip and move the position box set below.
    if (screenshotFolder()) sendXdotool("mousemove 1279 1023");
    KillTimer(view->hwnd, kTimerTooltip);
  }
  void TearDown() override {
    // These are globals that would carry over into the next test. The busy state was given this
    // view, so it is cleared before the frame is.
    clearBusy();
    gDirLoadBusy = 0;
    resetTransferStats();
    gOverlayPin = 0;
    clearFrame();
  }

  // A rectangle of the client area in screen coordinates.
  RECT onScreen(int left, int top, int right, int bottom) const {
    POINT origin = {0, 0};
    ClientToScreen(view->hwnd, &origin);
    return {origin.x + left, origin.y + top, origin.x + right, origin.y + bottom};
  }
  RECT onScreen(const ButtonRect &rect) const { return onScreen(rect.left, rect.top, rect.right, rect.bottom); }
  bool screenshot(const char *name, PixelImage *shot) {
    // RDW_UPDATENOW has the window painted before the call returns, so the button and box
    // rectangles are current when the test reads them.
    RedrawWindow(view->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    return takeScreenshot(name, shot);
  }

  View *view = nullptr;
};

TEST_F(OverlayWindow, ScreenshotOfTheOverlayTooltipAndPositionBox) {
  if (!screenshotFolder()) GTEST_SKIP() << "runs from paint_screenshot.sh, which takes the screenshots";
  // Colours are in COLORREF order, 0x00BBGGRR: 0x0000FF is red and 0xFF0000 blue. The start of
  // each message decides which colour is expected.
  const struct {
    const char *text;
    uint32_t colour;
  } lines[] = {{"[error] cannot open archive.zip", 0x0000FF},
               {"[note] slow network", 0x4080FF},
               {"[blue] 3 files selected", 0xFF0000},
               {"loaded 3 files", 0x909090}};
  for (const auto &line : lines) logMessage("%s", line.text);
  strcpy(view->tooltipText, "A tooltip\nof two lines");
  view->tooltipX = 150;
  view->tooltipY = 120;
  // Lies 10 s ahead on the test clock, which does not run on while the picture is awaited.
  view->tooltipDeadline = gTestNow + 10000;
  view->positionDisplay = 1;
  view->mouseX = view->mouseY = 300;
  view->mouseLine = 1;
  view->mouseLineInFile = 2;
  view->mouseColumn = 3;
  PixelImage shot(false);
  ASSERT_TRUE(screenshot("overlay", &shot)) << "no screenshot came";

  RECT client;
  GetClientRect(view->hwnd, &client);
  int step = view->overlayLineHeight, right = client.right - 50;
  int baseY = view->textTop + (view->rows - 3) * view->cellHeight;
  for (int i = 0; i < 4; i++) {
    // Band 0 starts at baseY and the others stack upwards. With a step of 16, band 0 covers baseY
    // to baseY + 16 and band 3 covers baseY - 48 to baseY - 32. The newest message is lowest,
    // hence lines[3 - i].
    RECT band = onScreen(right - 400, baseY - i * step, right, baseY - (i - 1) * step);
    EXPECT_GT(countPixels(shot, band, lines[3 - i].colour), 10) << lines[3 - i].text;
  }
  EXPECT_EQ(0, countPixels(shot, onScreen(right - 400, view->button(kButtonClose)->bottom, right, baseY - 3 * step), kInk))
      << "nothing between the title row and the four lines";
  EXPECT_GT(countPixels(shot, onScreen(view->logButtonRect), kInk), 10) << "the log button";
  RECT tip = onScreen(view->tooltipRect);
  // The background must fill more than half of the tooltip; its text and outline take the rest.
  EXPECT_GT(countPixels(shot, tip, 0xA0FFFF), (tip.right - tip.left) * (tip.bottom - tip.top) / 2);
  EXPECT_GT(countPixels(shot, tip, 0x000000), 20) << "outline and text";
  EXPECT_EQ(1, view->positionBoxShown);
  // The sample starts 20 pixels right of and below the pointer at (300, 300). It holds 20 x 10 =
  // 200 pixels, of which more than half must be background.
  EXPECT_GT(countPixels(shot, onScreen(320, 320, 340, 330), 0xA0FFFF), 100) << "the position box";
}

TEST_F(OverlayWindow, ScreenshotOfTheInfoBox) {
  if (!screenshotFolder()) GTEST_SKIP() << "runs from paint_screenshot.sh, which takes the screenshots";
  strcpy(view->infoText, "clipboard:\n1. first item\n   continued\n- dash item");
  view->infoKind = 2;
  PixelImage shot(false);
  ASSERT_TRUE(screenshot("info-box", &shot)) << "no screenshot came";
  ASSERT_GT(view->logButtonRect.left, 0);
  EXPECT_EQ(view->logButtonRect.right - 7, view->infoBoxRect.right) << "beside the log button";
  RECT box = onScreen(view->infoBoxRect);
  int area = (box.right - box.left) * (box.bottom - box.top);
  // Over half of the box must keep its background colour, which leaves room for the four lines of
  // text.
  EXPECT_GT(countPixels(shot, box, 0xC8FFFF), area / 2);
  EXPECT_GT(countPixels(shot, box, kInk), 50) << "its text";
}

TEST_F(OverlayWindow, ScreenshotOfTheLoadingScreen) {
  if (!screenshotFolder()) GTEST_SKIP() << "runs from paint_screenshot.sh, which takes the screenshots";
  setBusy(1, view, 1);
  // Backdated by 2 s, so the painter meets a load that has been running for a while.
  gLoadStats.startTick = gTestNow - 2000;
  gDirLoadBusy = 1;
  gTransferStats.start("http://127.0.0.1/big.zip");
  addTransferBytes(2500000);
  PixelImage shot(false);
  ASSERT_TRUE(screenshot("loading-screen", &shot)) << "no screenshot came";

  RECT client;
  GetClientRect(view->hwnd, &client);
  int w = client.right, h = client.bottom;
  const ButtonRect &stop = view->stopButtonRect;
  ASSERT_GT(stop.left, 0);
  EXPECT_EQ(h - 140, stop.top);
  EXPECT_GT(countPixels(shot, onScreen(stop), kInk), 200) << "the stop button";
  EXPECT_GT(countPixels(shot, onScreen(view->textLeft, 50, w - 40, 150), kInk), 1000) << "the logo";
  EXPECT_GT(countPixels(shot, onScreen(stop.left, stop.top + 45, stop.right, stop.top + 80), 0x777777), 20)
      << "the hint below the button";
  // The box is 340 x 20 pixels, centred; 3400 of its 6800 pixels is the least that must be
  // exceeded in background colour, as the text covers some.
  RECT transfer = onScreen(w / 2 - 170, h - 110, w / 2 + 170, h - 90);
  EXPECT_GT(countPixels(shot, transfer, 0xA0FFFF), 340 * 20 / 2) << "the transfer box";
}

TEST_F(OverlayWindow, ALoadingViewTooNarrowForItsStopButtonKeepsItsPicture) {
  setBusy(1, view, 1);
  gLoadStats.startTick = gTestNow - 2000;
  InvalidateRect(view->hwnd, nullptr, FALSE);
  // At full width the loading screen is drawn and the result is 0; the 1 further down tells that
  // the picture was kept.
  EXPECT_EQ(0, view->paint(view->hwnd, view->textLeft, view->textTop));
  view->moveTo(0, 0, 140, 300);
  // Marks the window again after the move, so that there surely is an update region for the paint
  // to end.
  InvalidateRect(view->hwnd, nullptr, FALSE);
  EXPECT_EQ(1, view->paint(view->hwnd, view->textLeft, view->textTop));
  // Without an ended cycle the region would stay invalid and Windows would send WM_PAINT over and
  // over.
  EXPECT_FALSE(GetUpdateRect(view->hwnd, nullptr, FALSE)) << "the paint cycle was ended";
}

}  // namespace
