// The remark, word-highlight and go-to-line dialogs, run for real: a thread timer plays the
// user, who fills the dialog's edit field and presses one of its buttons.
#include <gtest/gtest.h>

#include <string>

#include "settings/config_table.h"
#include "store/text_set.h"
#include "tests/interact/view_search_testing.h"
#include "view/master_frame.h"

namespace {

// What the played user does with the next dialog that opens.
struct DialogScript {
  // Has to be the full title of the dialog. If it does not match, playUser keeps polling and the
  // dialog stays open, so the test hangs.
  const char *caption;
  int edit;
  std::string text;
  int button;
  POINT moveTo;  // where the user drags the dialog first; x -1 leaves it
  // Seen when the dialog opened.
  bool seen;
  // Read before the script changes anything, so they show what the program itself put into the
  // dialog.
  std::string shownText, shownCaption, okLabel;
  RECT openedAt;
};

// A timer procedure gets no user pointer, so the script and its findings are passed through this
// global.
DialogScript gScript;

// Runs inside the dialog's own message loop, which dispatches the thread timer while the test
// waits in the call that opened the dialog. #32770 is the window class of standard dialogs. Ticks
// that find no such dialog do nothing and leave the timer running.
void CALLBACK playUser(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = FindWindowA("#32770", gScript.caption);
  if (!dialog) return;
  // Stopped before the button is pressed, so a later tick cannot play the same script again on
  // this dialog or the next.
  KillTimer(nullptr, timer);
  char text[1024];
  GetDlgItemTextA(dialog, gScript.edit, text, sizeof text);
  gScript.shownText = text;
  GetWindowTextA(dialog, text, sizeof text);
  gScript.shownCaption = text;
  GetDlgItemTextA(dialog, IDOK, text, sizeof text);
  gScript.okLabel = text;
  GetWindowRect(dialog, &gScript.openedAt);
  gScript.seen = true;
  if (gScript.moveTo.x >= 0)
    SetWindowPos(dialog, nullptr, gScript.moveTo.x, gScript.moveTo.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  SetDlgItemTextA(dialog, gScript.edit, gScript.text.c_str());
  // SendMessage returns after the dialog has handled the click, so by then the edit text has been
  // taken over or dropped.
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(gScript.button, BN_CLICKED), 0);
}

// Must be called before the code that opens the dialog, since that call does not return until the
// dialog is closed. Each call plays one dialog.
void playNextDialog(const char *caption, int edit, const std::string &text, int button, POINT moveTo = {-1, -1}) {
  // Clears what the previous dialog left, above all the seen flag, which would otherwise hide that
  // a dialog failed to open.
  gScript = DialogScript();
  gScript.caption = caption;
  gScript.edit = edit;
  gScript.text = text;
  gScript.button = button;
  gScript.moveTo = moveTo;
  // Without a window the system picks the timer's id, and playUser receives it as an argument to
  // stop the timer.
  SetTimer(nullptr, 0, 30, playUser);
}

class SmallDialogs : public ::testing::Test {
 protected:
  void SetUp() override { resetViewWorld(); }
  void TearDown() override { closeViews(); }

