// The view timers' actions, the time schedules, the mouse-settle timer and the search run's
// placing of the first hit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "log/message_log.h"
#include "core/tables.h"
#include "interact/view_timers.h"
#include "tests/interact/view_search_testing.h"

namespace {

// The word is cut off in place and the result points past all the blanks behind it. A lone word
// gives an empty rest, while an empty text or a leading blank gives null, which the table marks
// with a null rest.
TEST(SplitFirstWord, CutsTheFirstWordOff) {
  const struct {
    const char *text, *word, *rest;
  } cases[] = {{"time 09:30 background", "time", "09:30 background"},
               {"a   b", "a", "b"},
               {"single", "single", ""},
               {" lead", nullptr, nullptr},
               {"", nullptr, nullptr}};
  for (const auto &c : cases) {
    char text[40];
    // The function writes a terminator into its argument, so it needs a writable copy and not the
    // literal.
    strcpy(text, c.text);
    char *rest = splitFirstWord(text);
    if (!c.rest) {
      EXPECT_EQ(nullptr, rest) << "'" << c.text << "'";
      continue;
    }
    ASSERT_NE(nullptr, rest) << c.text;
    EXPECT_STREQ(c.word, text);
    EXPECT_STREQ(c.rest, rest);
  }
}

// Times are minutes since midnight. At 10:05 (605) the entry of 09:30 (570) wins, at 9:00 (540)
// that of 08:00 (480). At 7:59 (479) none is due, so the result is false and the picture empty,
// while at 8:00 sharp the entry already counts.
TEST(TimeSchedule, TheLatestEntryNotAfterNowChoosesThePicture) {
  resetViewWorld();
  StringTable commands;
  // The 09:30 entry stands before the 08:00 one, so the choice must go by time and not by
  // position. The word after the picture name is dropped.
  commands.insert("time 09:30 background morning.jpg extra", -1);
  commands.insert("time 08:00 background early.jpg", -1);
  commands.insert("ctrl+x something", -1);
  char picture[190];
  const struct {
    int minutes;
    const char *picture;
  } cases[] = {{10 * 60 + 5, "morning.jpg"}, {9 * 60, "early.jpg"}, {7 * 60 + 59, ""}, {8 * 60, "early.jpg"}};
  for (const auto &c : cases) {
    EXPECT_EQ(c.picture[0] != 0, chooseScheduledPicture(&commands, c.minutes, picture, sizeof picture));
    EXPECT_STREQ(c.picture, picture) << c.minutes;
  }
  commands.insert("time 09:30 background late.jpg", -1);
  chooseScheduledPicture(&commands, 12 * 60, picture, sizeof picture);
  EXPECT_STREQ("late.jpg", picture) << "on equal times the later entry";
  // Three bad entries: a wrong keyword, an hour of one digit, and a valid time with an unknown
  // action. The last would be the latest one due at 12:00, yet it is only logged.
  commands.insert("timer 10:00 background x.jpg", -1);
  commands.insert("time 9:30 background x.jpg", -1);
  commands.insert("time 11:00 colour x.jpg", -1);
  chooseScheduledPicture(&commands, 12 * 60, picture, sizeof picture);
  EXPECT_STREQ("late.jpg", picture) << "a wrong action keeps the picture chosen before";
  EXPECT_TRUE(viewLogHas("config: wrong syntax: on timer"));
  EXPECT_TRUE(viewLogHas("config: wrong syntax: on time 9:30"));
  EXPECT_TRUE(viewLogHas("config: wrong on syntax: colour"));
}

class ViewTimers : public ::testing::Test {
 protected:
  View *view = nullptr;

  void SetUp() override {
    resetViewWorld();
    view = windowlessView(makeFiles(3, 50, [](int f, int j) { return f == 1 && j == 43; }));
  }
  void TearDown() override { closeViews(); }
};

// The timer ids are handed straight to onTimer, so no window or waiting is needed. Each field is
// first given a value other than its idle one, which is -1 for the lines and 0 for the button and
// the tick.
TEST_F(ViewTimers, TimerActions) {
  view->onTimer(kTimerFindReset);
  EXPECT_EQ(1, view->findAutoResetShown);
  view->flashLine = 4;
  view->onTimer(kTimerFlash);
  EXPECT_EQ(-1, view->flashLine);
  view->markedButton = 7;
  view->onTimer(kTimerButtonMark);
  EXPECT_EQ(0, view->markedButton);
  view->wordSelection.line = 3;
  view->onTimer(kTimerWordMark);
  EXPECT_EQ(-1, view->wordSelection.line);
  view->mouseLeft = 1;
  view->mouseSettleTick = 5;
  view->onTimer(kTimerMouseSettle);
  EXPECT_EQ(0, view->mouseLeft);
  EXPECT_EQ(0, view->mouseSettleTick);
  view->onTimer(kTimerMouseRest);
  EXPECT_EQ(1, view->mouseRested);
}

TEST_F(ViewTimers, MouseSettleTimerOnlyWhileSomethingFades) {
  gTestNow = 1000000;
  view->startMouseSettleTimer();
  EXPECT_EQ(0, view->mouseSettleTick) << "nothing on screen needs refreshing";
  logMessage("a fresh line");
  view->startMouseSettleTimer();
  EXPECT_EQ(gTestNow, view->mouseSettleTick);
  // The tick keeps the clock reading of the first start. After 100 ms a new start leaves it alone.
  // After another 7000 the message is 7100 ms old, past the six seconds, and the tick goes back to
  // 0.
  gTestNow += 100;
  view->startMouseSettleTimer();
  EXPECT_EQ(gTestNow - 100, view->mouseSettleTick) << "not again within 200 ms";
  gTestNow += 7000;
  view->startMouseSettleTimer();
  EXPECT_EQ(0, view->mouseSettleTick) << "faded after six seconds";
}

TEST_F(ViewTimers, TheFirstHitStandsAtTheFocusRow) {
  view->state.focusOffset = 6;
  const struct {
    const char *mask;
    int line, top;
  } cases[] = {{"dir\\file0", 3, 0}, {"has a hit", 100, 94}};
  ASSERT_EQ(100, globalLineOf(3, 50, 1, 43));
  for (const auto &c : cases) {
    strcpy(view->state.findMask(), c.mask);
    view->runSearch(true);
    EXPECT_EQ(1, view->state.hitCount) << c.mask;
    EXPECT_EQ(c.line, view->state.currentLine) << c.mask;
    EXPECT_EQ(c.top, view->state.topLine) << c.mask;
    EXPECT_EQ(0, view->searchProgress);
    // Each file counts 50 text lines plus its prefix, name and empty lines, 159 in all. The two
    // lines of the collection header are not counted.
    EXPECT_EQ(3 * 53, view->state.searchedLines) << "every line of the three files";
  }
}

TEST_F(ViewTimers, AnEmptyFindMaskShowsTheFirstSelectedFile) {
  strcpy(view->state.pathMask, "file2");
  // Any top line other than the expected one will do here, so that the move can be seen.
  view->state.topLine = 3;
  view->runSearch(false);
  EXPECT_EQ(0, view->state.hitCount);
  EXPECT_EQ(0, view->state.searchedLines) << "no line is examined";
  EXPECT_EQ(globalLineOf(3, 50, 2, 0) - 2 - view->focusOffsets[0], view->state.topLine);
}

}  // namespace
