// The loading screen drawn into a memory canvas: the transfer status box and its text, the
// logo and the stop button with their half-second delay, and views too narrow for them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "store/load_stats.h"
#include "app/loader_threads.h"
#include "core/host_callbacks.h"
#include "core/transfer_stats.h"
#include "tests/view/paint_testing.h"
#include "tests/view/view_testing.h"
#include "store/busy_mode.h"
#include "view/cell_rows.h"
#include "view/loading_screen.h"
#include "view/paint_layers.h"
#include "view/view.h"

namespace {

// Paints the loading boxes into a 900 by 600 canvas and checks when they appear, where they lie
// and what the paint returns. The state comes from globals: the transfer statistics, the busy
// mode, the loader flag and the abort flag, which the tests set before painting and TearDown puts
// back. Delays are tested by moving gTestNow or the load's start tick, so nothing waits.
const int kWidth = 900, kHeight = 600;
const uint32_t kTransferFill = 0xA0FFFF;

class LoadingScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    resetViewWorld();
    resetTransferStats();
    view.reset(new View());
    frame = canvasFrame(view.get(), canvas);
    view->rows = 30;
  }
  // These globals outlive the fixture, and a flag left set would make the next test start in the
  // middle of a load. The view still exists here, since the fixture's members are destroyed after
  // TearDown.
  void TearDown() override {
    clearBusy();
    gDirLoadBusy = 0;
    gAbortFlag = false;
    resetTransferStats();
  }

  // Resets the rectangles first, so a stop button left at -1 means that this paint did not place
  // one. The result is 1 when the view is too narrow and 0 otherwise.
  int paint() {
    view->resetButtonRects();
    canvas.fill(kWhite);
    return paintLoadingBoxes(view.get(), frame);
  }

  Canvas canvas{kWidth, kHeight};
  std::unique_ptr<View> view;
  PaintFrame frame = {};
};

// The spinner takes the repaint count modulo 4, so 0 and 4 show the same stroke. The dot appears
// in the second half of each second: at 500, 999 and 1500 ms, but not at 0 or 1000. Sizes up to
// 1000000 stay in bytes, and larger ones are cut to whole megabytes, so 2500000 gives 2 mb. An
// extra size of 0 is left out.
TEST(TransferText, SpinnerDotAndUnits) {
  struct Case {
    int64_t elapsed, bytes, extra;
    int repaints;
    const char *text;
  } cases[] = {
      {0, 2500000, 0, 0, "loading ...\n\\\nfile.zip   2 mb"},
      {0, 999999, 0, 1, "loading ...\n|\nfile.zip   999999 bytes"},
      {500, 1000000, 0, 2, "loading ...\n/\nfile.zip . 1000000 bytes"},
      {999, 1000001, 0, 3, "loading ...\n-\nfile.zip . 1 mb"},
      {1000, 5000000000LL, 3000000, 4, "loading ...\n\\\nfile.zip   5000 mb / 3 mb"},
      {1500, 12, 40, 5, "loading ...\n|\nfile.zip . 12 bytes / 40 bytes"},
  };
  char text[kTransferTextSize];
  for (const Case &c : cases) {
    formatTransferText(text, "file.zip", c.elapsed, c.bytes, c.extra, c.repaints);
    EXPECT_STREQ(c.text, text);
  }
  formatTransferText(text, std::string(200, 'n').c_str(), 0, 1, 0, 0);
  EXPECT_EQ(kTransferTextSize - 1, (int)strlen(text)) << "a long label is cut";
}

