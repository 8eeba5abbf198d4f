// The information box, the tooltip and the position box drawn into a memory canvas: where
// each box goes, how it stays inside the view, and when it is not drawn.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "settings/fonts.h"
#include "tests/view/paint_testing.h"
#include "tests/view/view_testing.h"
#include "view/cell_rows.h"
#include "view/info_boxes.h"
#include "view/paint_layers.h"
#include "view/view.h"

namespace {

// Paints three small boxes into a 640 by 420 canvas and compares the rectangles they leave in the
// view, and single pixels, with positions worked out from the same font. SetUp builds a fresh view
// and frame, the show helpers fill in the view's text and state and paint once, and the tests then
// read the canvas. A rectangle whose left is -1 stands for a box that was not drawn, so the
// helpers reset the rectangles before they paint. Time comes from gTestNow, which the tooltip
// tests move by hand.
const int kWidth = 640, kHeight = 420;
const uint32_t kInfoFill = 0xC8FFFF, kTipFill = 0xA0FFFF, kBlack = 0;

class InfoBoxes : public ::testing::Test {
 protected:
  // The world is reset before the View is made, and the frame needs both the view and the canvas.
  // The previous font goes back into the canvas after measuring, so painting does not start with
  // gBookFont left selected.
  void SetUp() override {
    resetViewWorld();
    view.reset(new View());
    frame = canvasFrame(view.get(), canvas);
    view->rows = 20;
    HGDIOBJ previous = SelectObject(canvas.dc, gBookFont);
    GetTextExtentPoint32A(canvas.dc, "X", 1, &letter);
    SelectObject(canvas.dc, previous);
  }

  // Measures with gBookFont, the font the expected sizes are based on, so the tests hold whatever
  // pixel size that font has on the machine.
  SIZE measure(const char *text) {
    HGDIOBJ previous = SelectObject(canvas.dc, gBookFont);
    SIZE size;
    GetTextExtentPoint32A(canvas.dc, text, (int)strlen(text), &size);
    SelectObject(canvas.dc, previous);
    return size;
  }
  // The text is copied without a length check, so it must fit infoText together with its
  // terminating zero.
  void showInfo(const char *text, int kind) {
    strcpy(view->infoText, text);
    view->infoKind = kind;
    view->resetButtonRects();
    canvas.fill(kWhite);
    paintInfoBox(view.get(), frame);
  }
  void showTooltip(const char *text, int x, int y) {
    strcpy(view->tooltipText, text);
    view->tooltipX = x;
    view->tooltipY = y;
    view->tooltipDeadline = gTestNow + 10000;
    view->resetButtonRects();
    canvas.fill(kWhite);
    paintTooltipBox(view.get(), frame);
  }

