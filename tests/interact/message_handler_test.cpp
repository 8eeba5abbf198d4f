// A real view window under Wine: typed characters and timer messages drive the search, a load
// filters what a view answers, and the private and clipboard messages reach their handlers.
#include <gtest/gtest.h>

#include <cstring>

#include "settings/clipboard_holder.h"
#include "settings/config_file.h"
#include "settings/config_table.h"
#include "log/message_log.h"
#include "store/text_set.h"
#include "core/host_callbacks.h"
#include "core/numbers.h"
#include "interact/mask_input.h"
#include "interact/message_handler.h"
#include "interact/view_timers.h"
#include "tests/interact/view_search_testing.h"
#include "store/busy_mode.h"
#include "view/master_frame.h"
#include "view/window_classes.h"

namespace {

// Messages go to real view windows in the frame, and the tests check what the handler did to
// masks, timers, busy state and clipboard. SendMessageA to a window of the same thread returns
// after the handler has run, so direct effects can be checked at once. A search only starts when
// timer 1 fires, so those tests pump messages until neither the pending flag nor the progress is
// set. The message defined here sets a short delay for the next search, which must be sent before
// the text is typed.
const UINT kNextSearchDelayMessage = WM_USER + 0x100;

bool hitAt(int f, int j) { return (f % 3 == 1) && (j % 7 == 3); }

class ViewMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    resetViewWorld();
    gNextSearchDelay = 0;
  }
  void TearDown() override {
    // The key table belongs to the thread and outlives the view, so CTRL or ALT set by one test
    // would still be down in the next.
    BYTE keys[256] = {};
    SetKeyboardState(keys);
    gTickSource = nullptr;
    closeViews();
  }
};

TEST_F(ViewMessages, TypedCharactersAndTheSearchTimerFindTheHits) {
  View *view = framedView(makeFiles(30, 50, hitAt));
  ASSERT_NE(nullptr, view);
  // Without this the finished search would switch to the filtered view, and the text position
  // checked below would not apply.
  view->autoFilter = 0;
  // The focus row is six rows below the top, which is why the top line is expected at the first
  // hit minus 6.
  view->state.focusOffset = 6;
  view->state.densityHeight = 100;
  SendMessageA(view->hwnd, kNextSearchDelayMessage, 0, 50);
  EXPECT_EQ(50, gNextSearchDelay);
  typeText(view, "HIT");
  EXPECT_STREQ("HIT", view->state.findMask());
  EXPECT_EQ(1, view->searchPending) << "timer 1 is armed, the search waits for it";
  EXPECT_EQ(1, view->searchProgress);
  EXPECT_EQ(0, view->state.hitCount);
  ASSERT_TRUE(pumpUntil([&] { return !view->searchPending && !view->searchProgress; }));
  EXPECT_EQ(0, gNextSearchDelay) << "the delay given by message lasts until timer 1 fires";

  int expected = 0;
  for (int f = 0; f < 30; f++)
    for (int j = 0; j < 50; j++) expected += hitAt(f, j);
  EXPECT_EQ(expected, view->state.hitCount);
  int first = globalLineOf(30, 50, 1, 3);
  EXPECT_EQ(first, view->state.currentLine);
  EXPECT_EQ(first - 6, view->state.topLine) << "the first hit stands at the focus row";
  int total = view->lineCount(0), marked = 0;
  for (int f = 0; f < 30; f++)
    for (int j = 0; j < 50; j++)
      if (hitAt(f, j)) {
        // A line maps to its cell in proportion to all lines, and bit 0 marks a hit. Neighbouring
        // hits may share a cell, so cells are checked one by one and not counted against the hits.
        // The product is formed in 64 bits to rule out overflow.
        int cell = (int)((int64_t)globalLineOf(30, 50, f, j) * 100 / total);
        EXPECT_EQ(1, view->state.densityBar[cell] & 1) << "cell " << cell;
      }
  for (int cell = 0; cell < 100; cell++) marked += view->state.densityBar[cell] & 1;
  EXPECT_LT(marked, 100) << "cells without hits stay clear";
  // Each file adds three lines to its 50 text lines, and the search counts those too: 30 times 53
  // is 1590.
  EXPECT_EQ(30 * 53, view->state.searchedLines)
      << "every line of the selected files is examined";
}

// A key pressed while the search runs stops it at the first 1024-line boundary after the 50 ms
// slice, and timer 1 runs it again from the start once the key was handled.

