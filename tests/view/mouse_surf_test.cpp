// Fly over the text: the direction test, the shake filter, the growing speed and the limits
// at both ends, vertically and horizontally.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "settings/config_file.h"
#include "settings/config_table.h"
#include "tests/view/paint_testing.h"
#include "tests/view/view_testing.h"
#include "view/view.h"

namespace {

// Feeds a view's MouseSurf pointer moves over a 2000-line store and checks how far topLine or
// hOffset follows. Cells are measured on a small memory canvas, and the test clock runs only by
// what a test adds to it. Steps build on one another: speed, direction and the time of the last
// move carry over from one move() to the next, until reset() starts a new surf.
class Surf : public ::testing::Test {
 protected:
  void SetUp() override {
    resetViewWorld();
    gConfigFile.surfSensitivity = 3;
    gConfigTable.setInt(kSettingEnableHorizontalSurf, 0);
    std::vector<TestFile> files = {{"big.txt", {}}};
    for (int i = 0; i < 2000; i++) files[0].lines.push_back("line " + std::to_string(i));
    fillStore(store, files);
    view.reset(newStoreView(store));
    measureCells(view.get(), canvas.dc);
    view->innerH = 500;
    surf = &view->mouseSurf;
    surf->reset();
    // Set after measureCells and innerH, since it divides by the measured cell height. The speed
    // limit and the lower end of the text are both checked against this count.
    visible = (view->innerH - view->textTop) / view->cellHeight - view->overscrollRows - 1;
  }

  // One move from the last point by (dx, dy), 10 ms after the previous one.
  int move(int dx, int dy) {
    // The clock goes first so that onMouse sees the new time; x and y follow after the call,
    // because it takes both the new and the previous point.
    gTestNow += 10;
    int result = surf->onMouse(x + dx, y + dy, x, y);
    x += dx;
    y += dy;
    return result;
  }

  TextSet store;
  Canvas canvas{10, 10};
  std::unique_ptr<View> view;
  MouseSurf *surf = nullptr;
  int x = 300, y = 300, visible = 0;
};

TEST_F(Surf, DirectionNeedsTheThreshold) {
  gConfigTable.setInt(kSettingEnableHorizontalSurf, 1);
  struct Case {
    int dx, dy, state;
  } cases[] = {{0, 2, kSurfUndecided}, {0, 3, kSurfVertical}, {3, 3, kSurfVertical}, {3, 0, kSurfHorizontal},
               {-2, 2, kSurfUndecided}};
  // The threshold of 3 holds for one axis alone: (-2, 2) travels 4 pixels in all and stays
  // undecided, while the tie (3, 3) goes to vertical.
  for (const Case &c : cases) {
    surf->reset();
    move(0, 5);  // the first move only takes the origin
    ASSERT_EQ(kSurfUndecided, surf->state);
    move(c.dx, c.dy);
    EXPECT_EQ(c.state, surf->state) << c.dx << "," << c.dy;
  }
}

TEST_F(Surf, ShakesAreIgnored) {
  // Well below the top, so a result of 0 can only come from the shake filter and not from the
  // upper limit.
  view->state.topLine = 100;
  EXPECT_EQ(2, move(0, 1));
  EXPECT_EQ(101, view->state.topLine);
  EXPECT_EQ(0, move(0, -1)) << "a one-pixel reversal within 40 ms";
  EXPECT_EQ(101, view->state.topLine);
  EXPECT_EQ(gTestNow, surf->jitterTick);
  move(0, 1);
  // With the 10 ms of move() the reversal comes 50 ms after the last step, past the filter's 40
  // ms.
  gTestNow += 40;
  EXPECT_EQ(2, move(0, -1)) << "after 40 ms it counts";
  EXPECT_LT(view->state.topLine, 102);
}

TEST_F(Surf, SpeedGrowsAndStopsAtTheVisibleRows) {
  for (int i = 0; i < 3; i++) {
    int before = view->state.topLine;
    EXPECT_EQ(2, move(0, 2));
    EXPECT_EQ(before + 1, view->state.topLine) << "the first steps move one line";
  }
  // The speed is the sum of the accelerations so far, which grow by 0.001 a step. After three
  // steps it is only 0.063, yet each step moved a whole line.
  EXPECT_NEAR(0.02 + 0.021 + 0.022, surf->vSpeed, 1e-9);
  EXPECT_NEAR(0.023, surf->vAcceleration, 1e-9);
  double fastest = 0;
  for (int i = 0; i < 400 && view->state.topLine < 1900; i++) {
    move(0, 2);
    if (surf->vSpeed > fastest) fastest = surf->vSpeed;
  }
  EXPECT_LE(fastest, visible);
  EXPECT_GT(fastest, 2.0);

  // A change of direction starts slowly again.
  int before = view->state.topLine;
  move(0, -2);
  EXPECT_EQ(before - 1, view->state.topLine);
  EXPECT_EQ(-1, surf->vDirection);
}

TEST_F(Surf, VerticalLimits) {
  view->state.topLine = 1;
  EXPECT_EQ(2, move(0, -2));
  EXPECT_EQ(0, view->state.topLine);
  EXPECT_EQ(0, move(0, -2)) << "nothing above the top";
  EXPECT_EQ(0, view->state.topLine);

  int lines = view->lineCount(2);
  int end = lines + view->overscrollRows - visible;
  // Two lines short of the end, so ten steps of at least one line would overrun it if the limit
  // did not hold.
  view->state.topLine = end - 2;
  for (int i = 0; i < 10; i++) move(0, 3);
  EXPECT_EQ(end, view->state.topLine) << "the last line plus the overscroll rows stay reachable";
}

TEST_F(Surf, HorizontalEndsAtColumnZeroAndAtTheRightLimit) {
  gConfigTable.setInt(kSettingEnableHorizontalSurf, 1);
  move(5, 0);
  EXPECT_EQ(2, move(3, 0));
  ASSERT_EQ(kSurfHorizontal, surf->state);
  EXPECT_EQ(1, view->state.hOffset);
  for (int i = 0; i < 2000; i++) move(2, 0);
  EXPECT_EQ(kSurfMaxColumn, view->state.hOffset);
  EXPECT_EQ(0, move(2, 0));
  // Stops as soon as the state changes, since further moves would no longer belong to this surf.
  for (int i = 0; i < 2000 && surf->state == kSurfHorizontal; i++) move(-2, 0);
  EXPECT_EQ(0, view->state.hOffset);
  EXPECT_EQ(kSurfIdle, surf->state) << "back at column 0 the surf ends";
}

TEST_F(Surf, ClosesThePopupAndForgetsAFarClick) {
  view->pressX = x;
  view->pressY = y;
  view->pressTick = gTestNow;
  // The distance counts from the press point, not from the last move: 2 pixels here, 5 after the
  // next move, which drops the click.
  move(0, 2);
  EXPECT_EQ(x, view->pressX) << "still within the click tolerance";
  move(0, 3);
  EXPECT_EQ(-1, view->pressTick);
  view->iconPopup.open(200, 200, 200, true, 0);
  move(0, 2);
  EXPECT_EQ(0, view->iconPopup.kind);
}

}  // namespace