  // Declared before the view, so it is destroyed after it: members go in reverse order.
  Canvas canvas{kWidth, kHeight};
  std::unique_ptr<View> view;
  PaintFrame frame = {};
  SIZE letter = {};
};

TEST_F(InfoBoxes, InfoBoxGrowsUpAndLeftFromItsAnchor) {
  // A text line takes the font height plus 2 pixels. With a height of 16 the step is 18, and the
  // two-line box of kind 0 is 10 + 32 + 36 = 78 high, while kind 2 gives 10 + 5 + 36 = 51.
  int h = letter.cy, line = h + 2;
  int anchorY = view->textTop - 1 + (view->rows - 3) * view->cellHeight;
  struct Case {
    const char *text;
    int kind, logButtonLeft;
    const char *widest;
    int height;  // of the box inside its outline
  } cases[] = {
      {"Hello\nwide world", 0, -1, "wide world", 10 + 2 * h + 2 * line},
      {"Hello\nwide world", 2, -1, "wide world", 10 + 5 + 2 * line},
      {"a\n\nlonger b", 2, -1, "longer b", 10 + 5 + 3 * line},  // an empty line takes the step before it
      {"Hello\nwide world", 2, 400, "wide world", 10 + 5 + 2 * line},
  };
  // The steps of showInfo are written out here without resetButtonRects, so the log button
  // rectangle set by the case is what the paint finds.
  for (const Case &c : cases) {
    view->logButtonRect.set(c.logButtonLeft, 300, 17, 17);
    strcpy(view->infoText, c.text);
    view->infoKind = c.kind;
    canvas.fill(kWhite);
    paintInfoBox(view.get(), frame);
    const ButtonRect &box = view->infoBoxRect;
    // With the button at 400 the box ends at 400 + 17 - 7 = 410 and its bottom is 300 - 2 + 5 =
    // 303. Without a button the right edge is 640 - 17 = 623 and the bottom follows the text rows.
    int right = c.logButtonLeft > 0 ? c.logButtonLeft + 17 - 7 : kWidth - 17;
    int bottom = c.logButtonLeft > 0 ? 300 - 2 + 5 : anchorY + 5;
    EXPECT_EQ(right, box.right) << c.text;
    EXPECT_EQ(bottom, box.bottom) << c.text;
    // The extra 20 pixels are a margin of 10 on both sides of the widest line.
    EXPECT_EQ(measure(c.widest).cx + 20, box.right - box.left) << c.text;
    EXPECT_EQ(c.height, box.bottom - box.top) << c.text;
    // The outline lies outside the stored rectangle, 4 pixels to the left and 3 above, so these
    // probes use coordinates beyond box.
    EXPECT_EQ(kBlack, canvas.at(box.left - 4, box.top - 3)) << "outline";
    EXPECT_EQ(kBlack, canvas.at(box.right + 3, box.bottom)) << "outline";
    EXPECT_EQ(kInfoFill, canvas.at(box.left + 2, box.bottom - 1)) << "fill";
    EXPECT_EQ(kInfoFill, canvas.at(box.right + 2, box.top + 1)) << "fill beside the close icon";
    EXPECT_NE(kInfoFill, canvas.at(box.right - 8, box.top + 11)) << "the close icon";
  }
}

TEST_F(InfoBoxes, InfoBoxStaysInsideTheView) {
  // Too large both ways: 300 letters in one line, and 420 / 8 + 1 = 53 line breaks, which overflow
  // the height at any line step of 8 pixels or more. The box must then stop at 10, 10 with its
  // outline at 6, 7.
  std::string text = std::string(300, 'm') + "\n" + std::string(kHeight / 8, '\n') + "the end";
  ASSERT_LT(text.size(), sizeof view->infoText);
  showInfo(text.c_str(), 0);
  EXPECT_EQ(10, view->infoBoxRect.left);
  EXPECT_EQ(10, view->infoBoxRect.top);
  EXPECT_EQ(kBlack, canvas.at(6, 7));

  showInfo("", 0);
  EXPECT_EQ(-1, view->infoBoxRect.left) << "no text, no box";
  EXPECT_EQ(kWhite, canvas.darkest(RECT{0, 0, kWidth, kHeight}));
  // A zero line height stands for a font not yet measured; the same call with text must leave the
  // rectangle hidden.
  view->bookLineHeight = 0;
  showInfo("text", 0);
  EXPECT_EQ(-1, view->infoBoxRect.left) << "no box before the bookmark font is measured";
}

TEST_F(InfoBoxes, ListContinuationLinesAlignUnderTheItemText) {
  showInfo("1. first item\n   continued\n- dash item\n  more of it\nplain", 2);
  int x = view->infoBoxRect.left + 10, top = view->infoBoxRect.top + 5, line = letter.cy + 2;
  // Finds the first pixel in a text row that differs from the fill. The search starts 5 pixels
  // left of the text, so a line drawn too far left is noticed as well.
  auto inkStart = [&](int row) {
    return canvas.inkLeft(RECT{x - 5, top + row * line, x + 200, top + (row + 1) * line}, kInfoFill);
  };
  // Continuation lines are indented by the drawn width of the item's marker, not by the width of
  // their own leading blanks, which differs in a proportional font.
  int numbered = measure("1. ").cx, dashed = measure("- ").cx;
  struct Case {
    int row, indent;
  } cases[] = {{0, 0}, {1, numbered}, {2, 0}, {3, dashed}, {4, 0}};
  for (const Case &c : cases) {
    // The ink may start up to 2 pixels after the text position, because a glyph can have a little
    // empty space on its left.
    EXPECT_GE(inkStart(c.row), x + c.indent) << "row " << c.row;
    EXPECT_LE(inkStart(c.row), x + c.indent + 2) << "row " << c.row;
  }
}

TEST_F(InfoBoxes, TooltipPlacement) {
  const char *text = "A tooltip of some length";
  SIZE tip = measure(text);
  int w = tip.cx, h = tip.cy;
  // The text normally starts 50 pixels left of the point, so here it would end at 640 - 10 + 1 =
  // 631, one past the right margin, and the box has to change sides.
  int nearRight = kWidth - 10 - 2 - w + 50 + 1;  // the box would end one pixel too far right
  // On the left side of the point the outline still ends 24 pixels to the right of it, so the text
  // must be long enough to keep that inside the canvas.
  ASSERT_LT(nearRight + 24, kWidth);
  // A leading '!' centres the box on the point and is not part of the drawn width. At x = 30 the
  // text would start at -20 and is moved to 10. At y = 400 a box below would end beyond 420, so it
  // goes above with its bottom at 391, and more lines push its top up.
  struct Case {
    const char *text;
    int x, y;
    int left, top, right, bottom;  // of the outline
  } cases[] = {
      {text, 200, 100, 146, 117, 200 - 50 + 2 + w + 4, 100 + 22 + h + 1},
      {"!A tooltip of some length", 200, 100, 200 - w / 2 - 4, 117, 200 - w / 2 + 2 + w + 4, 100 + 22 + h + 1},
      {text, 30, 100, 10 - 4, 117, 10 + 2 + w + 4, 100 + 22 + h + 1},  // at least the left margin
      {text, nearRight, 100, nearRight - w + 18 - 4, 117, nearRight + 24, 100 + 22 + h + 1},  // left of the point
      {text, 200, 400, 146, 400 - h - 15, 200 - 50 + 2 + w + 4, 400 - 9},                   // above it
      {"A tooltip of some length\nline two\nthree", 200, 400, 146, 400 - 3 * h - 15, 200 - 50 + 2 + w + 4, 400 - 9},
  };
  for (const Case &c : cases) {
    showTooltip(c.text, c.x, c.y);
    const ButtonRect &box = view->tooltipRect;
    EXPECT_EQ(c.left, box.left) << c.text << " at " << c.x << "," << c.y;
    EXPECT_EQ(c.top, box.top) << c.text << " at " << c.x << "," << c.y;
    EXPECT_EQ(c.right, box.right) << c.text << " at " << c.x << "," << c.y;
    EXPECT_EQ(c.bottom, box.bottom) << c.text << " at " << c.x << "," << c.y;
    EXPECT_EQ(kBlack, canvas.at(box.left, box.top));
    EXPECT_EQ(kTipFill, canvas.at(box.left + 2, box.bottom - 2));
    EXPECT_EQ(kBlack, canvas.darkest(RECT{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1})) << "black text";
  }
}

TEST_F(InfoBoxes, AnExpiredTooltipIsClearedByThePaint) {
  showTooltip("A tooltip", 200, 100);
  // Paints again without setting a new deadline, which showTooltip would do.
  auto repaint = [&] {
    view->resetButtonRects();
    canvas.fill(kWhite);
    paintTooltipBox(view.get(), frame);
  };
  // The clock now equals the deadline, which still counts as shown; one millisecond more makes the
  // paint clear the text and the deadline.
  gTestNow += 10000;
  repaint();
  EXPECT_NE(-1, view->tooltipRect.left) << "shown until its deadline";
  gTestNow += 1;
  repaint();
  EXPECT_EQ(0, view->tooltipText[0]);
  EXPECT_EQ(0, view->tooltipDeadline);
  EXPECT_EQ(-1, view->tooltipRect.left);
  EXPECT_EQ(kWhite, canvas.darkest(RECT{0, 0, kWidth, kHeight}));
}

TEST_F(InfoBoxes, PositionBoxBesideTheMouse) {
  view->mouseLineInFile = 42;
  view->mouseColumn = 7;
  view->mouseLine = 5;
  struct Case {
    int display, x, y;
    const char *text;  // null: no box
  } cases[] = {
      {1, 100, 100, "line 41  col 7"},  {2, 100, 100, "041 : 007 5"}, {0, 100, 100, nullptr},
      {1, 0, 100, nullptr},             {1, 100, 0, nullptr},         {1, kWidth - 40, 100, nullptr},
      {1, 100, kHeight - 30, nullptr},
  };
  for (const Case &c : cases) {
    view->positionDisplay = c.display;
    view->mouseX = c.x;
    view->mouseY = c.y;
    canvas.fill(kWhite);
    paintPositionBox(view.get(), frame);
    EXPECT_EQ(c.text != nullptr, view->positionBoxShown) << c.display << " at " << c.x << "," << c.y;
    if (!c.text) {
      EXPECT_EQ(kWhite, canvas.darkest(RECT{0, 0, kWidth, kHeight}));
      continue;
    }
    SIZE size = measure(c.text);
    // These are the last column and row in the fill colour; the pixels just beyond must still be
    // white.
    int right = c.x + 22 + size.cx + 3, bottom = c.y + 22 + size.cy;
    EXPECT_EQ(kTipFill, canvas.at(c.x + 16, c.y + 17)) << "an outline in the fill colour";
    EXPECT_EQ(kTipFill, canvas.at(right, bottom));
    EXPECT_EQ(kWhite, canvas.at(right + 1, bottom));
    EXPECT_EQ(kWhite, canvas.at(right, bottom + 1));
    EXPECT_EQ(kBlack, canvas.darkest(RECT{c.x + 20, c.y + 20, right, bottom}));
    RECT box = {c.x + 16, c.y + 17, right + 1, bottom};
    // The text starts 21 pixels right of the mouse. Comparing its last inked column with the full
    // drawn width shows that the box does not cut the final letter.
    EXPECT_EQ(c.x + 21 + drawnTextRight(gBookFont, c.text), canvas.inkRight(box, kTipFill)) << "the whole text";
  }
  view->positionDisplay = 1;
  // The same point and display drew a box in the first case, so mouseLine alone suppresses it
  // here.
  view->mouseX = view->mouseY = 100;
  view->mouseLine = -1;
  paintPositionBox(view.get(), frame);
  EXPECT_EQ(0, view->positionBoxShown) << "the mouse is over no line";
}

}  // namespace
