// Key releases that finish a mouse selection, the double CTRL tap, and the scroll bar's line.
#include <gtest/gtest.h>

#include <string>

#include "core/tables.h"
#include "interact/message_handler.h"
#include "interact/scrolling.h"
#include "tests/interact/view_search_testing.h"

namespace {

// The tests call the CTRL handlers on a windowless view and read the outcome from its word
// highlights, selection and find mask. The clock moves only when a tap advances gTestNow, so holds
// and pauses have exact lengths. SetUp leaves the mouse over a known word, and a tap pair acts on
// that position. The scroll bar test needs no gesture and checks plain arithmetic.
class ModifierKeysTest : public ::testing::Test {
 protected:
  View *view = nullptr;

  void SetUp() override {
    resetViewWorld();
    view = windowlessView({{"dir\\a.txt", {"first words here", "second line"}}});
    setTestMetrics(view, 20);
    view->resetSelection(0);
    view->wordHighlightList()->clear();
    view->state.topLine = 4;
    view->textLeft = view->textTop = 0;
    // With cells 8 pixels wide, x 66 falls in column 8, the r of "words".
    view->mouseX = 8 * 8 + 2;  // over "words"
    view->mouseY = 2;
    gLastMouseView = view;
  }
  void TearDown() override {
    gAltDown = gShiftDown = 0;
    gLastMouseView = nullptr;
    closeViews();
  }
  std::string highlights() {
    StringTable *list = view->wordHighlightList();
    std::string out;
    for (int i = 0; i < list->size(); i++) out += std::string(list->items[i]) + ";";
    return out;
  }
  // A CTRL press held for the given milliseconds, then a pause.
  void tap(int holdMs, int pauseMs) {
    view->onCtrlDown();
    gTestNow += holdMs;
    view->onCtrlUp();
    gTestNow += pauseMs;
  }
};

TEST_F(ModifierKeysTest, DoubleCtrlTogglesTheWordUnderTheMouse) {
  // The second release comes 500 ms after the first press: 100 held, 300 apart, 100 held.
  tap(100, 300);
  tap(100, 0);
  EXPECT_EQ("any words;", highlights()) << "two short taps within a second";
  tap(100, 300);
  tap(100, 0);
  EXPECT_EQ("", highlights()) << "and again removes it";

  struct Case {
    const char *what;
    int firstHold, pause;
    bool moved, alt;
  } cases[] = {
      {"a long first press", 1100, 100, false, false},
      {"a second tap too late", 100, 1000, false, false},
      {"the mouse moved", 100, 100, true, false},
      {"ALT held", 100, 100, false, true},
  };
  for (const Case &c : cases) {
    tap(c.firstHold, c.pause);
    view->mouseX += c.moved ? 8 : 0;
    gAltDown = c.alt;
    // The two seconds afterwards keep this tap from pairing with the first tap of the next case.
    tap(100, 2000);
    gAltDown = 0;
    view->mouseX = 8 * 8 + 2;
    EXPECT_EQ("", highlights()) << c.what;
  }
}

TEST_F(ModifierKeysTest, CtrlReleaseActsByTheGesture) {
  view->extendSelection(4, 7, 2, 2);
  view->onCtrlUp();
  EXPECT_EQ("any o;", highlights()) << "a highlight drag becomes a word highlight";
  EXPECT_EQ(-1, view->selection.startLine);

  view->extendSelection(5, 0, 0, 2);
  gShiftDown = 1;
  view->onCtrlUp();
  EXPECT_STREQ("second", view->state.findMask()) << "with SHIFT the selection is searched";
}

// Halfway, y 510 lies 500 pixels below the 10-pixel margin, and 1000 usable pixels stand for 1000
// lines, giving 500. With 5 lines and 40 rows the upper limit would be -25, so the result is held
// at 0.
TEST_F(ModifierKeysTest, ScrollBarLine) {
  struct Case {
    int y, top, bottom, lines, rows, line;
  } cases[] = {
      {10, 0, 1015, 1000, 10, 0},      // the top margin
      {510, 0, 1015, 1000, 10, 500},   // halfway
      {2000, 0, 1015, 1000, 10, 1000}, // past the end: lines + 10 - rows
      {30, 20, 30, 100, 10, 0},        // a bar shorter than its margins
      {50, 20, 20, 100, 10, 100},      // no height at all: one pixel
      {50, 0, 115, 5, 40, 0},          // fewer lines than rows
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.line, scrollBarLine(c.y, c.top, c.bottom, c.lines, c.rows)) << c.y << " " << c.top << "-" << c.bottom;
}

}  // namespace
