// The position history ring and the bookmark list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "settings/config_table.h"
#include "store/text_set.h"
#include "tests/view/view_testing.h"
#include "interact/message_handler.h"
#include "view/master_frame.h"
#include "view/view.h"

namespace {

std::vector<std::string> numberedLines(int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; i++) lines.push_back("line " + std::to_string(i));
  return lines;
}

class History : public ::testing::Test {
 protected:
  TextSet set;
  View *view = nullptr;

  void SetUp() override {
    resetViewWorld();
    fillStore(set, {{"a.txt", numberedLines(100)}, {"b.txt", numberedLines(100)}});
    view = new View();
    view->attachTextSet(&set);
    view->rows = 20;
    view->state.focusOffset = 3;
    depth("15");
    gBookmarkHintPending = 1;
  }
  // The bookmark list and its flags are globals that outlive the view. A held Ctrl or a leftover
  // entry would change how the next test's edits behave, so they are put back here.
  void TearDown() override {
    delete view;
    gBookmarksHidden = 0;
    gCtrlDown = 0;
    clearBookmarkList();
  }
  void depth(const char *steps) { gConfigTable.setString(kSettingHistoryMaxSteps, steps); }
  // The top line is set first because saveHistoryStep takes the position from the live state, not
  // from an argument.
  void saveAt(int top) {
    view->state.topLine = top;
    view->saveHistoryStep("test", 0);
  }
  // Adds up the valid flags, so it relies on them being 0 or 1. It tells how many slots are
  // filled, not their order or which one is current.
  int storedSteps() {
    int count = 0;
    for (const ViewState &slot : view->history.slots) count += slot.valid;
    return count;
  }
};

TEST_F(History, DepthFromTheSetting) {
  // For positive settings the expected depth fits steps + 1 held between 3 and 16: 1 gives 2,
  // raised to 3; 15 gives 16; 20 gives 21, cut to 16. Zero and negative settings give 0, which
  // turns the history off.
  struct Case {
    const char *steps;
    int depth;
  } cases[] = {{"0", 0}, {"-3", 0}, {"1", 3}, {"2", 3}, {"15", 16}, {"16", 16}, {"20", 16}};
  for (const Case &c : cases) {
    depth(c.steps);
    EXPECT_EQ(c.depth, historyDepth()) << c.steps;
  }
  // In a ring of 3 slots the neighbours wrap: before 0 comes 2, after 2 comes 0. A depth of 0 must
  // still yield index 0, since a plain remainder would divide by zero.
  EXPECT_EQ(2, historyPrevious(0, 3));
  EXPECT_EQ(0, historyNext(2, 3));
  EXPECT_EQ(0, historyWrap(5, 0));

  depth("0");
  saveAt(10);
  EXPECT_EQ(0, storedSteps()) << "a disabled history stores nothing";
  EXPECT_FALSE(view->historyBack(false));
  EXPECT_FALSE(view->historyForward(false));
  EXPECT_FALSE(viewLogHas("no further history steps.")) << "and says nothing";
}

TEST_F(History, SameScreenStoresOneStep) {
  saveAt(10);
  EXPECT_EQ(13, view->state.currentLine) << "the live state's current line is its focus line";
  saveAt(10);
  EXPECT_EQ(1, storedSteps());
  saveAt(20);
  EXPECT_EQ(2, storedSteps());
  EXPECT_EQ(nullptr, view->history.slots[0].block);
  EXPECT_EQ(1, view->history.slots[0].fileIndex);
  EXPECT_EQ(13 - 2, view->history.slots[0].lineInFile) << "the focus line within its file";
}

TEST_F(History, BackAndForward) {
  saveAt(10);
  saveAt(50);
  view->state.topLine = 90;
  // Passing true only asks whether a step exists. The view has not moved after these two calls, as
  // the next real step back lands on 50 and not on 10.
  EXPECT_TRUE(view->historyBack(true));
  EXPECT_FALSE(view->historyForward(true));
  EXPECT_TRUE(view->historyBack(false));
  EXPECT_EQ(50, view->state.topLine) << "the restored top line comes from the stored focus line";
  EXPECT_EQ(0, view->state.currentLine);
  EXPECT_TRUE(view->historyBack(false));
  EXPECT_EQ(10, view->state.topLine);
  EXPECT_FALSE(view->historyBack(false));
  EXPECT_TRUE(viewLogHas("no further history steps."));
  EXPECT_TRUE(view->historyForward(false));
  EXPECT_EQ(50, view->state.topLine);
  EXPECT_TRUE(view->historyForward(false));
  EXPECT_EQ(90, view->state.topLine) << "back at the newest end stored where the view stood";
  EXPECT_FALSE(view->historyForward(false));
}

