// Texts and positions handed to neighbouring views, jumps to a file named in the text, the
// focus cycle and closing, with one, two and three views in a frame.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "settings/config_table.h"
#include "store/text_set.h"
#include "interact/cross_view_jumps.h"
#include "interact/find_dialog.h"
#include "interact/message_handler.h"
#include "tests/interact/view_search_testing.h"
#include "view/master_frame.h"

namespace {

// The numbers start at 1 like the line numbers in a reference, so the text of a line proves where
// a jump landed.
std::vector<std::string> numbered(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; i++) lines.push_back("text line " + std::to_string(i));
  return lines;
}

class SendsTest : public ::testing::Test {
 protected:
  View *first = nullptr;

  void SetUp() override {
    resetViewWorld();
    gConfigTable.setInt(kSettingAssist, 0);
  }
  // The Shift flag is a global and would carry over into the next test. The dialog is closed while
  // the view that opened it still exists.
  void TearDown() override {
    closeFindDialog();
    gShiftDown = 0;
    closeViews();
  }
  // The parameter views is the total number: framedView makes the first, and each insert adds one
  // at the right end.
  void open(const std::vector<TestFile> &files, int views) {
    first = framedView(files);
    for (int i = 1; i < views; i++) gMasterFrame.insertView(i);
  }
  // Views count from 1 in the table, so at(0) is the leftmost view.
  View *at(int index) { return gViewTable[index + 1]; }
  // The mouse over a column of a display line, three rows below the top.
  void pointAt(View *view, int line, int column) {
    // The 8 and 16 below are the cell size in pixels and have to agree with these metrics. Column
    // 10 gives x = 82, inside the cell from 80 to 87, and y = 50 falls in row 3 (48 to 63). The
    // line must be at least 3, or topLine turns negative.
    setTestMetrics(view, 30);
    view->textLeft = view->textTop = 0;
    view->state.topLine = line - 3;
    view->state.hOffset = 0;
    view->mouseX = column * 8 + 2;
    view->mouseY = 3 * 16 + 2;
  }
};

// The code picks the direction: 'c' and 'r' go right, 'm' goes left and a blank only asks for the
// target. At the right end the result depends on the number of views: 'r' opens a third view
// beside two, while 'c' from the third wraps to the first. The steps build on each other, so their
// order counts.
TEST_F(SendsTest, TargetsByCodeAndViewCount) {
  open({{"dir\\a.txt", numbered(50)}}, 1);
  first->state.topLine = 7;
  EXPECT_EQ(nullptr, first->sendToView("", ' ', 18)) << "one view: nothing to ask";
  EXPECT_EQ(1, gViewCount);
  EXPECT_EQ(7, first->state.topLine);

  gMasterFrame.insertView(1);
  EXPECT_EQ(at(1), first->sendToView("word", 'c', 0)) << "the right neighbour";
  EXPECT_STREQ("word", at(1)->state.findMask());
  EXPECT_EQ(at(0), at(1)->sendToView("", ' ', 18)) << "from the right end: the first view";
  EXPECT_EQ(2, gViewCount) << "asking opens nothing";
  EXPECT_STREQ("", first->state.findMask()) << "and changes nothing in the target";

  EXPECT_EQ(at(2), at(1)->sendToView("other", 'r', 0)) << "rightmost of two: a third view opens";
  ASSERT_EQ(3, gViewCount);
  EXPECT_STREQ("other", at(2)->state.findMask());
  EXPECT_EQ(at(2), first->sendToView("left", 'm', 0)) << "the left neighbour wraps to the last view";
  EXPECT_STREQ("left", at(2)->state.findMask());
  EXPECT_EQ(at(0), at(2)->sendToView("back", 'c', 0)) << "rightmost of three: the first view";
  EXPECT_STREQ("back", first->state.findMask());

  // Differs from the 7 set at the start, so a position left in the target from earlier cannot pass
  // for a fresh clone.
  first->state.topLine = 12;
  first->state.findMask()[0] = 0;
  View *target = first->sendToRightView("", -1, -1, 'c', 2, 0);
  EXPECT_EQ(12, target->state.topLine) << "an empty text clones the position";
}

