// The modeless Find dialog on real views: it edits the served view's masks, steps through the
// hits, switches the result list, keeps its place and follows the views that remain.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "settings/config_table.h"
#include "interact/find_dialog.h"
#include "tests/interact/view_search_testing.h"
#include "view/master_frame.h"

namespace {

// Three files with two hits each give the 6 hits expected below; kLines must stay above 12, or the
// second hit of each file is lost.
const int kFiles = 3, kLines = 20;

// Hits on lines 4 and 12 of every file.
bool twoPerFile(int, int j) { return j == 4 || j == 12; }

int line(int f, int j) { return globalLineOf(kFiles, kLines, f, j); }

class FindDialogTest : public ::testing::Test {
 protected:
  View *view = nullptr;

  void SetUp() override {
    resetViewWorld();
    gConfigTable.setInt(kSettingAssist, 0);
    view = framedView(makeFiles(kFiles, kLines, twoPerFile));
    view->state.focusOffset = 3;
  }
  void TearDown() override {
    // The dialog goes before the view it serves. A test may already have closed both, so these two
    // calls also run with nothing open.
    closeFindDialog();
    closeViews();
  }
  // Sets the text of a box from outside and runs messages until the search it starts is over. A
  // timeout ends only this helper and not the calling test, whose later checks still run.
  void type(int id, const char *text) {
    SetDlgItemTextA(gFindDialog, id, text);
    ASSERT_TRUE(pumpUntil([this] { return !view->searchProgress; }));
  }
  // SendMessageA returns only after the dialog has handled the press, so a test can check the
  // effect on its next line without pumping messages.
  void press(int id) { SendMessageA(gFindDialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  std::string item(int id) {
    char text[400];
    GetDlgItemTextA(gFindDialog, id, text, sizeof text);
    return text;
  }
};

TEST_F(FindDialogTest, OpensOnceWithTheViewsMasks) {
  // The masks are written before the dialog exists, so the texts found in boxes 801 and 802 have
  // to come from the view.
  strcpy(view->state.findMask(), "plain");
  strcpy(view->state.pathMask, "file1");
  view->openFindDialog(0);
  ASSERT_NE(nullptr, gFindDialog);
  HWND dialog = gFindDialog;
  EXPECT_EQ(0, gFindDialogView);
  EXPECT_EQ("plain", item(801));
  EXPECT_EQ("file1", item(802));
  char title[100];
  GetWindowTextA(dialog, title, sizeof title);
  EXPECT_NE(nullptr, strstr(title, "Find")) << title;
  view->openFindDialog(0);
  EXPECT_EQ(dialog, gFindDialog) << "a second open only focuses it";
  EXPECT_TRUE(IsWindowVisible(dialog));
}

TEST_F(FindDialogTest, TypingSearchesAndTheButtonsStep) {
  view->openFindDialog(0);
  ASSERT_NE(nullptr, gFindDialog);
  type(801, "hit");
  EXPECT_STREQ("hit", view->state.findMask()) << "typed text becomes the find mask";
  EXPECT_EQ(6, view->state.hitCount);
  EXPECT_EQ(line(0, 4), view->state.currentLine);

  press(804);
  EXPECT_EQ(line(0, 12), view->state.currentLine);
  press(804);
  EXPECT_EQ(line(1, 4), view->state.currentLine);
  press(803);
  EXPECT_EQ(line(0, 12), view->state.currentLine);

  type(802, "file2");
  EXPECT_STREQ("file2", view->state.pathMask);
  EXPECT_EQ(2, view->state.hitCount) << "the path text restricts the search";
  EXPECT_EQ(line(2, 4), view->state.currentLine);
  press(804);
  EXPECT_EQ(line(2, 12), view->state.currentLine);
  press(804);
  EXPECT_EQ(line(2, 12), view->state.currentLine) << "past the last hit the view stays";
  press(803);
  press(803);
  EXPECT_EQ(line(2, 4), view->state.currentLine) << "and before the first";
}

TEST_F(FindDialogTest, TheFilteredViewBox) {
  view->openFindDialog(0);
  ASSERT_NE(nullptr, gFindDialog);
  type(801, "hit");
  SendDlgItemMessageA(gFindDialog, 805, BM_CLICK, 0, 0);
  // Ticking the box needs pumped messages before the list is complete, while unticking it further
  // down is checked directly after the click.
  ASSERT_TRUE(pumpUntil([this] { return view->filterMode == 1 && !view->searchProgress; }));
  int hits = 0;
  for (const std::string &entry : listEntries(view)) hits += entry.find("has a hit") != std::string::npos;
  EXPECT_EQ(6, hits) << "the list shows at once";
  SendDlgItemMessageA(gFindDialog, 805, BM_CLICK, 0, 0);
  EXPECT_EQ(0, view->filterMode) << "unticked: back to the text at once";
  EXPECT_EQ(6, view->state.hitCount);
}

TEST_F(FindDialogTest, ReopensWhereItWasClosed) {
  view->openFindDialog(0);
  ASSERT_NE(nullptr, gFindDialog);
  SetWindowPos(gFindDialog, nullptr, 333, 222, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  press(IDCANCEL);
  EXPECT_EQ(nullptr, gFindDialog);
  EXPECT_EQ(-1, gFindDialogView);
  view->openFindDialog(0);
  ASSERT_NE(nullptr, gFindDialog);
  RECT rect;
  GetWindowRect(gFindDialog, &rect);
  EXPECT_EQ(333, rect.left);
  EXPECT_EQ(222, rect.top);
}

TEST_F(FindDialogTest, FollowsTheViewsThatRemain) {
  gMasterFrame.insertView(1);
  View *last = gMasterFrame.insertView(2);
  strcpy(last->state.findMask(), "last");
  last->openFindDialog(0);
  ASSERT_NE(nullptr, gFindDialog);
  EXPECT_EQ(2, gFindDialogView);
  // Closing the middle view moves the last one from index 2 to 1, so the served index 2 lies past
  // the end until the refresh corrects it. The text "last" shows that the dialog still serves the
  // same view.
  gMasterFrame.closeView(1);
  SendMessageA(gFindDialog, kFindDialogRefresh, 0, 0);
  EXPECT_EQ(1, gFindDialogView) << "the served index drops to the new last view";
  EXPECT_EQ("last", item(801));
  gMasterFrame.closeView(1);
  gMasterFrame.closeView(0);
  SendMessageA(gFindDialog, kFindDialogRefresh, 0, 0);
  EXPECT_EQ(nullptr, gFindDialog) << "no view left to serve";
}

}  // namespace
