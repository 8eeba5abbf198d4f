// The Filtered Result View and the file list: entries, centring pad, memo, leaving, toggles.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "settings/config_file.h"
#include "settings/config_table.h"
#include "store/text_set.h"
#include "tests/interact/view_search_testing.h"

namespace {

using Entries = std::vector<std::string>;

bool firstAndThird(int f, int j) { return (f == 0 && j == 1) || (f == 2 && (j == 0 || j == 3)); }

// A collection whose file names stand on the prefix lines.
void fillStoreNamesOnPrefixLine(const std::vector<TestFile> &files) {
  // Replaces the global store under an existing view. The tests leave the filter mode before
  // calling this and set the prefix flags afterwards, since the view is not told here.
  gTextSet.clear();
  gTextSet.addLine(":snapfile pxk,1.0.7,prefix=:file: ,memory", true);
  gTextSet.addLine("", true);
  for (const TestFile &file : files) {
    // The name follows the prefix on the same line, so a file has one heading line here instead of
    // a prefix line and a name line.
    gTextSet.addLine((":file: " + file.name).c_str(), true);
    for (const std::string &line : file.lines) gTextSet.addLine(line.c_str(), true);
    gTextSet.addLine("", true);
  }
  gTextSet.finish();
}

// Works on a view without a window: masks are copied straight into its state and the list is built
// by direct calls, so no typing or timer is involved. Assistance starts switched off, which gives
// one empty line under the title.
class FilterView : public ::testing::Test {
 protected:
  View *view = nullptr;

  void SetUp() override {
    resetViewWorld();
    gConfigTable.setInt(kSettingAssist, 0);
    view = windowlessView(makeFiles(3, 5, firstAndThird));
    strcpy(view->state.findMask(), "a hit");
  }
  void TearDown() override { closeViews(); }