TEST_F(LoadingScreen, TransferBoxWhileALoaderRunsWithALabel) {
  gTransferStats.start("http://127.0.0.1/file.zip");
  addTransferBytes(2500000);
  // A strip well inside the box. Being 360 wide and centred on 450, the box starts at 270, so the
  // probe at 280 is inside and the one at 260 is outside.
  RECT middle = {kWidth / 2 - 170, kHeight - 100 - 5, kWidth / 2 + 170, kHeight - 100 + 5};
  ASSERT_EQ(0, paint());
  EXPECT_EQ(kWhite, canvas.at(kWidth / 2 - 170, kHeight - 100)) << "no loader runs";
  // The box needs both a running loader and a transfer; the steps before and after this one take
  // away one of the two.
  gDirLoadBusy = 1;
  ASSERT_EQ(0, paint());
  EXPECT_EQ(kTransferFill, canvas.at(kWidth / 2 - 170, kHeight - 100));
  EXPECT_EQ(0u, canvas.darkest(middle)) << "black text";
  EXPECT_EQ(kWhite, canvas.at(kWidth / 2 - 190, kHeight - 100)) << "360 pixels wide for a short text";
  resetTransferStats();
  ASSERT_EQ(0, paint());
  EXPECT_EQ(kWhite, canvas.at(kWidth / 2 - 170, kHeight - 100)) << "no transfer, no box";
}

TEST_F(LoadingScreen, LogoAndStopButtonAfterHalfASecondOfLoading) {
  // The button is centred and then shifted by the left text margin: (900 - 452) / 2 = 224 plus
  // textLeft.
  int buttonWidth = 452, x = (kWidth - buttonWidth) / 2 + view->textLeft, y = kHeight - 140;
  RECT logo = {view->textLeft, 50, kWidth, 150};
  RECT hint = {x, y + 45, x + buttonWidth, y + 80};
  ASSERT_EQ(0, paint());
  EXPECT_EQ(-1, view->stopButtonRect.left) << "no load";
  setBusy(1, view.get(), 1);
  // Written after setBusy so that the load is exactly 500 ms old at the first paint. That is still
  // too early; the millisecond added below makes the button appear.
  gLoadStats.startTick = gTestNow - 500;
  ASSERT_EQ(0, paint());
  EXPECT_EQ(-1, view->stopButtonRect.left) << "the first 500 ms";
  EXPECT_EQ(kWhite, canvas.darkest(logo));
  gTestNow += 1;
  ASSERT_EQ(0, paint());
  EXPECT_EQ(x, view->stopButtonRect.left);
  EXPECT_EQ(x + buttonWidth, view->stopButtonRect.right);
  EXPECT_EQ(y, view->stopButtonRect.top);
  EXPECT_EQ(y + 35, view->stopButtonRect.bottom);
  EXPECT_NE(kWhite, canvas.darkest(logo)) << "the logo";
  EXPECT_NE(kWhite, canvas.darkest(RECT{x, y, x + buttonWidth, y + 35})) << "the button";
  EXPECT_EQ(0x777777u, canvas.darkest(hint)) << "the hint below it";
  // The load is still marked busy, so the abort flag by itself hides the button and the logo.
  gAbortFlag = true;
  ASSERT_EQ(0, paint());
  EXPECT_EQ(-1, view->stopButtonRect.left) << "stopped by the user";
  EXPECT_EQ(kWhite, canvas.darkest(logo));
}

TEST_F(LoadingScreen, NarrowViewsEndTheirPaintWithoutTheButton) {
  setBusy(1, view.get(), 1);
  gLoadStats.startTick = gTestNow - 1000;
  // Below 150 pixels the paint returns 1 and places no button. At 150 and 300 the button is two
  // thirds of the width, 100 and 200, and at 2000 it stays at its full 452.
  struct Case {
    int width, result, buttonWidth;
  } cases[] = {{140, 1, 0}, {149, 1, 0}, {150, 0, 100}, {300, 0, 200}, {2000, 0, 452}};
  for (const Case &c : cases) {
    // The frame alone changes width while the canvas stays 900 wide, so these cases check the
    // rectangle and not the pixels.
    frame.width = c.width;
    EXPECT_EQ(c.result, paint()) << c.width;
    const ButtonRect &stop = view->stopButtonRect;
    // One comparison serves both outcomes: with a button, its right edge against left plus width;
    // without one, left against -1.
    EXPECT_EQ(c.buttonWidth ? stop.left + c.buttonWidth : -1, c.buttonWidth ? stop.right : stop.left) << c.width;
  }
}

}  // namespace