TEST_F(History, RingKeepsTheNewestSteps) {
  // A setting of 1 gives three slots, of which two can be filled. After the six saves the steps
  // for 50 and 60 remain.
  depth("1");
  for (int top = 10; top <= 60; top += 10) saveAt(top);
  EXPECT_EQ(2, storedSteps()) << "one slot always stays empty behind the newest";
  view->state.topLine = 100;
  EXPECT_TRUE(view->historyBack(false));
  EXPECT_EQ(60, view->state.topLine);
  EXPECT_FALSE(view->historyBack(false)) << "storing where the view stood took the oldest slot";
  EXPECT_TRUE(view->historyForward(false));
  EXPECT_EQ(100, view->state.topLine);
}

TEST_F(History, RemovedFilesAndChangedDepth) {
  saveAt(150);
  fillStore(set, {{"a.txt", numberedLines(100)}});
  view->state.topLine = 20;
  view->historyBack(false);
  EXPECT_TRUE(viewLogHas("no undo position")) << "the step's file no longer exists";
  EXPECT_EQ(20, view->state.topLine);

  // The view is registered by hand so that applyHistoryDepth can reach its ring. The entry is
  // cleared again at the end, before TearDown deletes the view and leaves the table with a
  // dangling pointer.
  gViewTable[1] = view;
  gViewCount = 1;
  saveAt(30);
  applyHistoryDepth();
  depth("5");
  applyHistoryDepth();
  EXPECT_EQ(0, storedSteps()) << "a new depth empties every ring";
  gViewTable[1] = nullptr;
  gViewCount = 0;
}

// A bookmark entry made from a state whose block was looked up.
void addBookmark(int index, View *view, int line, const char *spot) {
  // The lookup uses currentLine, so that is set first, and it caches the block in the live state.
  // The copy below therefore starts from a state with a non-null block. A failed ASSERT leaves
  // this helper only, not the calling test.
  view->state.currentLine = line;
  view->state.textBlock(view->textSet, false);
  ASSERT_NE(nullptr, view->state.block);
  ViewState &entry = gBookmarkList.slots[index];
  entry.copyFrom(view->state);
  // The entry's own fields are written after copyFrom, so that the copy cannot overwrite them. The
  // top line sits 3 above the bookmarked line, matching focusOffset.
  strcpy(entry.spotText, spot);
  entry.topLine = line - 3;
  entry.valid = 1;
  gBookmarkSet = 1;
}

TEST_F(History, NoStalePointerAfterAReload) {
  addBookmark(0, view, 40, "first");
  addBookmark(1, view, 140, "second");
  EXPECT_EQ(nullptr, gBookmarkList.slots[0].block) << "a whole copy drops the cached block";
  saveAt(70);
  // Caches a block in the live state again, so that the next save has a pointer it could wrongly
  // carry into the ring.
  view->state.textBlock(&set, false);
  saveAt(80);
  for (const ViewState &slot : view->history.slots) EXPECT_EQ(nullptr, slot.block);
  gBookmarkIndex = 0;
  view->editBookmarkList('d', false);
  EXPECT_EQ(nullptr, gBookmarkList.slots[0].block);
  EXPECT_EQ(nullptr, gBookmarkList.slots[1].block);

  fillStore(set, {{"b.txt", numberedLines(100)}, {"a.txt", numberedLines(100)}});
  EXPECT_EQ(0, view->selectBookmark(1, false, false));
  EXPECT_EQ(40, view->state.currentLine);
  EXPECT_EQ(nullptr, view->state.block);
  EXPECT_EQ(set.blockAt(1), view->state.textBlock(&set, true)) << "looked up in the reloaded store";
  EXPECT_TRUE(view->historyBack(false));
  EXPECT_EQ(nullptr, view->state.block);
}

TEST_F(History, ApplyingBookmarks) {
  addBookmark(0, view, 45, "  spot");
  // The view and the entry get different tab sizes, 3 and 8, so the result shows which one was
  // applied.
  view->state.tabSize = 3;
  gBookmarkList.slots[0].tabSize = 8;
  gConfigTable.setInt(kSettingBookmarkTabSize, 0);
  EXPECT_EQ(0, view->selectBookmark(0, false, true));
  EXPECT_EQ(45, view->state.currentLine);
  EXPECT_EQ(42, view->state.topLine);
  EXPECT_EQ(3, view->state.tabSize) << "bookmarktabsize off keeps the view's tab size";
  EXPECT_EQ(0, gBookmarkIndex);
  EXPECT_EQ(1, view->state.suppressNoHit);
  EXPECT_TRUE(viewLogHas("bookmark. ctrl+q to hide list."));
  EXPECT_EQ(1, storedSteps()) << "saveBefore stored a step";

  gConfigTable.setInt(kSettingBookmarkTabSize, 1);
  view->selectBookmark(0, false, false);
  EXPECT_EQ(8, view->state.tabSize);
  EXPECT_TRUE(viewLogHas("Tab size 8 set by bookmark."));

  view->prefixInUse = 1;
  view->selectBookmark(0, true, false);
  EXPECT_STREQ("a.txt", view->state.pathMask) << "with its file as path mask";
  EXPECT_EQ(1, view->state.pathFileCount);
  EXPECT_EQ(2, view->state.pathFirstLine);

  gBookmarkList.slots[1].remark = 1;
  gBookmarkList.slots[1].valid = 1;
  strcpy(gBookmarkList.slots[1].spotText, "   a remark");
  EXPECT_EQ(0, view->selectBookmark(1, false, false));
  EXPECT_STREQ("a remark", view->statusText);
  EXPECT_EQ(45, view->state.currentLine) << "a remark has no position";
  // A return of 1 means nothing was selected: slot 2 is empty, and index 100 must be refused as
  // well.
  EXPECT_EQ(1, view->selectBookmark(2, false, false));
  EXPECT_EQ(1, view->selectBookmark(100, false, false));
  EXPECT_EQ(1, view->selectBookmarkIndex(2));
  EXPECT_EQ(0, view->selectBookmarkIndex(0));
  EXPECT_TRUE(hasBookmarks(false));
  EXPECT_TRUE(bookmarkIndexValid());
  gBookmarksHidden = 1;
  EXPECT_FALSE(bookmarkIndexValid());
}

