// The find-mask and path-mask lines as tables: a view without a window over a small store,
// its state set by each case, and the two last screen rows it composes.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

#include "settings/config_table.h"
#include "log/message_log.h"
#include "store/text_set.h"
#include "tests/view/paint_testing.h"
#include "tests/view/view_testing.h"
#include "store/busy_mode.h"
#include "interact/message_handler.h"
#include "view/master_frame.h"
#include "view/status_lines.h"
#include "view/view.h"
#include "view/view_operations.h"
#include "view/view_paint.h"

namespace {

// The find line is composed in row 8 and the path line in row 9.
const int kRows = 10;

// Gives each test a fresh view over a store of two files. Tests set view fields directly, compose,
// and compare the resulting text and attribute cells, so no window or search is needed.
class StatusLines : public ::testing::Test {
 protected:
  TextSet set;
  View *view = nullptr;

  // 8-pixel cells over 1200 pixels: 150 columns, a 141-column mask field, and the mask-row
  // buttons at 1000 pixels leave 125 columns of room; the title then stands at column 104.
  void SetUp() override {
    // Resets shared state before the view is built. The settings and the master frame are globals,
    // so values left by an earlier test would otherwise change the lines.
    resetViewWorld();
    gConfigTable.setInt(kSettingAssist, 0);
    new (&gMasterFrame) MasterFrame();
    fillStore(set, {{"src\\a.cpp", {"int a;", "int b;"}}, {"doc\\b.txt", {"text"}}});
    view = newStoreView(set);
    view->rows = kRows;
    view->cellWidth = 8;
    view->innerW = 1200;
    view->winW = 1200;
    view->maskRowLimit = 1000;
    view->state.tabSize = 4;
  }
  void TearDown() override {
    // The view refers to the store, which is a member of the fixture and outlives this delete.
    delete view;
    // Key, button, trace and busy states are globals that tests here change, so they are put back
    // for the next one.
    gShiftDown = gCtrlDown = gAltDown = 0;
    gRightButtonDown = gMiddleButtonDown = 0;
    gVerbose.trace = 0;
    clearBusy();
  }

