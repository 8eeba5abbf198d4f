// Keys edit the masks at their cursors, and the delay of the search after typing follows the
// typing rate and the mask length.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "settings/config_file.h"
#include "settings/config_keywords.h"
#include "settings/config_table.h"
#include "log/message_log.h"
#include "interact/mask_input.h"
#include "interact/message_handler.h"
#include "tests/interact/view_search_testing.h"
#include "store/busy_mode.h"

namespace {

// The tests call a windowless view's key methods directly and read back its masks, cursors, delay
// and pending flag. The typing rate comes from key times noted in a ring against the hand-driven
// clock gTestNow, so the delay results do not depend on real time. The delay, the SHIFT flag and
// the configuration are globals shared by the tests: SetUp sets the delays and SHIFT before it
// makes the view, and TearDown puts them back before the views close. Tests that change other
// configuration values restore them themselves.
class MaskInput : public ::testing::Test {
 protected:
  View *view = nullptr;

  void SetUp() override {
    resetViewWorld();
    gSearchDelay = 800;
    gSearchDelayDefault = 1200;
    gNextSearchDelay = 0;
    gShiftDown = 0;
    view = windowlessView(makeFiles(3, 5, [](int, int) { return false; }));
  }
  void TearDown() override {
    gShiftDown = 0;
    gSearchDelay = 800;
    gSearchDelayDefault = 1200;
    closeViews();
  }