// Fills entries 0.. with the given spot texts.
void fillList(const std::vector<std::string> &spots) {
  // Clearing first keeps entries of a longer earlier list from remaining below the new ones.
  clearBookmarkList();
  for (size_t i = 0; i < spots.size(); i++) {
    strcpy(gBookmarkList.slots[i].spotText, spots[i].c_str());
    gBookmarkList.slots[i].valid = 1;
  }
  gBookmarkSet = 1;
}

std::string spot(int i) { return gBookmarkList.slots[i].spotText; }

TEST_F(History, MovingAndIndentingEntries) {
  // Leading blanks are an entry's depth, here 0, 1, 2, 1, 0. Indenting entry 1 takes entry 2 along
  // and stops at entry 3.
  fillList({"a", " b", "  c", " d", "e"});
  gBookmarkIndex = 1;
  view->editBookmarkList('r', false);
  EXPECT_EQ("  b", spot(1));
  EXPECT_EQ("   c", spot(2)) << "the deeper entry below moves with it";
  EXPECT_EQ(" d", spot(3)) << "an entry less deep than the one before it ends the subtree";
  EXPECT_EQ(1, gBookmarksChanged);
  view->editBookmarkList('l', false);
  view->editBookmarkList('l', false);
  EXPECT_EQ("b", spot(1));
  EXPECT_EQ(" c", spot(2));
  view->editBookmarkList('l', false);
  EXPECT_EQ("b", spot(1)) << "an entry without a leading blank stays";
  EXPECT_EQ(" c", spot(2)) << "and the outdent stops";

  gCtrlDown = 1;
  gBookmarkIndex = 2;
  view->editBookmarkList('r', false);
  EXPECT_EQ("  c", spot(2));
  EXPECT_EQ(" d", spot(3)) << "CTRL changes the current entry only";
  gCtrlDown = 0;

  // One more blank brings 499 characters to 500, the longest text an indent produces. Entry 2
  // already has 500 and so refuses it.
  fillList({std::string(499, 'x'), " y", std::string(500, 'z'), " w"});
  gBookmarkIndex = 0;
  view->editBookmarkList('r', false);
  EXPECT_EQ(500u, spot(0).size());
  EXPECT_EQ("  y", spot(1)) << "the entry below is deeper and moves with it";
  gBookmarkIndex = 2;
  view->editBookmarkList('r', false);
  EXPECT_EQ(500u, spot(2).size()) << "500 characters stay as they are";
  EXPECT_EQ(" w", spot(3)) << "and the entries below are not indented either";

  fillList({"a", "b", "c"});
  gBookmarkIndex = 0;
  // The first entry has nothing above it to swap with. Moving down swaps the texts, and the index
  // follows the moved entry from 0 to 1.
  view->editBookmarkList('u', false);
  EXPECT_EQ("a", spot(0));
  view->editBookmarkList('d', false);
  EXPECT_EQ("b", spot(0));
  EXPECT_EQ("a", spot(1));
  EXPECT_EQ(1, gBookmarkIndex);
  view->editBookmarkList('d', true);
  EXPECT_EQ(2, gBookmarkIndex) << "select only moves the mark";
  EXPECT_EQ("c", spot(2));
  view->editBookmarkList('d', false);
  EXPECT_EQ("c", spot(2)) << "no entry below the last";

  // Entry 95 has neighbours on both sides, so only the index limit can stop the move. The texts
  // are all equal, which leaves the unchanged index as the evidence.
  fillList(std::vector<std::string>(97, "q"));
  gBookmarkIndex = 95;
  view->editBookmarkList('u', false);
  EXPECT_EQ(95, gBookmarkIndex) << "no edits from index 95 on";
}

}  // namespace