  // Mode 1 builds the result list, mode 2 the file list. The view must not be in a filter mode
  // yet, as entering twice returns 9; tests therefore leave the mode between two calls.
  Entries filtered(int mode) {
    EXPECT_EQ(0, view->enterFilterMode(mode, false));
    EXPECT_EQ(0, view->updateFilterList(true, false, 1));
    return listEntries(view);
  }
  // The entries behind the title, its empty line and the pad.
  Entries body(const Entries &entries, int lead) {
    // lead counts the title and the empty lines under it: 2, or 3 with assistance. The list must
    // hold at least lead plus the pad, or the range would start behind its end.
    return Entries(entries.begin() + lead + view->filterCentreLines, entries.end());
  }
};

// The text of a file's prefix line as the store keeps it.
std::string prefixLineOf(int f) { return gTextSet.line(globalLineOf(3, 5, f, 0) - 2); }

TEST_F(FilterView, HitsStandUnderTheirFileNames) {
  Entries entries = filtered(1);
  ASSERT_GE(entries.size(), 2u);
  EXPECT_EQ("Filtered Result View. Click Any Line To Enter Text.", entries[0]);
  EXPECT_EQ("", entries[1]);
  // File 1 is absent, and the entry " " separates the two files that remain.
  EXPECT_EQ(Entries({prefixLineOf(0), "dir\\file0.txt ", "line 1 has a hit here ", " ", prefixLineOf(2),
                     "dir\\file2.txt ", "line 0 has a hit here ", "line 3 has a hit here "}),
            body(entries, 2));
  // Only the three hits count, not the headings above them.
  EXPECT_EQ(3, view->state.hitCount);
  // This is a line number in the store, not a row of the list.
  EXPECT_EQ(globalLineOf(3, 5, 0, 1), view->firstHitLine);
  EXPECT_EQ((int)entries.size(), view->lineCount(0)) << "the list is what the view shows";

  view->leaveFilterMode(false);
  gConfigTable.setInt(kSettingAssist, 1);
  entries = filtered(1);
  EXPECT_EQ("", entries[2]) << "assistance adds a second empty line";
  EXPECT_EQ("dir\\file0.txt ", body(entries, 3)[1]);

  view->leaveFilterMode(false);
  gConfigTable.setInt(kSettingAssist, 0);
  fillStoreNamesOnPrefixLine(makeFiles(3, 5, firstAndThird));
  // Tells the view that the names now stand on the prefix lines, to match the store just filled.
  view->setPrefixFlags(1, 1);
  entries = filtered(1);
  EXPECT_EQ(Entries({":file: dir\\file0.txt ", "line 1 has a hit here ", " ", ":file: dir\\file2.txt ",
                     "line 0 has a hit here ", "line 3 has a hit here "}),
            body(entries, 2))
      << "with the names on the prefix lines no prefix line is added";
}

TEST_F(FilterView, TheFileListShowsTheSelectedNames) {
  // In a path mask AND adds up: both files are listed, although no single name contains both
  // words.
  strcpy(view->state.pathMask, "file1 AND file2");
  Entries entries = filtered(2);
  EXPECT_EQ("List Of Files. Click Any Line To Enter Text.", entries[0]);
  EXPECT_EQ(Entries({"dir\\file1.txt ", "dir\\file2.txt "}), body(entries, 2));
  view->leaveFilterMode(false);
  fillStoreNamesOnPrefixLine(makeFiles(3, 5, firstAndThird));
  view->setPrefixFlags(1, 1);
  view->state.pathMask[0] = 0;
  // The mask was emptied directly in the state, so the earlier match has to be dropped by hand
  // before the next list is built.
  view->invalidatePathMatch();
  EXPECT_EQ(Entries({"dir\\file0.txt ", "dir\\file1.txt ", "dir\\file2.txt "}), body(filtered(2), 2))
      << "names behind the prefix";
}

// The mask matches the name line itself, which is then heading and hit at once. It appears a
// single time and still counts as one hit.
TEST_F(FilterView, AHitOnANameLineIsShownOnce) {
  strcpy(view->state.findMask(), "file2");
  Entries entries = filtered(1);
  EXPECT_EQ(Entries({prefixLineOf(2), "dir\\file2.txt "}), body(entries, 2));
  EXPECT_EQ(1, view->state.hitCount);
}

TEST_F(FilterView, CentringPad) {
  // Worked through for the first case: two headings at three lines each and five hits make 11
  // shown lines, 26 - 11 = 15, halved to 7 in whole numbers, less 1 gives 6. Assistance takes off
  // one more. The last case would come out far above the limit and is cut to 600.
  struct Case {
    int clientHeight, cellHeight;
    bool assist;
    int pad;
  } cases[] = {
      {600, 20, false, 6},     // rows 26: (26 - (3 * 2 + 5)) / 2 - 1
      {600, 20, true, 5},      // one less with assistance
      {140, 20, false, 0},     // more shown lines than rows
      {30000, 1, false, 600},  // at most 600
  };
  strcpy(view->state.findMask(), "hit");
  view->leaveFilterMode(false);
  // Two files with hits (2 headers) and five shown hit lines.
  view = windowlessView(makeFiles(3, 5, [](int f, int j) { return (f == 0 && j < 2) || (f == 2 && j < 3); }));
  strcpy(view->state.findMask(), "hit");
  for (const Case &c : cases) {
    gConfigTable.setInt(kSettingAssist, c.assist);
    // Both heights have to be set before the list is built, as the pad is worked out from them
    // during that step.
    view->innerH = c.clientHeight;
    view->cellHeight = c.cellHeight;
    filtered(1);
    EXPECT_EQ(c.pad, view->filterCentreLines) << c.clientHeight << "/" << c.cellHeight;
    EXPECT_EQ(c.pad, view->filteredRowOffset);
    view->leaveFilterMode(false);
  }
}

TEST_F(FilterView, CapacityFollowsTheStoreSize) {
  EXPECT_EQ(0, view->enterFilterMode(1, false));
  // A small store still gets room for 1000 entries; the 5000 lines further down get 5100.
  EXPECT_EQ(1000u, view->resultCapacity) << view->lineCount(1) << " lines";
  // A second entry without leaving is refused with 9 and logged.
  EXPECT_EQ(9, view->enterFilterMode(1, false));
  EXPECT_TRUE(viewLogHas("wrong filter mode (2)"));
  view->leaveFilterMode(false);
  view = windowlessView(makeFiles(1, 4995, [](int, int) { return false; }));
  // The store adds five lines of its own to the 4995 of the file.
  EXPECT_EQ(5000, view->lineCount(1));
  EXPECT_EQ(0, view->enterFilterMode(2, false));
  EXPECT_EQ(5100u, view->resultCapacity);
}

TEST_F(FilterView, LeavingRestoresTheTextAndKeepsTheTypedMasks) {
  view->state.topLine = 7;
  view->state.tabSize = 4;
  view->state.findCursor = 5;
  // lineCount(0) counts what the view shows at the moment, so it is taken before the list replaces
  // the text.
  int lines = view->lineCount(0);
  filtered(1);
  // The list opens at its top, while the text's place, 7, is kept aside until the mode is left.
  EXPECT_EQ(0, view->state.topLine);
  // Two characters replace the five of "a hit", so the cursor at 5 would stand behind the end and
  // has to come back to 2.
  strcpy(view->state.findMask(), "ab");
  strcpy(view->state.pathMask, "dir");
  view->state.tabSize = 8;
  view->leaveFilterMode(false);
  EXPECT_EQ(0, view->filterMode);
  EXPECT_EQ(nullptr, view->filteredLines);
  EXPECT_EQ(lines, view->lineCount(0));
  EXPECT_EQ(7, view->state.topLine);
  EXPECT_EQ(8, view->state.tabSize) << "the tab size stays as set in the list";
  EXPECT_STREQ("ab", view->state.findMask());
  EXPECT_STREQ("dir", view->state.pathMask);
  EXPECT_EQ(2, view->state.findCursor) << "the cursor is cut back to the shorter mask";
}

TEST_F(FilterView, TheSameMaskReturnsToWhereTheListWasLeft) {
  // Every even line is a hit, 100 in each file, so the list is long enough to be scrolled to 40
  // with 20 rows.
  view = windowlessView(makeFiles(2, 200, [](int, int j) { return j % 2 == 0; }));
  strcpy(view->state.findMask(), "hit");
  view->rows = 20;
  filtered(1);
  view->state.topLine = 40;
  view->targetLine = 45;
  view->leaveFilterMode(false);
  filtered(1);
  EXPECT_EQ(40, view->state.topLine);
  EXPECT_EQ(45, view->targetLine);
  view->leaveFilterMode(false);
  // The remembered place belongs to the mask it was left with, so a new mask must not inherit it.
  strcpy(view->state.findMask(), "line 1");
  filtered(1);
  EXPECT_EQ(0, view->state.topLine) << "another mask starts at the top";
}

// What toggleFilter does in the file list depends on the find mask: with one it changes to the
// result list, without one it returns to the text. Both ways are walked through here.
TEST_F(FilterView, TogglesAndTheirMessages) {
  view->toggleFilter();
  EXPECT_EQ(1, view->filterMode);
  EXPECT_STREQ("filtered view.", view->statusText);
  view->toggleFileList();
  EXPECT_EQ(2, view->filterMode) << "F6 in the result list shows the file list";
  view->toggleFilter();
  EXPECT_EQ(1, view->filterMode) << "with a find mask the file list gives way to the result list";
  view->toggleFilter();
  EXPECT_EQ(0, view->filterMode);
  EXPECT_STREQ("normal view.", view->statusText);
  view->state.findMask()[0] = 0;
  view->toggleFilter();
  EXPECT_EQ(2, view->filterMode) << "without a find mask the file list";
  EXPECT_STREQ("list of files.", view->statusText);
  view->toggleFilter();
  EXPECT_EQ(0, view->filterMode);
  view->toggleAutoFilter();
  // The starting value is not fixed here, so the expected message is chosen by the state after the
  // toggle.
  EXPECT_STREQ(view->autoFilter ? "autofilter on." : "autofilter off, will jump to first result.", view->statusText);

  view = windowlessView(makeFiles(1, 5, firstAndThird));
  // The new view has been given no mask, so there is nothing to show and the mode must stay 0.
  view->switchFilter(1, false, 7);
  EXPECT_STREQ("nothing to filter or list.", view->statusText);
  EXPECT_EQ(0, view->filterMode);
}

// The file names are marked while matching: toggling them marks the list anew.
TEST_F(FilterView, TogglingFileNamesRebuildsTheList) {
  // Refused without a list, and nothing is switched: the next call still reports the names as
  // disabled rather than enabled.
  view->toggleFilenamesInFilter();
  EXPECT_STREQ("no filtered view is active.", view->statusText);
  filtered(1);
  view->toggleFilenamesInFilter();
  EXPECT_STREQ("filename display disabled.", view->statusText);
  // The list is read without another update, so the toggle itself has rebuilt it. The separator
  // between the files goes away together with their names.
  EXPECT_EQ(Entries({"line 1 has a hit here ", "line 0 has a hit here ", "line 3 has a hit here "}),
            body(listEntries(view), 2));
  view->toggleFilenamesInFilter();
  EXPECT_EQ(Entries({prefixLineOf(0), "dir\\file0.txt ", "line 1 has a hit here ", " ", prefixLineOf(2),
                     "dir\\file2.txt ", "line 0 has a hit here ", "line 3 has a hit here "}),
            body(listEntries(view), 2));
}

TEST_F(FilterView, NarrowingThePathMaskToTheFileUnderTheMouse) {
  view->narrowPathToFile(false);
  EXPECT_TRUE(viewLogHas("no subfile selected."));
  view->setCurrentFileName("dir\\file1.txt");
  view->narrowPathToFile(false);
  EXPECT_STREQ("dir\\file1.txt", view->state.pathMask);
  EXPECT_EQ(1, view->state.pathFileCount);
  EXPECT_EQ(0, view->searchPending) << "set without a search";
  // The mask already equals the file's name, so the same call clears it and, unlike the first
  // time, arms a search.
  view->narrowPathToFile(false);
  EXPECT_STREQ("", view->state.pathMask) << "the second time clears it";
  EXPECT_EQ(1, view->searchPending);
}

// Timer 1 with autofilter: a single hit or a single selected file is shown in the text.
TEST_F(FilterView, SingleResultsLeaveTheListAtOnce) {
  view->autoFilter = 1;
  // One line is kept above the hit, hence the -1 in the expected top line.
  view->state.focusOffset = 1;
  strcpy(view->state.findMask(), "line 1 has");
  // Called directly in place of the timer, so the result is there when it returns.
  view->runSearchStep();
  EXPECT_EQ(0, view->filterMode);
  EXPECT_EQ(globalLineOf(3, 5, 0, 1) - 1, view->state.topLine);
  EXPECT_STREQ("straight match.", view->statusText);

  view->state.findMask()[0] = 0;
  strcpy(view->state.pathMask, "file2");
  view->runSearchStep();
  EXPECT_EQ(0, view->filterMode) << "one selected file needs no list";
  // The file starts two lines above its first text line, at the prefix line, and the view's own
  // offset is taken off as well.
  EXPECT_EQ(globalLineOf(3, 5, 2, 0) - 2 - view->focusOffsets[0], view->state.topLine);

  // The same single hit as at the start, now with the option off. It is a global, so it is set
  // back at the end for the tests that follow.
  gConfigFile.exitFilterOnSingleHit = 0;
  strcpy(view->state.findMask(), "line 1 has");
  view->state.pathMask[0] = 0;
  view->invalidatePathMatch();
  view->runSearchStep();
  EXPECT_EQ(1, view->filterMode) << "the list stays when told so";
  gConfigFile.exitFilterOnSingleHit = 1;
}

}  // namespace
