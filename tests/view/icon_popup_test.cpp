// The icon pop-up: layout by kind, the fade and growth of its icons as painted, tips after a
// rest, the close rules by distance, the hints at opening and the icons' commands.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "settings/config_table.h"
#include "tests/view/paint_testing.h"
#include "tests/view/view_testing.h"
#include "view/cell_rows.h"
#include "view/master_frame.h"
#include "view/view.h"
#include "view/view_operations.h"

namespace {

// The canvas and the view share this size, so view coordinates can be used directly to read canvas
// pixels.
const int kWidth = 800, kHeight = 500;

// The popup pointer refers to a member of the view and is valid only as long as the view lives.
// Members are destroyed in reverse order, so the view goes before the store it displays and the
// canvas it was measured on.
class IconPopupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetViewWorld();
    clearFrame();
    // The button flags are globals read while the pop-up paints and follows the mouse, so a button
    // left down by another test would restart the fade or drag the ring.
    gLeftButtonDown = gRightButtonDown = 0;
    std::vector<TestFile> files = {{"src\\a.txt", {}}};
    for (int i = 0; i < 60; i++) files[0].lines.push_back("word " + std::to_string(i));
    fillStore(store, files);
    view.reset(newStoreView(store));
    // Cell sizes are measured on the test canvas before anything opens, because a test below
    // computes selection columns from cellWidth and textLeft.
    measureCells(view.get(), canvas.dc);
    view->innerW = view->winW = kWidth;
    view->innerH = view->winH = kHeight;
    popup = &view->iconPopup;
  }
  void TearDown() override { view->filterMode = 0; }

  // The first and last non-white column of a canvas row between two columns.
  std::pair<int, int> inkSpan(int y, int from, int to) {
    // Both values stay -1 when the row has no ink, which the fade test uses to show that nothing
    // was drawn. The column at "to" is excluded.
    int first = -1, last = -1;
    for (int x = from; x < to; x++)
      if (canvas.at(x, y) != kWhite) {
        if (first < 0) first = x;
        last = x;
      }
    return {first, last};
  }
  void paintAt(int64_t age) {
    // The canvas is wiped before each paint, otherwise ink from an earlier age would remain under
    // the new one. The clock is set from openTick, so the age counts from the opening and not from
    // the previous paint.
    canvas.fill(kWhite);
    gTestNow = popup->openTick + age;
    popup->paint(canvas.dc);
  }

  TextSet store;
  Canvas canvas{kWidth, kHeight};
  std::unique_ptr<View> view;
  IconPopup *popup = nullptr;
};

TEST_F(IconPopupTest, FadesInOverThreeTenthsOfASecond) {
  // Filter mode is set before opening because the kind and the icon set are chosen in open: here
  // kind 3 with five icons.
  view->filterMode = 1;
  popup->open(400, 200, 200, true, 0);
  ASSERT_EQ(3, popup->kind);
  ASSERT_EQ(5, popup->itemCount);
  const IconItem &item = popup->items[2];  // "go to location", never scaled
  int y = item.y + item.height / 2;
  paintAt(99);
  EXPECT_EQ(-1, inkSpan(y, item.x, item.right()).first) << "nothing in the first 100 ms";
  EXPECT_EQ(0, popup->fadePending);

  // Opaque while hovered; the darkest pixel of its middle row is the one to follow.
  popup->items[2].hoverTick = -1;
  paintAt(100);
  // Channel sums run from 0 for black to 765 for white. The darkest pixel is followed because it
  // changes most with transparency and gives the clearest reading.
  int darkX = item.x, darkest = 255 * 3;
  for (int x = item.x; x < item.right(); x++) {
    uint32_t c = canvas.at(x, y);
    int sum = (c & 0xFF) + (c >> 8 & 0xFF) + (c >> 16 & 0xFF);
    if (sum < darkest) darkest = sum, darkX = x;
  }
  // Zero means not hovered, so the same icon is now painted with the fade applied.
  popup->items[2].hoverTick = 0;
  struct Case {
    int64_t age;
    int transparency;
  } cases[] = {{200, 170}, {300, 128}, {5000, 128}};
  for (const Case &c : cases) {
    paintAt(c.age);
    uint32_t pixel = canvas.at(darkX, y);
    int sum = (pixel & 0xFF) + (pixel >> 8 & 0xFF) + (pixel >> 16 & 0xFF);
    // Blends the opaque colour towards white. For a black pixel, transparency 170 leaves 85 of
    // 255, so the sum is 765 - 255 = 510; at 128 it is 765 - 381 = 384. The check allows 8 for
    // rounding in the three channels.
    int expected = 765 - (765 - darkest) * (255 - c.transparency) / 255;
    EXPECT_NEAR(expected, sum, 8) << c.age << " ms";
  }

  // While the button that opened it is held, the fade starts over and nothing shows.
  gLeftButtonDown = 1;
  // The age of 400 ms would normally show the icons, but painting moves openTick up to the current
  // time, so the age drops back to 0.
  paintAt(400);
  EXPECT_EQ(gTestNow, popup->openTick);
  EXPECT_EQ(-1, inkSpan(y, item.x, item.right()).first);
}

