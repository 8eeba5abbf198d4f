// Screen composition as pure tables: a store, a view without a window, and the text and
// attribute cells that composition leaves in the screen lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "settings/config_file.h"
#include "settings/config_table.h"
#include "log/message_log.h"
#include "store/text_set.h"
#include "tests/view/view_testing.h"
#include "store/busy_mode.h"
#include "view/view.h"

namespace {

// The view works on the set member, so it must go first: TearDown deletes the view before the
// fixture's members are destroyed.
class Compose : public ::testing::Test {
 protected:
  TextSet set;
  View *view = nullptr;

  void SetUp() override {
    resetViewWorld();
    gConfigTable.setInt(kSettingAssist, 0);
    gConfigTable.setString(kSettingWorkspacePath, "");
    fillStore(set, {{"dir\\a.txt", {"alpha\tbeta", "gamma beta beta", "   indented"}},
                    {"b.cpp", {"int main() { return 0; }"}}});
    // Lines: 0 collection header, 1 blank, 2 ":file:" header, 3 name, 4..6 text, 7 blank,
    // 8 header, 9 name, 10 text, 11 blank.
    view = newStoreView(set);
    // With 10 rows, rows 8 and 9 hold the find and path texts, so row 7 is the last one that shows
    // a store line.
    setTestMetrics(view, 10);
  }
  void TearDown() override {
    delete view;
    // The mode is a global and would otherwise carry over from the colour text test into the next
    // one.
    gColorTextMode = 0;
  }

