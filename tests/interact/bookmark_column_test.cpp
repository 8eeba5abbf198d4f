// The bookmark column under the mouse: its border, the set buttons, the entry rows and the
// view a right-button drag points at.
#include <gtest/gtest.h>

#include <cstring>

#include "interact/bookmark_column.h"
#include "tests/interact/view_search_testing.h"
#include "view/master_frame.h"

namespace {

// Views without windows, side by side.
void makeViews(int count) {
  closeViews();
  for (int i = 0; i < count; i++) {
    View *view = new View();
    view->viewIndex = i;
    gViewTable[i + 1] = view;
  }
  gViewCount = count;
}

class BookmarkColumnTest : public ::testing::Test {
 protected:
  View *view = nullptr;

  // One maximised view 900 pixels wide; its column from x 700 to 880, rows 20 pixels from
  // y 100 down to 300; four entries, the first current.
  void SetUp() override {
    resetViewWorld();
    makeViews(1);
    view = gViewTable[1];
    view->maximized = 1;
    view->winW = 900;
    gMasterFrame.areaWidth = 900;
    gMasterFrame.tileThird = 300;
    view->bookColumnLeft = 700;
    view->bookColumnRight = 880;
    view->bookColumnTop = 100;
    view->bookListBottom = 300;
    view->bookRowHeight = 20;
    view->bookFirstShown = 0;
    memset(&gBookmarkList, 0, sizeof gBookmarkList);
    for (int i = 0; i < 4; i++) gBookmarkList.slots[i].valid = 1;
    gBookmarkIndex = 0;
    gBookmarkSet = 0;
    gBookColumnWide = 180;
  }
  void TearDown() override {
    gBookmarkIndex = gBookmarkSet = -1;
    memset(&gBookmarkList, 0, sizeof gBookmarkList);
    gBookmarkTargetIndex = -1;
    closeViews();
  }
};

TEST_F(BookmarkColumnTest, BorderHoverAndResize) {
  struct Case {
    int x, y;
    bool on;
  } cases[] = {{690, 150, true}, {689, 150, false}, {705, 150, true}, {706, 150, false}, {700, 99, false},
               {700, 301, false}};
  for (const Case &c : cases) EXPECT_EQ(c.on, view->isOnBookmarkBorder(c.x, c.y)) << c.x << "," << c.y;

  // One drag after the other, each from the edge at x 700: at most a third of the frame, at
  // least 66 pixels, and nothing for 5 pixels or less.
  struct Drag {
    int x, width;
  } drags[] = {{696, 180}, {694, 186}, {706, 180}, {705, 180}, {500, 300}, {900, 100}, {900, 66}};
  for (const Drag &d : drags) {
    EXPECT_TRUE(view->dragBookmarkBorder(d.x, 150));
    EXPECT_EQ(d.width, gBookColumnWide) << "drag to " << d.x;
  }
}

TEST_F(BookmarkColumnTest, EntryRowsAndZones) {
  struct Case {
    int x, y;
    bool hit;
    int index;
  } cases[] = {
      {710, 100, true, 0}, {710, 119, true, 0}, {710, 120, true, 1}, {710, 179, true, 3},
      {710, 180, false, -1},   // below the last valid entry
      {699, 110, false, -1},   // left of the column
      {890, 110, false, -1},   // the search-context zone
      {905, 110, false, -1},   // the add zone
      {931, 110, false, -1},   // beyond the zones
  };
  for (const Case &c : cases) {
    int index = -1;
    EXPECT_EQ(c.hit, view->onBookmarkClick(c.x, c.y, true, 0, &index)) << c.x << "," << c.y;
    EXPECT_EQ(c.index, index) << c.x << "," << c.y;
  }
  gBookmarkList.slots[2].findExpr.text[0] = 'x';
  EXPECT_TRUE(view->onBookmarkClick(890, 150, true, 0, nullptr));
  EXPECT_EQ(1, gBookmarkList.slots[2].ignoreSearch) << "the context zone toggles the entry's search context";
  EXPECT_TRUE(viewLogHas("[note] ignoring search context."));
  view->onBookmarkClick(890, 150, true, 0, nullptr);
  EXPECT_EQ(0, gBookmarkList.slots[2].ignoreSearch);
}

TEST_F(BookmarkColumnTest, SetButtonsStandForExistingSets) {
  view->setButtonsLeft = 100;
  view->setButtonsTop = 50;
  struct Case {
    uint16_t sets;
    int x, y, set;  // 0: no button
  } cases[] = {
      {0x1FF, 100, 50, 1}, {0x1FF, 121, 55, 1}, {0x1FF, 122, 55, 2}, {0x1FF, 291, 62, 9},
      {0x1FF, 292, 50, 0},  // past the ninth
      {0x1FF, 150, 63, 0},  // below the row
      {0x1FF, 99, 50, 0},   // left of it
      {0x014, 100, 50, 3},  // sets 3 and 5: the first button is set 3
      {0x014, 122, 50, 5},
      {0x014, 150, 50, 0},  // no third set
  };
  for (const Case &c : cases) {
    view->bookmarkSets = c.sets;
    int set = 0;
    EXPECT_EQ(c.set != 0, view->bookmarkSetButtonAt(c.x, c.y, &set)) << std::hex << c.sets << " " << c.x;
    if (c.set) {
      EXPECT_EQ(c.set, set) << std::hex << c.sets << " " << c.x;
    }
  }
}

TEST_F(BookmarkColumnTest, RightDragTargetView) {
  struct Case {
    int views, from, startX, x, target;
  } cases[] = {
      {2, 0, 100, 400, 1}, {2, 1, 100, -200, 0},   // two views: the right neighbour or the first
      {5, 1, 100, 160, 3},                        // 60 pixels right: two views further
      {5, 2, 100, 160, 4},
      {5, 3, 100, 160, 0},                        // wrapping past the last view
      {5, 0, 100, 40, 3},                         // 60 pixels left: two views back, wrapping
      {5, 1, 100, 105, 2},                        // near the start: the right neighbour
      {5, 1, 100, 115, 1},                        // zero steps: this view
  };
  for (const Case &c : cases) {
    makeViews(c.views);
    gBookmarkTargetIndex = -1;
    View *from = gViewTable[c.from + 1];
    EXPECT_TRUE(from->bookmarkTargetView(c.startX, c.x) || c.target == -1);
    EXPECT_EQ(c.target, gBookmarkTargetIndex) << c.views << " views, from " << c.from << ", x " << c.x;
    EXPECT_FALSE(from->bookmarkTargetView(c.startX, c.x)) << "the same point changes nothing";
  }
}

}  // namespace