int highestMarkedCell(const View *view) {
  // The scan runs upwards and keeps the last match; -1 means that no cell is marked.
  int highest = -1;
  for (int cell = 0; cell < view->state.densityHeight; cell++)
    if (view->state.densityBar[cell] & 1) highest = cell;
  return highest;
}

TEST_F(ViewMessages, TheSearchGivesWayToAKeyPressedMeanwhile) {
  // Every text line is a hit, so the highest marked cell tells how far the search came before it
  // stopped.
  View *view = framedView(makeFiles(4, 3000, [](int, int) { return true; }));
  ASSERT_NE(nullptr, view);
  view->autoFilter = 0;
  // The search covers 12012 lines, so a bar of 1000 cells has about 12 lines to a cell, fine
  // enough to locate the stop.
  view->state.densityHeight = 1000;
  // The pressed key must reach this view's window, so the frame comes to the foreground and the
  // view takes the focus before the search starts.
  SetForegroundWindow(gMasterFrame.frameWindow);
  SetFocus(view->hwnd);
  SendMessageA(view->hwnd, kNextSearchDelayMessage, 0, 20);
  typeText(view, "hit");
  pressKeyDuringSearch(view);
  ASSERT_TRUE(pumpUntil([&] { return keyPressedDuringSearch() && view->searchProgress != 2; }));
  // The keys must stop before the second wait, or they could interrupt the repeated search as
  // well.
  stopPressingKeys();
  EXPECT_EQ(1, view->searchPending) << "timer 1 armed again";
  EXPECT_EQ(1, view->searchProgress);
  int total = view->lineCount(0);
  // The file's block starts two lines before its first text line, and its 1023rd line lies 1022
  // further on.
  int lastExamined = globalLineOf(4, 3000, 0, 0) - 2 + 1022;  // the block's 1023rd line
  EXPECT_EQ((int)((int64_t)lastExamined * 1000 / total), highestMarkedCell(view))
      << "the density bar holds the hits of the first 1023 lines only";
  ASSERT_TRUE(pumpUntil([&] { return !view->searchPending && !view->searchProgress; }));
  // Exactly 12000 hits show that the repeated search counts from zero and does not add to those of
  // the interrupted one.
  EXPECT_EQ(4 * 3000, view->state.hitCount);
  EXPECT_EQ(4 * 3003, view->state.searchedLines);
  EXPECT_EQ((int)((int64_t)globalLineOf(4, 3000, 3, 2999) * 1000 / total), highestMarkedCell(view));
}

TEST_F(ViewMessages, AutofilterShowsTheFilteredResultView) {
  View *view = framedView(makeFiles(5, 20, [](int f, int j) { return (f == 0 && j == 4) || (f == 3 && j < 2); }));
  ASSERT_NE(nullptr, view);
  view->autoFilter = 1;
  gConfigTable.setInt(kSettingAssist, 0);
  SendMessageA(view->hwnd, kNextSearchDelayMessage, 0, 20);
  typeText(view, "has a hit");
  ASSERT_TRUE(pumpUntil([&] { return !view->searchPending && !view->searchProgress; }));
  ASSERT_EQ(1, view->filterMode);
  EXPECT_EQ(3, view->state.hitCount);
  std::vector<std::string> entries = listEntries(view);
  int pad = view->filterCentreLines;
  // Two entries lead, then the padding, two heading entries and one hit for file 0, a blank, and
  // two heading entries and two hits for file 3: 10 plus the padding. It is an ASSERT because the
  // entries are indexed next.
  ASSERT_EQ((size_t)(2 + pad + 2 + 1 + 1 + 2 + 2), entries.size());
  EXPECT_EQ("Filtered Result View. Click Any Line To Enter Text.", entries[0]);
  EXPECT_EQ("dir\\file0.txt ", entries[2 + pad + 1]);
  EXPECT_EQ("line 4 has a hit here ", entries[2 + pad + 2]);
  EXPECT_EQ(" ", entries[2 + pad + 3]);
  EXPECT_EQ("dir\\file3.txt ", entries[2 + pad + 5]);
}

