// A view's lines through its line access, in normal text and in the Filtered Result View,
// its layout questions, and the indentation statistic behind the tab size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "settings/config_table.h"
#include "store/load_stats.h"
#include "store/text_set.h"
#include "tests/view/view_testing.h"
#include "view/master_frame.h"
#include "view/view.h"

namespace {

class LineAccess : public ::testing::Test {
 protected:
  TextSet set;
  View *view = nullptr;
  void SetUp() override {
    resetViewWorld();
    fillStore(set, {{"a.txt", {"one", "two {pic:nothing} shown", "three"}}});
    view = new View();
    view->attachTextSet(&set);
  }
  void TearDown() override { delete view; }
  void filterTo(std::initializer_list<int> lines) {
    view->filterMode = 1;
    view->filteredCount = (int)lines.size();
    view->filteredLines = (const char **)calloc(lines.size(), sizeof(char *));
    view->filteredAttrs = (uint16_t *)calloc(lines.size(), sizeof(uint16_t));
    int i = 0;
    for (int line : lines) {
      view->filteredLines[i] = set.line(line);
      view->filteredAttrs[i++] = (uint16_t)(0x0100 + line);
    }
  }
};

TEST_F(LineAccess, FilteredAndRaw) {
  EXPECT_EQ(set.totalLines, view->lineCount(0));
  filterTo({6, 5});
  EXPECT_EQ(2, view->lineCount(0));
  EXPECT_EQ(set.totalLines, view->lineCount(1));
  EXPECT_STREQ("three ", view->lineText(0, 0));
  EXPECT_STREQ(set.line(0), view->lineText(0, 1)) << "raw reads the store even while filtered";
  // The list has two entries, so index 2 is the first one past its end; a placeholder text comes
  // back, not a null pointer.
  EXPECT_STREQ("[null5]", view->lineText(2, 0));
  // Starts at 7 so that the zero expected after the failed read must have been written by the
  // call.
  uint32_t attr = 7;
  EXPECT_STREQ("[null6]", view->rawLineText(9, &attr, false));
  EXPECT_EQ(0u, attr);
  EXPECT_STREQ("two {pic:nothing} shown ", view->rawLineText(1, &attr, false));

  uint32_t word;
  memcpy(&word, view->lineAttr(1, 0), sizeof word);
  EXPECT_EQ(0x0105u, word) << "the 16-bit entry, widened";
  EXPECT_NE((void *)(view->filteredAttrs + 1), (void *)view->lineAttr(1, 0))
      << "never a pointer into the 16-bit array, whose next entry a word read would take";
  EXPECT_EQ(0u, *view->lineAttrWord(0, false));
  EXPECT_EQ(view->emptyAttr, (uint32_t *)view->lineAttr(5, 0));
  view->leaveFilterMode(false);
}

TEST_F(LineAccess, HelpLinesExpandOnlyForDisplay) {
  TextBlock *block = set.blockAt(1);
  block->internalHelp = 1;
  for (int i = 0; i < block->lineCount; i++) block->attrWords[i] |= 8;
  EXPECT_STREQ("two ", view->displayLineText(5, 0));
  EXPECT_STREQ("two {pic:nothing} shown ", view->lineText(5, 0));
  EXPECT_STREQ("one ", view->displayLineText(4, 0));
  EXPECT_EQ(0, view->clampLine(-4));
  EXPECT_EQ(set.totalLines - 1, view->clampLine(500));
}

TEST(ViewLayout, Predicates) {
  resetViewWorld();
  View view;
  EXPECT_EQ(80, view.textColumns()) << "no font metrics";
  gMasterFrame.tileHalf = 400;
  gMasterFrame.tileThird = 300;
  gMasterFrame.tileWidth = 1000;
  // Half width allows 10 pixels less than the tile: with 400, a window of 390 passes and 389 does
  // not.
  view.winW = 390;
  EXPECT_TRUE(view.isHalfWidth(false));
  EXPECT_FALSE(view.isHalfWidth(true));
  view.winW = 389;
  EXPECT_FALSE(view.isHalfWidth(false));
  EXPECT_FALSE(view.isWiderThanTwoThirds());
  EXPECT_FALSE(view.isWideLayout());
  view.winW = 750;
  EXPECT_TRUE(view.isWideLayout());
  view.cellWidth = 10;
  // (730 - 50) / 10 gives the 68 columns.
  view.innerW = 730;
  EXPECT_EQ(68, view.textColumns()) << "the wide layout keeps 50 pixels";

  ButtonRect rect;
  rect.init();
  EXPECT_FALSE(view.hitButton(&rect, 0, 0, false)) << "a hidden rectangle never hits";
  // Covers x from 10 up to but not including 10 + 30 = 40, so the hit at 40 below misses.
  rect.set(10, 20, 30, 40);
  EXPECT_TRUE(view.hitButton(&rect, 10, 20, false));
  EXPECT_EQ(gTestNow - 10000, rect.tick);
  EXPECT_FALSE(view.hitButton(&rect, 40, 20, true));
  // The comma operator sets the option and the width before the hit test runs.
  EXPECT_EQ(5, (gConfigTable.setInt(kSettingScrollAll, 0), view.winW = 10, view.bookmarkColumnHit(1, 1)));
  EXPECT_EQ(0, compareNullable(nullptr, nullptr));
  EXPECT_EQ(1, compareNullable("a", nullptr));
  EXPECT_EQ(2, compareNullable(nullptr, "a"));
  // Two different texts also give 1, so that result does not mean the second one is null.
  EXPECT_EQ(1, compareNullable("a", "b"));
}

TEST(IndentStatistic, ChoosesTheTabSize) {
  struct Case {
    std::initializer_list<int> indents;
    int tabSize;
  } cases[] = {{{4, 8, 12}, 4}, {{6, 6}, 3}, {{7}, 3}, {{}, 3}, {{5, 10, 0}, 5}, {{8, 16}, 4}};
  for (const Case &c : cases) {
    // The statistic is global, so it starts empty for each case and is emptied again after the
    // last. Without usable indents the answer is 3; 8 and 16 give 4, not 8.
    gIndentStats = IndentStats();
    for (int blanks : c.indents) gIndentStats.add((std::string(blanks, ' ') + "x").c_str());
    EXPECT_EQ(c.tabSize, indentTabSize()) << c.indents.size();
  }
  gIndentStats = IndentStats();
}

}  // namespace
