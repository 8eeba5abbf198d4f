// A click on a line of the Filtered Result View enters the text at that line, on the same
// screen row.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "settings/config_table.h"
#include "tests/interact/view_search_testing.h"

namespace {

const int kFiles = 3, kLines = 20;

bool twoPerFile(int, int j) { return j == 4 || j == 12; }

class ResultLinesTest : public ::testing::Test {
 protected:
  View *view = nullptr;

  void SetUp() override {
    resetViewWorld();
    gConfigTable.setInt(kSettingAssist, 0);
    view = windowlessView(makeFiles(kFiles, kLines, twoPerFile));
    setTestMetrics(view, 30);
    strcpy(view->state.findMask(), "hit");
    ASSERT_EQ(0, view->enterFilterMode(1, false));
    ASSERT_EQ(0, view->updateFilterList(true, false, 1));
  }
  void TearDown() override { closeViews(); }

  // Puts the last list entry of the text on the screen row and composes the screen.
  void showEntryAt(const std::string &text, int row) {
    std::vector<std::string> entries = listEntries(view);
    int index = -1;
    for (int i = 0; i < (int)entries.size(); i++)
      if (entries[i] == text) index = i;
    ASSERT_GE(index, row) << text;
    view->state.topLine = index - row;
    view->composeScreen(0);
  }
};

TEST_F(ResultLinesTest, TheLineStandsOnTheClickedRow) {
  int global = globalLineOf(kFiles, kLines, 2, 12);  // the last entry of that text
  showEntryAt("line 12 has a hit here ", 7);
  const char *row = view->screen.textRows[7];
  int blank = (int)(strstr(row, " has") - row);
  EXPECT_EQ(3, view->enterTextFromFilteredLine(7, blank, false)) << "a blank between the words";
  EXPECT_EQ(2, view->enterTextFromFilteredLine(7, 300, false)) << "past the row's text";
  EXPECT_EQ(1, view->filterMode) << "both leave the list as it is";

  EXPECT_EQ(0, view->enterTextFromFilteredLine(7, 300, true)) << "any cell counts";
  EXPECT_EQ(0, view->filterMode);
  EXPECT_EQ(global - 7, view->state.topLine);
  EXPECT_EQ(global, view->targetLine);
  EXPECT_STREQ("line 12 has a hit here ", view->lineText(global, 0));
  EXPECT_EQ(9, view->enterTextFromFilteredLine(7, 0, true)) << "only in a filtered view";
}

}  // namespace
