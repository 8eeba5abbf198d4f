// Operations on whole views and over all views: three views without windows in the frame's
// table over one store, neighbours, broadcasts, cycling contents, the shared switches, the
// clipboard word group, path match sets and the configuration reload.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "settings/clipboard_holder.h"
#include "settings/config_file.h"
#include "settings/config_table.h"
#include "log/message_log.h"
#include "store/text_set.h"
#include "settings/word_chars.h"
#include "tests/settings/config_testing.h"
#include "tests/view/view_testing.h"
#include "view/master_frame.h"
#include "view/status_lines.h"
#include "view/view.h"
#include "view/view_operations.h"
#include "view/view_state.h"

namespace {

// Base fixture for every test here. View numbers run from 1 to 3 and slot 0 of both the local
// array and the frame's table stays unused by the setup, while viewIndex is zero-based, so view 2
// has index 1. The frame table and its count are globals, so they are cleared before and after
// each test.
class ViewOps : public ::testing::Test {
 protected:
  TextSet set;
  View *views[4] = {};

  void SetUp() override {
    resetViewWorld();
    clearFrame();
    // Gives four blocks: an unnamed collection header as block 0, then the three files as blocks 1
    // to 3. Tests below count blocks and lines from this layout.
    fillStore(set, {{"src\\a.cpp", {"a1", "a2"}}, {"src\\b.h", {"b1"}}, {"doc\\c.txt", {"c1", "c2", "c3"}}});
    for (int i = 1; i <= 3; i++) {
      View *view = views[i] = newStoreView(set);
      view->viewIndex = i - 1;
      view->rows = 6;
      gViewTable[i] = view;
    }
    gViewCount = 3;
  }
  void TearDown() override {
    clearFrame();
    // The path match test switches tracing on. Resetting it here also covers a test that stops
    // early at a failed ASSERT.
    gVerbose.trace = 0;
  }

