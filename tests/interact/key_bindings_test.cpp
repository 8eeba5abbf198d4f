// Key bindings on a real view in the frame: a table of key, modifiers and the operation each
// reaches, sent as window messages with the modifier state set on the thread's keyboard.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "settings/config_file.h"
#include "settings/config_keywords.h"
#include "settings/config_table.h"
#include "store/text_set.h"
#include "interact/mask_input.h"
#include "interact/message_handler.h"
#include "tests/settings/config_testing.h"
#include "tests/interact/view_search_testing.h"
#include "view/background_image.h"
#include "view/master_frame.h"
#include "view/view_state.h"

namespace {

// Single bits, so that a case can combine them, as in kCtrl | kShift.
enum Modifiers { kNone = 0, kShift = 1, kCtrl = 2, kAlt = 4 };

// Replaces the whole key table of this thread, so each call also releases what an earlier one
// held; 0x80 is the bit for a key that is down. GetKeyState sees this state, GetAsyncKeyState does
// not.
void holdModifiers(int modifiers) {
  BYTE keys[256] = {};
  if (modifiers & kShift) keys[VK_SHIFT] = 0x80;
  if (modifiers & kCtrl) keys[VK_CONTROL] = 0x80;
  if (modifiers & kAlt) keys[VK_MENU] = 0x80;
  SetKeyboardState(keys);
}

bool hitEveryFifth(int, int j) { return j % 5 == 2; }

// One row of a table for Keys::run. The optional prepare sets the state the key has to change,
// usually to the opposite of what reached then looks for, so that a key doing nothing fails its
// case.
struct KeyCase {
  UINT message;
  int key;
  int modifiers;
  std::function<void(View *)> prepare;
  std::function<bool(View *)> reached;
  const char *what;
};

class Keys : public ::testing::Test {
 protected:
  View *view = nullptr;
  int firstHit = 0;

  void SetUp() override {
    resetViewWorld();
    view = framedView(makeFiles(4, 30, hitEveryFifth));
    ASSERT_NE(nullptr, view);
    // With the automatic filter on, the search could switch to the result list; the cases start
    // from the plain text.
    view->autoFilter = 0;
    typeText(view, "line 2 ");
    // A typed mask first waits as pending and then runs as a search. Both have to be over, or
    // firstHit would be read before the current line has reached the hit.
    ASSERT_TRUE(pumpUntil([&] { return !view->searchPending && !view->searchProgress; }));
    firstHit = view->state.currentLine;
  }
  void TearDown() override {
    holdModifiers(kNone);
    // The Ctrl+3 case selects bookmark set 3, and this global outlives the view.
    gBookmarkSet = -1;
    closeViews();
  }