TEST_F(ViewMessages, DuringALoadOnlyTheLoadingViewAnswersItsFewMessages) {
  View *view = framedView(makeFiles(3, 10, hitAt));
  ASSERT_NE(nullptr, view);
  View *other = gMasterFrame.insertView(1);
  ASSERT_NE(nullptr, other);
  // The second view is named as the one loading, so the same character can be sent to both, and
  // each ignores it for its own reason.
  setBusy(1, other, 0);
  SendMessageA(view->hwnd, WM_CHAR, 'x', 1);
  EXPECT_STREQ("", view->state.findMask()) << "another view than the loading one ignores input";
  SendMessageA(other->hwnd, WM_CHAR, 'x', 1);
  EXPECT_STREQ("", other->state.findMask()) << "typing waits for the load's end";
  // The flag is cleared first so that only the key release can have set it. It is global, so it is
  // cleared again afterwards.
  gAbortFlag.store(false);
  SendMessageA(other->hwnd, WM_KEYUP, VK_ESCAPE, 0);
  EXPECT_TRUE(gAbortFlag.load()) << "Escape stops the load";
  gAbortFlag.store(false);

  other->fileMonitorOn = 0;
  SendMessageA(other->hwnd, WM_TIMER, kTimerFileMonitor, 0);
  EXPECT_TRUE(viewLogHas("[note] monitor stopped during reload."));
  // The line logged above would otherwise still be found, and the check that nothing was logged
  // would fail.
  clearMessageLog();
  other->fileMonitorOn = 1;
  gConfigFile.fileMonitorInterval = 300;
  SendMessageA(other->hwnd, WM_TIMER, kTimerFileMonitor, 0);
  EXPECT_FALSE(viewLogHas("monitor stopped")) << "a monitor of at least 200 ms is set again";
  // The handler has just set the timer again; it is removed here so that it does not fire into the
  // rest of the test.
  gConfigFile.fileMonitorInterval = 0;
  KillTimer(other->hwnd, kTimerFileMonitor);
  clearBusy();
  // The character refused above is accepted once the busy state ends, so the load alone had
  // blocked it.
  SendMessageA(other->hwnd, WM_CHAR, 'x', 1);
  EXPECT_STREQ("x", other->state.findMask());
}

// AltGr arrives as CTRL and ALT: CTRL is cleared, so its characters go to the find mask.
TEST_F(ViewMessages, AltGrCharactersReachTheFindMask) {
  View *view = framedView(makeFiles(2, 5, hitAt));
  ASSERT_NE(nullptr, view);
  BYTE keys[256] = {};
  // The high bit, 0x80, marks a key as held down in the table given to SetKeyboardState.
  keys[VK_CONTROL] = keys[VK_MENU] = 0x80;
  SetKeyboardState(keys);
  SendMessageA(view->hwnd, WM_CHAR, '@', 1);
  EXPECT_EQ(0, gCtrlDown);
  EXPECT_EQ(1, gAltDown);
  EXPECT_STREQ("@", view->state.findMask());
  keys[VK_MENU] = 0;
  SetKeyboardState(keys);
  SendMessageA(view->hwnd, WM_CHAR, 1, 1);
  EXPECT_EQ(1, gCtrlDown);
  EXPECT_STREQ("@", view->state.findMask()) << "Ctrl+A is no character of the mask";
}