  // Reads the row above the last one, so with the 6 rows of the setup it is textRows[4].
  static std::string statusRow(View *view) { return view->screen.textRows[view->rows - 2]; }
};

// The prefix tells where a view stands among its neighbours: first, middle or last, with other
// signs when the views are stacked and none for a single view.
TEST_F(ViewOps, TitlePrefixesNeighboursAndFocusRows) {
  struct Case {
    int count;
    bool stacked;
    const char *prefixes[3];
  } cases[] = {
      {3, false, {"< ", "| ", "> "}},
      {2, false, {"< ", "> ", ""}},
      {1, false, {"", "", ""}},
      {3, true, {"/\\ ", "= ", "\\/ "}},
  };
  for (const Case &c : cases) {
    gViewCount = c.count;
    gMasterFrame.stackedTiling = c.stacked;
    for (int i = 0; i < c.count; i++) EXPECT_STREQ(c.prefixes[i], views[i + 1]->tilePrefix()) << c.count << " " << i;
  }
  gViewCount = 3;
  EXPECT_EQ(nullptr, views[1]->leftView());
  EXPECT_EQ(views[1], views[2]->leftView());
  EXPECT_EQ(views[3], views[2]->rightView());
  EXPECT_EQ(nullptr, views[3]->rightView());
  EXPECT_EQ(views[3], views[1]->leftOrLastView());
  EXPECT_EQ(views[1], views[3]->rightOrFirstView());
  EXPECT_EQ(views[2], viewByNumber(2));
  EXPECT_EQ(nullptr, viewByNumber(4));
  // View 3 expects its left neighbour to carry index 1. The 7 makes the lookup log both numbers,
  // found and expected, yet the table slot still decides the answer.
  views[2]->viewIndex = 7;
  EXPECT_EQ(views[2], views[3]->leftView()) << "a wrong index is logged, the neighbour still given";
  EXPECT_TRUE(viewLogHas("lview index error 7 1"));
  views[2]->viewIndex = 1;
  // An empty slot inside the counted range gives null and an internal error message, not a crash.
  gViewTable[2] = nullptr;
  EXPECT_EQ(nullptr, views[3]->leftView());
  EXPECT_TRUE(viewLogHas("int. #21560623"));
  gViewTable[2] = views[2];
  // With one view the wrap-around has nobody to go to, so it gives null and not the view itself.
  gViewCount = 1;
  EXPECT_EQ(nullptr, views[1]->rightOrFirstView());

  View *view = views[1];
  view->rows = 40;
  view->state.focusOffset = 3;
  // Stacked tiling is still on from the last case above, so the mode alone picks the row: mode 1
  // gives half of the 40 rows, 20, and mode 3 gives 0 although focusOffset is 3.
  int expected[] = {6, 20, 32, 0};
  for (int mode = 0; mode < 4; mode++) {
    view->state.focusMode = mode;
    EXPECT_EQ(expected[mode], view->focusRowOffset()) << mode;
  }
  // The loop left focusMode at 3. Without stacking the mode no longer counts and the stored
  // focusOffset of 3 is returned.
  gMasterFrame.stackedTiling = 0;
  EXPECT_EQ(3, view->focusRowOffset());
}

TEST_F(ViewOps, CycleViewsMovesContentsAndTheActiveOne) {
  gMasterFrame.frameMode = 1;
  const char *masks[] = {"", "one", "two", "three"};
  for (int i = 1; i <= 3; i++) strcpy(views[i]->state.findMask(), masks[i]);
  views[1]->filterMode = 1;
  views[1]->filteredLines = static_cast<const char **>(calloc(2, sizeof(const char *)));
  views[1]->filteredCount = 2;
  // The pointer is kept to show that the list itself changes hands and is not copied.
  const char **list = views[1]->filteredLines;
  setActiveView(views[1]);

  // A step of -1 hands each view the content of its right neighbour: 1 takes "two", 2 takes
  // "three", and 3 takes "one" from the first view. The call goes to view 2 but turns the whole
  // table.
  views[2]->cycleViews(-1);
  EXPECT_STREQ("two", views[1]->state.findMask());
  EXPECT_STREQ("three", views[2]->state.findMask());
  EXPECT_STREQ("one", views[3]->state.findMask());
  EXPECT_EQ(1, views[3]->filterMode) << "the filtered list moves with its content";
  EXPECT_EQ(list, views[3]->filteredLines);
  EXPECT_EQ(nullptr, views[1]->filteredLines);
  EXPECT_TRUE(views[3]->active) << "the active content stays active in its new view";
  EXPECT_FALSE(views[1]->active);
  // The spare view must end empty. If it kept the list pointer, two views would hold the same
  // allocation.
  EXPECT_STREQ("", gSpareView.state.findMask());
  EXPECT_EQ(nullptr, gSpareView.filteredLines);

  // The opposite step undoes the first one completely, including the active flag and the list.
  views[2]->cycleViews(1);
  for (int i = 1; i <= 3; i++) EXPECT_STREQ(masks[i], views[i]->state.findMask()) << i;
  EXPECT_TRUE(views[1]->active);
  EXPECT_EQ(list, views[1]->filteredLines);

  gViewCount = 1;
  views[1]->cycleViews(1);
  EXPECT_TRUE(viewLogHas("need more than one window to cycle"));
}

// The target is filtered, so its top line stays at 2 instead of taking 7, and the source's 4 hits
// become 0. The path match set loses its valid flag and has to be built again for the copied
// state.
TEST_F(ViewOps, CopyStateKeepsAFilteredViewsTopLine) {
  gConfigTable.setInt(kSettingLocalHighlight, 1);
  views[1]->state.topLine = 7;
  views[1]->state.hitCount = 4;
  views[1]->wordHighlights.insert("red alpha", -1);
  views[2]->state.topLine = 2;
  views[2]->filterMode = 1;
  views[2]->pathMatchSet.valid = 1;
  views[2]->copyStateFrom(views[1], true);
  EXPECT_EQ(2, views[2]->state.topLine);
  EXPECT_EQ(0, views[2]->state.hitCount);
  EXPECT_EQ(1, views[2]->state.suppressNoHit);
  EXPECT_EQ(1, views[2]->wordHighlights.size());
  EXPECT_EQ(0, views[2]->pathMatchSet.valid);
  EXPECT_EQ(1, views[2]->copied);
  // The mode was set by hand without giving the view a filtered list, so it is put back before
  // teardown.
  views[2]->filterMode = 0;
}

TEST_F(ViewOps, BroadcastsReachEveryViewOrTheOthers) {
  views[2]->broadcastNotifyOthers(4, 0, 0);
  // Comparing find() with 0 demands that the row starts with the text; a missing text would give
  // npos.
  EXPECT_EQ(0u, statusRow(views[1]).find("find: >"));
  EXPECT_EQ("", statusRow(views[2]));
  EXPECT_EQ(0u, statusRow(views[3]).find("find: >"));
  // This form has no sending view to leave out, so view 2 gets its row as well.
  broadcastNotify(4, 0, 0);
  EXPECT_EQ(0u, statusRow(views[2]).find("find: >"));

  views[1]->filterMode = 1;
  views[1]->filteredLines = static_cast<const char **>(calloc(2, sizeof(const char *)));
  // Suspending moves the mode into suspendedFilterMode and drops the list. View 2 was not
  // filtered, so its saved mode stays 0.
  suspendFilterModes(true);
  EXPECT_EQ(1, views[1]->suspendedFilterMode);
  EXPECT_EQ(0, views[1]->filterMode);
  EXPECT_EQ(nullptr, views[1]->filteredLines);
  EXPECT_EQ(0, views[2]->suspendedFilterMode);
  EXPECT_FALSE(anyViewEditing());

  views[3]->hoverMark = 1;
  broadcastClearMarks();
  EXPECT_EQ(0, views[3]->hoverMark);
}

// Notice 1 goes out before the tiling changes and stores the focused line; notice 2 goes out after
// it and derives the top line from that. Swapping the order would use the focus offset of the
// wrong layout.
TEST_F(ViewOps, JumpPositionAcrossATilingChange) {
  std::vector<std::string> lines(300, "x");
  fillStore(set, {{"long.txt", lines}});
  View *view = views[1];
  gMasterFrame.stackedTiling = 1;
  view->rows = 40;
  view->state.focusMode = 1;
  view->state.topLine = 100;
  broadcastNotify(1, 0, 0);
  // Stacked with mode 1, the focus row is 40 / 2 = 20, so the line is 100 + 20 = 120.
  EXPECT_EQ(120, view->jumpLine);
  gMasterFrame.stackedTiling = 0;
  view->state.focusOffset = 3;
  broadcastNotify(2, 0, 0);
  EXPECT_EQ(117, view->state.topLine);
  gMasterFrame.stackedTiling = 1;
  // The focus line would be 300 + 20 = 320, beyond the 300 text lines and the few header lines of
  // the store.
  view->state.topLine = 300;
  view->notify(1, 0);
  EXPECT_EQ(300, view->jumpLine) << "a focus line past the end keeps the top line";
}

TEST_F(ViewOps, TopLinesKeepTheirPlaceInTheirFileAcrossAReload) {
  // Lines: 0, 1 collection header; 2..6 a.cpp; 7..10 b.h; 11..16 c.txt.
  views[1]->state.topLine = 13;
  views[2]->state.topLine = 0;
  rememberAllTopLines();
  EXPECT_EQ(3, views[1]->rememberedBlock);
  EXPECT_EQ(2, views[1]->rememberedOffset);
  fillStore(set, {{"src\\a.cpp", {"a1", "a2", "a3", "a4"}}, {"src\\b.h", {"b1"}}, {"doc\\c.txt", {"c1", "c2", "c3"}}});
  restoreAllTopLines(false);
  // a.cpp grew by two lines, so c.txt now starts at 13 and the view goes to 13 + 2 = 15. The
  // header position of view 2 stays at 0.
  EXPECT_EQ(15, views[1]->state.topLine);
  EXPECT_EQ(0, views[2]->state.topLine);
  // The remembered place is used up by the restore.
  EXPECT_EQ(0, views[1]->rememberedBlock);
}

// fsmnext and fsmprev walk matching block numbers. Here -1 is both the start value for a forward
// walk and the answer when no further match exists; lower values are error codes.
TEST_F(ViewOps, PathMatchSetSelectsAndCaches) {
  View *view = views[1];
  ASSERT_EQ(4, set.blockCount);
  EXPECT_EQ(0, view->buildPathMatchSet(true));
  EXPECT_EQ(3, view->state.pathFileCount) << "every named block; not the unnamed block 0 of several";
  EXPECT_EQ(2, view->state.pathFirstLine);
  // Counts text lines only, without file headers: 2 + 1 + 3 = 6.
  EXPECT_EQ(6, view->state.pathLineSum);
  EXPECT_EQ(1, view->fsmnext(-1));
  EXPECT_EQ(-1, view->fsmprev(0));
  EXPECT_EQ(2, view->fsmprev(3));
  EXPECT_EQ(-1, view->fsmnext(3));

  // The mask leaves blocks 1 and 2, with 2 + 1 = 3 lines. Block 3 lies under doc and drops out.
  view->setPathMask("src", true);
  EXPECT_EQ(0, view->buildPathMatchSet(true));
  EXPECT_EQ(2, view->state.pathFileCount);
  EXPECT_EQ(3, view->state.pathLineSum);
  EXPECT_EQ(0, view->fsmIndex(3));
  EXPECT_EQ(-1, view->fsmnext(2));
  EXPECT_EQ(1, view->fsmprev(2));

  gVerbose.trace = 1;
  // Emptying the log first makes the missing message below prove that no new matching ran.
  clearMessageLog();
  EXPECT_EQ(0, view->buildPathMatchSet(true));
  EXPECT_FALSE(viewLogHas("file matches")) << "the same mask over the same blocks is a cache hit";
  // The store now has five blocks while the set was built for four, which are the two numbers in
  // the logged difference.
  fillStore(set, {{"src\\a.cpp", {"a1"}}, {"src\\d.cpp", {"d1"}}, {"doc\\c.txt", {"c1"}}, {"src\\e.cpp", {"e1"}}});
  EXPECT_EQ(-4, view->fsmnext(-1)) << "a set of another block count is not walked";
  EXPECT_TRUE(viewLogHas("fsmnext: fnum difference 5 4"));
  EXPECT_EQ(0, view->buildPathMatchSet(false));
  EXPECT_TRUE(viewLogHas("[blue] fnum diff"));
  EXPECT_TRUE(viewLogHas("3 file matches, fline 2"));
  // Blocks 1, 2 and 4 match now, so going back from 4 skips block 3.
  EXPECT_EQ(2, view->fsmprev(4));

  // Valid blocks are 0 to 4, so 5 is out of range and gets its own code.
  EXPECT_EQ(-6, view->fsmnext(5));
  EXPECT_TRUE(viewLogHas("fsn-6"));
  view->invalidatePathMatch();
  EXPECT_EQ(-3, view->fsmprev(2));
  EXPECT_TRUE(viewLogHas("fsp-3"));
  // Unlike the walking calls, fsmIndex gives no negative code for an invalid set: it answers 1 and
  // logs.
  EXPECT_EQ(1, view->fsmIndex(1));
  EXPECT_TRUE(viewLogHas("fsi-1"));

  TextSet plain;
  plain.addLine("just text", true);
  plain.finish();
  ASSERT_EQ(1, plain.blockCount);
  ASSERT_EQ(nullptr, plain.blockAt(0)->name());
  View *single = new View();
  single->attachTextSet(&plain);
  EXPECT_EQ(0, single->buildPathMatchSet(true));
  EXPECT_EQ(1, single->state.pathFileCount) << "the only block, without a name, with an empty mask";
  // The store is a local, so the view attached to it is deleted first and cannot outlive it.
  delete single;
}

// Passing false steps through the delays, ending in 0, which also switches the reset off. Passing
// true only flips the switch.
TEST_F(ViewOps, AutoResetDelayCyclesAndTurnsOff) {
  View *view = views[1];
  gAutoResetFind = 0;
  gAutoResetFindDelay = 0;
  views[2]->findAutoResetShown = 1;
  int delays[] = {1000, 2000, 3000, 5000, 8000, 0};
  for (int delay : delays) {
    view->cycleFindMaskAutoReset(false);
    EXPECT_EQ(delay, gAutoResetFindDelay);
    EXPECT_EQ(delay != 0, gAutoResetFind != 0);
  }
  EXPECT_TRUE(viewLogHas("8 seconds auto reset of findmask"));
  EXPECT_STREQ("auto reset of findmask is off.", gMessageLog.lines[0]);
  EXPECT_EQ(0, views[2]->findAutoResetShown) << "views that showed it pending stop showing it";
  view->cycleFindMaskAutoReset(true);
  EXPECT_EQ(3000, gAutoResetFindDelay) << "switched on without a delay, it takes 3 s";
  EXPECT_EQ(1, view->startFindMaskAutoReset());
  EXPECT_EQ(0, view->startFindMaskAutoReset()) << "shown once";
  view->cycleFindMaskAutoReset(true);
  EXPECT_EQ(0, gAutoResetFind);
  EXPECT_EQ(0, view->findAutoResetShown);
  // Both are globals that outlast the test, so they are left at set values.
  gAutoResetFindDelay = 2000;
  gAutoResetFind = 0;
}

TEST_F(ViewOps, LineMatchOneClickSearchAndGreyFiles) {
  // A view is normally paired with its right neighbour, by zero-based index. View 3 has none, so
  // the pair becomes 0 and 1; view 2 below gives 1 and 2.
  views[3]->toggleLineMatch();
  EXPECT_EQ(1, gLineMatch);
  EXPECT_EQ(0, gLineMatchLeft) << "the last view pairs the first two";
  EXPECT_EQ(1, gLineMatchRight);
  EXPECT_STREQ("Line Match On. Press SHIFT to surf both views.", views[3]->statusText);
  views[2]->toggleLineMatch();
  EXPECT_EQ(0, gLineMatch);
  views[2]->toggleLineMatch();
  EXPECT_EQ(1, gLineMatchLeft);
  EXPECT_EQ(2, gLineMatchRight);
  gViewCount = 1;
  views[1]->toggleLineMatch();
  EXPECT_EQ(0, gLineMatch);
  gViewCount = 3;

  EXPECT_EQ(&gConfigFile.userKeysActive, &gOneClickSearchAll) << "one byte for both switches";
  gOneClickSearchAll = 1;
  for (int i = 1; i <= 3; i++) views[i]->oneClickSearch = 1;
  views[1]->autoFilter = 1;
  // Switching off saves the one-click and auto filter flags before clearing them, so the second
  // toggle can bring them back.
  views[1]->toggleOneClickSearchAll();
  EXPECT_EQ(0, gOneClickSearchAll);
  EXPECT_EQ(0, views[3]->oneClickSearch);
  EXPECT_EQ(0, views[1]->autoFilter);
  views[1]->toggleOneClickSearchAll();
  EXPECT_EQ(1, gOneClickSearchAll);
  EXPECT_EQ(1, views[3]->oneClickSearch) << "every view takes the saved state back";
  EXPECT_EQ(1, views[1]->autoFilter);

  views[1]->markExcluded = 0;
  views[1]->toggleGrayExcluded();
  EXPECT_EQ(1, views[1]->markExcluded);
  EXPECT_TRUE(viewLogHas("marking excluded files in gray"));

  gRightButtonDown = 1;
  views[1]->buttonHold = 1;
  views[1]->clearMouseTrack();
  EXPECT_EQ(0, gRightButtonDown);
  EXPECT_EQ(0, views[1]->buttonHold);
}

// Adds what the clipboard word group needs: the word character tables and a clipboard owner.
class ClipboardGroup : public ViewOps {
 protected:
  void SetUp() override {
    ViewOps::SetUp();
    fillWordCharTables();
    // The views have no windows, so the desktop window serves as the owner.
    gClipboardHolder.owner = [] { return GetDesktopWindow(); };
    gClipboardHolder.keepOwnCopy = 1;
    views[1]->parseMasks(0);
  }
  void TearDown() override {
    gClipboardHolder.clear();
    gClipboardHolder.owner = nullptr;
    ViewOps::TearDown();
  }
};

TEST_F(ClipboardGroup, WordsAreMarkedByWhetherTheClipboardHoldsThem) {
  View *view = views[1];
  // The hyphen splits "x-ray" into two words while the underscore keeps "beta_gamma" whole. Case
  // is ignored, so "alpha" and "RAY" in the row both count as held.
  gClipboardHolder.setText("Alpha beta_gamma, x-ray");
  view->toggleClipboardWordGroup();
  ASSERT_NE(nullptr, view->clipWordGroup);
  EXPECT_STREQ("Clipboard word group match on.", view->statusText);
  const char *row = "alpha delta beta_gamma RAY tail";
  char cells[801];
  // Only cells under words are written, so the buffer must start blank for the gaps to compare as
  // spaces.
  memset(cells, ' ', 800);
  cells[800] = 0;
  view->markClipboardWordGroup(row, cells, 800);
  std::string marks(cells, strlen(row));
  // Mark 28 stands for a word the clipboard holds, 29 for one it does not.
  std::string expected = std::string(5, 28) + " " + std::string(5, 29) + " " + std::string(10, 28) + " " +
                         std::string(3, 28) + " " + std::string(4, 29);
  EXPECT_EQ(expected, marks);
  memset(cells, ' ', 800);
  // The limit is 20 - 10 = 10. "alpha" ends before cell 5 and is marked; "delta" fills cells 6 to
  // 10, reaches past the limit and ends the marking.
  view->markClipboardWordGroup(row, cells, 20);
  EXPECT_EQ(std::string(5, 28) + std::string(7, ' '), std::string(cells, 12))
      << "the marks stop at a word that reaches within 10 cells of the width";
  view->toggleClipboardWordGroup();
  EXPECT_EQ(nullptr, view->clipWordGroup);
  EXPECT_STREQ("Clipboard word group match off.", view->statusText);
  EXPECT_FALSE(viewLogHas("word group")) << "neither message is logged";
}

TEST_F(ClipboardGroup, AtMostOneMillionBytes) {
  View *view = views[1];
  std::string text(1000000, 'w');
  gClipboardHolder.setText(text.c_str());
  view->toggleClipboardWordGroup();
  EXPECT_NE(nullptr, view->clipWordGroup);
  // Turns the group off again, so that the next toggle tries to switch it on with the longer text.
  view->toggleClipboardWordGroup();
  // One byte more, 1000001, is refused and the group stays off.
  gClipboardHolder.setText((text + "w").c_str());
  view->toggleClipboardWordGroup();
  EXPECT_EQ(nullptr, view->clipWordGroup);
  EXPECT_STREQ("Clipboard text too large. Select less than 1 MB.", view->statusText);
}

// Points the global configuration at a temporary file and resets it on both sides, so settings and
// languages do not leak between tests. Deleting the file in teardown simply fails if none was
// written.
class ConfigReload : public ViewOps {
 protected:
  std::string path;
  void SetUp() override {
    ViewOps::SetUp();
    resetConfiguration();
    path = testTempPath("reload-view-config.txt");
    gConfigFile.setPath(path.c_str());
  }
  void TearDown() override {
    DeleteFileA(path.c_str());
    resetConfiguration();
    ViewOps::TearDown();
  }
};

TEST_F(ConfigReload, ReadsAChangedFileAndKeepsOneCopyOfEachLanguage) {
  // Starts as true so that the false below must have been written by the call.
  bool exists = true;
  EXPECT_EQ(0, views[1]->reloadConfig(&exists, false));
  EXPECT_FALSE(exists);
  writeTextFile(path, "config-version 1\nassist yes\n<Language name=\"x\" ext=\"x\">\n</Language>\n");
  EXPECT_EQ(1, views[1]->reloadConfig(&exists, false));
  EXPECT_TRUE(exists);
  EXPECT_TRUE(logHas("config file reloaded."));
  EXPECT_EQ(1, gConfigTable.getInt(kSettingAssist));
  EXPECT_EQ(1, gConfigFile.languages.count);
  EXPECT_EQ(0, views[1]->reloadConfig(&exists, false)) << "an unchanged file is not read again";
  // The second argument forces a read even though the file has not changed.
  EXPECT_EQ(1, views[1]->reloadConfig(&exists, true));
  EXPECT_EQ(1, gConfigFile.languages.count) << "the languages are read anew, not added again";
}

}  // namespace