  // Three files of 20 lines; the mouse rests on the given line of the second file.
  View *viewWithMouseOn(int lineOfSecondFile) {
    View *view = framedView(makeFiles(3, 20, [](int, int) { return false; }));
    view->mouseLine = globalLineOf(3, 20, 1, lineOfSecondFile);
    return view;
  }
};

TEST_F(SmallDialogs, GotoLineShowsLineNOfTheFileUnderTheMouse) {
  View *view = viewWithMouseOn(5);
  ASSERT_NE(nullptr, view);
  // Blocks count from 1. This one has 23 lines, so 999 is cut to firstLine + 21, the last text
  // line before the empty one. A typed 7 gives the name line plus 7, which is firstLine + 8.
  TextBlock *second = gTextSet.blockAt(2);
  // The block holds the prefix line, the name line, 20 lines and an empty line.
  struct Case {
    const char *typed;
    int result;
    int64_t line;  // -1: nothing shown
  } cases[] = {
      {"0", 0, second->firstLine + 1},   // the name line
      {"7", 0, second->firstLine + 8},
      {"x", 0, second->firstLine + 1},   // no digits read as 0
      {"999", 0, second->firstLine + second->lineCount - 2},
      {"-3", 1, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    // Set to -1 so that the refused -3 can be told from a jump: the value must still be there
    // afterwards.
    view->targetLine = -1;
    view->state.topLine = 0;
    playNextDialog("Goto line number:", 632, c.typed, 631);
    EXPECT_EQ(c.result, view->gotoLineDialog());
    EXPECT_TRUE(gScript.seen);
    EXPECT_EQ(c.line, view->targetLine);
    if (c.line >= 0) {
      EXPECT_EQ(c.line - view->focusRowOffset(), view->state.topLine);
    }
  }
  EXPECT_TRUE(viewLogHas("line outside range: -3"));
  playNextDialog("Goto line number:", 632, "4", 617);
  EXPECT_EQ(1, view->gotoLineDialog()) << "cancelled";
}

TEST_F(SmallDialogs, GotoLineNeedsTextUnderTheMouseOutsideAFilter) {
  View *view = viewWithMouseOn(5);
  ASSERT_NE(nullptr, view);
  // Both refusals come before the dialog opens. No script is waiting for one, so a dialog that did
  // open would block the test.
  view->mouseLine = -1;
  EXPECT_EQ(1, view->gotoLineDialog());
  EXPECT_STREQ("place mouse within visible text first.", view->statusText);
  view->mouseLine = 4;
  view->filterMode = 1;
  EXPECT_EQ(1, view->gotoLineDialog());
  EXPECT_STREQ("close filtered view first.", view->statusText);
  view->filterMode = 0;
  EXPECT_EQ(9, view->gotoLine(nullptr, 3));
  EXPECT_TRUE(viewLogHas("int. #2118191"));
}

TEST_F(SmallDialogs, GotoLineNearTheTopKeepsTopLineZero) {
  View *view = viewWithMouseOn(0);
  ASSERT_NE(nullptr, view);
  TextBlock *first = gTextSet.blockAt(1);
  // Number 0 is the name line, a few lines below the top of the whole text. Subtracting the focus
  // offset would give a negative top line, so it stops at 0.
  EXPECT_EQ(0, view->gotoLine(first, 0));
  EXPECT_EQ(first->firstLine + 1, view->targetLine);
  EXPECT_EQ(0, view->state.topLine) << "a line within the focus offset shows from the top";
}

// The find mask carries the text in both directions: editRemark(1) shows what it holds,
// editRemark(0) ignores it, and OK writes the field back. Cancel returns 1 and writes nothing. Of
// 400 typed characters 303 arrive.
TEST_F(SmallDialogs, RemarkDialogCreatesAndEditsThroughTheFindMask) {
  View *view = viewWithMouseOn(2);
  ASSERT_NE(nullptr, view);
  strcpy(view->state.findMask(), "typed before");
  playNextDialog("Create Bookmark Remark", 901, "a new remark", IDOK);
  EXPECT_EQ(0, view->editRemark(0));
  EXPECT_EQ("", gScript.shownText) << "a new remark starts empty";
  EXPECT_EQ("Create Remark Line", gScript.okLabel);
  EXPECT_STREQ("a new remark", view->state.findMask());

  strcpy(view->state.findMask(), "old remark");
  playNextDialog("Edit Bookmark Remark", 901, "changed", IDCANCEL);
  EXPECT_EQ(1, view->editRemark(1));
  EXPECT_EQ("old remark", gScript.shownText);
  EXPECT_EQ("Edit Bookmark Remark", gScript.shownCaption);
  EXPECT_EQ("Change Remark Line", gScript.okLabel);
  EXPECT_STREQ("old remark", view->state.findMask()) << "Cancel leaves the text";

  playNextDialog("Create Bookmark Remark", 901, std::string(400, 'r'), IDOK);
  EXPECT_EQ(0, view->editRemark(0));
  EXPECT_EQ(303u, strlen(view->state.findMask()));
}

TEST_F(SmallDialogs, ASecondClickOnARemarkEditsItInTheList) {
  View *view = viewWithMouseOn(2);
  ASSERT_NE(nullptr, view);
  clearBookmarkList();
  ViewState &entry = gBookmarkList.slots[0];
  entry.valid = 1;
  entry.remark = 1;
  strcpy(entry.spotText, "  chapter one");
  // The clicked entry is already the current one, and the last click was 100 ticks ago on the test
  // clock; together they make this a second click, which edits instead of jumping.
  gBookmarkIndex = 0;
  strcpy(view->state.findMask(), "live mask");
  gBookmarksChanged = 0;
  view->lastBookmarkClick = gTestNow - 100;
  playNextDialog("Edit Bookmark Remark", 901, "  chapter two", IDOK);
  // The dialog works on the find mask, so the remark passes through it and the view's own mask has
  // to be restored afterwards. The leading blanks of the remark survive the round trip.
  view->selectBookmark(0, false, false);
  EXPECT_EQ("  chapter one", gScript.shownText);
  EXPECT_STREQ("  chapter two", entry.spotText);
  EXPECT_EQ(1, gBookmarksChanged);
  EXPECT_STREQ("live mask", view->state.findMask()) << "the view's own state is put back";
  clearBookmarkList();
}

TEST_F(SmallDialogs, HighlightDialogAddsAnAnyEntryOfAtMost179Characters) {
  View *view = viewWithMouseOn(2);
  ASSERT_NE(nullptr, view);
  StringTable *list = view->wordHighlightList();
  list->clear();
  playNextDialog("Add Word Highlight", 921, "needle", IDOK);
  EXPECT_EQ(0, view->askHighlightWord());
  playNextDialog("Add Word Highlight", 921, "ignored", IDCANCEL);
  EXPECT_EQ(1, view->askHighlightWord());
  // The limit applies to the typed word alone: "any " and 179 letters make an entry of 183
  // characters. The cancelled word adds nothing, so two entries remain.
  playNextDialog("Add Word Highlight", 921, std::string(300, 'w'), IDOK);
  EXPECT_EQ(0, view->askHighlightWord());
  ASSERT_EQ(2, list->size());
  EXPECT_STREQ("any needle", list->items[0]);
  EXPECT_EQ("any " + std::string(179, 'w'), list->items[1]);
  list->clear();
}

TEST_F(SmallDialogs, RemarkAndHighlightDialogsReopenWhereEitherWasClosed) {
  View *view = viewWithMouseOn(2);
  ASSERT_NE(nullptr, view);
  // The two dialogs share one remembered position, and it is kept on Cancel too. The second script
  // does not move its dialog, so openedAt shows where the program placed it.
  playNextDialog("Add Word Highlight", 921, "", IDCANCEL, {123, 145});
  view->askHighlightWord();
  playNextDialog("Create Bookmark Remark", 901, "", IDCANCEL);
  view->editRemark(0);
  EXPECT_EQ(123, gScript.openedAt.left);
  EXPECT_EQ(145, gScript.openedAt.top);
}

}  // namespace