// An ALT click on the blanks between two words selects nothing to bookmark: it opens a view
// beside that takes over the search, and the new view's status tells its hits.
TEST_F(SendsTest, AnAltClickOnBlanksOpensAViewThatTellsTheHitsItTookOver) {
  open({{"dir\\a.txt", {"alpha          beta", "kludge line"}}}, 1);
  first->autoFilter = 0;
  typeText(first, "kludge");
  // The search goes on after the typing returns, so messages are pumped until it is neither
  // waiting nor running; the hit count is not final before that.
  ASSERT_TRUE(pumpUntil([&] { return !first->searchPending && !first->searchProgress; }));
  ASSERT_EQ(1, first->state.hitCount);
  // Header lines come before the file's text, so the display line is looked up by its content.
  int line = 0;
  while (line < first->lineCount(0) && !strstr(first->textSet->line(line), "alpha")) line++;
  // The flag has to be set for both the selection and the release, as it would be while a user
  // holds the key. Column 10 lies in the blanks between the two words.
  gAltDown = 1;
  first->extendSelection(line, 10, 1, 0);
  first->onAltUp();
  gAltDown = 0;
  ASSERT_EQ(2, gViewCount);
  View *opened = at(1);
  EXPECT_STREQ("kludge", opened->state.findMask());
  EXPECT_EQ(1, opened->state.hitCount);
  // Nothing is painted here, so the status rows are composed by hand before the second row from
  // the bottom is read.
  opened->composeStatusLines();
  const char *status = opened->screen.textRows[opened->rows - 2];
  EXPECT_TRUE(strstr(status, "kludge< - 1 hits")) << status;
  EXPECT_FALSE(strstr(status, "no hit")) << status;
}

// The reference under the mouse names a loaded file by its path tail and a line.
TEST_F(SendsTest, JumpsToAReferenceUnderTheMouse) {
  // Three ways to write a line number: after a colon, in brackets, and joined to a word. The last
  // one does not count as a number.
  std::vector<std::string> refs = {"src\\util\\io.c:120: warning", "see main.c (42) here",
                                   "see main.c line42 there"};
  open({{"log\\build.txt", refs}, {"C:\\proj\\src\\util\\io.c", numbered(200)}, {"d\\main.c", numbered(60)}}, 1);
  int refLine = 4;
  // Column 10 is the "o" of io.c. With one view there is no other view to show the target in, so
  // the jump is refused and none is opened.
  pointAt(first, refLine, 10);
  EXPECT_EQ(0, first->jumpToLocationAtMouse(false));
  EXPECT_STREQ("open another window first.", first->statusText);
  EXPECT_EQ(1, gViewCount);

  gMasterFrame.insertView(1);
  View *target = at(1);
  pointAt(first, refLine, 10);
  ASSERT_EQ(0, first->jumpToLocationAtMouse(false));
  EXPECT_TRUE(viewLogHas("io.c\" line 120"));
  // A view adds one blank to the end of each line, hence the blank after the number.
  EXPECT_STREQ("text line 120 ", target->lineText(target->targetLine, 0));

  pointAt(first, refLine, 22);
  EXPECT_EQ(5, first->jumpToLocationAtMouse(false)) << "the word warning names no file";
  EXPECT_STREQ("no matching file: \"warning\"", first->statusText);

  pointAt(first, refLine + 1, 5);
  ASSERT_EQ(0, first->jumpToLocationAtMouse(false));
  EXPECT_TRUE(viewLogHas("\"main.c\" line 42"));
  EXPECT_STREQ("text line 42 ", target->lineText(target->targetLine, 0));
  pointAt(first, refLine + 2, 5);
  first->jumpToLocationAtMouse(false);
  EXPECT_TRUE(viewLogHas("\"main.c\" line 0")) << "a letter before the digits: no line number";

  // Only %s is filled in, with the name under the mouse without its folders. As a printf format,
  // %d and %n would read and write through arguments that were never passed.
  strcpy(first->clipText, "C:\\proj\\%s%d%n");
  pointAt(first, refLine, 10);
  EXPECT_EQ(5, first->jumpToLocationAtMouse(false));
  EXPECT_STREQ("no matching file: \"C:\\proj\\io.c%d%n\"", first->statusText)
      << "the clip text is a template, not a format";
  first->clipText[0] = 0;

  pointAt(first, refLine, 22);
  first->mouseY = -1;
  EXPECT_EQ(9, first->jumpToLocationAtMouse(false));
  EXPECT_STREQ("place mouse within a text area first.", first->statusText);
}

