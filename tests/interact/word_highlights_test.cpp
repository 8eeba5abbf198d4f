// Word highlights: added, removed and reset in the shared list or in each view's own, with
// the case rule and the cut of long words; and the maximize toggle.
#include <gtest/gtest.h>

#include <string>

#include "settings/config_table.h"
#include "tests/interact/view_search_testing.h"
#include "view/master_frame.h"

namespace {

class WordHighlights : public ::testing::Test {
 protected:
  void SetUp() override {
    resetViewWorld();
    // The shared list outlives a test and may not exist yet. It is emptied before and after, so
    // that neither an earlier test nor a later one sees foreign words.
    if (gGlobalWordHighlights) gGlobalWordHighlights->clear();
  }
  void TearDown() override {
    if (gGlobalWordHighlights) gGlobalWordHighlights->clear();
    closeViews();
  }
};

std::vector<TestFile> wordFiles() {
  // The line of blanks is the target for the reset by a click on blank space, and "Beta" differs
  // from "beta" only in case.
  return {{"dir\\a.txt", {"alpha beta gamma", "    ", "Beta again"}}, {"dir\\b.txt", {"delta beta"}}};
}

// The result is 0 for added, 1 for removed and 2 for already there. The steps share one list and
// depend on their order: with the case rule on, "BETA" joins "beta" as a second entry and removing
// "beta" leaves it. With the rule off, "Beta" then matches and removes it.
TEST_F(WordHighlights, ToggleAddsRemovesAndKnowsTheCaseRule) {
  View *view = windowlessView(wordFiles());
  StringTable *list = view->wordHighlightList();
  struct Step {
    const char *word;
    bool remove;
    uint8_t markCase;
    int result;
    const char *message;
    int size;
  } steps[] = {
      {"beta", false, 0, 0, "word added to highlights.", 1},
      {"BETA", false, 0, 2, "word already highlighted.", 1},
      {"BETA", false, 1, 0, "word added to highlights.", 2},
      {"beta", true, 1, 1, "word removed from highlights.", 1},
      {"Beta", true, 0, 1, "word removed from highlights.", 0},
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(s.word);
    view->markCase = s.markCase;
    EXPECT_EQ(s.result, view->toggleHighlight(s.word, "any", s.remove, true));
    EXPECT_STREQ(s.message, view->statusText);
    EXPECT_EQ(s.size, list->size());
  }
  // An entry is the colour, a blank and the word. The colour is cut to 20 characters and the word
  // to 200. A lookup has to cut the word in the same way, or a long word would be added twice.
  view->toggleHighlight("w", "a-colour-word-longer-than-twenty", false, false);
  EXPECT_STREQ("a-colour-word-longer w", list->items[0]);
  list->clear();
  std::string longWord(250, 'q');
  view->toggleHighlight(longWord.c_str(), "any", false, false);
  EXPECT_EQ("any " + longWord.substr(0, 200), list->items[0]);
  EXPECT_EQ(2, view->toggleHighlight(longWord.c_str(), "any", false, false)) << "found again by its first 200";
}

TEST_F(WordHighlights, DoubleCtrlOnAWordTwiceAndOnBlankSpace) {
  View *view = windowlessView(wordFiles());
  int row = globalLineOf(2, 3, 0, 0);  // "alpha beta gamma" with the top line at 0
  // Column 7 lies in "beta", which covers columns 6 to 9. Column 8 below hits the same word again
  // and takes it out, while column 0 adds "alpha" in between.
  view->toggleHighlightAtMouse(row, 7, false);
  StringTable *list = view->wordHighlightList();
  ASSERT_EQ(1, list->size());
  EXPECT_STREQ("any beta", list->items[0]);
  EXPECT_EQ(-1, view->selection.startLine) << "the selection made for the word is reset";
  view->toggleHighlightAtMouse(row, 0, false);
  view->toggleHighlightAtMouse(row, 8, false);
  ASSERT_EQ(1, list->size());
  EXPECT_STREQ("any alpha", list->items[0]);
  EXPECT_STREQ("word removed from highlights.", view->statusText);
  // The next line holds only blanks, and toggling there empties the whole list.
  view->toggleHighlightAtMouse(row + 1, 2, false);
  EXPECT_EQ(0, list->size());
  EXPECT_STREQ("highlights reset.", view->statusText);
}

TEST_F(WordHighlights, SharedListServesAllViewsOwnListsOnlyWithShift) {
  View *first = framedView(wordFiles());
  ASSERT_NE(nullptr, first);
  View *second = gMasterFrame.insertView(1);
  ASSERT_NE(nullptr, second);
  int row = globalLineOf(2, 3, 0, 0);
  first->toggleHighlightAtMouse(row, 1, false);
  EXPECT_EQ(first->wordHighlightList(), second->wordHighlightList());
  EXPECT_EQ(1, second->wordHighlightList()->size());
  // With the top line at 0, a screen row and a global line have the same number, so row can index
  // the composed screen.
  second->state.topLine = 0;
  second->composeScreen(0);
  EXPECT_NE(nullptr, strchr(second->screen.attrRows[row], ':' + 0)) << "the other view colours the word at once";

  gConfigTable.setInt(kSettingLocalHighlight, 1);
  // Column 12 is in "gamma". Each view now has a list of its own, and the "alpha" added before
  // stays behind in the shared one, so the first view's list counts 1 and not 2.
  first->toggleHighlightAtMouse(row, 12, false);
  EXPECT_EQ(1, first->wordHighlightList()->size());
  EXPECT_EQ(0, second->wordHighlightList()->size());
  // Every view toggles for itself: "gamma" is in the first view's list and goes, but is missing
  // from the second's and is added there.
  first->toggleHighlightAtMouse(row, 12, true);
  EXPECT_EQ(0, first->wordHighlightList()->size()) << "SHIFT toggles it in every view";
  EXPECT_EQ(1, second->wordHighlightList()->size());
  first->appendHighlight("red delta", true);
  EXPECT_EQ(1, first->wordHighlightList()->size());
  // Only entries with the colour "any" are counted, so the red one does not show.
  EXPECT_EQ(0, first->countAnyHighlights());
  gConfigTable.setInt(kSettingLocalHighlight, 0);
}

TEST_F(WordHighlights, MaximizeNeedsTwoViewsAndHidesTheOthers) {
  View *first = framedView(wordFiles());
  ASSERT_NE(nullptr, first);
  // With a single view nothing changes but the status text.
  first->toggleMaximize(false);
  EXPECT_STREQ("(un)maximize requires two views", first->statusText);
  EXPECT_EQ(0, first->maximized);
  View *second = gMasterFrame.insertView(1);
  ASSERT_NE(nullptr, second);
  second->toggleMaximize(false);
  EXPECT_EQ(1, second->maximized);
  EXPECT_EQ(1, first->hiddenByMaximize);
  EXPECT_FALSE(IsWindowVisible(first->hwnd));
  // The maximized view takes the full width of the frame, which is kRelativeUnits in relative
  // measure.
  EXPECT_EQ(kRelativeUnits, second->relW);
  second->toggleMaximize(true);
  EXPECT_EQ(0, second->maximized);
  EXPECT_EQ(0, first->hiddenByMaximize);
  EXPECT_TRUE(IsWindowVisible(first->hwnd));
}

}  // namespace
