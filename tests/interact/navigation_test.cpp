// Stepping from hit to hit and from file to file within the path selection, and the copy that
// flashes a line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "settings/clipboard_holder.h"
#include "settings/config_table.h"
#include "interact/view_timers.h"
#include "tests/interact/view_search_testing.h"

namespace {

// The files are longer than the 20 rows of the view, so a step to another file or hit has to
// scroll.
const int kFiles = 5, kLines = 30;

// Hits on lines 5 and 20 of every file.
bool twoPerFile(int, int j) { return j == 5 || j == 20; }

int line(int f, int j) { return globalLineOf(kFiles, kLines, f, j); }

// Steps through a view without a window, whose position is set by hand and read back after each
// step. Only the copy test replaces it by a framed one.
class Navigation : public ::testing::Test {
 protected:
  View *view = nullptr;

  // Without a window nothing gives the view a size, so its rows and the focus row are set here: 20
  // rows, with the focus on row 3. The mask is only written down; no search is started for it.
  void SetUp() override {
    resetViewWorld();
    gConfigTable.setInt(kSettingAssist, 0);
    view = windowlessView(makeFiles(kFiles, kLines, twoPerFile));
    view->rows = 20;
    view->state.focusOffset = 3;
    strcpy(view->state.findMask(), "hit");
  }
  void TearDown() override { closeViews(); }

