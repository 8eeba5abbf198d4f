// The mouse handling of a real view window, driven with the mouse messages Windows sends:
// wheel notches, clicks and double clicks by their times and distances, drags, hover, copies
// with CTRL, the icon pop-up, the option panel and the painted bookmark list. The clock is the
// tests' fixed clock.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "settings/clipboard_holder.h"
#include "settings/config_file.h"
#include "settings/config_table.h"
#include "interact/message_handler.h"
#include "interact/view_timers.h"
#include "tests/interact/view_search_testing.h"
#include "tests/view/paint_testing.h"
#include "view/master_frame.h"
#include "view/view_operations.h"

namespace {

bool hitAt(int f, int j) { return f % 2 == 1 && j % 10 == 4; }

// Runs the tests on a real framed window. openView builds it and searchedView adds a finished
// search. The static helpers then turn rows, columns and keys into the messages Windows would
// send, and the tests read the view's fields afterwards. Time passes for the click logic only
// where a test adds to gTestNow.
class MouseHandling : public ::testing::Test {
 protected:
  // The assist setting is off here. The two tests of the icon pop-up switch it on again before
  // they open their view.
  void SetUp() override {
    resetViewWorld();
    gConfigTable.setInt(kSettingAssist, 0);
  }
  // The keyboard state belongs to the thread and the button flags are globals, so an ALT or a
  // button left down would reach into the next test. The clipboard is given up while the view's
  // window, which may be its owner, still exists; the views are closed last.
  void TearDown() override {
    BYTE keys[256] = {};
    SetKeyboardState(keys);
    gLeftButtonDown = gRightButtonDown = gMiddleButtonDown = 0;
    gClipboardHolder.clear();
    clipboardOwnedBy(nullptr);
    closeViews();
  }