  // Composes both lines on every call. That uses up one-shot state such as suppressNoHit or a
  // message without a deadline, so two calls in a row can return different text.
  std::string row(int r) {
    view->composeStatusLines();
    return view->screen.textRows[r];
  }
  std::string findLine() { return row(kRows - 2); }
  std::string pathLine() { return row(kRows - 1); }
  // Does not compose: it returns the cells of the last composition, so findLine or pathLine has to
  // run first.
  std::string attrs(int r) { return view->screen.attrRows[r]; }
  // The status text left of the right-aligned part, and that part.
  static std::string leftPart(const std::string &line) { return line.substr(0, line.find("   ")); }
  static std::string rightPart(const std::string &line) {
    // The first run of three spaces divides the line. Wider gaps inside the right part, as in "2
    // files      Tab=4", are kept, and a line with only padding after the gap gives an empty
    // string.
    size_t gap = line.find("   ");
    if (gap == std::string::npos) return "";
    size_t start = line.find_first_not_of(' ', gap);
    size_t end = line.find_last_not_of(' ');
    return start == std::string::npos ? "" : line.substr(start, end - start + 1);
  }
};

TEST_F(StatusLines, PathLineByPathStatistics) {
  // Counts of -1 make the line use the store's own figures, and a searched count above 0 replaces
  // the selected lines. A line counts for about 3.63 mm: 600 lines are 2.18 m and print as 2 m,
  // 2000 print as 7 m, and 100000 are 0.363 km, printed as 0.4 km or 0.2 miles.
  struct Case {
    const char *name;
    const char *mask;
    int files;
    int64_t lines, searched;
    bool narrow, miles;
    int limit;
    const char *left;
    const char *right;
  } cases[] = {
      {"no path mask: the store's counts, short form", "", -1, -1, 0, false, false, 1000,
       "path: >< - 2 files. 11 lines, 0 m", "2 files      Tab=4"},
      {"nothing selected", "zzz", 0, 0, 0, false, false, 1000, "path: >zzz< - no matching files.",
       "2 files      Tab=4"},
      {"nothing selected before the first paint", "zzz", 0, 0, 0, false, false, 0, "path: >zzz< - no match.", ""},
      {"600 lines are 2 m", "src", 1, 600, 0, false, false, 1000, "path: >src< - 1 files selected. 600 lines, 2 m",
       "2 files      Tab=4"},
      {"km", "src", 1, 100000, 0, false, false, 1000, "path: >src< - 1 files selected. 100000 lines, 0.4 km",
       "2 files      Tab=4"},
      {"miles", "src", 1, 100000, 0, false, true, 1000,
       "path: >src< - 1 files selected. 100000 lines, 0.2 miles", "2 files      Tab=4"},
      {"the searched lines before the selected ones", "src", 1, 600, 2000, false, false, 1000,
       "path: >src< - 1 files selected. 2000 lines, 7 m", "2 files      Tab=4"},
      {"a narrow view: lines only, no file count", "src", 1, 600, 0, true, false, 1000,
       "path: >src< - 1 files selected. 600 lines", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    view->setPathMask(c.mask, true);
    // Set after the mask, so that the case's own figures count whatever setPathMask leaves in
    // these fields.
    view->state.pathFileCount = c.files;
    view->state.pathLineSum = c.lines;
    view->state.searchedLines = (int32_t)c.searched;
    // Only the window width shrinks. innerW stays at 1200, so it is this width that drops the
    // distance and the right part.
    view->winW = c.narrow ? 300 : 1200;
    // A limit of 0 stands for a view that has not been painted yet. It shortens the text and
    // leaves the right part out.
    view->maskRowLimit = c.limit;
    gConfigTable.setInt(kSettingShowMiles, c.miles);
    std::string line = pathLine();
    EXPECT_EQ(c.left, leftPart(line));
    EXPECT_EQ(c.right, rightPart(line));
  }
}

TEST_F(StatusLines, PathLineShortFormsAndItsCells) {
  // The mask fills columns 7 to 96. The full form would add 36 characters, from the closing
  // bracket to "2 m", and end at column 133, beyond the 125 columns of room.
  std::string mask(90, 'p');
  view->setPathMask(mask.c_str(), true);
  view->state.pathFileCount = 1;
  view->state.pathLineSum = 600;
  EXPECT_EQ("path: >" + mask + "< - 1 files.", leftPart(pathLine())) << "no room for figures and \"selected\"";

  view->setPathMask("src", true);
  view->state.pathFileCount = 1;
  view->state.pathLineSum = 600;
  view->state.pathFieldActive = 1;
  std::string line = pathLine();
  std::string cells = attrs(kRows - 1);
  // "path: >" takes 7 columns, so "src" lies in 7 to 9 and the cursor mark falls on column 10, the
  // cell of the closing bracket.
  EXPECT_EQ("   e", cells.substr(7, 4)) << "the cursor stands behind the mask";
  size_t figures = line.find(" 600 lines");
  EXPECT_EQ(std::string(15, 'g'), cells.substr(figures, 15));
  EXPECT_EQ(104u, line.find("2 files"));
  EXPECT_EQ(104u + 18, cells.size()) << "the attributes end right after the file count";
  EXPECT_EQ(std::string(18, 'g'), cells.substr(104));
  // The range is half open: start 7, end 10 for a mask of three characters.
  EXPECT_EQ(7, view->screen.maskRanges[kPathMaskRange][0]);
  EXPECT_EQ(10, view->screen.maskRanges[kPathMaskRange][1]);

  // Without file headers the whole line is replaced by one sentence, so neither a mask nor a right
  // part remains.
  view->fileHeaders = 0;
  EXPECT_EQ("global search over 2 files.", pathLine());
  EXPECT_EQ(std::string(800, 'g'), attrs(kRows - 1));
}

TEST_F(StatusLines, PositionDisplayAndTabSize) {
  view->positionDisplay = 1;
  view->mouseLine = 14;
  view->mouseLineInFile = 3;
  view->mouseColumn = 7;
  // The file line is shown one lower than mouseLineInFile, 3 as 002, while the column is shown as
  // it is. Position and tab size are padded to 18 columns together.
  EXPECT_EQ("002:007      Tab=4", rightPart(pathLine()));
  view->positionDisplay = 2;
  EXPECT_EQ("002:007 14   Tab=4", rightPart(pathLine()));
  // "002:007 123456" takes 14 columns and "Tab=4" another 5, which makes 19 and no longer fits
  // into 18.
  view->mouseLine = 123456;
  EXPECT_EQ("002:007 123456", rightPart(pathLine())) << "no room left for the tab size";
  view->positionDisplay = 0;
  view->state.tabSize = 12;
  // The tab size stays flush right: its extra digit takes one space from the gap and the total
  // remains 18.
  EXPECT_EQ("2 files     Tab=12", rightPart(pathLine()));
}

TEST_F(StatusLines, FindLineBySearchResult) {
  // A progress of 1 or 2 puts "-" or "*" where the result would stand, so a search that has not
  // finished is not reported as "no hit". With an empty mask the time is left out too.
  struct Case {
    const char *name;
    const char *mask;
    int hits;
    bool caseSensitive;
    int progress;
    const char *left;
  } cases[] = {
      {"nothing typed", "", 0, false, 0, "find: >< -"},
      {"hits", "abc", 12, false, 0, "find: >abc< - 12 hits. 5 msec"},
      {"hits with case", "abc", 12, true, 0, "find: >abc< - 12 hits, case. 5 msec"},
      {"no hit", "abc", 0, false, 0, "find: >abc< - no hit. 5 msec"},
      {"no hit with case", "abc", 0, true, 0, "find: >abc< - no hit, case 5 msec"},
      {"search armed", "abc", 0, false, 1, "find: >abc< - - 5 msec"},
      {"search running", "abc", 0, false, 2, "find: >abc< - * 5 msec"},
  };
  view->state.searchTicks = 5;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    view->setFindMask(c.mask, true);
    view->state.hitCount = c.hits;
    view->state.findExpr.caseSensitive = c.caseSensitive;
    view->searchProgress = (uint8_t)c.progress;
    std::string line = findLine();
    EXPECT_EQ(c.left, leftPart(line));
    EXPECT_EQ("Tarnwell Zip 1.0.0", rightPart(line));
    EXPECT_EQ(104u, line.find("Tarnwell"));
    if (c.caseSensitive) {
      // The case note is marked in its own attribute. With hits the mark includes the full stop
      // after it; without hits there is none, so four cells are checked.
      EXPECT_EQ(c.hits ? "11111" : "1111", attrs(kRows - 2).substr(line.find("case"), c.hits ? 5 : 4));
    }
  }
  EXPECT_EQ(std::string(18, 'g'), attrs(kRows - 2).substr(104, 18));
}

TEST_F(StatusLines, NoHitIsSuppressedWhereNoSearchFailed) {
  view->setFindMask("abc", true);
  view->state.suppressNoHit = 1;
  // The result is left empty but its spaces stay. Two spaces in a row are too few for leftPart to
  // cut at, so the time is still part of the result.
  EXPECT_EQ("find: >abc< -  0 msec", leftPart(findLine()));
  EXPECT_EQ(0, view->state.suppressNoHit) << "suppressed for one composition only";
  EXPECT_EQ("find: >abc< - no hit. 0 msec", leftPart(findLine()));
  view->searchOrigin = 2;
  EXPECT_EQ("find: >abc< -  0 msec", leftPart(findLine())) << "after a bookmark was applied";
  view->searchOrigin = 0;
  view->filterMode = 2;
  EXPECT_EQ("find: >abc< -  0 msec", leftPart(findLine())) << "in the file list";
  view->filterMode = 0;
  gConfigTable.setInt(kSettingAssist, 1);
  // Zero means that no failed search has been shown yet. The first composition with the hint
  // stores the current tick here, and 15000 ticks later the hint is gone while "no hit" stays.
  gFirstNoHitTick = 0;
  EXPECT_EQ("find: >abc< - no hit. Press INSERT to type another word. 0 msec", leftPart(findLine()));
  EXPECT_EQ(gTestNow, gFirstNoHitTick);
  gTestNow += 15000;
  EXPECT_EQ("find: >abc< - no hit. 0 msec", leftPart(findLine()));
}

TEST_F(StatusLines, StatusMessagesAndSelectionHints) {
  view->setFindMask("abc", true);
  view->showMessage("##hello", false, true);
  EXPECT_EQ("find: >abc< - hello 0 msec", leftPart(findLine())) << "the '#' is not shown";
  EXPECT_STREQ("#hello", view->statusText) << "held until its deadline";
  // Written directly instead of through showMessage, so that the deadline can be 0. Composing the
  // line then empties the text.
  strcpy(view->statusText, "once");
  view->messageDeadline = 0;
  EXPECT_EQ("find: >abc< - once 0 msec", leftPart(findLine()));
  EXPECT_STREQ("", view->statusText) << "a message without a deadline shows once";

  // Columns 1 to 5 make a real selection, so a hint appears ahead of the search result.
  view->selection.startLine = 4;
  view->selection.startColumn = 1;
  view->selection.endColumn = 5;
  // With no key or button the selection is for search. Ctrl turns it into copy, and the right
  // button on top of Ctrl into bookmarking. Alt alone also bookmarks, the middle button alone
  // searches in the other view, and a kind of 2 means highlight.
  struct Hint {
    uint8_t shift, ctrl, alt, right, middle;
    int kind;
    const char *text;
  } hints[] = {
      {0, 0, 0, 0, 0, 0, " - select for search"},
      {1, 0, 0, 1, 0, 0, " - select for search, in other view"},
      {0, 1, 0, 0, 0, 0, " - select for copy"},
      {0, 1, 0, 1, 0, 0, " - select for bookmarking"},
      {0, 0, 0, 0, 1, 0, " - select for search, in other view"},
      {0, 0, 1, 0, 0, 0, " - select for bookmarking"},
      {0, 0, 0, 0, 0, 2, " - select for highlight"},
  };
  // All six inputs are set in each round, so nothing carries over from the round before.
  for (const Hint &h : hints) {
    gShiftDown = h.shift;
    gCtrlDown = h.ctrl;
    gAltDown = h.alt;
    gRightButtonDown = h.right;
    gMiddleButtonDown = h.middle;
    view->selection.kind = h.kind;
    EXPECT_EQ(std::string("find: >abc<") + h.text + " - no hit. 0 msec", leftPart(findLine())) << h.text;
  }
  view->showMessage("kept", false, true);
  EXPECT_NE(std::string::npos, findLine().find(". kept 0 msec")) << "a message behind a selection hint";
  // Start and end column are now equal, so the hint goes away. The message from above is still
  // held and takes the place of the hit count.
  view->selection.endColumn = 1;
  gConfigTable.setInt(kSettingAssist, 1);
  view->state.hitCount = 3;
  EXPECT_EQ("find: >abc< - kept 0 msec", leftPart(findLine())) << "a selection within one column is none";

  // While busy, the hit count stays visible and the message follows it instead of replacing it.
  setBusy(1, view, 0);
  view->showMessage("loading", false, true);
  EXPECT_EQ("find: >abc< - 3 hits. loading 0 msec", leftPart(findLine())) << "busy: the message trails";
}

TEST_F(StatusLines, TimingAndSpeed) {
  view->setFindMask("abc", true);
  view->state.hitCount = 5;
  gConfigTable.setInt(kSettingShowSpeed, 1);
  // 1000000 lines are about 3629 m; in 0.1 s that is 36286 m/s, and divided by 343 it gives mach
  // 106. The speed is left out at 1000 lines and at 29 msec, while 2000 lines in 40 msec are
  // enough to show it.
  struct Case {
    int lines, ms;
    const char *timing;
  } cases[] = {
      {1000000, 100, " 100 msec, mach 106"},
      {2000, 40, " 40 msec, mach 0.5"},
      {2000, 0, " 0 msec"},
      {1000, 100, " 100 msec"},
      {2000, 29, " 29 msec"},
  };
  for (const Case &c : cases) {
    view->state.searchedLines = c.lines;
    view->state.searchTicks = c.ms;
    std::string line = findLine();
    EXPECT_EQ(std::string("find: >abc< - 5 hits.") + c.timing, leftPart(line)) << c.lines << " " << c.ms;
    size_t start = strlen("find: >abc< - 5 hits.");
    EXPECT_EQ(std::string(strlen(c.timing), 'g'), attrs(kRows - 2).substr(start, strlen(c.timing)));
  }
  gConfigTable.setInt(kSettingShowSpeed, 0);
  view->state.searchPerfMs = 7;
  gVerbose.trace = 1;
  gShiftDown = 1;
  view->composeMs = 3;
  // With trace on, the time reads searchPerfMs / searchTicks, where 29 is left from the last case.
  // The compose time follows, and "S" stands for the Shift key held down.
  EXPECT_EQ("find: >abc< - 5 hits. 7/29 msec, 3 upd S", leftPart(findLine()));
  gVerbose.trace = 0;
  view->maskRowLimit = 0;
  EXPECT_EQ("find: >abc< - 5 hits.", findLine()) << "no timing and no title before the first paint";
}

TEST_F(StatusLines, MaskFieldsScrollAndMark) {
  // Nine columns of the text area are not part of the field: 872 / 8 = 109, less 9 gives 100.
  view->innerW = 109 * 8;  // a field of 100 columns
  std::string mask(400, 'x');
  // The 'y' marks index 300, the first character that should be visible when the field is scrolled
  // to the end.
  mask[300] = 'y';
  strcpy(view->state.findMask(), mask.c_str());
  view->state.findCursor = 400;
  EXPECT_EQ(0, view->scrollMaskFields());
  // The field shows characters 300 to 399. The cursor at 400 stands on the closing bracket in
  // column 107, so no further scrolling is needed.
  EXPECT_EQ(300, view->state.findScroll);
  EXPECT_EQ(0, view->findFieldSpare);
  std::string line = findLine();
  EXPECT_EQ("find: >y" + std::string(99, 'x') + "<", line.substr(0, 108));
  EXPECT_EQ('e', attrs(kRows - 2)[107]) << "the cursor cell after the last shown character";
  // A cursor left of the visible part pulls the scroll back to the cursor itself.
  view->state.findCursor = 10;
  view->scrollMaskFields();
  EXPECT_EQ(10, view->state.findScroll);
  // Index 399 is the last cell of a field that starts at 300, so scrolling from 10 stops there.
  view->state.findCursor = 399;
  view->scrollMaskFields();
  EXPECT_EQ(300, view->state.findScroll) << "the cursor on the last character keeps the field";

  strcpy(view->state.findMask(), "abc");
  view->state.findScroll = 250;
  EXPECT_EQ("find: ><", findLine().substr(0, 8)) << "a scroll past the end shows nothing, never past the mask";
  // Composing also corrects the stored scroll, down to the mask's length.
  EXPECT_EQ(3, view->state.findScroll);
  view->state.findScroll = 0;
  view->findAutoResetShown = 1;
  // Called for its side effect: attrs reads the cells this composition writes.
  findLine();
  EXPECT_EQ("ggg", attrs(kRows - 2).substr(7, 3)) << "the mask about to be cleared";

  view->cellWidth = 0;
  // A cell width of 0 returns early with 1, before a division by it. Below, 40 pixels give 5
  // columns, fewer than the 9 outside the field, and the call returns 9.
  EXPECT_EQ(1, view->scrollMaskFields());
  view->cellWidth = 8;
  view->innerW = 40;
  EXPECT_EQ(9, view->scrollMaskFields());
}

TEST(MaskOperators, MarksByTable) {
  // An operator is marked '1' together with the spaces that belong to it, so "a AND b" marks cells
  // 1 to 5. An escape is marked 'g': the backslash, with the space before it if there is one, or
  // the first of two stars. The escaped word and the second star stay plain.
  struct Case {
    const char *mask;
    const char *cells;
  } cases[] = {
      {"a AND b", " 11111 "},
      {"NOT abc", "1111   "},
      {"\\NOT abc", "g       "},
      {"LS abc", "      "},
      {"a \\OR b", " gg    "},
      {"a OR b NOT c", " 1111 11111 "},
      {"x**y*z", " g  1 "},
      {"TAB a TAB b", "1111 11111 "},
  };
  for (const Case &c : cases) {
    int n = (int)strlen(c.mask);
    // The function writes marks only, so the cells must be blank beforehand.
    std::string cells(n, ' ');
    highlightSearchOperators(c.mask, &cells[0], n);
    EXPECT_EQ(c.cells, cells.substr(0, strlen(c.cells))) << c.mask;
  }
  std::string cells(5, ' ');
  // " AND " would need cells 1 to 5, but only 0 to 4 exist. It is left unmarked as a whole, not
  // cut short.
  highlightSearchOperators("a AND b", &cells[0], 5);
  EXPECT_EQ("     ", cells) << "an operator past the shown cells is not marked";

  // "LS" counts as an operator here although the table above shows that it gets no marks.
  EXPECT_TRUE(maskUsesOperators("LS x"));
  EXPECT_TRUE(maskUsesOperators("a*b"));
  EXPECT_TRUE(maskUsesOperators("a OR b"));
  // Neither word is an operator: "AND" runs on into a longer word, and "OR" at the end has no
  // space behind it.
  EXPECT_FALSE(maskUsesOperators("ANDROID OR"));
}

// Composed before the first paint placed the mask-row buttons, the title and the tab size
// stood against the text area's right edge; the paint that places the bar moves them left of it.
TEST_F(StatusLines, PaintPlacesTheRightPartLeftOfTheBarItDraws) {
  Canvas canvas(1200, 400);
  PaintFrame frame = canvasFrame(view, canvas);
  view->rows = kRows;
  view->innerW = view->winW = 1200;
  view->findFieldSpare = 600;
  // Puts the view in its state before the first paint, so the composition below has no button
  // position to work with.
  view->maskRowLimit = 0;
  view->composeStatusLines();
  ASSERT_EQ(0, paintLayers(view, frame));
  ASSERT_GT(view->maskRowLimit, 0);
  int room = view->maskRowLimit / view->cellWidth;
  for (int r : {kRows - 2, kRows - 1}) {
    // Reads the screen text directly. Calling row would compose again and hide a paint that had
    // failed to do so itself.
    std::string line = view->screen.textRows[r];
    size_t end = line.find_last_not_of(' ');
    ASSERT_NE(std::string::npos, end);
    // Three columns stay free before the buttons. With 125 columns of room the last character
    // would stand at 121, which matches a title of 18 characters at column 104.
    EXPECT_EQ(room - 4, static_cast<int>(end)) << line;
  }
}

TEST(StatusLineHelpers, AppendFormatAndDistances) {
  char buffer[20] = "abc";
  // The limit is 20 - 10 = 10 characters, so 7 of the 8 new ones fit behind "abc".
  appendFormat(buffer, sizeof buffer, "%s", "defghijk");
  EXPECT_STREQ("abcdefghij", buffer) << "cut at size - 10";
  appendFormat(buffer, sizeof buffer, "x");
  EXPECT_STREQ("abcdefghij", buffer) << "nothing more once full";
  double km, kmh, miles, mph, mach;
  // 700000 lines are 2.54 km, covered here in one second. The hourly speed is therefore 3600 times
  // that, and mach divides by 0.343 km per second.
  kmAndSpeed(700000, 1000, &km, &kmh, &miles, &mph, &mach);
  EXPECT_NEAR(2.54, km, 1e-9);
  EXPECT_NEAR(2.54 / 1.609344, miles, 1e-9);
  EXPECT_NEAR(2.54 * 3600, kmh, 1e-6);
  EXPECT_NEAR(2.54 / 0.343, mach, 1e-9);
  kmAndSpeed(700000, 0, &km, &kmh, &miles, &mph, &mach);
  // A duration of zero yields a speed of 0 instead of an infinite one.
  EXPECT_EQ(0, mach);
}

}  // namespace
