// The numbered commands on a real view in the frame: every command reaches its action (a
// table), the how-to texts, the About dialog, and the frame's menu following the view.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "settings/clipboard_holder.h"
#include "settings/config_table.h"
#include "app/shell_integration.h"
#include "interact/about_dialog.h"
#include "interact/view_timers.h"
#include "tests/interact/view_search_testing.h"
#include "view/master_frame.h"
#include "view/view_state.h"

namespace {

bool hitEveryFifth(int, int j) { return j % 5 == 2; }

// Evaluated at each call, so it follows views that come and go. With no view left it gives null
// instead of reading the table, whose first view stands at index 1.
HWND firstViewWindow() { return gViewCount ? gViewTable[1]->hwnd : nullptr; }

// A null text counts as "does not start". The text belongs to the caller, so the comparison is
// finished before free, which accepts null as well.
bool clipboardStarts(const char *start) {
  char *text = gClipboardHolder.getText(nullptr, true, nullptr, false);
  bool starts = text && !strncmp(text, start, strlen(start));
  free(text);
  return starts;
}

// Each test gets its own view over four files of 30 lines, placed in the frame. The clipboard
// holder asks a callback for its owner window, and that callback is taken away again before the
// views are closed.
class Commands : public ::testing::Test {
 protected:
  View *view = nullptr;

  void SetUp() override {
    resetViewWorld();
    view = framedView(makeFiles(4, 30, hitEveryFifth));
    ASSERT_NE(nullptr, view);
    gClipboardHolder.owner = firstViewWindow;
  }
  void TearDown() override {
    gClipboardHolder.owner = nullptr;
    closeViews();
  }