  // Puts a line on the focus row, three below the top, as a step to a hit would. For the first
  // lines the top is held at 0.
  void at(int current) {
    view->state.currentLine = current;
    view->state.topLine = current - 3 > 0 ? current - 3 : 0;
  }
};

// The path mask selects files 2 and 4 of the five (file1 and file3).
TEST_F(Navigation, HitsWithinThePathSelection) {
  // The third file has hits too, but is not selected. Steps between the second and the fourth file
  // have to pass over them in both directions.
  strcpy(view->state.pathMask, "file1 AND file3");
  at(line(1, 20));
  EXPECT_EQ(0, view->findNextInText(-1, false));
  EXPECT_EQ(line(3, 5), view->state.currentLine) << "from the last hit of file 2 on to file 4";
  EXPECT_EQ(line(3, 5) - 3, view->state.topLine) << "the hit stands at the focus row";
  at(line(2, 10));
  view->findNext();
  EXPECT_EQ(line(2, 20), view->state.currentLine) << "the file of the start line is searched first";
  at(line(3, 20));
  EXPECT_EQ(1, view->findNextInText(-1, false));
  EXPECT_EQ(line(3, 20), view->state.currentLine) << "no further hit: the view stays";
  EXPECT_STREQ("no further hits.", view->statusText);
  // The assist setting chooses the longer wording. It stays on for the message at the end of the
  // test.
  gConfigTable.setInt(kSettingAssist, 1);
  view->findNextInText(-1, false);
  EXPECT_STREQ("no further hits within path selection.", view->statusText);

  at(line(3, 5));
  view->findPrevious();
  EXPECT_EQ(line(1, 20), view->state.currentLine);
  // The first file still has two hits above this line, but the path mask leaves it out.
  at(line(1, 5));
  view->findPreviousInText();
  EXPECT_EQ(line(1, 5), view->state.currentLine);
  EXPECT_STREQ("no previous hits within path selection.", view->statusText);
}

TEST_F(Navigation, ThePreviousHitFromTheFocusRow) {
  view->state.currentLine = 0;
  view->state.topLine = line(2, 8);
  view->findPrevious();
  EXPECT_EQ(line(2, 5), view->state.currentLine) << "searched back from the focus row, not from line 0";
}

// The word "file" stands in the header lines and not in the text lines. The search that skips
// headers finds nothing and leaves the view in place, so the second one starts from the same line.
TEST_F(Navigation, SkippingFileHeaders) {
  strcpy(view->state.findMask(), "file");
  at(line(1, 20));
  EXPECT_EQ(1, view->findNextInText(-1, true)) << "prefix and name lines are skipped";
  EXPECT_EQ(0, view->findNextInText(-1, false));
  EXPECT_EQ(line(2, 0) - 2, view->state.currentLine) << "without skipping the next prefix line is a hit";
}

// The two calls differ inside a list: findNextInText refuses with 5, while findNext closes the
// list and goes to the text. The second half shows that findNext keeps a list that has no hits.
TEST_F(Navigation, NextHitFromTheLists) {
  ASSERT_EQ(0, view->enterFilterMode(1, false));
  view->updateFilterList(true, false, 1);
  EXPECT_EQ(5, view->findNextInText(-1, false));
  EXPECT_STREQ("close filtered view first.", view->statusText);
  view->findNext();
  EXPECT_EQ(0, view->filterMode) << "the list is left";
  EXPECT_EQ(line(0, 5), view->state.currentLine) << "and the first hit shown";

  strcpy(view->state.findMask(), "nothing like it");
  ASSERT_EQ(0, view->enterFilterMode(1, false));
  view->updateFilterList(true, false, 1);
  view->findNext();
  EXPECT_EQ(1, view->filterMode) << "a list without hits stays";
}

// In the expected values the first -2 leads from a file's first text line up to its first header
// line, and the second -2 is the two lines shown above it.
TEST_F(Navigation, FileSteps) {
  view->state.topLine = line(2, 10);
  view->toFileStart();
  EXPECT_EQ(line(2, 0) - 2 - 2, view->state.topLine) << "two lines above the file's first line";
  view->toNextFile();
  EXPECT_EQ(line(3, 0) - 2 - 2, view->state.topLine);
  view->state.topLine = line(4, 10);
  view->toNextFile();
  EXPECT_STREQ("no further selected file", view->statusText);
  EXPECT_EQ(line(4, 10), view->state.topLine);

  strcpy(view->state.pathMask, "file1 AND file3");
  view->state.topLine = line(2, 10);
  view->toFileStart();
  EXPECT_EQ(line(2, 0) - 2 - 2, view->state.topLine) << "the focus line's file counts, selected or not";
  view->state.topLine = line(1, 18);  // the middle row in file 2, the bottom in file 3
  view->toFileEnd();
  EXPECT_EQ(line(3, 0) - 2 + kLines + 3 - (20 - 5) + 2 - 2, view->state.topLine)
      << "the end of the next selected file at the bottom";
}

// The clipboard holder asks for its owner through a plain function without arguments, so the
// window has to be handed over in a global.
HWND gOwner;
HWND owner() { return gOwner; }

// Needs a real window for the clipboard and the flash timer, so the view of SetUp is replaced;
// closeViews ends both.
TEST_F(Navigation, CopyAndFlash) {
  view = framedView(makeFiles(1, 5, twoPerFile));
  ASSERT_NE(nullptr, view);
  gOwner = view->hwnd;
  gClipboardHolder.owner = owner;
  // Longer than selectionText can hold. The clipboard must get all 600 characters while the view's
  // own copy is cut to 499.
  std::string text(600, 'w');
  // 604 characters go in; two blanks in front and a blank and a TAB behind are trimmed, so the
  // status line counts 600.
  view->copyAndFlash(("  " + text + " \t").c_str(), 3, 0);
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE data = GetClipboardData(CF_TEXT);
  // The memory belongs to the clipboard, so it is locked for reading and unlocked, but not freed.
  const char *copied = data ? (const char *)GlobalLock(data) : nullptr;
  EXPECT_EQ(text, copied ? copied : "") << "trimmed, and whole";
  if (copied) GlobalUnlock(data);
  CloseClipboard();
  EXPECT_EQ(std::string(499, 'w'), view->state.selectionText);
  EXPECT_EQ(3, view->flashLine);
  EXPECT_STREQ("copied 600 chars", view->statusText);
  view->copyAndFlash("line", -1, 2);
  EXPECT_STREQ("line\n", view->state.selectionText);
  // The timer's message is sent directly, so the test does not have to wait for it.
  SendMessageA(view->hwnd, WM_TIMER, kTimerFlash, 0);
  EXPECT_EQ(-1, view->flashLine) << "the flash ends with its timer";
  // The holder lets go of the clipboard while it can still ask for its owner.
  gClipboardHolder.clear();
  gClipboardHolder.owner = nullptr;
}

}  // namespace
