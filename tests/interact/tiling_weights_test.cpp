// Tiling weights stepped by the enlarge operations and by clicks near a view's border, the
// double-click widening of a middle view, partner scrolling and activation by a click.
#include <gtest/gtest.h>

#include "settings/config_file.h"
#include "settings/config_table.h"
#include "interact/message_handler.h"
#include "tests/interact/view_search_testing.h"
#include "view/master_frame.h"
#include "view/view_operations.h"

namespace {

class TilingWeights : public ::testing::Test {
 protected:
  void SetUp() override { resetViewWorld(); }
  // Both globals outlive a test. The partner scrolling test leaves gLineMatch at 1, and the next
  // test would start with a paired couple if it were not put back here.
  void TearDown() override {
    gLineMatch = 0;
    closeViews();
  }
  // n views over one store, side by side in the frame.
  View *views(int n) {
    // No line is marked as a hit, since these tests only look at layout and scrolling. The first
    // view takes frame position 0 and the others go in behind it, so position i is found in
    // gViewTable[i + 1].
    View *first = framedView(makeFiles(4, 100, [](int, int) { return false; }));
    for (int i = 1; i < n; i++) gMasterFrame.insertView(i);
    return first;
  }
};

// A result of 0 means a weight changed, 1 that nothing did. A step to the left raises the view's
// own weight by 200, a step to the right takes 200 from the right neighbour instead.
TEST_F(TilingWeights, EnlargeStepsStopAtTheirLimits) {
  views(3);
  View *first = gViewTable[1], *second = gViewTable[2], *third = gViewTable[3];
  EXPECT_EQ(1, first->changeWeight(-1)) << "no left neighbour";
  EXPECT_FALSE(viewLogHas("inc own weight"));
  int narrowWidth = second->winW;
  // Five steps of 200 lead from the starting 1000 to the upper limit: 1200, 1400, 1600, 1800,
  // 2000. The width taken before the loop shows that the steps also lay the windows out again.
  for (int step = 0; step < 5; step++) EXPECT_EQ(0, second->changeWeight(-1));
  EXPECT_TRUE(viewLogHas("[note] 1: inc own weight"));
  EXPECT_EQ(2000, second->weight);
  EXPECT_GT(second->winW, narrowWidth);
  EXPECT_EQ(1, second->changeWeight(-1)) << "the sixth step changes nothing";
  EXPECT_EQ(2000, second->weight);
  // Written straight into the field to reach the lower limit without stepping: another 200 off
  // would leave the neighbour with 0.
  third->weight = 200;
  EXPECT_EQ(1, second->changeWeight(1)) << "the right neighbour is at its least weight";
  third->weight = 1000;
  EXPECT_EQ(0, second->changeWeight(1));
  EXPECT_EQ(800, third->weight);
  EXPECT_EQ(1, third->changeWeight(1)) << "no right neighbour";
  EXPECT_EQ(1, second->changeWeight(0));
}

// The last four arguments are the row and column clicked and the size of the view in cells. The
// result tells whether the click was taken as a border click, not whether a weight changed.
TEST_F(TilingWeights, BorderClicksWidenTowardsTheirSide) {
  views(2);
  View *first = gViewTable[1];
  int rows = first->rows, columns = 80;
  gConfigTable.setInt(kSettingOneClickResize, 0);
  EXPECT_EQ(0, first->onBorderClick(WM_LBUTTONUP, 5, 50, 5, 0, rows, columns)) << "a text row without one-click resize";
  EXPECT_EQ(1000, first->weight);
  // Column 79 is the last of 80, so the view grows to the right: its neighbour drops from 1000 to
  // 800 while its own weight stays.
  EXPECT_EQ(1, first->onBorderClick(WM_LBUTTONUP, 5, 50, rows - 2, 79, rows, columns)) << "mask lines resize always";
  EXPECT_EQ(800, gViewTable[2]->weight);
  gConfigTable.setInt(kSettingOneClickResize, 1);
  EXPECT_EQ(0, first->onBorderClick(WM_LBUTTONUP, 5, 50, 5, 40, rows, columns)) << "the middle columns do nothing";
  EXPECT_EQ(1, first->onBorderClick(WM_LBUTTONUP, 5, 50, 5, 1, rows, columns));
  EXPECT_EQ(1000, first->weight) << "the first view has no left neighbour";
  gViewTable[2]->weight = 1000;
  EXPECT_EQ(1, gViewTable[2]->onBorderClick(WM_LBUTTONUP, 5, 50, 5, 1, rows, columns));
  EXPECT_EQ(1200, gViewTable[2]->weight);
  EXPECT_EQ(0, first->onBorderClick(WM_RBUTTONUP, 5, 50, 5, 1, rows, columns)) << "right clicks only on the scroll bar";
  EXPECT_EQ(9, first->onBorderClick(WM_LBUTTONUP, 5, 50, rows + 11, 1, rows, columns));
  EXPECT_EQ(9, first->onBorderClick(WM_LBUTTONUP, 5, 50, 5, columns + 1, rows, columns));
  // The same click at column 1 was taken in the side-by-side layout above. The frame is shared by
  // all tests, so the flag is cleared again at the end.
  gMasterFrame.stackedTiling = 1;
  EXPECT_EQ(0, first->onBorderClick(WM_LBUTTONUP, 5, 50, 5, 1, rows, columns));
  gMasterFrame.stackedTiling = 0;
}

// The first call has the effect of one step to each side: 200 more for the middle view, 200 less
// for its right neighbour. A second call finds the weights uneven and sets all three back to 1000.
TEST_F(TilingWeights, DoubleClickWidensTheMiddleViewThenEvensOut) {
  views(3);
  View *middle = gViewTable[2];
  middle->raiseAllViews(false);
  EXPECT_EQ(1000, gViewTable[1]->weight);
  EXPECT_EQ(1200, middle->weight);
  EXPECT_EQ(800, gViewTable[3]->weight);
  middle->raiseAllViews(false);
  for (int i = 1; i <= 3; i++) EXPECT_EQ(1000, gViewTable[i]->weight);
  gViewTable[1]->raiseAllViews(false);
  EXPECT_EQ(1000, gViewTable[1]->weight) << "only a middle view widens";
  gConfigFile.doubleClickExpand = 0;
  middle->raiseAllViews(false);
  EXPECT_EQ(1000, middle->weight);
  gConfigFile.doubleClickExpand = 1;
}

// Without a line match a view scrolls its right neighbour, and the last view wraps round to the
// first. The match made by the second view pairs it with the third, and from then on the two
// scroll each other.
TEST_F(TilingWeights, PartnerScrollingFollowsTheLineMatch) {
  views(3);
  View *first = gViewTable[1], *second = gViewTable[2], *third = gViewTable[3];
  second->scrollPartnerView(7, true);
  EXPECT_EQ(7, third->state.topLine) << "the right neighbour";
  third->scrollPartnerView(-20, false);
  EXPECT_EQ(0, first->state.topLine) << "the first view, clamped at 0";
  third->scrollPartnerView(100000, false);
  EXPECT_EQ(first->lineCount(0) - 1, first->state.topLine);
  second->toggleLineMatch();
  ASSERT_EQ(1, gLineMatch);
  // With both tops at 0, the 5 and the 3 passed below come out directly as the tops expected.
  second->state.topLine = third->state.topLine = 0;
  third->scrollPartnerView(5, false);
  EXPECT_EQ(5, second->state.topLine) << "the second of the pair scrolls its left neighbour";
  second->scrollPartnerView(3, false);
  EXPECT_EQ(3, third->state.topLine) << "the first of the pair scrolls its right neighbour";
  first->state.topLine = 10;
  first->scrollPartnerView(5, false);
  EXPECT_EQ(10, first->state.topLine) << "a view outside the pair scrolls nothing";
}

TEST_F(TilingWeights, AClickActivatesTheViewInTheFrame) {
  views(2);
  View *first = gViewTable[1], *second = gViewTable[2];
  first->setActive(true);
  second->active = 0;
  // The 1 is MA_ACTIVATE, the answer that lets the click go on to the window. The activeIndex
  // checked below counts from 0, so the view in gViewTable[2] has index 1.
  EXPECT_EQ(1, SendMessageA(second->hwnd, WM_MOUSEACTIVATE, (WPARAM)gMasterFrame.frameWindow,
                            MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)));
  EXPECT_EQ(1, second->active);
  EXPECT_EQ(0, first->active);
  EXPECT_EQ(second, gActiveView);
  EXPECT_EQ(1, gMasterFrame.activeIndex);
}

}  // namespace