TEST_F(IconPopupTest, BlankSpaceIconsGrowWhenHovered) {
  popup->open(400, 200, 200, true, 0);
  ASSERT_EQ(1, popup->kind);
  ASSERT_EQ(10, popup->itemCount);
  const IconItem &item = popup->items[0];
  EXPECT_EQ(15, item.spriteId);
  EXPECT_EQ(400 - 64, item.x);
  EXPECT_EQ(230, item.y);
  int y = item.y + item.height / 2;
  // An age of one second is well past the fade, so the measured width depends on the scaling
  // alone. The span is read two pixels beyond the icon on both sides to catch ink drawn outside
  // it.
  paintAt(1000);
  std::pair<int, int> small = inkSpan(y, item.x - 2, item.right() + 2);
  int drawn = small.second - small.first + 1, centre = (small.first + small.second) / 2;
  EXPECT_NEAR(item.width * 60 / 100, drawn, 2) << "60 % while not hovered";
  EXPECT_NEAR(item.x + item.width / 2, centre, 1) << "centred";
  // A hover tick other than 0 marks the icon as hovered. The next paint uses the same age, so only
  // the size can differ.
  popup->items[0].hoverTick = gTestNow;
  paintAt(1000);
  std::pair<int, int> full = inkSpan(y, item.x - 2, item.right() + 2);
  EXPECT_GE(full.second - full.first + 1, item.width - 2) << "full size while hovered";
}

TEST_F(IconPopupTest, TipAfterResting) {
  popup->open(400, 200, 200, true, 0);
  const IconItem &item = popup->items[9];  // "global search in all files"
  int x = item.x + 3, y = item.y + 3;
  // The first move over an icon starts its rest by storing the time. Exactly 600 ms later there is
  // still no tip; at 601 ms it appears.
  popup->onMouseMove(x, y);
  EXPECT_EQ(gTestNow, item.hoverTick);
  gTestNow += 600;
  popup->onMouseMove(x, y);
  EXPECT_EQ(0, view->tooltipText[0]);
  gTestNow += 1;
  popup->onMouseMove(x + 1, y);
  // The value -1 records that the tip has been shown, so further moves on the icon do not repeat
  // it. Leaving the icon sets 0 again and allows a new rest.
  EXPECT_EQ(-1, item.hoverTick);
  EXPECT_STREQ("global search in all files\n(CONTROL+M)", view->tooltipText);
  // The tip is placed 10 pixels right of and below the mouse, which stood at x + 1 when it
  // appeared.
  EXPECT_EQ(x + 11, view->tooltipX);
  EXPECT_EQ(y + 10, view->tooltipY);
  view->tooltipText[0] = 0;
  gTestNow += 500;
  popup->onMouseMove(x + 2, y);
  EXPECT_EQ(0, view->tooltipText[0]) << "shown once per rest";
  popup->onMouseMove(400, 215);
  EXPECT_EQ(0, item.hoverTick);

  gConfigTable.setInt(kSettingPopupExtEditor, 1);
  EXPECT_STREQ("edit text\nin external editor", iconTip(29));
  gConfigTable.setInt(kSettingPopupExtEditor, 0);
  EXPECT_STREQ("edit text now\n(or double click on a word)", iconTip(29));
}