  // The cast keeps characters above 127 from reaching onFindKey as negative numbers where char is
  // signed.
  void keys(const char *text) {
    for (const char *p = text; *p; p++) view->onFindKey((unsigned char)*p);
  }
};

// Rate and length shorten the delay together: at base 800 two recent keys give 480 for a short
// mask, and four characters take 70 percent of that, 336. With three keys a nine-character mask
// still gives 320, so length no longer counts there. With no recent key the result is 10, which is
// also the lower bound for a base of 5.
TEST_F(MaskInput, DelayFollowsTypingRateAndMaskLength) {
  struct Case {
    int base, recentKeys;
    bool insert;
    int maskLength, expected;
  } cases[] = {
      {800, 1, false, 2, 800},  {800, 1, false, 3, 720},   {800, 1, false, 4, 560},  {800, 1, false, 5, 400},
      {800, 2, false, 2, 480},  {800, 2, false, 4, 336},   {800, 3, false, 1, 320},  {800, 3, false, 9, 320},
      {800, 6, false, 9, 200},  {1200, 1, false, 2, 1200}, {1200, 1, false, 3, 1080}, {1200, 1, false, 4, 960},
      {1200, 1, false, 9, 960}, {1200, 4, false, 4, 672},  {800, 0, false, 4, 10},   {800, 3, true, 4, 560},
      {10, 1, false, 1, 10},    {5, 3, false, 1, 10},
  };
  for (const Case &c : cases) {
    gSearchDelay = c.base;
    // The loop does not advance gTestNow, so without this the keys of the previous case would
    // still count as recent.
    memset(view->keyRing, 0, sizeof view->keyRing);
    for (int k = 0; k < c.recentKeys; k++) view->noteKeyTime('a');
    // INSERT cancels the reduction for fast typing: three keys and INSERT give 560 for four
    // characters, the same as a single key.
    if (c.insert) view->noteKeyTime(VK_INSERT);
    strcpy(view->state.findMask(), std::string(c.maskLength, 'x').c_str());
    EXPECT_EQ(c.expected, view->adaptiveSearchDelay())
        << "base " << c.base << ", " << c.recentKeys << " keys" << (c.insert ? " and INSERT" : "") << ", mask of "
        << c.maskLength;
  }
  gSearchDelay = 800;
  memset(view->keyRing, 0, sizeof view->keyRing);
  view->noteKeyTime('a');
  gTestNow += 1000;
  EXPECT_EQ(10, view->adaptiveSearchDelay()) << "a key a second ago is no longer recent";
  // The find mask still holds the one x of the last case, so 560 can only come from the four
  // characters of the path mask.
  view->state.pathFieldActive = 1;
  strcpy(view->state.pathMask, "abcd");
  view->noteKeyTime('a');
  EXPECT_EQ(560, view->adaptiveSearchDelay()) << "the length of the mask being edited counts";
  view->hoverBookmark = 2;
  gConfigTable.setInt(kSettingEnableMouseBookDelay, 1);
  gConfigFile.bookmarkSearchDelay = 3000;
  EXPECT_EQ(3000, view->adaptiveSearchDelay()) << "the mouse on the bookmarks sets its own delay";
  // TearDown leaves this value alone, so the test puts it back for those that follow.
  gConfigFile.bookmarkSearchDelay = 5000;
}

TEST_F(MaskInput, KeysEditTheFindMaskAtItsCursor) {
  keys("abd");
  // The cursor stands between b and d, so c lands there and moves it to 3. Delete then takes the d
  // at the cursor, and Backspace takes the c before it.
  view->state.findCursor = 2;
  keys("c");
  EXPECT_STREQ("abcd", view->state.findMask());
  EXPECT_EQ(3, view->state.findCursor);
  EXPECT_EQ(1, view->searchPending);
  EXPECT_EQ("abcd", std::string(view->title)) << "the title shows the find mask";
  view->onFindKey(kDeleteKey);
  EXPECT_STREQ("abc", view->state.findMask());
  view->onFindKey(8);
  EXPECT_STREQ("ab", view->state.findMask());
  EXPECT_EQ(2, view->state.findCursor);

  // At cursor 0 Backspace has nothing to its left. The pending flag is cleared first because the
  // edits above have set it.
  view->state.findCursor = 0;
  view->searchPending = 0;
  view->onFindKey(8);
  view->onFindKey(13);
  view->onFindKey(27);
  EXPECT_STREQ("ab", view->state.findMask());
  EXPECT_EQ(0, view->searchPending) << "keys that change nothing start no search";
  // With SHIFT the cursor position does not matter: it is still 0, where a plain Backspace did
  // nothing.
  gShiftDown = 1;
  view->onFindKey(8);
  gShiftDown = 0;
  EXPECT_STREQ("", view->state.findMask());
  EXPECT_EQ(1, view->searchPending) << "SHIFT+Backspace empties the mask and searches";

  keys(std::string(310, 'y').c_str());
  EXPECT_EQ(304u, strlen(view->state.findMask())) << "at most 304 characters are typed";
}

TEST_F(MaskInput, AutoResetMarkStartsANewMaskUnlessEnterOrBackspace) {
  keys("old");
  // The first key uses up the mark even when it keeps the text, so the mark is set again before x
  // can show the replacement.
  view->findAutoResetShown = 1;
  view->onFindKey(13);
  EXPECT_STREQ("old", view->state.findMask());
  EXPECT_EQ(0, view->findAutoResetShown);
  view->findAutoResetShown = 1;
  keys("x");
  EXPECT_STREQ("x", view->state.findMask());
  EXPECT_EQ(1, view->state.findCursor);
}

TEST_F(MaskInput, KeysEditThePathMaskWhileItHasTheFocus) {
  view->state.pathFieldActive = 1;
  // A count left from the earlier mask must not survive an edit, so it has to turn from 3 into -1.
  view->state.pathFileCount = 3;
  keys("src");
  EXPECT_STREQ("src", view->state.pathMask);
  EXPECT_STREQ("", view->state.findMask());
  EXPECT_EQ(-1, view->state.pathFileCount);
  // The cursor is behind the last character, so Delete removes nothing here and still arms the
  // search.
  view->searchPending = 0;
  view->onFindKey(kDeleteKey);
  EXPECT_EQ(1, view->searchPending) << "Delete in the path mask always counts as a change";
  keys(std::string(310, 'p').c_str());
  EXPECT_EQ((size_t)kPathMaskSize - 1, strlen(view->state.pathMask)) << "the path mask keeps its terminator";
  view->state.pathMask[0] = 0;
  view->state.pathCursor = 0;
  // This text would fill the buffer and leave no room for the terminator. It is refused as a
  // whole, not shortened, and the mask stays empty.
  view->insertIntoMask(std::string(kPathMaskSize, 'q').c_str());
  EXPECT_TRUE(viewLogHas("insert text too long"));
  EXPECT_STREQ("", view->state.pathMask);
  view->insertIntoMask("a\\b\nrest");
  EXPECT_STREQ("a\\b", view->state.pathMask) << "inserted up to the line end";
}

// Whichever of the two characters comes last decides. A star is removed and the backslash before
// it stays, so a second cut is needed to remove that backslash, as the first two cases show in
// sequence.
TEST_F(MaskInput, CutPathMaskAtItsLastBackslashOrStar) {
  const struct {
    const char *mask, *cut;
  } cases[] = {{"src\\net\\*.c", "src\\net\\"}, {"src\\net\\", "src\\net"}, {"a*b\\c", "a*b"},
               {"a\\b*c", "a\\b"}, {"plain", ""}};
  for (const auto &c : cases) {
    strcpy(view->state.pathMask, c.mask);
    view->cutPathMask();
    EXPECT_STREQ(c.cut, view->state.pathMask) << c.mask;
    EXPECT_EQ((int)strlen(c.cut), view->state.pathCursor);
  }
}

TEST_F(MaskInput, SearchDelayCycle) {
  const struct {
    int configured;
    int steps[5];
  } cases[] = {{1200, {800, 400, 200, 1200, 800}}, {600, {800, 400, 200, 600, 800}}};
  for (const auto &c : cases) {
    // The steps 800, 400 and 200 are fixed and the configured value follows 200. A configured 600
    // therefore goes up to 800 first, not down to 400.
    gSearchDelay = gSearchDelayDefault = c.configured;
    for (int expected : c.steps) {
      view->cycleSearchDelay();
      EXPECT_EQ(expected, gSearchDelay) << "configured " << c.configured;
    }
  }
  EXPECT_TRUE(viewLogHas(" 800 msec max delay after typing"));
}

TEST_F(MaskInput, NoSearchIsArmedWhileLoadingOrOnTheBookmarks) {
  setBusy(1, view, 0);
  keys("a");
  EXPECT_STREQ("a", view->state.findMask()) << "the mask changes";
  EXPECT_EQ(0, view->searchPending) << "but no search is armed";
  clearBusy();
  // Bookmark 0 counts as hovered; -1 stands for none. A bookmark delay of -1 suppresses the search
  // altogether, while the typed b still passes through the key handler.
  view->hoverBookmark = 0;
  gConfigTable.setInt(kSettingEnableMouseBookDelay, 1);
  gConfigFile.bookmarkSearchDelay = -1;
  keys("b");
  EXPECT_EQ(0, view->searchPending);
  EXPECT_STREQ("mouse on bookmarks, no search.", view->statusText);
  gConfigFile.bookmarkSearchDelay = 5000;
  view->hoverBookmark = -1;
  keys("c");
  EXPECT_EQ(1, view->searchPending);
  EXPECT_EQ(1, view->searchOrigin);
}

TEST_F(MaskInput, PowerSettingsApplyToEveryView) {
  // Each value starts as the opposite of what the power settings choose, so the checks below show
  // real changes.
  view->autoFilter = 0;
  view->state.findExpr.caseSensitive = 1;
  view->searchOptions.wordSequence = 1;
  applyPowerSettings();
  EXPECT_EQ(1, view->autoFilter);
  EXPECT_EQ(0, view->state.findExpr.caseSensitive);
  EXPECT_EQ(0, view->searchOptions.wordSequence);
  EXPECT_EQ(400, gSearchDelay);
  EXPECT_EQ(0, gConfigTable.getInt(kSettingAssist));
  EXPECT_TRUE(viewLogHas("[blue] power settings."));
}

}  // namespace