// Two files x.h: the one nearer in load order to the source file wins.
TEST_F(SendsTest, TheNearestMatchingFile) {
  open({{"b\\x.h", numbered(5)}, {"c\\z.c", numbered(5)}, {"a\\y.c", {"include x.h:3"}}, {"a\\x.h", numbered(5)}}, 2);
  TextBlock *nearer = gTextSet.findBlockByName("a\\x.h");
  ASSERT_NE(nullptr, nearer);
  // A block starts with its prefix and name lines and ends with an empty line, so three lines
  // before a\x.h is the name line of a\y.c. From there b\x.h is farther away, with c\z.c in
  // between.
  int source = nearer->firstLine - 3;
  TextBlock *found = first->findSameFile(&gTextSet, at(1), "x.h", 3, source);
  EXPECT_EQ(nearer, found);
  int outside = 1;
  EXPECT_EQ(nearer, findBestPathMatch(&gTextSet, at(1), "a\\x.h", source, &outside));
  EXPECT_EQ(0, outside);
  // Case is ignored: b\x.h shares both components with the wanted path and a\x.h just the last
  // one. Distance decides between files that match equally well.
  EXPECT_EQ(gTextSet.findBlockByName("b\\x.h"), findBestPathMatch(&gTextSet, at(1), "B\\X.H", source, &outside))
      << "more shared path components win over nearness";

  // The trimmed path has 8 characters, but the buffer holds 7 and the zero, so the reversed text
  // loses its last letter, the "d" of "dir". Reversed paths can be compared from the file name
  // towards the root.
  char reversed[8];
  reverseLowerPath("Dir\\AB.c \t", reversed, sizeof reversed);
  EXPECT_STREQ("c.ba\\ri", reversed);
}

TEST_F(SendsTest, FocusCycleKeepsTheFocusLine) {
  open({{"dir\\a.txt", numbered(300)}}, 1);
  first->focusOffsets[0] = 6;
  first->focusOffsets[1] = 14;
  first->focusOffsets[2] = 20;
  first->state.focusMode = 0;
  first->state.focusOffset = 6;
  first->state.topLine = 100;
  // The focus line is 100 + 6 = 106. The next offset is 14, so the top line becomes 106 - 14 = 92
  // and the line in focus stays the same.
  first->cycleResultFocus();
  EXPECT_EQ(92, first->state.topLine);
  EXPECT_STREQ("middle result focus", first->statusText);
  // Now the focus line is 3 + 14 = 17, and the next offset of 20 would put the top line at -3.
  first->state.topLine = 3;
  first->cycleResultFocus();
  EXPECT_EQ(0, first->state.topLine) << "never above the first line";
}

TEST_F(SendsTest, EscapeClosesTheDialogThenTheView) {
  open({{"dir\\a.txt", numbered(30)}}, 1);
  gConfigTable.setInt(kSettingEscCloseApp, 0);
  // The last view is not closed by a plain Escape while the setting is off; the status line names
  // the key that does it. With two views the same call returns 2 and closes one.
  EXPECT_EQ(0, first->closeOrExit(0));
  EXPECT_STREQ("Press SHIFT+ESCAPE to close Tarnwell.", first->statusText);
  gMasterFrame.insertView(1);
  first->openFindDialog(0);
  ASSERT_NE(nullptr, gFindDialog);
  EXPECT_EQ(0, first->closeOrExit(0));
  EXPECT_EQ(nullptr, gFindDialog) << "the first Escape closes only the dialog";
  EXPECT_EQ(2, gViewCount);
  EXPECT_EQ(2, first->closeOrExit(0));
  EXPECT_EQ(1, gViewCount);
}

}  // namespace