TEST_F(IconPopupTest, ClosesByDistancePerKind) {
  // The limits are the last distances that keep the pop-up open: 100 across and 80 down in the
  // normal view, 80 and 50 when filtered. Open mode 5 ignores distance, as 300 by 300 shows. Each
  // case opens the pop-up afresh, so an earlier close does not carry over.
  struct Case {
    int filterMode, openMode, dx, dy;
    bool closes;
  } cases[] = {
      {0, 0, 101, 0, true},  {0, 0, 100, 0, false}, {0, 0, 0, 81, true},  {0, 0, 0, -80, false},
      {1, 0, 81, 0, true},   {1, 0, 80, 50, false}, {1, 0, 0, 51, true},   {1, 5, 300, 300, false},
  };
  for (const Case &c : cases) {
    view->filterMode = c.filterMode;
    popup->open(400, 200, 200, true, c.openMode);
    popup->onMouseMove(400 + c.dx, 200 + c.dy);
    EXPECT_EQ(c.closes, popup->kind == 0) << c.filterMode << "/" << c.openMode << ": " << c.dx << "," << c.dy;
  }

  // A ring around a selected word closes and drops the selection.
  view->filterMode = 0;
  // With a selection present and no filter, open chooses kind 2, the ring. Its sideways distance
  // is taken from centreX, so the move starts there and not at the click position.
  view->selection.startLine = 3;
  view->selection.startColumn = 10;
  view->selection.endColumn = 14;
  popup->open(200, 100, 100, false, 0);
  ASSERT_EQ(2, popup->kind);
  popup->onMouseMove(popup->centreX + 50, 100 + 70);
  EXPECT_EQ(2, popup->kind);
  popup->onMouseMove(popup->centreX + 50, 100 + 71);
  EXPECT_EQ(0, popup->kind);
  EXPECT_EQ(-1, view->selection.startLine);
}

TEST_F(IconPopupTest, SelectionRingStaysInsideTheView) {
  view->selection.startLine = 3;
  view->selection.startColumn = 0;
  view->selection.endColumn = 3;
  popup->open(20, 100, 100, false, 0);
  ASSERT_EQ(2, popup->kind);
  ASSERT_EQ(5, popup->itemCount);
  EXPECT_EQ(1, popup->items[2].x) << "the left icon starts at the edge";
  EXPECT_EQ(1, popup->items[2].spriteId);

  // Selects the last two whole columns that fit right of the text's left edge, so that an
  // unshifted right icon would run past the view.
  view->selection.startColumn = (kWidth - view->textLeft) / view->cellWidth - 2;
  view->selection.endColumn = view->selection.startColumn + 2;
  popup->open(kWidth - 5, 100, 100, false, 0);
  EXPECT_LT(popup->items[1].right(), kWidth) << "the right icon ends inside";

  // Dragging with the button that opened it moves the ring along.
  view->selection.startColumn = 20;
  view->selection.endColumn = 24;
  popup->open(200, 100, 100, true, 0);
  gLeftButtonDown = 1;
  popup->onMouseMove(260, 100);
  EXPECT_EQ(260, popup->anchorX);
  EXPECT_EQ(2, popup->kind);
}

// No entry that does nothing: editing is offered only with the external editor set, and its
// icon then runs it.
TEST_F(IconPopupTest, TheEditIconOnlyWithTheExternalEditor) {
  view->selection.startLine = 3;
  view->selection.startColumn = 20;
  view->selection.endColumn = 24;
  for (int external = 0; external <= 1; external++) {
    gConfigTable.setInt(kSettingPopupExtEditor, external);
    popup->open(300, 100, 100, false, 0);
    // Without the external editor the ring has five icons, so index 5 is never reached and no icon
    // may carry sprite 29. With it, a sixth icon is added at index 5.
    ASSERT_EQ(5 + external, popup->itemCount) << external;
    for (int i = 0; i < popup->itemCount; i++) EXPECT_EQ(i == 5, popup->items[i].spriteId == 29) << i;
  }
  const IconItem &edit = popup->items[5];
  // The hit code is not the icon's index: index 5 of the ring gives 206, while index 3 of kind 1
  // gives 103 in the next test.
  EXPECT_EQ(206, popup->hitTest(edit.x + 2, edit.y + 2, true));
  popup->onMouseMove(edit.x + 2, edit.y + 2);
  EXPECT_EQ(2, popup->kind) << "the way to the edit icon keeps the ring open";
  // The setting is global and would otherwise still add the sixth icon in later tests.
  gConfigTable.setInt(kSettingPopupExtEditor, 0);
}