  std::string text(int row) { return view->screen.textRows[row]; }
  std::string attrs(int row) { return view->screen.attrRows[row]; }
  // The attribute codes of the first n cells of a row.
  std::string cells(int row, int n) { return attrs(row).substr(0, n); }
  void compose(int top) {
    view->state.topLine = top;
    view->composeScreen(1);
  }
};

TEST_F(Compose, HeaderRowByTopLineAndAssistance) {
  compose(0);
  EXPECT_EQ("", text(0));
  EXPECT_EQ(std::string(800, ' '), attrs(0));
  EXPECT_EQ(1, view->screen.rowKinds[0]);
  EXPECT_EQ(" ", text(1)) << "row r shows line top + r";
  EXPECT_EQ("dir\\a.txt ", text(3));
  EXPECT_EQ(std::string(800, 'f'), attrs(3)) << "the name line after a file header line";
  EXPECT_EQ(std::string(800, 'f'), attrs(2));

  compose(3);
  EXPECT_EQ("dir\\a.txt", text(0)) << "the name of the file line 3 lies in, trimmed";
  EXPECT_EQ("alpha   beta ", text(1));

  compose(2);
  EXPECT_EQ(":file:", text(0).substr(0, 6)) << "top 2 drops the header row";

  gConfigTable.setString(kSettingWorkspacePath, "c:\\work");
  view->fileHeaders = 0;
  compose(0);
  EXPECT_EQ("c:\\work", text(0)) << "without file headers the workspace";
  EXPECT_EQ(std::string(800, 'h'), attrs(0));
  // The file headers come back on, so the filter text below is tested against a view that would
  // otherwise show a file name.
  view->fileHeaders = 1;

  view->filterMode = 1;
  view->filteredCount = 0;
  compose(0);
  EXPECT_EQ("Filtered Result View. Click Any Line To Enter Text.", text(0));
  EXPECT_EQ(std::string(800, 'h'), attrs(0));
  view->filterMode = 0;

  // With assistance on, the header count depends on the cell height, and the limit lies between 21
  // and 22 pixels. At 21 rows 0 and 1 stay empty and the name moves to row 2. The first store line
  // to be seen is then 3 + 3 = 6.
  gConfigTable.setInt(kSettingAssist, 1);
  view->cellHeight = 21;
  compose(3);
  EXPECT_EQ(2, view->headerRowCount());
  EXPECT_EQ("", text(0));
  EXPECT_EQ("", text(1));
  EXPECT_EQ("dir\\a.txt", text(2));
  EXPECT_EQ("   indented ", text(3)) << "row r still shows line top + r";
  view->cellHeight = 22;
  EXPECT_EQ(1, view->headerRowCount());
}

TEST_F(Compose, HeaderTextKeepsItsTailBeforeTheButtons) {
  // The buttons leave room for five cells of 8 pixels behind an offset of 10. The name has nine
  // characters, so the first four are dropped and the file's own name stays readable.
  view->titleButtonsLeft = 10 + 5 * 8;
  compose(3);
  EXPECT_EQ("a.txt", text(0));
}

// A TAB fills up to the next multiple of the tab size and takes at least one cell. At size 3,
// "abcde" ends at cell 5 and gets one blank, while "abcdef" ends on the stop at 6 and gets three.
// With flag 1 the marks are T for a TAB's first cell, t for its others and u for a real blank.
// With flag 2 the last cell keeps the TAB character, in the text and in the marks.
TEST_F(Compose, TabExpansionWithSeveralTabSizes) {
  struct Case {
    const char *source;
    int tab;
    int flags;
    const char *expanded;
    const char *marks;
  } cases[] = {
      {"abcde\tx", 3, 1, "abcde x", "     T "},
      {"abcdef\tx", 3, 1, "abcdef   x", "      Ttt "},
      {"a\tb c", 4, 1, "a   b c", " Ttt u "},
      {"\t\tz", 8, 0, "                z", ""},
      {"ab\tc", 4, 2, "ab \tc", "   \t"},
  };
  for (const Case &c : cases) {
    view->state.tabSize = c.tab;
    char expanded[100], marks[100];
    // The buffer starts blank because the expected marks have blanks wherever no mark belongs.
    // Only as many cells as the expected string has are compared, so the case with flag 0 checks
    // no marks.
    memset(marks, ' ', sizeof marks);
    marks[99] = 0;
    view->expandTabs(c.source, expanded, sizeof expanded, c.flags, marks, 80);
    EXPECT_STREQ(c.expanded, expanded) << c.source;
    EXPECT_EQ(std::string(c.marks), std::string(marks, strlen(c.marks))) << c.source;
  }
  // Six bytes hold five characters and the terminator, so only four of the TAB's seven blanks fit
  // and the "b" is lost. A null marks buffer with size 0 is accepted.
  char small[6];
  view->state.tabSize = 8;
  view->expandTabs("a\tb", small, sizeof small, 0, nullptr, 0);
  EXPECT_STREQ("a    ", small) << "a TAB is cut at the buffer's limit";
}

TEST_F(Compose, FindHitsAndTabMarks) {
  strcpy(view->state.findMask(), "beta");
  compose(3);
  EXPECT_EQ("        xxxx ", cells(1, 13)) << text(1);
  EXPECT_EQ("      xxxx xxxx ", cells(2, 16)) << text(2);
  EXPECT_EQ("find: >beta<", text(8).substr(0, 12));
  EXPECT_EQ("path: ><", text(9).substr(0, 8));

  view->showTabMarks = 1;
  // The mask has three plain blanks and still finds the TAB, because this search runs on the
  // expanded text. Its hit covers cells 4 to 8, but only 4 and 8 turn to x.
  strcpy(view->state.findMask(), "a   b");
  compose(3);
  EXPECT_EQ("    xTttx   u", cells(1, 13)) << "a hit never overwrites TAB marks";
  // The hit covers cells 4 to 9. The same words occur again from cell 9 on, but that overlaps the
  // first hit, so cell 11 stays unmarked: the search goes on behind a hit.
  strcpy(view->state.findMask(), "a beta");
  compose(3);
  EXPECT_EQ("    xuxxxxu ", cells(2, 12)) << "blanks inside a hit keep their mark";
}

TEST_F(Compose, TabTermsMatchBeforeExpansion) {
  // With operators on, TAB in the mask stands for the character itself, so the match is made on
  // the source line and then carried over to the expanded cells. The hit covers "a", the TAB and
  // "b", which end up in cells 4, 5 to 7 and 8.
  view->searchOptions.operatorsOn = 1;
  strcpy(view->state.findMask(), "a TAB b");
  compose(3);
  EXPECT_EQ("alpha  \tbeta ", text(1)) << "the last cell of a TAB keeps the TAB";
  EXPECT_EQ("    x  \tx ", cells(1, 10));
}

TEST_F(Compose, HorizontalOffsetShiftsTextAndHits) {
  strcpy(view->state.findMask(), "alpha");
  // "alpha" covers cells 0 to 4 of the line. With two cells scrolled away, its cells 2 to 4 become
  // 0 to 2.
  view->state.hOffset = 2;
  compose(3);
  EXPECT_EQ("pha   beta ", text(1));
  EXPECT_EQ("xxx ", cells(1, 4)) << "a hit left of the window is marked from cell 0";
  // The offset lies behind the end of the 13 cell row, which gives an empty text.
  view->state.hOffset = 50;
  compose(3);
  EXPECT_EQ("", text(1));
}

TEST_F(Compose, LongLinesAndLinesPastTheEnd) {
  // The first "needle" covers cells 796 to 801 and so crosses the limit of 800. An offset of 10
  // moves it to 786 to 791, where it is marked in full.
  std::string longLine = std::string(795, 'a') + " needle needle";
  fillStore(set, {{"long.txt", {longLine}}});
  // The set was refilled under the view, so it is attached again before composing.
  view->attachTextSet(&set);
  strcpy(view->state.findMask(), "needle");
  compose(2);
  EXPECT_EQ(800u, text(2).size());
  EXPECT_EQ(std::string(800, ' '), attrs(2)) << "a hit reaching cell 800 is not marked";
  view->state.hOffset = 10;
  compose(2);
  EXPECT_EQ(std::string(6, 'x'), attrs(2).substr(786, 6));
  EXPECT_EQ("", text(5)) << "past the last line";
  EXPECT_EQ("", attrs(5));
}

TEST_F(Compose, LineMarks) {
  view->resultLine = 5;
  view->targetLine = 6;
  view->flashLine = 4;
  view->flashDeadline = gTestNow + 1000;
  compose(3);
  EXPECT_EQ(std::string(16, 'x') + " ", cells(2, 17)) << "the result line's visible text";
  EXPECT_EQ(std::string(800, 'm'), attrs(3)) << "the target line";
  EXPECT_EQ(std::string(800, '\x1f'), attrs(1)) << "the flash before its deadline";
  // One millisecond past the deadline, the next composition drops the flash and also resets
  // flashLine, so no timer is needed to clear it.
  gTestNow += 1001;
  compose(3);
  EXPECT_EQ(-1, view->flashLine);
  EXPECT_EQ(' ', attrs(1)[0]);

  gBookmarkIndex = 0;
  view->state.valid = 1;
  view->state.currentLine = 6;
  // The target mark would fill the whole row with the same letter, so it is switched off to let
  // the bookmark's span of cells 3 to 10 show.
  view->targetLine = -1;
  compose(3);
  EXPECT_EQ("   mmmmmmmm ", cells(3, 12)) << "a current bookmark marks the line's non-blank span";
  view->copiedLine = 4;
  compose(3);
  EXPECT_EQ("@@@@@@@@@@@@ ", cells(1, 13));
  EXPECT_EQ(1, view->screen.rowKinds[1]);
}

TEST_F(Compose, WordHighlightsSelectionsAndWordSelection) {
  gConfigTable.setInt(kSettingLocalHighlight, 1);
  StringTable *list = view->wordHighlightList();
  // The entries overlap: "amma" wins cells 1 to 4 of "gamma", and only cell 0 keeps the red code.
  // The cycling codes run 59 for "purple" and 60 for the entry without a colour, right behind the
  // 58 of "any".
  list->insert("Red gamma", -1);
  list->insert("any beta", -1);
  list->insert("purple amma", -1);
  list->insert("indented", -1);
  compose(3);
  std::string row = attrs(2);
  EXPECT_EQ('\x10', row[0]) << "Red";
  EXPECT_EQ(std::string(4, ';'), row.substr(1, 4)) << "an unknown colour takes the next cycling code";
  EXPECT_EQ(std::string(4, ':'), row.substr(6, 4)) << "\"any\" takes 58";
  EXPECT_EQ(std::string(8, '<'), attrs(3).substr(3, 8)) << "an entry without colour name cycles on";
  EXPECT_TRUE(viewLogHas("wcf indented"));
  list->clear();

  view->selection.startLine = 4;
  // An end line of -1 means a selection within one line. Columns 1 to 3 are both included until
  // exclusiveEnd takes the last one off.
  view->selection.endLine = -1;
  view->selection.startColumn = 1;
  view->selection.endColumn = 3;
  compose(3);
  EXPECT_EQ(" sss ", cells(1, 5));
  view->selection.exclusiveEnd = 1;
  compose(3);
  EXPECT_EQ(" ss  ", cells(1, 5));

  view->selection = {1, 4, 5, 6, 2, 0, 0, 0, 0};
  compose(3);
  EXPECT_EQ("      sssss", cells(1, 11));
  EXPECT_EQ("sss ", cells(2, 4));
  view->resetSelection(0);

  view->wordSelection = {5, 6, 9, ""};
  compose(3);
  EXPECT_EQ("      @@@@ ", cells(2, 11));
}

TEST_F(Compose, ExcludedFilesAndTheFileUnderTheMouse) {
  view->markExcluded = 1;
  uint8_t bytes[3] = {1, 0, 1};
  view->pathMatchSet.bytes = bytes;
  view->pathMatchSet.fileCount = 3;
  view->pathMatchSet.valid = 1;
  compose(3);
  EXPECT_EQ(std::string(800, '_'), attrs(1)) << "file a is excluded";
  EXPECT_EQ(std::string::npos, attrs(7).find('_')) << "file b is included";
  // The array is on this function's stack, while the view lives on until TearDown.
  view->pathMatchSet.bytes = nullptr;
}

TEST_F(Compose, ColourTextUsesItsAttributeLines) {
  set.clear();
  // Text and attribute lines alternate behind the first line. The blank in "12 3" stands under the
  // TAB of "ab\tc" and widens to the same two cells, so the 3 stays under the c.
  for (const char *line : {"<interleaved-attributes-text version=\"1.0\" prefix=\"\">", "ab\tc", "12 3",
                           "last"})
    set.addLine(line, true);
  set.finish();
  view->attachTextSet(&set);
  view->fileHeaders = 0;
  gColorTextMode = 1;
  compose(0);
  EXPECT_EQ("ab  c ", text(0));
  EXPECT_EQ("12  3  ", cells(0, 7)) << "the TAB cell of the attributes expands with the text";
  EXPECT_EQ(std::string(800, ' '), attrs(1)) << "the last line has no attribute line in its block";
}

TEST_F(Compose, HelpMarkupOnlyInHelpBlocks) {
  fillStore(set, {{"// help", {"see <<Chapter 2>> here", "see <<[x]/[x] key>>", "Chapter 2", "[x] key"}}});
  view->attachTextSet(&set);
  TextBlock *help = set.blockAt(1);
  // The attribute bit alone must not switch the markup on; internalHelp decides, as the second
  // half shows.
  for (int i = 0; i < help->lineCount; i++) help->attrWords[i] |= 8;
  compose(3);
  EXPECT_EQ("see <<Chapter 2>> here ", text(1)) << "a loaded file named like help keeps its markup";

  help->internalHelp = 1;
  compose(3);
  EXPECT_EQ("see Chapter 2 here ", text(1));
  EXPECT_EQ("    lllllllll  ", cells(1, 15));
  // In a link with a slash the part before it is shown and the part behind it is the text to look
  // for.
  EXPECT_EQ("see [x] ", text(2));
  EXPECT_EQ("    LLL", cells(2, 7));
  int target = -1;
  char out[200];
  EXPECT_TRUE(expandHelpMarkup(view, 4, set.line(4), out, sizeof out, nullptr, 0, 5, &target));
  EXPECT_EQ(6, target) << "the link's first matching line in the next line's block";
}

TEST_F(Compose, BusyLoadAndReload) {
  compose(3);
  std::string before = text(1);
  setBusy(2, view, 0);
  view->state.topLine = 5;
  view->composeScreen(1);
  EXPECT_EQ(before, text(1)) << "a reload leaves the rows as they were";
  setBusy(1, view, 0);
  view->composeScreen(1);
  EXPECT_EQ("", text(1)) << "a load composes empty texts";
  // The busy state is global and this fixture's TearDown does not clear it.
  clearBusy();
}

}  // namespace