  View *openView(int views = 1) {
    View *first = framedView(makeFiles(6, 60, hitAt));
    for (int i = 1; i < views; i++) gMasterFrame.insertView(i);
    forEachView([](View *view) { view->state.topLine = 0; });
    return first;
  }
  // A view searched for "hit", in the result list or in the text.
  View *searchedView(bool filtered) {
    // The word goes in through the keyboard path and the search starts by its timer, 20 ms later
    // by the message below. The wait ends once no search is pending and none is in progress. If
    // the view is then not in the wanted mode the result is null, which callers must assert.
    View *view = openView();
    if (!view) return nullptr;
    view->autoFilter = filtered;
    SendMessageA(view->hwnd, WM_USER + 0x100, 0, 20);
    typeText(view, "hit");
    if (!pumpUntil([&] { return !view->searchPending && !view->searchProgress; })) return nullptr;
    view->recomposeAndRepaint(0);
    return filtered == (view->filterMode == 1) ? view : nullptr;
  }
  // strspn gives the length of the leading blanks. If the terminator stands there, the row has
  // nothing else, so an empty row counts as blank too.
  static bool isBlankRow(View *view, int row) { return !view->screen.textRows[row][strspn(view->screen.textRows[row], " ")]; }
  // The client point in the middle of a character cell, counted from the text's upper left corner.
  // The half cell keeps the point away from cell borders, so a shift of three or four pixels in a
  // test starts from a known place.
  static LPARAM at(View *view, int row, int column) {
    return MAKELPARAM(view->textLeft + column * view->cellWidth + view->cellWidth / 2,
                      view->textTop + row * view->cellHeight + view->cellHeight / 2);
  }
  // SendMessageA returns after the window procedure has handled the message, so a test can check
  // the view's fields on the next line without pumping messages.
  static LRESULT send(View *view, UINT message, WPARAM keys, LPARAM point) {
    return SendMessageA(view->hwnd, message, keys, point);
  }
  // As in Windows' own messages, the press carries MK_LBUTTON and the release does not. Both come
  // at the same gTestNow and the same point.
  static void click(View *view, LPARAM point, WPARAM keys = 0) {
    send(view, WM_LBUTTONDOWN, keys | MK_LBUTTON, point);
    send(view, WM_LBUTTONUP, keys, point);
  }
  // The delta travels as a signed 16-bit number in the high word: -120 becomes 0xFF88 there.
  // Without the cast to a short and a WORD a negative delta would not be packed as Windows packs
  // it.
  static void wheel(View *view, int delta, WPARAM keys = 0) {
    send(view, WM_MOUSEWHEEL, MAKEWPARAM(keys, (WORD)(short)delta), MAKELPARAM(300, 300));
  }
  // Sets the key state that GetKeyState reads on this thread: the high bit, 0x80, means pressed,
  // and every other key is up. Key 0 is no real key, so holdKey(0) lets all keys go.
  static void holdKey(int key) {
    BYTE keys[256] = {};
    keys[key] = 0x80;
    SetKeyboardState(keys);
  }
};

TEST_F(MouseHandling, WheelNotchesScrollFiveLinesAndKeepTheRemainder) {
  View *view = openView();
  ASSERT_NE(nullptr, view);
  struct Step {
    int delta;
    int top, remainder;
  } steps[] = {
      {120, 95, 0}, {120, 90, 0}, {240, 80, 0}, {130, 70, -110}, {60, 70, -50}, {-80, 80, 110}, {-20, 80, 90},
  };
  view->state.topLine = 100;
  for (const Step &s : steps) {
    SCOPED_TRACE(s.delta);
    wheel(view, s.delta);
    EXPECT_EQ(s.top, view->state.topLine);
    EXPECT_EQ(s.remainder, view->wheelRemainder);
  }
  view->wheelRemainder = 0;
  view->state.topLine = 3;
  wheel(view, 120);
  EXPECT_EQ(0, view->state.topLine) << "near the top a notch goes to line 0";
  // The largest top line: the text's lines and the header rows less the rows of the window.
  int last = view->lineCount(0) + view->headerRowCount() - view->rows;
  view->state.topLine = last;
  wheel(view, -120);
  EXPECT_EQ(last, view->state.topLine) << "the last page does not scroll further";
}

// Uses the text view, where the hits lie ten lines apart, and needs more than two of them so that
// a step down from the first has a target. The jump takes the whole notch, so no remainder may be
// left for later scrolling.
TEST_F(MouseHandling, ShiftWheelJumpsBetweenHitsWhenConfigured) {
  View *view = searchedView(false);
  ASSERT_NE(nullptr, view);
  ASSERT_GT(view->state.hitCount, 2);
  int first = view->state.currentLine;
  gConfigFile.jumpByShiftWheel = 1;
  wheel(view, -120, MK_SHIFT);
  int second = view->state.currentLine;
  EXPECT_GT(second, first) << "a notch down goes to the next hit";
  EXPECT_EQ(0, view->wheelRemainder);
  wheel(view, 120, MK_SHIFT);
  EXPECT_EQ(first, view->state.currentLine) << "a notch up to the previous one";
  // Both scrolls below are measured from this line: five lines for the notch without SHIFT, then
  // five more for the one with SHIFT once the hit count is 0.
  int top = view->state.topLine;
  wheel(view, -120);
  EXPECT_EQ(top + 5, view->state.topLine) << "without SHIFT the wheel scrolls";
  view->state.hitCount = 0;
  wheel(view, -120, MK_SHIFT);
  EXPECT_EQ(top + 10, view->state.topLine) << "without hits the wheel scrolls";
  // gConfigFile outlives the view, so the setting is put back for the tests that follow.
  gConfigFile.jumpByShiftWheel = 0;
}

// The pair of clicks is judged by the time and the distance between its releases: 249 ms count and
// 260 ms do not, 3 pixels count and 4 do not. A change of the view's weight from 1000 to 1200 is
// the visible sign of a double click beside the text.
TEST_F(MouseHandling, DoubleClicksAreTwoReleasesWithin250Ms) {
  openView(3);
  // The table counts its views from 1, so entry 2 is the middle one of three.
  View *middle = gViewTable[2];
  int row = 4;
  LPARAM blank = at(middle, row, 20);
  struct Case {
    int gap;
    int moved;
    bool doubled;
  } cases[] = {{249, 0, true}, {260, 0, false}, {100, 4, false}, {100, 3, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.gap << " ms, " << c.moved << " px");
    // Equal weights before each case, so that a widening from an earlier case is not taken for one
    // of this case.
    forEachView([](View *view) { view->weight = 1000; });
    // The pause separates the first click of this case from the last click of the case before.
    // Without it those two could pair up.
    gTestNow += 1000;
    click(middle, blank);
    gTestNow += c.gap;
    click(middle, MAKELPARAM(LOWORD(blank) + c.moved, HIWORD(blank)));
    EXPECT_EQ(c.doubled ? 1200 : 1000, middle->weight) << "a double click widens the middle view";
  }
  forEachView([](View *view) { view->weight = 1000; });
  gTestNow += 1000;
  int line = globalLineOf(6, 60, 0, 1);
  middle->state.topLine = line - row;
  LPARAM word = at(middle, row, 4);
  send(middle, WM_MOUSEMOVE, 0, word);
  click(middle, word);
  gTestNow += 100;
  click(middle, word);
  EXPECT_EQ(line, middle->wordSelection.line) << "a double click on a word keeps it selected";
  EXPECT_EQ(1000, middle->weight) << "and widens nothing";
}

// Column 50 lies beyond the end of the short text lines, and the row is counted from below the
// header rows. The second press goes two rows down and 20 columns to the left, away from the
// icons.
TEST_F(MouseHandling, APopupOpensBesideTheTextAndClosesBesideItsIcons) {
  gConfigTable.setInt(kSettingAssist, 1);
  View *view = openView();
  ASSERT_NE(nullptr, view);
  int row = view->headerRowCount() + 3;
  LPARAM blank = at(view, row, 50);
  send(view, WM_MOUSEMOVE, 0, blank);
  send(view, WM_RBUTTONDOWN, MK_RBUTTON, blank);
  send(view, WM_RBUTTONUP, 0, blank);
  ASSERT_NE(0, view->iconPopup.kind) << "a right click beside the text opens the pop-up";
  send(view, WM_LBUTTONDOWN, MK_LBUTTON, at(view, row + 2, 30));
  EXPECT_EQ(0, view->iconPopup.kind) << "a press beside its icons closes it";
  // Ends the press, so that the view is not left in the middle of a click.
  send(view, WM_LBUTTONUP, 0, at(view, row + 2, 30));
}

// Follows pressTick through one press: -1 means the pop-up has taken the click, 0 that the press
// is forgotten without being a click. The first release comes at the press point and the last one
// four pixels beside it. In between, a second full click closes the pop-up, so that the third
// press can open it anew.
TEST_F(MouseHandling, ThePressThatOpenedAPopupIsAClickOnlyWithinThreePixels) {
  gConfigTable.setInt(kSettingAssist, 1);
  View *view = searchedView(true);
  ASSERT_NE(nullptr, view);
  // The two lowest rows hold the masks, so this is the last row of the list itself. The 18 hits
  // must leave it empty, which the assertion below checks.
  int row = view->rows - 3;
  ASSERT_TRUE(isBlankRow(view, row));
  LPARAM blank = at(view, row, 10);
  send(view, WM_MOUSEMOVE, 0, blank);
  send(view, WM_LBUTTONDOWN, MK_LBUTTON, blank);
  ASSERT_NE(0, view->iconPopup.kind) << "a press on an empty row of the result list opens the pop-up";
  // 5 is binary 101; without bit 2, whose value is 4, there remains 1.
  EXPECT_EQ(1, view->iconPopup.flags) << "opened in mode 5, kept without its bit 2";
  EXPECT_EQ(1, view->popupJustOpened);
  gTestNow += 100;
  send(view, WM_LBUTTONUP, 0, blank);
  EXPECT_EQ(-1, view->pressTick) << "the click is taken by the pop-up";
  EXPECT_NE(0, view->iconPopup.kind) << "the press that opened it does not close it";
  // A second is far above the 250 ms of a double click, so the next press counts by itself.
  gTestNow += 1000;
  send(view, WM_LBUTTONDOWN, MK_LBUTTON, blank);
  send(view, WM_LBUTTONUP, 0, blank);
  ASSERT_EQ(0, view->iconPopup.kind);
  gTestNow += 1000;
  send(view, WM_LBUTTONDOWN, MK_LBUTTON, blank);
  ASSERT_NE(0, view->iconPopup.kind);
  send(view, WM_LBUTTONUP, 0, MAKELPARAM(LOWORD(blank) + 4, HIWORD(blank)));
  EXPECT_EQ(0, view->pressTick) << "4 pixels apart: no click, the press is only forgotten";
  EXPECT_NE(0, view->iconPopup.kind);
}

// The find mask stands in the last row but one and the path mask in the last, so the same column
// in the two rows must copy two different texts. The masks are written straight into the state and
// no search runs for them.
TEST_F(MouseHandling, CtrlClickOnAMaskLineCopiesThatMask) {
  View *view = openView();
  ASSERT_NE(nullptr, view);
  // Set before the first copy; TearDown takes it back before the window goes.
  clipboardOwnedBy(view->hwnd);
  strcpy(view->state.findMask(), "find words");
  strcpy(view->state.pathMask, ".txt");
  click(view, at(view, view->rows - 2, 12), MK_CONTROL);
  EXPECT_EQ("find words", clipboardText());
  click(view, at(view, view->rows - 1, 12), MK_CONTROL);
  EXPECT_EQ(".txt", clipboardText());
  int line = globalLineOf(6, 60, 2, 7);
  view->state.topLine = line - 5;
  send(view, WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL | MK_SHIFT, at(view, 5, 3));
  send(view, WM_RBUTTONUP, MK_CONTROL | MK_SHIFT, at(view, 5, 3));
  EXPECT_EQ("plain line 7", clipboardText()) << "Ctrl+Shift+right click copies the trimmed line";
  EXPECT_EQ(line, view->flashLine);
}

// The mask text begins in column 7. With no scrolling, column 7 + 3 gives cursor 3, and column 70
// would give 63, which is cut to the six characters of the mask. The clock stands still between
// the clicks; they do not pair as double clicks because they lie more than three pixels apart.
TEST_F(MouseHandling, AClickIntoAMaskLinePlacesItsCursor) {
  View *view = openView();
  ASSERT_NE(nullptr, view);
  strcpy(view->state.findMask(), "abcdef");
  view->state.findScroll = 0;
  // Starts in the other field, so that the first click has to switch fields as well as place the
  // cursor.
  view->state.pathFieldActive = 1;
  click(view, at(view, view->rows - 2, 7 + 3));
  EXPECT_EQ(0, view->state.pathFieldActive);
  EXPECT_EQ(3, view->state.findCursor);
  click(view, at(view, view->rows - 2, 70));
  EXPECT_EQ(6, view->state.findCursor) << "clamped at the mask's end";
  click(view, at(view, view->rows - 1, 7));
  EXPECT_EQ(1, view->state.pathFieldActive);
  EXPECT_EQ(0, view->state.pathCursor);
}

// Column 8 is the second character of the mask, since its text begins in column 7. The mask was
// written straight into the state, so the screen is composed again before the clicks aim at it.
TEST_F(MouseHandling, ADoubleClickOnTheMaskTextSwitchesThePasteMode) {
  View *view = openView();
  ASSERT_NE(nullptr, view);
  strcpy(view->state.findMask(), "abc");
  view->recomposeAndRepaint(0);
  uint8_t before = view->maskInsertMode;
  LPARAM point = at(view, view->rows - 2, 8);
  click(view, point);
  gTestNow += 100;
  click(view, point);
  EXPECT_NE(before, view->maskInsertMode);
  // Looks for this part of the status line and leaves the rest of it unchecked.
  EXPECT_NE(nullptr, strstr(view->statusText, "Press INSERT to clear, or SHIFT+INSERT to"));
}

TEST_F(MouseHandling, DragsExtendTheSelectionOnlyOnceTheMouseLeavesThePressPoint) {
  View *view = openView();
  ASSERT_NE(nullptr, view);
  int row = 6, line = view->state.topLine + row;
  LPARAM start = at(view, row, 2);
  send(view, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, start);
  ASSERT_EQ(line, view->selection.startLine) << "SHIFT and the press start a selection";
  // The press may already set an end column, so the moves are compared with this value and not
  // with a fixed one.
  int pressed = view->selection.endColumn;
  send(view, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, MAKELPARAM(LOWORD(start) + 3, HIWORD(start) + 3));
  EXPECT_EQ(pressed, view->selection.endColumn) << "three pixels are no drag";
  send(view, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, at(view, row, 8));
  EXPECT_GT(view->selection.endColumn, pressed) << "a drag along the line extends the selection";
  EXPECT_EQ(-1, view->selection.endLine);
  send(view, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, at(view, row + 2, 8));
  EXPECT_EQ(line + 2, view->selection.endLine) << "leaving the line selects whole lines";
  send(view, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, at(view, row, 8));
  EXPECT_EQ(line + 2, view->selection.endLine) << "and coming back keeps them";
  send(view, WM_LBUTTONUP, 0, at(view, row, 8));
  EXPECT_EQ(-1, view->selection.startLine) << "the release acts on the selection and ends it";
}

// The first move has no key held and sets the file name and the line under the mouse. With ALT
// held a move also takes the word there, and a timer then reports that the mouse has rested.
TEST_F(MouseHandling, HoverNamesTheFileAndAltOverMarksTheWord) {
  View *view = openView();
  ASSERT_NE(nullptr, view);
  int line = globalLineOf(6, 60, 1, 2);
  view->state.topLine = line - 4;
  send(view, WM_MOUSEMOVE, 0, at(view, 4, 1));
  EXPECT_STREQ("dir\\file1.txt", view->currentFileName);
  EXPECT_EQ(line, view->mouseLine);
  EXPECT_EQ(view, gLastMouseView);
  // A short delay keeps the wait for the timer below brief.
  gConfigFile.wordShowDelay = 30;
  holdKey(VK_MENU);
  send(view, WM_MOUSEMOVE, 0, at(view, 4, 2));
  EXPECT_STREQ("plain", view->mouseWord);
  EXPECT_EQ(-1, view->wordSelection.line) << "the hover word leaves no word mark";
  EXPECT_EQ(0, view->mouseRested);
  ASSERT_TRUE(pumpTimersUntil(view->hwnd, [&] { return view->mouseRested != 0; }));
  // Column 3 is still inside "plain", which covers columns 0 to 4. The word is dropped because ALT
  // is up, not because the mouse has left it.
  holdKey(0);
  send(view, WM_MOUSEMOVE, 0, at(view, 4, 3));
  EXPECT_STREQ("", view->mouseWord);
  EXPECT_EQ(0, view->mouseRested);
  gConfigFile.wordShowDelay = 0;
}

// The same click with ALT is made twice, first in the result list and then in the text. ALT stays
// down throughout and is let go in TearDown.
TEST_F(MouseHandling, AltPressInAFilteredViewRefusesABookmark) {
  View *view = searchedView(true);
  ASSERT_NE(nullptr, view);
  holdKey(VK_MENU);
  click(view, at(view, 5, 2));
  EXPECT_STREQ("cannot create bookmark in filtered view.", view->statusText);
  view->leaveFilterMode(false);
  // Both clicks are at the same point, so without the pause they would count as a double click.
  gTestNow += 1000;
  click(view, at(view, 5, 2));
  EXPECT_EQ(view->state.topLine + 5, view->selection.startLine) << "ALT starts a selection elsewhere";
}

// Column 0 is the edge towards the neighbouring view. The second click is made with one-click
// resize off, so the weight has to stay where the first one put it.
TEST_F(MouseHandling, AClickInTheOuterColumnResizes) {
  openView(2);
  View *second = gViewTable[2];
  click(second, at(second, 5, 0));
  EXPECT_EQ(1200, second->weight);
  gConfigTable.setInt(kSettingOneClickResize, 0);
  // Keeps the second click from completing a double click, which would widen the view by another
  // route.
  gTestNow += 1000;
  click(second, at(second, 5, 0));
  EXPECT_EQ(1200, second->weight) << "text rows resize only with one-click resize";
}

// A click on the box switches the mode and leaves the panel open; a click on the label switches it
// too, but closes the panel and writes the new value to the status line. The two clicks cancel
// out, so the mode ends as it began.
TEST_F(MouseHandling, TheOptionPanelTakesClicksAndClosesWhenLeft) {
  View *view = openView();
  ASSERT_NE(nullptr, view);
  OptionPanel &panel = view->optionPanel;
  HDC dc = GetDC(view->hwnd);
  // The panel's rectangles come from its layout, so it has to run before any item's box or label
  // is read.
  panel.layout(view->innerW / 2, view->innerH - 40, view->innerW, false, dc, nullptr);
  ReleaseDC(view->hwnd, dc);
  panel.toggleOpen();
  const OptionItem &item = panel.items[4];
  LPARAM box = MAKELPARAM((item.boxLeft + item.boxRight) / 2, (item.boxTop + item.boxBottom) / 2);
  uint8_t tabs = view->showTabMarks;
  // The mode must be off at first, or the status text checked below would not end in OFF.
  ASSERT_EQ(0, tabs);
  send(view, WM_MOUSEMOVE, 0, box);
  click(view, box);
  EXPECT_NE(tabs, view->showTabMarks);
  EXPECT_EQ(1, panel.open);
  // Item 4 is in the left column, where the box stands at the right end of the label. Three pixels
  // from the left end are therefore outside the box.
  send(view, WM_MOUSEMOVE, 0, MAKELPARAM(item.labelLeft + 3, item.labelTop + 3));
  click(view, MAKELPARAM(item.labelLeft + 3, item.labelTop + 3));
  EXPECT_EQ(tabs, view->showTabMarks);
  EXPECT_EQ(0, panel.open);
  EXPECT_STREQ("high tabs = OFF", view->statusText);
  panel.toggleOpen();
  // The mouse first goes onto the panel and then away, because leaving counts once it has been
  // inside.
  send(view, WM_MOUSEMOVE, 0, MAKELPARAM(item.boxLeft, item.boxTop));
  send(view, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(0, panel.open) << "moving away closes it";
}

// A new user's bookmarks: a click with ALT held on each of three lines, ALT let go after each.
// The paint shows them as a list, and a click on its second entry takes the view there.
TEST_F(MouseHandling, AltClickedLinesListedAndTheListTakesClicks) {
  // The bookmarks are globals and not part of a view, so they are emptied before and after the
  // test; -1 stands for no current entry.
  memset(&gBookmarkList, 0, sizeof gBookmarkList);
  gBookmarkIndex = gBookmarkSet = -1;
  loadPaintResources();
  View *view = openView();
  ASSERT_NE(nullptr, view);
  for (int row : {4, 8, 12}) {
    holdKey(VK_MENU);
    click(view, at(view, row, 2));
    // The key state is cleared before the key-up message is sent, so that code asking for ALT
    // while handling it finds the key up.
    holdKey(0);
    send(view, WM_SYSKEYUP, VK_MENU, 0);
    gTestNow += 1000;
  }
  // The third slot is filled, so the clicks made three entries and none replaced another.
  ASSERT_TRUE(gBookmarkList.slots[2].valid);
  int line = gBookmarkList.slots[1].currentLine;
  EXPECT_EQ(8, line);
  // UpdateWindow sends WM_PAINT at once, so the list's position is set when the next line reads
  // it.
  InvalidateRect(view->hwnd, nullptr, FALSE);
  UpdateWindow(view->hwnd);
  ASSERT_GT(view->bookColumnLeft, 0) << "the paint placed the list";
  EXPECT_EQ(view->bookColumnTop + 3 * view->bookRowHeight, view->bookListBottom);

  view->state.topLine = view->state.currentLine = 40;
  // One and a half row heights below the top is the middle of the second entry: with rows of 16
  // pixels this is 24, between 16 and 32.
  int x = (view->bookColumnLeft + view->bookColumnRight) / 2, y = view->bookColumnTop + view->bookRowHeight * 3 / 2;
  click(view, MAKELPARAM(x, y));
  EXPECT_EQ(1, gBookmarkIndex);
  EXPECT_EQ(line, view->state.currentLine);
  // The line must not lie above the window after the jump.
  EXPECT_LE(view->state.topLine, line);
  memset(&gBookmarkList, 0, sizeof gBookmarkList);
  gBookmarkIndex = gBookmarkSet = -1;
}

}  // namespace