TEST_F(IconPopupTest, HitsAndCommands) {
  popup->open(400, 200, 200, true, 0);
  const IconItem &item = popup->items[3];
  EXPECT_EQ(103, popup->hitTest(item.x, item.bottom(), true)) << "edges included";
  EXPECT_EQ(1, popup->kind);
  EXPECT_EQ(0, popup->hitTest(10, 10, true));
  // The command is passed as a number, so execute does not need the pop-up to be open; the calls
  // after the close below rely on that.
  popup->execute(view.get(), 103, 0);
  popup->execute(view.get(), 103, 0);
  EXPECT_EQ(2, popup->pressCount);
  EXPECT_EQ(103, popup->hitTest(item.x + 1, item.y + 1, false));
  EXPECT_EQ(0, popup->kind) << "a click without keepOpen closes";

  // With an empty mask the command only reports that there is nothing to clear; with "src" set it
  // empties the mask.
  popup->execute(view.get(), 109, 0);
  EXPECT_TRUE(viewLogHas("path is empty already."));
  strcpy(view->state.pathMask, "src");
  popup->execute(view.get(), 109, 0);
  EXPECT_STREQ("", view->state.pathMask);

  view->wordHighlightList()->insert("alpha", 0);
  popup->execute(view.get(), 108, 0);
  EXPECT_EQ(0, view->wordHighlightList()->size());

  view->selection.startLine = 4;
  EXPECT_EQ(0, popup->execute(view.get(), 107, 0));
  EXPECT_EQ(-1, view->selection.startLine);
}

TEST_F(IconPopupTest, HintsAtOpening) {
  view->state.hitCount = 5;
  for (int i = 0; i < 4; i++) {
    // The text is cleared before each opening, otherwise the third hint would still be there on
    // the fourth pass and look like a new one.
    view->tooltipText[0] = 0;
    popup->open(300, 120, 120, true, 4);
    EXPECT_EQ(i < 3, !strcmp(view->tooltipText, "!click into a line to jump.\nright click nearby text for more.\n"))
        << "at most three times, " << i;
  }
  view->state.hitCount = 0;
  view->tooltipText[0] = 0;
  popup->open(300, 120, 120, true, 4);
  EXPECT_EQ(0, view->tooltipText[0]) << "without hits";

  view->filterMode = 1;
  popup->open(300, 120, 120, true, 7);
  ASSERT_EQ(303, popup->mode());
  EXPECT_STREQ("!no results found.\npress INSERT to type another word.\n", view->tooltipText);
  EXPECT_EQ(300, view->tooltipX);
  EXPECT_EQ(150, view->tooltipY);
  EXPECT_EQ(gTestNow + 3000, view->tooltipDeadline);
  popup->onMouseMove(310, 125);
  EXPECT_EQ('!', view->tooltipText[0]) << "the hint stays while no icon is hovered";
  ASSERT_EQ(3, popup->itemCount);
  // The toggle has a pair of sprites per autoFilter state, with the filtered one a number higher:
  // 14 with autoFilter on, 12 with it off.
  EXPECT_EQ((view->autoFilter ? 13 : 11) + 1, popup->items[2].spriteId) << "the filter toggle, filtered";
  strcpy(view->state.pathMask, "src");
  popup->open(300, 120, 120, true, 7);
  EXPECT_STREQ("!no results found\nwithin current search path.\n", view->tooltipText);
}

}  // namespace