TEST_F(ViewMessages, PrivateAndWindowMessages) {
  View *view = framedView(makeFiles(2, 5, hitAt));
  ASSERT_NE(nullptr, view);
  view->searchOptions.wordSequence = 0;
  SendMessageA(view->hwnd, WM_USER + 0x101, 0, 0x301);
  EXPECT_EQ(1, view->searchOptions.wordSequence);
  // Windows passes a WINDOWPOS here, but lParam is null in this call, so the handler must answer
  // without reading it.
  EXPECT_EQ(0, SendMessageA(view->hwnd, WM_WINDOWPOSCHANGING, 0, 0));
  SendMessageA(view->hwnd, WM_USER + 0x104, 1, 0);
  EXPECT_TRUE(viewLogHas("ext. activate 1"));
  SendMessageA(view->hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_EQ(0, view->active);
  SendMessageA(view->hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(1, view->active);
  EXPECT_EQ(view, gActiveView);
  // The answer 1 is MA_ACTIVATE: the view is activated and the click is still delivered to it.
  EXPECT_EQ(1, SendMessageA(view->hwnd, WM_MOUSEACTIVATE, (WPARAM)gMasterFrame.frameWindow, 0))
      << "in the frame a click activates the view";
}

TEST_F(ViewMessages, NestingIsCountedPerView) {
  View *view = framedView(makeFiles(1, 5, hitAt));
  ASSERT_NE(nullptr, view);
  EXPECT_EQ(0, gWorkers.size());
  {
    // Both guards share one entry, keyed by the view's address, whose number is the depth 2. The
    // entry goes when the last guard is destroyed, so the size of gWorkers counts views, not
    // nested calls.
    MessageNestingGuard outer(view);
    MessageNestingGuard inner(view);
    EXPECT_EQ(1, gWorkers.size());
    EXPECT_EQ(2, (intptr_t)gWorkers.getNum((int64_t)(intptr_t)view));
  }
  EXPECT_EQ(0, gWorkers.size());
  clearMessageLog();
  {
    MessageNestingGuard guard(view);
    // Removing the entry while the guard lives makes its destructor meet a missing count, which
    // must be logged and not crash.
    gWorkers.removeNum((int64_t)(intptr_t)view);
  }
  EXPECT_TRUE(viewLogHas("int. #2156606"));
  EXPECT_EQ(0, waitWhileBusy(view, "exit")) << "no other view is inside its handler";
}

// The clipboard viewer after the view sends the notification straight back: the nested one is
// dropped, and the view forwards the outer one once.
HWND gBouncingTarget;
int gBounces;

// SendMessageA is synchronous, so the notification comes back while the view is still inside its
// handler for the first one. The count rises before that, so a second forwarding would show as 2.
LRESULT CALLBACK bouncingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DRAWCLIPBOARD) {
    gBounces++;
    SendMessageA(gBouncingTarget, WM_DRAWCLIPBOARD, wParam, lParam);
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(ViewMessages, NestedClipboardNotificationsAreDropped) {
  View *view = framedView(makeFiles(1, 5, hitAt));
  ASSERT_NE(nullptr, view);
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = bouncingProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "TarnTestBouncer";
  RegisterClassA(&windowClass);
  HWND bouncer = CreateWindowA("TarnTestBouncer", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(nullptr, bouncer);
  gBouncingTarget = view->hwnd;
  gBounces = 0;
  HWND savedNext = gClipViewerNext;
  // The test window takes the place of the next viewer in the chain. The real one is saved above
  // and put back at the end.
  gClipViewerNext = bouncer;
  EXPECT_EQ(0, SendMessageA(view->hwnd, WM_DRAWCLIPBOARD, 0, 0));
  EXPECT_EQ(1, gBounces) << "forwarded once";
  EXPECT_TRUE(viewLogHas("too many clip messages, skipping"));
  // The marker must be back at 0 once the outer call returns, or it would claim that a change is
  // still being handled.
  EXPECT_EQ(0, gInClipboardChange);
  DestroyWindow(bouncer);
  SendMessageA(view->hwnd, WM_DRAWCLIPBOARD, 0, 0);
  EXPECT_EQ(nullptr, gClipViewerNext) << "a closed next viewer is forgotten";
  gClipViewerNext = savedNext;
}

HWND gOwnerWindow;
HWND ownerWindow() { return gOwnerWindow; }

// The length includes the terminating zero that CF_TEXT needs. After SetClipboardData the block
// belongs to the system, so it is not freed here.
void putOnClipboard(const char *text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, strlen(text) + 1);
  memcpy(GlobalLock(block), text, strlen(text) + 1);
  GlobalUnlock(block);
  SetClipboardData(CF_TEXT, block);
  CloseClipboard();
}

// The program's own copy serves a paste only until something else was copied.
TEST_F(ViewMessages, PasteTakesATextCopiedElsewhere) {
  View *view = framedView(makeFiles(1, 5, hitAt));
  ASSERT_NE(nullptr, view);
  gOwnerWindow = view->hwnd;
  gClipboardHolder.owner = ownerWindow;
  gClipboardHolder.keepOwnCopy = 1;
  ASSERT_EQ(0, gClipboardHolder.copyText("own words\nsecond line"));
  view->pasteClipboard(false);
  EXPECT_STREQ("own words", view->state.findMask()) << "the own copy, cut at its line end";
  // EmptyClipboard in this helper takes the clipboard away from the view, so the kept copy no
  // longer matches what a paste should deliver.
  putOnClipboard("copied elsewhere");
  view->pasteClipboard(false);
  EXPECT_STREQ("copied elsewhere", view->state.findMask());
  // With the path field active the same call fills the path mask, which was empty, so the inserted
  // text is all it holds.
  view->state.pathFieldActive = 1;
  view->maskInsertMode = 1;
  view->pasteClipboard(false);
  EXPECT_STREQ("copied elsewhere", view->state.pathMask) << "inserted at the path cursor";
  gClipboardHolder.clear();
  gClipboardHolder.owner = nullptr;
}

}  // namespace
