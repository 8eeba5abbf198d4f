// Status messages with their hold times, the mask setters, the screen rows' limits and
// the help markup.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "log/message_log.h"
#include "store/text_set.h"
#include "tests/view/view_testing.h"
#include "view/builtin_pictures.h"
#include "view/master_frame.h"
#include "view/view.h"

namespace {

// Drives a view's status line, masks, screen rows and help markup directly, without painting, and
// checks the stored text, limits and deadlines. A new view is attached to the global text set for
// each test and deleted afterwards. Messages run on gTestNow: showing one sets a deadline, and
// composing the status lines after that deadline clears it. Tests that need another text set or
// other limits put them in place themselves.
class Messages : public ::testing::Test {
 protected:
  View *view = nullptr;
  void SetUp() override {
    resetViewWorld();
    view = new View();
    view->attachTextSet(&gTextSet);
  }
  void TearDown() override { delete view; }
};

TEST_F(Messages, PrefixesAndLogging) {
  // The status line loses both marks, while the log gets the text with its '!', which shows in the
  // later stamp.
  view->showMessage("#!shown", false, false);
  EXPECT_STREQ("shown", view->statusText);
  EXPECT_STREQ("shown", gMessageLog.lines[0]);
  EXPECT_GE(gMessageLog.stamps[0], gTestNow + 10000) << "logged from the '!' on, which holds it longer";
  view->showMessage("[note] careful", false, false);
  EXPECT_STREQ("careful", view->statusText);
  EXPECT_TRUE(viewLogHas("careful"));
  clearMessageLog();
  view->showMessageNoLogF("quiet %d", 3);
  EXPECT_STREQ("quiet 3", view->statusText);
  EXPECT_FALSE(viewLogHas("quiet"));
  // The formatted text is stored with a '#' in front, and the deadline is 5000 ms away where a
  // plain message gets 500.
  view->showMessage5s("bad %s", "thing");
  EXPECT_STREQ("#bad thing", view->statusText);
  EXPECT_EQ(gTestNow + 5000, view->messageDeadline);
}

TEST_F(Messages, HoldTimes) {
  view->showMessage("plain", false, false);
  EXPECT_EQ(gTestNow + 500, view->messageDeadline);
  view->showBlueMessage("blue", false, false);
  EXPECT_EQ(gTestNow + 1500, view->messageDeadline);
  EXPECT_STREQ("blue", view->statusText);
  // The blue message still has 1300 of its 1500 ms left. The next message asks for 500, which is
  // less, so the text changes but the deadline stays.
  gTestNow += 200;
  view->showMessage("second", false, false);
  EXPECT_EQ(gTestNow + 1300, view->messageDeadline) << "a longer running hold stays";
  view->rows = 10;
  // 1200 ms after the blue message, so 300 ms of the hold remain. The later step of 400 passes the
  // deadline.
  gTestNow += 1000;
  view->composeStatusLines();
  EXPECT_STREQ("second", view->statusText) << "held until its deadline";
  gTestNow += 400;
  view->composeStatusLines();
  EXPECT_STREQ("", view->statusText) << "gone at the first composition after it";
}

TEST_F(Messages, MasksAndScreenRows) {
  std::string longMask(400, 'm');
  // The masks are cut, not refused: the call still returns 0, the find mask keeps 303 characters
  // with the cursor at its end, and the path mask keeps 299.
  EXPECT_EQ(0, view->setFindMask(longMask.c_str(), true));
  EXPECT_EQ(303u, strlen(view->state.findMask()));
  EXPECT_EQ(303, view->state.findCursor);
  // Stands in for results of an earlier path mask. Setting a new mask must drop them, so the count
  // becomes -1 and the match set invalid.
  view->state.pathFileCount = 5;
  view->pathMatchSet.valid = 1;
  EXPECT_EQ(0, view->setPathMask(longMask.c_str(), true));
  EXPECT_EQ(299u, strlen(view->state.pathMask));
  EXPECT_EQ(-1, view->state.pathFileCount);
  EXPECT_EQ(0, view->pathMatchSet.valid);
  view->setFindMaskInput("typed", 2);
  EXPECT_STREQ("typed", view->findInput);

  TextSet intro;
  intro.finish();
  view->attachTextSet(&intro);
  EXPECT_NE(0, view->setFindMask("x", true)) << "refused while the intro text is shown";
  // The view is deleted in TearDown, after the local intro set is gone, so it goes back to the
  // global set first.
  view->attachTextSet(&gTextSet);

  ScreenLines &screen = view->screen;
  screen.setText(3, "abc", false, 0, 900);
  EXPECT_EQ(795u, strlen(screen.textRows[3])) << "padding stops at column 794";
  // With the third argument true, trailing blanks are removed before the text is stored.
  screen.setText(0, "head   ", true, 0, 0);
  EXPECT_STREQ("head", screen.textRows[0]);
  screen.setText(600, "x", false, 0, 0);
  screen.setAttr(600, "x", 1);
  EXPECT_EQ(0, screen.textRows[600][0]) << "rows from 600 on are ignored";
  // Writing blanks leaves the flag set; the first visible character clears it.
  screen.blankScreen = 1;
  screen.setText(4, "    ", false, 0, 0);
  EXPECT_EQ(1, screen.blankScreen);
  screen.setText(4, "  x ", false, 0, 0);
  EXPECT_EQ(0, screen.blankScreen);
}

TEST(StarPattern, Pieces) {
  // Text before the first star must stand at the start, so "Chapter" does not match "xx Chapter"
  // and "b*a" fails on "abc". The end is open. A later piece may even lie inside an earlier one:
  // "apt" is found within "Chapter" itself. Two stars act like one, and an empty pattern matches.
  struct Case {
    const char *text;
    const char *pattern;
    bool matches;
  } cases[] = {
      {"Chapter 2 Links", "Chapter*Links", true},
      {"Chapter 2 Links", "Chapter*apt", true},
      {"xx Chapter", "Chapter", false},
      {"abc", "*c", true},
      {"abc", "", true},
      {"abc", "a**b", true},
      {"abc", "b*a", false},
  };
  for (const Case &c : cases) EXPECT_EQ(c.matches, matchStarPattern(c.text, c.pattern)) << c.pattern;
}

TEST_F(Messages, HelpPictures) {
  ASSERT_TRUE(decodeBuiltinPicture());
  // These sizes determine the expected place: row 4 at 10 pixels per row gives top 40, and the
  // right edge is 40 less than the tile width.
  gMasterFrame.tileWidth = 2000;
  gMasterFrame.referenceHeight = 1000;
  view->cellHeight = 10;
  char out[200];
  EXPECT_TRUE(expandHelpMarkup(view, 4, "before {pic:logo} after", out, sizeof out, nullptr, 0, -1, nullptr));
  EXPECT_STREQ("before ", out);
  ASSERT_EQ(1, view->pictureCount);
  EXPECT_EQ(40, view->pictures[0].top);
  EXPECT_EQ(2000 - 40, view->pictures[0].right);
  EXPECT_TRUE(expandHelpMarkup(view, 6, "{pic:logo}", out, sizeof out, nullptr, 0, -1, nullptr));
  EXPECT_EQ(1, view->pictureCount) << "a picture is placed once per screen";
  // An unknown name still counts as markup and returns true; the problem goes to the log.
  EXPECT_TRUE(expandHelpMarkup(view, 6, "x {pic:nothing}", out, sizeof out, nullptr, 0, -1, nullptr));
  EXPECT_TRUE(viewLogHas("no such pic: nothing"));
  // With ten pictures the list is full: another one is not added, but its markup is still removed
  // from the text.
  view->pictureCount = 10;
  EXPECT_TRUE(expandHelpMarkup(view, 8, "eleventh {pic:bmseq}", out, sizeof out, nullptr, 0, -1, nullptr));
  EXPECT_EQ(10, view->pictureCount);
  EXPECT_STREQ("eleventh ", out);
  view->pictureCount = 0;
  EXPECT_FALSE(expandHelpMarkup(view, 8, "open {pic:logo", out, sizeof out, nullptr, 0, -1, nullptr))
      << "without its closing brace the line has no markup";
  int target = 0;
  // The link loses its brackets and the part from the slash on. Column 3 is where the link begins
  // in the resulting text, and target changes from 0 to 1.
  EXPECT_TRUE(expandHelpMarkup(view, 1, "go <<http://x.y/[site]>> now", out, sizeof out, nullptr, 0, 3, &target));
  EXPECT_STREQ("go http://x.y now", out);
  EXPECT_EQ(1, target);
}

}  // namespace