  // Types a mask as a user would and waits for the search to finish. A timeout fails the test, but
  // the ASSERT returns from this helper only; the calling test runs on.
  void searchFor(const char *mask) {
    // With the auto filter off the view jumps to the first result instead of opening the result
    // list, so currentLine is the first hit afterwards.
    view->autoFilter = 0;
    typeText(view, mask);
    // Both flags have to be clear: a search may be armed but not begun, or begun but not finished.
    ASSERT_TRUE(pumpUntil([&] { return !view->searchPending && !view->searchProgress; }));
  }
};

// One row of the command table. The result is the exact return value wanted from executeCommand,
// prepare may be null, and reached looks at the view right after the command.
struct CommandCase {
  int command;
  int result;
  std::function<void(View *)> prepare;
  std::function<bool(View *)> reached;
  const char *what;
};

// The rows share one view and run in order. The loop resets only a few fields, so other effects
// last: once 2074 has cleared the find mask, the later rows run without it.
TEST_F(Commands, EveryCommandReachesItsAction) {
  searchFor("line 2 ");
  // The lambdas below capture this by reference, and the loop puts the view back on this line
  // before each row. "Next hit" and "previous hit" are judged against it.
  int firstHit = view->state.currentLine;
  const CommandCase cases[] = {
      {2000, 1, nullptr, [](View *) { return true; }, "no action"},
      {2051, 1, nullptr, [&](View *v) { return v->state.currentLine > firstHit; }, "next hit"},
      {2052, 1, [](View *v) { v->findNext(); }, [&](View *v) { return v->state.currentLine == firstHit; },
       "previous hit"},
      {2057, 1, nullptr, [](View *v) { return v->filterMode == 1; }, "Filtered Result View"},
      {2081, 1, [](View *v) { v->toggleFilter(); }, [](View *v) { return v->fileHeaders == 0; },
       "file names in the filter"},
      {2086, 1, nullptr, [](View *v) { return v->filterMode == 2; }, "file list"},
      {2058, 1, [](View *v) { v->autoFilter = 0; }, [](View *v) { return v->autoFilter == 1; }, "auto filter"},
      {2074, 0, nullptr, [](View *v) { return !v->state.findMask()[0] && v->keyRing[0].key == VK_INSERT; },
       "find mask cleared as by Insert"},
      {2075, 0, [](View *v) { strcpy(v->state.pathMask, "file1"); },
       [](View *v) { return !v->state.pathMask[0] && v->searchPending; }, "path mask cleared, search armed"},
      {2171, 0, [](View *v) { v->hitHighlightFilter = 0; },
       [](View *v) {
         // strcmp wants the whole status text, so its wording is pinned letter for letter here and
         // in the rows below.
         return v->hitHighlightFilter == 1 && !strcmp(v->statusText, "word hits are higlighted in filter view.");
       },
       "word hits in the filter"},
      {2176, 0, [](View *v) { v->state.findExpr.caseSensitive = 0; },
       [](View *v) { return v->state.findExpr.caseSensitive == 1 && v->searchPending; }, "case-sensitive search"},
      {2207, 0, [](View *v) { v->saveHistoryStep("test", 0); },
       [](View *v) { return v->history.index == 0 && !v->history.slots[0].valid && gBookmarkIndex == -1; },
       "histories cleared"},
      {2253, 0, [](View *) { gConfigTable.setInt(kSettingShowMiles, 0); },
       [](View *v) { return gConfigTable.getInt(kSettingShowMiles) && !strcmp(v->statusText, "showing mile speeds"); },
       "mile speeds"},
      {2253, 0, [](View *) { gConfigTable.setInt(kSettingShowMiles, 1); },
       [](View *v) {
         // The same number is tried from both sides: the row above starts at 0 and wants the
         // setting on, this one starts at 1 and wants it off. A command that only set the option
         // would fail one of them.
         return !gConfigTable.getInt(kSettingShowMiles) && !strcmp(v->statusText, "showing kilometer speeds");
       },
       "kilometre speeds"},
      {2101, 1, nullptr,
       [](View *v) {
         // Two texts are wanted from one command: the frame's refusal in the log and the view's
         // own message in the status line.
         return viewLogHas("please create another view first.") &&
                !strcmp(v->statusText, "horizontal tiling requires two views");
       },
       "tiling with one view: the frame still refuses"},
      {2100, 1, nullptr,
       [](View *v) { return v->maximized == 0 && !strcmp(v->statusText, "(un)maximize requires two views"); },
       "maximize with one view: the view refuses"},
      {2102, 1, nullptr, [](View *v) { return !strcmp(v->statusText, "please create another view first."); },
       "raise all views with one view"},
      {2111, 1, nullptr,
       [](View *v) {
         // A lone view holds the weight 1000, and a refused enlargement must leave it there. The
         // message names the second view, because only that one has a neighbour on its left.
         return v->weight == 1000 && !strcmp(v->statusText, "create another view first, then use this in second view.");
       },
       "enlarge to the left with one view"},
      {2112, 1, nullptr,
       [](View *v) {
         // The mirror of the row above: growing to the right is for the first view, and the weight
         // again stays at 1000.
         return v->weight == 1000 && !strcmp(v->statusText, "create another view first, then use this in first view.");
       },
       "enlarge to the right with one view"},
      {2113, 1, [](View *) { gUseMainFont2 = 0; },
       [](View *v) { return gUseMainFont2 == 1 && !strcmp(v->statusText, "mainfont2 selected."); }, "large main font"},
      {2114, 1, [](View *) { gBookFontFlags &= ~2; },
       [](View *v) { return !strcmp(v->statusText, "bookfont2 selected."); }, "large bookmark font"},
      {2070, 0, [](View *) { cancelNextDialog("Add Word Highlight"); }, [](View *) { return cancelledDialogSeen(); },
       "ask for a word to highlight"},
      {2084, 0, nullptr,
       [](View *) { return clipboardStarts(":tarnwell-bookmarks,1.0\r\n"); },
       "bookmark list copied"},
      {2352, 1, nullptr, [](View *) { return true; }, "display cache"},
      {2023, 0, nullptr, [](View *v) { return !v->infoText[0]; }, "a number without action or text"},
      {2012, 1, [](View *v) { v->clipUrlMenu.open = 1; },
       [](View *v) { return v->loadMenu.open && !v->clipUrlMenu.open; }, "the load menu"},
      {2017, 0, nullptr,
       [](View *v) { return strstr(v->statusText, " files reloaded.") || strstr(v->statusText, " files changed."); },
       "reload of the changed files"},
      // Last: it replaces the view's texts.
      {2013, 1, [](View *) { gClipboardHolder.copyText("from the clipboard\r\n"); },
       [](View *v) {
         // The last block is the newly loaded one. A file count of 1 shows that the four files of
         // the fixture are gone, which is why no row may follow that needs them.
         TextBlock *block = v->textSet->blockAt(v->textSet->blockCount - 1);
         return v->textSet->fileCount() == 1 && block->clipboard && !strcmp(block->name(), "clipboard");
       },
       "the clipboard's text loaded"},
  };
  for (const CommandCase &c : cases) {
    // Leaving the filter mode restores the place in the text, so it has to come before currentLine
    // is set; the other way round the old place could overwrite firstHit.
    view->leaveFilterMode(false);
    view->filterMode = 0;
    view->state.currentLine = firstHit;
    // Emptied so that the row for 2023, which wants no information text, cannot see one left by an
    // earlier command.
    view->infoText[0] = 0;
    // Runs after the reset, so a preparation starts from the first hit in the plain text. For 2052
    // it steps on to the next hit, and the command then has to come back to firstHit.
    if (c.prepare) c.prepare(view);
    // EXPECT lets the remaining rows run after a failure; the number and the description in the
    // message tell which row it was.
    EXPECT_EQ(c.result, view->executeCommand(c.command, 0, 0)) << c.command << " " << c.what;
    EXPECT_TRUE(c.reached(view)) << c.command << " " << c.what;
  }
}

// With two views the view commands act: maximize and back through raising all views, and
// each view widened towards the other.
TEST_F(Commands, ViewCommandsWithTwoViews) {
  View *second = gMasterFrame.insertView(1);
  ASSERT_NE(nullptr, second);
  EXPECT_EQ(1, second->executeCommand(2100, 0, 0));
  EXPECT_EQ(1, second->maximized);
  EXPECT_FALSE(IsWindowVisible(view->hwnd));
  // Sent to the first view, which is hidden at this moment, to show that the command ends the
  // maximized state of the other one.
  EXPECT_EQ(1, view->executeCommand(2102, 0, 0));
  EXPECT_EQ(0, second->maximized) << "raising all views ends the maximized one";
  EXPECT_TRUE(IsWindowVisible(view->hwnd));

  // Only the direction of the change is checked, not its size. The weight is read again before the
  // second command, so each comparison covers one step.
  int64_t before = second->weight;
  second->executeCommand(2111, 0, 0);
  EXPECT_GT(second->weight, before) << "the second view grows to the left";
  before = second->weight;
  // The first view widens to the right at the second one's cost, so the effect is measured on the
  // neighbour.
  view->executeCommand(2112, 0, 0);
  EXPECT_LT(second->weight, before) << "the first view grows to the right: its neighbour shrinks";
  EXPECT_FALSE(viewLogHas("please create another view first."));
}

// 2167 goes round 2, 3, 4, 8 and back to 2; 2168 has its own round, which ends at 60 and starts
// again at 20. Sizes outside a round are covered too: 5 goes on to 3 under 2167, while 25 and 4
// both go to 20 under 2168.
TEST_F(Commands, TabSizesCycle) {
  const struct {
    int command, from, to;
  } cases[] = {{2167, 2, 3}, {2167, 3, 4}, {2167, 4, 8}, {2167, 8, 2}, {2167, 5, 3},
               {2168, 20, 30}, {2168, 50, 60}, {2168, 60, 20}, {2168, 25, 20}, {2168, 4, 20}};
  for (const auto &c : cases) {
    view->state.tabSize = c.from;
    EXPECT_EQ(1, view->executeCommand(c.command, 0, 0));
    EXPECT_EQ(c.to, view->state.tabSize) << c.command << " from " << c.from;
    EXPECT_EQ("TAB size " + std::to_string(c.to), std::string(view->statusText));
  }
}

// Command 2355 takes the setting's number and its new value. Each row pairs a setting with the
// view's field that has to follow it.
TEST_F(Commands, OptionBytesFollowTheSetupCheckBoxes) {
  const struct {
    int setting;
    std::function<uint8_t(View *)> byte;
  } cases[] = {
      {kSettingAutoFilter, [](View *v) { return v->autoFilter; }},
      {kSettingCaseSearch, [](View *v) { return v->state.findExpr.caseSensitive; }},
      {kSettingSearchSeq, [](View *v) { return v->searchOptions.wordSequence; }},
      {kSettingMarkCase, [](View *v) { return v->markCase; }},
      {kSettingAccentSearch, [](View *v) { return v->searchOptions.accentSensitive; }},
      {kSettingAllowOps, [](View *v) { return v->searchOptions.operatorsOn; }},
      {kSettingPunctSearch, [](View *v) { return v->searchOptions.punctSensitive; }},
      {kSettingOneClickSearch, [](View *v) { return v->oneClickSearch; }},
      {kSettingHighResultLine, [](View *v) { return v->highResultLine; }},
      {kSettingMarkExcluded, [](View *v) { return v->markExcluded; }},
  };
  for (const auto &c : cases) {
    // 0x101 is 257, and its low byte is 1. Writing 0 afterwards proves that the field follows the
    // value in both directions.
    EXPECT_EQ(0, view->executeCommand(2355, c.setting, 0x101)) << c.setting;
    EXPECT_EQ(1, c.byte(view)) << c.setting << ": the low byte of the value";
    view->executeCommand(2355, c.setting, 0);
    EXPECT_EQ(0, c.byte(view)) << c.setting;
  }
  // All options are set to 1 first, and the unrelated setting is then written as 0. If that write
  // landed in one of the fields, it would show up as a 0.
  for (const auto &c : cases) view->executeCommand(2355, c.setting, 1);
  view->executeCommand(2355, kSettingShowMiles, 0);
  for (const auto &c : cases) EXPECT_EQ(1, c.byte(view)) << "another setting changes none of them";
}

TEST_F(Commands, WholeResultLineFollowsTheCurrentHit) {
  searchFor("line 2 ");
  view->highResultLine = 0;
  // -1 stands for no marked line, so a match with currentLine below can only come from the
  // command.
  view->resultLine = -1;
  view->executeCommand(2172, 0, 0);
  EXPECT_EQ(view->state.currentLine, view->resultLine) << "switched on at a usable hit line";
  // Cleared so that the message checked next must come from switching off.
  view->statusText[0] = 0;
  view->executeCommand(2172, 0, 0);
  EXPECT_EQ(-1, view->resultLine);
  EXPECT_STREQ("search result highlighting switched off.", view->statusText);
  // Switching on still succeeds and says so, but with currentLine at 0 there is no line to mark
  // and resultLine stays at -1.
  view->state.currentLine = 0;
  view->executeCommand(2172, 0, 0);
  EXPECT_EQ(-1, view->resultLine) << "line 0 is no usable hit";
  EXPECT_STREQ("search result lines will be highlighted.", view->statusText);
}

// These numbers have no action of their own; executeCommand fills infoText and returns 1. Only the
// beginning of each text is compared, so the rest can be reworded freely.
TEST_F(Commands, HowToTextsFillTheInformationBox) {
  const struct {
    int command;
    const char *start;
  } cases[] = {{2010, "To reload a single file content:"}, {2055, "To jump to a line number:"},
               {2066, "To quick copy a word or phrase,"},   {2082, "To quick copy a word or phrase,"},
               {2205, "Shift text display to the right"},   {2209, "To match the current text against"},
               {2211, "This function matches unique lines"}};
  for (const auto &c : cases) {
    // 2066 and 2082 expect the same beginning, so a text left over from the first would hide a
    // missing one for the second.
    view->infoText[0] = 0;
    EXPECT_EQ(1, view->executeCommand(c.command, 0, 0)) << c.command;
    EXPECT_EQ(0, strncmp(view->infoText, c.start, strlen(c.start))) << c.command << ": " << view->infoText;
    EXPECT_EQ(0, view->infoKind);
  }
  EXPECT_EQ(0, view->showHowToText(2057)) << "a command with an action has no how-to text";
}

TEST_F(Commands, WebPagesAreFixedWebAddresses) {
  for (const char *page : {productPageAddress(), feedbackPageAddress()}) {
    EXPECT_EQ(0, strncmp(page, "https://", 8)) << page;
    EXPECT_NE(nullptr, strstr(page, "?twver=")) << page;
    // Ties the addresses to the check made before opening: a page that shellOpenAllowed refuses
    // would fail here.
    EXPECT_TRUE(shellOpenAllowed(page)) << page;
  }
}

// The dialog is modal: a helper thread reads it and presses OK.
TEST_F(Commands, AboutDialogShowsTheProductAndEndsWithOk) {
  // Written by the helper thread and read here only after join, so they need no lock.
  std::string name, description;
  // Has to be running before the command is sent, because executeCommand does not return until the
  // dialog is closed.
  std::thread closer([&] {
    HWND dialog = nullptr;
    char text[1000] = "";
    // The window exists before its initialisation has filled it.
    for (int i = 0; i < 2000 && !text[0]; i++) {
      // "#32770" is the window class Windows gives to dialog boxes.
      dialog = FindWindowA("#32770", "About");
      if (dialog) GetDlgItemTextA(dialog, 2310, text, sizeof text);
      if (!text[0]) Sleep(5);
    }
    if (!dialog) return;
    name = text;
    GetDlgItemTextA(dialog, 2315, text, sizeof text);
    description = text;
    GetDlgItemTextA(dialog, 2400, text, sizeof text);
    EXPECT_STREQ("Read more on the website", text);
    // Posted rather than sent, so this thread does not wait for the dialog to handle it.
    PostMessageA(dialog, WM_COMMAND, 2399, 0);
  });
  EXPECT_EQ(1, view->executeCommand(2251, 0, 0));
  closer.join();
  EXPECT_EQ("Tarnwell 1.0.0", name) << "the name with the version";
  EXPECT_FALSE(description.empty());
}

TEST_F(Commands, MenuCommandsGoToTheActiveViewAndItsStateFollows) {
  HWND frame = gMasterFrame.frameWindow;
  ASSERT_NE(nullptr, frame);
  // No mask has been typed in this test, so the filter command ends in the file list (2) instead
  // of the result view (1).
  SendMessageA(frame, WM_COMMAND, 2057, 0);
  EXPECT_EQ(2, view->filterMode) << "a menu command runs on the active view: with no find mask, the file list";
  SendMessageA(frame, WM_COMMAND, 2110, 0);
  EXPECT_EQ(2, view->filterMode) << "2110 is the frame's own";
  EXPECT_TRUE(IsZoomed(frame));
  SendMessageA(frame, WM_COMMAND, 2110, 0);

  // Menu positions count from 0, so this is the second menu of the bar.
  HMENU search = GetSubMenu(GetMenu(frame), 1);
  ASSERT_NE(nullptr, search);
  for (int assist : {0, 1}) {
    gConfigTable.setInt(kSettingAssist, assist);
    // The activation message makes the menu follow the setting. SendMessage returns once it is
    // handled, so the state can be read at once.
    SendMessageA(view->hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
    UINT state = GetMenuState(search, 0, MF_BYPOSITION);
    // For a missing item GetMenuState gives -1, whose grey bit is set, so the round with assist 1
    // would fail in that case too.
    EXPECT_EQ(assist ? 0u : (UINT)MF_GRAYED, state & MF_GRAYED) << "assist " << assist;
  }
}

}  // namespace