  // Puts back the state most cases rely on, then prepares, sends and checks one case at a time.
  // What is not reset here, such as the path mask, topLine or autoFilter, carries over from case
  // to case, so a case that depends on it has to set it in prepare. A failed check does not stop
  // the cases after it.
  void run(const KeyCase *cases, size_t count) {
    for (size_t i = 0; i < count; i++) {
      const KeyCase &c = cases[i];
      view->leaveFilterMode(false);
      view->filterMode = 0;
      view->state.currentLine = firstHit;
      view->state.pathFieldActive = 0;
      strcpy(view->state.findMask(), "line 2 ");
      view->state.findCursor = 7;
      view->statusText[0] = 0;
      // This comes after the reset, so that a case can override any of the values above.
      if (c.prepare) c.prepare(view);
      holdModifiers(c.modifiers);
      SendMessageA(view->hwnd, c.message, c.key, 1);
      // Released before the check, so that what reached calls does not run with modifiers held.
      holdModifiers(kNone);
      EXPECT_TRUE(c.reached(view)) << c.what;
    }
  }
};

// The whole text has to match; cases that know only a part of the message use strstr instead.
bool status(View *view, const char *text) { return !strcmp(view->statusText, text); }

// Returns the first block of that name, or null. Blocks without a name are passed over, since
// strcmp must not get a null pointer.
TextBlock *blockNamed(const char *name) {
  for (int i = 0; i < gTextSet.blockCount; i++)
    if (gTextSet.blockAt(i)->name() && !strcmp(gTextSet.blockAt(i)->name(), name)) return gTextSet.blockAt(i);
  return nullptr;
}

// The mouse over row 5 far right of its text; the mouse line as given.
void pointBeyondTheText(View *v, int mouseLine) {
  // Column 80 is taken to lie beyond the end of the line, and the added pixel puts the point
  // inside row 5. With mouseLine at -1 no text line counts as being under the mouse.
  v->mouseX = v->textLeft + 80 * v->cellWidth;
  v->mouseY = v->textTop + 5 * v->cellHeight + 1;
  v->mouseLine = mouseLine;
}

// The file under the mouse is wrapped to the view's width; with SHIFT its paragraphs flow.
bool wrappedToView(View *v, const char *name, uint8_t stream) {
  TextBlock *block = blockNamed(name);
  // The width is compared with the columns the view has now, so the check still holds after an
  // earlier case has switched to the large font.
  return block && block->wrapWidth == v->textColumns() && block->rewrapped == stream;
}

TEST_F(Keys, NonCharacterKeysReachTheirOperations) {
  // The backward cases call findNext first. From the first hit there is nothing earlier to go to,
  // so without that step a dead key would pass as well.
  int first = firstHit;
  // Some expected values show the size of a step: Shift+Right moves the horizontal offset by 10,
  // from 7 to 17, and Shift+Left from 7 stops at 0 instead of going to -3. Ctrl+TAB takes a tab
  // size of 4 to 8, and with SHIFT to 20.
  const KeyCase cases[] = {
      {WM_KEYDOWN, VK_F3, kNone, nullptr, [&](View *v) { return v->state.currentLine > first; }, "F3 next hit"},
      {WM_KEYDOWN, VK_F3, kShift, [](View *v) { v->findNext(); },
       [&](View *v) { return v->state.currentLine == first; }, "Shift+F3 previous hit"},
      {WM_KEYDOWN, VK_F3, kCtrl, [](View *v) { v->findNext(); },
       [&](View *v) { return v->state.currentLine == first; }, "Ctrl+F3 previous hit"},
      {WM_KEYDOWN, VK_DOWN, kCtrl, nullptr, [&](View *v) { return v->state.currentLine > first; },
       "Ctrl+Down next hit"},
      {WM_KEYDOWN, VK_UP, kCtrl, [](View *v) { v->findNext(); },
       [&](View *v) { return v->state.currentLine == first; }, "Ctrl+Up previous hit"},
      {WM_KEYDOWN, VK_F4, kNone, nullptr, [](View *v) { return v->filterMode == 1; }, "F4 filter"},
      {WM_KEYDOWN, VK_F6, kNone, nullptr, [](View *v) { return v->filterMode == 2; }, "F6 file list"},
      {WM_KEYDOWN, VK_F4, kCtrl, [](View *v) { v->searchOptions.operatorsOn = 0; },
       [](View *v) { return v->searchOptions.operatorsOn == 1; }, "Ctrl+F4 search operators"},
      {WM_KEYDOWN, VK_F4, kShift, [](View *v) { v->searchOptions.wordSequence = 0; },
       [](View *v) { return v->searchOptions.wordSequence == 1; }, "Shift+F4 word sequence"},
      {WM_KEYDOWN, VK_NEXT, kNone, [](View *v) { v->state.topLine = 0; }, [](View *v) { return v->state.topLine > 0; },
       "PageDown"},
      {WM_KEYDOWN, VK_DOWN, kNone, [](View *v) { v->state.topLine = 0; }, [](View *v) { return v->state.topLine == 1; },
       "Down scrolls"},
      {WM_KEYDOWN, VK_F5, kNone, nullptr,
       [](View *v) { return strstr(v->statusText, " files reloaded.") || strstr(v->statusText, " files changed."); },
       "F5 reloads the changed files"},
      {WM_KEYDOWN, VK_F5, kCtrl, [](View *v) { v->setCurrentFileName("dir\\file1.txt"); },
       [](View *) { return logHas("cannot reload: dir\\file1.txt"); }, "Ctrl+F5 the file under the mouse only"},
      {WM_KEYDOWN, VK_F7, kNone, [](View *v) { v->state.findExpr.caseSensitive = 0; },
       [](View *v) { return v->state.findExpr.caseSensitive && status(v, "searching case sensitive"); },
       "F7 case"},
      {WM_KEYDOWN, VK_F7, kCtrl, [](View *) { gConfigFile.syntaxColoring = 1; },
       [](View *v) { return !gConfigFile.syntaxColoring && status(v, "syntax highlighting off"); },
       "Ctrl+F7 syntax colouring"},
      {WM_KEYDOWN, VK_F9, kNone, [](View *) { gConfigTable.setInt(kSettingShowMiles, 0); },
       [](View *) { return gConfigTable.getInt(kSettingShowMiles) == 1; }, "F9 miles"},
      {WM_KEYDOWN, VK_TAB, kNone, nullptr, [](View *v) { return v->state.pathFieldActive == 1; },
       "TAB to the path mask"},
      {WM_KEYDOWN, VK_TAB, kCtrl, [](View *v) { v->state.tabSize = 4; }, [](View *v) { return v->state.tabSize == 8; },
       "Ctrl+TAB"},
      {WM_KEYDOWN, VK_TAB, kCtrl | kShift, [](View *v) { v->state.tabSize = 4; },
       [](View *v) { return v->state.tabSize == 20; }, "Ctrl+Shift+TAB"},
      {WM_KEYDOWN, VK_PAUSE, kNone, [](View *) { gAutoResetFindDelay = 0; },
       [](View *) { return gAutoResetFindDelay == 1000; }, "Pause"},
      {WM_KEYDOWN, VK_LEFT, kShift, [](View *v) { v->state.hOffset = 7; },
       [](View *v) { return v->state.hOffset == 0; }, "Shift+Left stops at 0"},
      {WM_KEYDOWN, VK_RIGHT, kShift, [](View *v) { v->state.hOffset = 7; },
       [](View *v) { return v->state.hOffset == 17; }, "Shift+Right"},
      {WM_KEYDOWN, VK_LEFT, kNone, nullptr, [](View *v) { return v->state.findCursor == 6; }, "Left"},
      {WM_KEYDOWN, VK_RIGHT, kNone, nullptr, [](View *v) { return v->state.findCursor == 7; },
       "Right at the end"},
      {WM_KEYDOWN, VK_HOME, kNone, nullptr, [](View *v) { return v->state.findCursor == 0; }, "Home"},
      {WM_KEYDOWN, VK_END, kNone, [](View *v) { v->state.findCursor = 2; },
       [](View *v) { return v->state.findCursor == 7; }, "End"},
      {WM_KEYDOWN, VK_HOME, kNone,
       [](View *v) {
         // Both masks have a cursor of their own. With the path field active and its cursor at the
         // end of "file", Home may move only that one to 0, and the find cursor has to stay at 7.
         v->state.pathFieldActive = 1;
         strcpy(v->state.pathMask, "file");
         v->state.pathCursor = 4;
       },
       [](View *v) { return v->state.pathCursor == 0 && v->state.findCursor == 7; }, "Home in the path mask"},
      {WM_KEYDOWN, VK_INSERT, kNone, nullptr,
       [](View *v) { return !v->state.findMask()[0] && v->keyRing[0].key == VK_INSERT; }, "Insert"},
      {WM_KEYDOWN, VK_DELETE, kNone, [](View *v) { v->state.findCursor = 0; },
       [](View *v) { return !strcmp(v->state.findMask(), "ine 2 "); }, "Delete"},
      {WM_KEYDOWN, VK_RIGHT, kCtrl, nullptr, [](View *v) { return status(v, "need more than one window to cycle"); },
       "Ctrl+Right cycles views"},
      {WM_KEYDOWN, VK_HOME, kCtrl | kShift, [](View *v) { v->state.topLine = 40; },
       [](View *v) { return v->state.topLine == 0; }, "Ctrl+Shift+Home to the top"},
      {WM_KEYDOWN, VK_NEXT, kCtrl, [](View *v) { v->state.currentLine = v->state.topLine = 3; },
       [](View *v) { return v->state.topLine > 3; }, "Ctrl+PageDown to the next file"},
      {WM_KEYDOWN, VK_F1, kNone, nullptr, [](View *v) { return status(v, "(un)maximize requires two views"); },
       "F1 maximizes the view"},
      {WM_KEYDOWN, VK_F1, kShift, nullptr,
       [](View *) {
         // The state is read before the frame is switched back. The second toggle keeps the cases
         // that follow from running in a maximized frame.
         bool zoomed = IsZoomed(gMasterFrame.frameWindow);
         gMasterFrame.toggleMaximized();
         return zoomed;
       },
       "Shift+F1 maximizes the frame"},
      {WM_KEYDOWN, '3', kCtrl, [](View *v) { gBookmarksHidden = 1, gBookmarkSet = -1, v->textOverBookmarks = 0; },
       [](View *v) { return !gBookmarksHidden && gBookmarkSet == 3 && v->textOverBookmarks == 2; },
       "Ctrl+3 bookmark set 3, the bookmarks shown"},
  };
  run(cases, sizeof cases / sizeof cases[0]);
}

TEST_F(Keys, CtrlLettersAndTypedCharacters) {
  // With Ctrl held a letter arrives as its place in the alphabet: A is 1, M is 13, W is 23. So 13
  // is Ctrl+M with the modifier and Enter without it, and SHIFT shows only in the keyboard state.
  // Ctrl+Alt together is AltGr, whose characters are text. No key press precedes these messages,
  // so the Ctrl+J case sets gLastKeyCode itself, and the Ctrl+Shift+J case after it inherits the
  // value.
  const KeyCase cases[] = {
      {WM_CHAR, 1, kCtrl, nullptr, [](View *v) { return v->filterMode == 1; }, "Ctrl+A filter"},
      {WM_CHAR, 1, kCtrl | kShift, nullptr, [](View *v) { return v->autoFilter == 1; }, "Ctrl+Shift+A auto filter"},
      {WM_CHAR, 20, kCtrl, [](View *v) { v->showTabMarks = 0; }, [](View *v) { return v->showTabMarks == 1; },
       "Ctrl+T TAB marks"},
      {WM_CHAR, 13, kCtrl, [](View *v) { strcpy(v->state.pathMask, "file2"); },
       [](View *v) { return !v->state.pathMask[0]; }, "Ctrl+M clears the path mask"},
      {WM_CHAR, 21, kCtrl, [](View *v) { strcpy(v->state.pathMask, "dir\\file2"); },
       [](View *v) { return !strcmp(v->state.pathMask, "dir"); }, "Ctrl+U one folder up"},
      {WM_CHAR, 16, kCtrl, [](View *) { gSearchDelay = gSearchDelayDefault = 1200; },
       [](View *) { return gSearchDelay == 800; }, "Ctrl+P delay"},
      {WM_CHAR, 'q', kCtrl | kAlt, nullptr, [](View *v) { return !strcmp(v->state.findMask(), "line 2 q"); },
       "AltGr characters go to the find mask"},
      {WM_CHAR, 17, kCtrl, nullptr, [](View *v) { return !strcmp(v->state.findMask(), "line 2 "); },
       "Ctrl+Q types nothing"},
      {WM_CHAR, 13, kNone, [](View *v) { v->state.hOffset = 5; }, [](View *v) { return v->state.hOffset == 0; },
       "Enter resets the shift"},
      {WM_CHAR, '\t', kNone, nullptr, [](View *v) { return !strcmp(v->state.findMask(), "line 2 "); },
       "TAB characters are dropped"},
      {WM_CHAR, ' ', kCtrl, [](View *v) { v->oneClickSearch = 1; }, [](View *v) { return v->oneClickSearch == 0; },
       "Ctrl+Space one-click search"},
      {WM_CHAR, 7, kCtrl, [](View *v) { pointBeyondTheText(v, -1); },
       [](View *v) { return status(v, "place mouse within visible text first."); },
       "Ctrl+G without a location under the mouse: go to line"},
      {WM_CHAR, 7, kCtrl, [](View *v) { v->mouseX = -1; },
       [](View *v) { return status(v, "place mouse within a text area first."); }, "Ctrl+G outside the text: no go to line"},
      {WM_CHAR, 8, kCtrl, [](View *) { cancelNextDialog("Add Word Highlight"); },
       [](View *) { return cancelledDialogSeen(); }, "Ctrl+H asks for a word to highlight"},
      {WM_CHAR, 10, kCtrl, [](View *) { gUseMainFont2 = 0, gLastKeyCode = 'J'; },
       [](View *v) { return gUseMainFont2 == 1 && status(v, "mainfont2 selected."); }, "Ctrl+J large main font"},
      {WM_CHAR, 10, kCtrl | kShift, [](View *) { gBookFontFlags &= ~2; },
       [](View *v) { return status(v, "bookfont2 selected."); }, "Ctrl+Shift+J large bookmark font"},
      {WM_CHAR, 23, kCtrl, [](View *v) { v->setCurrentFileName("dir\\file1.txt"); },
       [](View *v) { return wrappedToView(v, "dir\\file1.txt", 0); }, "Ctrl+W wraps the file under the mouse"},
      {WM_CHAR, 23, kCtrl | kShift, [](View *v) { v->setCurrentFileName("dir\\file2.txt"); },
       [](View *v) { return wrappedToView(v, "dir\\file2.txt", 1); }, "Ctrl+Shift+W stream wrap"},
  };
  run(cases, sizeof cases / sizeof cases[0]);
}

TEST_F(Keys, CtrlBStepsThePalenessOfAShownBackground) {
  // Pairs of the value before and after one Ctrl+B. Values on the ladder go to the next one, and
  // 20 wraps round to 1; values that are not on it, 3 and 30, both go to 10.
  const int steps[][2] = {{1, 2}, {2, 4}, {8, 10}, {10, 15}, {20, 1}, {3, 10}, {30, 10}};
  // Only the flag is set and no picture is loaded, which is enough for the key to act. It has to
  // be cleared again before the test ends, as it is global.
  gBackgroundImage.ready = 1;
  for (const auto &step : steps) {
    gBackPale = step[0];
    holdModifiers(kCtrl);
    // Character 2 is Ctrl+B.
    SendMessageA(view->hwnd, WM_CHAR, 2, 1);
    holdModifiers(kNone);
    EXPECT_EQ(step[1], gBackPale) << "from " << step[0];
  }
  gBackgroundImage.ready = 0;
  gBackPale = 4;
  holdModifiers(kCtrl);
  SendMessageA(view->hwnd, WM_CHAR, 2, 1);
  holdModifiers(kNone);
  EXPECT_EQ(4, gBackPale) << "no background picture shown";
  gBackPale = 5;
}

// An Escape that went down elsewhere (a dialog) does not close the view on its release; one
// pressed and released in the view closes it while another remains.
TEST_F(Keys, EscapeClosesOnlyAfterAPressInTheView) {
  View *second = gMasterFrame.insertView(1);
  ASSERT_NE(nullptr, second);
  ASSERT_EQ(2, gViewCount);
  // A release without a press before it: both views have to remain.
  SendMessageA(second->hwnd, WM_KEYUP, VK_ESCAPE, 0);
  EXPECT_EQ(2, gViewCount);
  SendMessageA(second->hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(1, second->escapePressed);
  // This closes the second view, so its pointer is not used afterwards. The view that remains is
  // found in slot 1 of gViewTable, not in slot 0.
  SendMessageA(second->hwnd, WM_KEYUP, VK_ESCAPE, 0);
  EXPECT_EQ(1, gViewCount);
  EXPECT_EQ(view, gViewTable[1]);
}

// Cursor keys are held between their press and release; in Linux mode the characters a held
// key repeats are dropped for a second after its press, and then the hold is forgotten.
TEST_F(Keys, HeldCursorKeysHoldBackCharactersInLinuxMode) {
  SendMessageA(view->hwnd, WM_KEYDOWN, VK_UP, 1);
  SendMessageA(view->hwnd, WM_KEYDOWN, VK_NEXT, 1);
  // VK_UP is held as bit 3 and VK_NEXT as bit 4. The release of Up clears only its own bit, so
  // PageDown stays held for the rest of the test.
  EXPECT_EQ((1u << 3) | (1u << 4), view->cursorKeyBits);
  SendMessageA(view->hwnd, WM_KEYUP, VK_UP, 1);
  EXPECT_EQ(1u << 4, view->cursorKeyBits);
  // The result 0 means the character was taken and 1 that it was dropped. So 'a' reaches the mask
  // although PageDown is held.
  EXPECT_EQ(0, SendMessageA(view->hwnd, WM_CHAR, 'a', 1)) << "only in Linux mode";

  gConfigFile.linuxMode = 1;
  // The test clock has stood still since the last key message. At 999 ms 'b' is still dropped; one
  // more makes 1000, where 'c' is taken and the held bits are cleared. 'd' then passes because
  // nothing is held, which gives "acd" behind the old mask.
  gTestNow += 999;
  EXPECT_EQ(1, SendMessageA(view->hwnd, WM_CHAR, 'b', 1));
  gTestNow += 1;
  EXPECT_EQ(0, SendMessageA(view->hwnd, WM_CHAR, 'c', 1));
  EXPECT_EQ(0u, view->cursorKeyBits);
  EXPECT_TRUE(viewLogHas("cursor key state reset.1 (1000)"));
  EXPECT_EQ(0, SendMessageA(view->hwnd, WM_CHAR, 'd', 1));
  // The mode is global and is switched off before the last check, so that later tests do not run
  // in it.
  gConfigFile.linuxMode = 0;
  EXPECT_STREQ("line 2 acd", view->state.findMask());
}

// Ctrl+Enter arrives as character 10 like Ctrl+J; the key before it tells them apart.
TEST_F(Keys, CtrlEnterIsDropped) {
  holdModifiers(kCtrl);
  // The key press has to be sent first, since it sets gLastKeyCode to VK_RETURN. Character 10
  // after 'J' would switch the main font instead.
  SendMessageA(view->hwnd, WM_KEYDOWN, VK_RETURN, 0);
  SendMessageA(view->hwnd, WM_CHAR, 10, 0);
  holdModifiers(kNone);
  EXPECT_EQ(VK_RETURN, gLastKeyCode);
  EXPECT_STREQ("line 2 ", view->state.findMask());
}

}  // namespace
