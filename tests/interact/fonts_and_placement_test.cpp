// Fonts taken from the font dialog, the large-font toggles, the title that follows the file
// under the mouse, and the view's placement in relative units and in pixels.
#include <gtest/gtest.h>

#include <cstring>

#include "settings/config_file.h"
#include "settings/config_table.h"
#include "settings/fonts.h"
#include "log/message_log.h"
#include "interact/font_choice.h"
#include "interact/message_handler.h"
#include "interact/view_activation.h"
#include "tests/interact/view_search_testing.h"
#include "view/master_frame.h"

namespace {

// The tests change global shift and font state, which would leak into the next test. It is put
// back in TearDown, which also runs when an ASSERT has ended a test early.
class FontsAndPlacement : public ::testing::Test {
 protected:
  void SetUp() override { resetViewWorld(); }
  void TearDown() override {
    gShiftDown = 0;
    gUseMainFont2 = 0;
    gBookFontFlags = 0;
    deleteFonts();
    closeViews();
  }
};

// A negative lfHeight asks for a character height instead of a cell height. The face name is
// copied unchecked and has to fit lfFaceName, 32 characters with its terminator.
LOGFONTA fontOf(const char *face, BYTE pitch) {
  LOGFONTA font = {};
  font.lfHeight = -14;
  font.lfWeight = 400;
  font.lfPitchAndFamily = pitch;
  strcpy(font.lfFaceName, face);
  return font;
}

TEST_F(FontsAndPlacement, ChosenFontsAreTakenByTheRulesOfTheirSlot) {
  View *view = framedView(makeFiles(2, 30, [](int, int) { return false; }));
  ASSERT_NE(nullptr, view);
  // Results: 5 for a cancelled dialog, 6 for a pitch byte of 0, 7 with one message box for a font
  // that is not fixed pitch, 0 for a font taken. Slots 0 and 1 insist on fixed pitch, slot 2 takes
  // a proportional font. The accepted case of slot 0 has to stay last: once "Tested Mono" is
  // stored there, a later refusal for that slot would look like a font taken.
  struct Case {
    int slot;
    bool chosen;
    BYTE pitch;
    int result;
    int boxes;
  } cases[] = {
      {0, false, FIXED_PITCH, 5, 0},
      {0, true, 0, 6, 0},
      {0, true, VARIABLE_PITCH | FF_SWISS, 7, 1},
      {1, true, DEFAULT_PITCH | FF_ROMAN, 7, 1},
      {2, true, VARIABLE_PITCH | FF_SWISS, 0, 0},
      {0, true, FIXED_PITCH | FF_MODERN, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "slot " << c.slot << " pitch " << (int)c.pitch);
    gTestBoxes = 0;
    gConfigFile.clearTouched();
    const char *face = c.slot == 2 ? "Arial" : "Tested Mono";
    EXPECT_EQ(c.result, acceptChosenFont(c.slot, c.chosen, fontOf(face, c.pitch)));
    EXPECT_EQ(c.boxes, gTestBoxes);
    bool taken = c.result == 0;
    EXPECT_EQ(taken, !strcmp(face, gConfigTable.fontName(c.slot)));
    // The settings of neighbouring font slots lie 9 apart. Clearing the touched marks in each
    // round ties a mark found here to this case alone.
    EXPECT_EQ(taken, gConfigFile.isTouched(kSettingMainFont + 9 * c.slot) != 0);
  }
  EXPECT_EQ("Wrong font type selected", gTestBoxCaption);
  EXPECT_TRUE(viewLogHas("please select a fixed pitch font only."));
  EXPECT_TRUE(viewLogHas("no font selected."));
  LOGFONTA stored;
  int spacing = 0;
  gConfigTable.fontSpec(0, &stored, &spacing);
  EXPECT_EQ(-14, stored.lfHeight);
  EXPECT_NE(nullptr, gMainFont);
}

TEST_F(FontsAndPlacement, LargeMainFontTwiceKeepsTheFocusLine) {
  // The list entry is set before createFonts, so that the second main font is made from it and
  // comes out taller than the first.
  gConfigTable.setListItem(kSettingMainFont2List, 1, 30);
  createFonts();
  View *view = framedView(makeFiles(10, 60, [](int, int) { return false; }));
  ASSERT_NE(nullptr, view);
  view->state.topLine = 200;
  // Taller cells change the row of the focus, so topLine has to move to keep the same line there.
  // If the offset fell from 12 to 6, for example, topLine would go from 200 to 206. The 600 lines
  // of text leave room for this in both directions.
  int focusLine = 200 + view->focusRowOffset();
  int smallHeight = view->cellHeight;
  view->toggleLargeMainFont();
  EXPECT_STREQ("mainfont2 selected.", view->statusText);
  EXPECT_GT(view->cellHeight, smallHeight);
  EXPECT_EQ(focusLine, view->state.topLine + view->focusRowOffset());
  EXPECT_EQ(0, gConfigTable.getInt(kSettingUseMainFont1));
  EXPECT_EQ(1, gConfigTable.getInt(kSettingUseMainFont2));
  view->toggleLargeMainFont();
  EXPECT_STREQ("mainfont selected.", view->statusText);
  EXPECT_EQ(smallHeight, view->cellHeight);
  EXPECT_EQ(focusLine, view->state.topLine + view->focusRowOffset());
  view->toggleLargeBookmarkFont();
  EXPECT_STREQ("bookfont2 selected.", view->statusText);
  EXPECT_EQ(1, gConfigTable.getInt(kSettingUseBookFont2));
  view->toggleLargeBookmarkFont();
  EXPECT_STREQ("bookfont selected.", view->statusText);
}

TEST_F(FontsAndPlacement, TitleFollowsTheFileUnderTheMouseUnlessShiftIsHeld) {
  View *view = framedView(makeFiles(3, 10, [](int, int) { return false; }));
  ASSERT_NE(nullptr, view);
  view->state.topLine = 0;
  // Gives a point one pixel inside the cell of a line and column. A line number serves as a row
  // here only because topLine is 0.
  auto pointOfLine = [&](int line, int column) {
    return std::make_pair(view->textLeft + column * view->cellWidth + 1, view->textTop + line * view->cellHeight + 1);
  };
  auto first = pointOfLine(globalLineOf(3, 10, 0, 4), 3);
  TextBlock *block = nullptr;
  // The result is a sum: 1 for another text block under the mouse, 2 for another current file
  // name. The first call changes both and gives 3.
  EXPECT_EQ(3, view->fileAtMouse(first.first, first.second, &block));
  EXPECT_STREQ("dir\\file0.txt", view->currentFileName);
  EXPECT_EQ(gTextSet.blockAt(1), block);
  char title[200];
  GetWindowTextA(view->hwnd, title, sizeof title);
  EXPECT_STREQ("file0.txt", title + strlen(view->tilePrefix()));
  EXPECT_EQ(0, view->fileAtMouse(first.first, first.second, &block)) << "nothing changed";
  EXPECT_EQ(4 + 2, view->mouseLineInFile);
  // Column 3 in pointOfLine counts from 0, mouseColumn from 1.
  EXPECT_EQ(4, view->mouseColumn);
  gShiftDown = 1;
  auto second = pointOfLine(globalLineOf(3, 10, 1, 2), 0);
  // With SHIFT held the new block is noted but the name stays, which gives 1. After the release
  // the same point gives 2, because only the name is still behind.
  EXPECT_EQ(1, view->fileAtMouse(second.first, second.second, &block));
  EXPECT_STREQ("dir\\file0.txt", view->currentFileName);
  gShiftDown = 0;
  EXPECT_EQ(2, view->fileAtMouse(second.first, second.second, &block));
  EXPECT_STREQ("dir\\file1.txt", view->currentFileName);
  // Row 700 lies far below the end of the text, where nothing is found and nothing changes.
  EXPECT_EQ(0, view->fileAtMouse(view->textLeft + 1, view->textTop + 700 * view->cellHeight, &block));
}

TEST_F(FontsAndPlacement, RelativePlacementAndPixelRectangles) {
  View *view = windowlessView(makeFiles(1, 3, [](int, int) { return false; }));
  EXPECT_EQ(0, view->setRelativePlacement(10000, 0, 50000, 100000));
  // Relative units are thousandths of a percent, so 100000 is the full extent. Here x + w is 60000
  // + 50000 = 110000, which is too wide; the log shows the values divided by 1000.
  EXPECT_EQ(9, view->setRelativePlacement(60000, 0, 50000, 100000));
  EXPECT_TRUE(viewLogHas("setrelpos: wrong size x=60 y=0 w=50 h=100"));
  // The position is refused for being negative although the log shows x=0, since -1 / 1000 is 0 in
  // integer division.
  EXPECT_EQ(9, view->setRelativePlacement(-1, 0, 5000, 5000));
  EXPECT_TRUE(viewLogHas("setrelpos: wrong position x=0 y=0 w=5 h=5"));
  EXPECT_EQ(10000, view->relX) << "a refused rectangle changes nothing";
  // A width and height of 50 are raised to 100 each, while the position is taken as given.
  view->setRect(5, 6, 50, 50);
  EXPECT_EQ(100, view->winW);
  EXPECT_EQ(100, view->winH);
  EXPECT_EQ(5, view->winX);

  // A screen rectangle may start at negative coordinates: x = -900 is allowed where the left edge
  // is -1280, and x = -1300 is not. The two cases at 10,10 fail by size alone, one by its width of
  // 299, the other by its height of 315.
  RECT primary = {0, 0, 1600, 1200}, leftMonitor = {-1280, -200, 1600, 1200};
  struct Case {
    int x, y, w, h;
    const RECT *screen;
    bool allowed;
  } cases[] = {
      {0, 0, 400, 400, &primary, true},       {-1, 0, 400, 400, &primary, false},
      {10, -5, 400, 400, &primary, false},    {-900, -100, 400, 400, &leftMonitor, true},
      {-1300, 0, 400, 400, &leftMonitor, false}, {10, 10, 299, 400, &primary, false},
      {10, 10, 400, 315, &primary, false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.allowed, isPlacementAllowed(c.x, c.y, c.w, c.h, 10, 20, *c.screen)) << c.x << "," << c.y;
}

TEST_F(FontsAndPlacement, AWindowMovedAboveTheScreenKeepsItsRectangle) {
  View *view = framedView(makeFiles(1, 3, [](int, int) { return false; }));
  ASSERT_NE(nullptr, view);
  gMasterFrame.toggleFrameMode(false);
  ASSERT_FALSE(gMasterFrame.isMasterMode());
  SetWindowPos(view->hwnd, nullptr, 60, 70, 500, 400, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(60, view->winX);
  EXPECT_EQ(500, view->winW);
  // The width of 520 is refused along with the position: a move above the screen is dropped as a
  // whole and not in part.
  SetWindowPos(view->hwnd, nullptr, 60, -30, 520, 400, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(70, view->winY) << "partly above the screen: the old rectangle stays";
  EXPECT_EQ(500, view->winW);
}

TEST_F(FontsAndPlacement, CursorKeysAreKeptAsBits) {
  View *view = windowlessView(makeFiles(1, 3, [](int, int) { return false; }));
  view->noteCursorKeyDown(3);
  view->noteCursorKeyDown(5);
  // Each held key is one bit, so 3 and 5 together give 8 + 32 = 40, and releasing key 3 leaves 32.
  // The tick takes the time of a release as well as of a press.
  EXPECT_EQ((1u << 3) | (1u << 5), view->cursorKeyBits);
  EXPECT_EQ(gTestNow, view->cursorKeyTick);
  gTestNow += 40;
  view->noteCursorKeyUp(3);
  EXPECT_EQ(1u << 5, view->cursorKeyBits);
  EXPECT_EQ(gTestNow, view->cursorKeyTick);
  EXPECT_TRUE(view->hasReloadableFiles());
}

}  // namespace
