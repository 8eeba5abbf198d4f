// The fading message overlay drawn into a memory canvas: fading by the log's stamps through
// the test clock, the colours of the prefixes, pinned and wide overlays, the log button and
// the stop above a shown bookmark list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "settings/fonts.h"
#include "log/message_log.h"
#include "tests/view/paint_testing.h"
#include "tests/view/view_testing.h"
#include "view/cell_rows.h"
#include "view/message_overlay.h"
#include "view/paint_layers.h"
#include "view/view.h"
#include "view/view_state.h"

namespace {

// Logs messages, paints the overlay into a 900 by 600 canvas and reads back the colour and extent
// of the text. The newest message lies on the lowest line and older ones stack upwards, so band(i)
// finds the message logged i places before the last. Fading depends on gTestNow and the stamp a
// message got when it was logged, so messages are logged first and the clock is moved before
// painting. The pin, wide and bookmark globals change what is shown, and the fixture puts them
// back after each test.
const int kWidth = 900, kHeight = 600;

class MessageOverlay : public ::testing::Test {
 protected:
  // step and baseY repeat the overlay's own geometry, so both are read from the view after its
  // rows are set.
  void SetUp() override {
    resetViewWorld();
    gOverlayPin = gOverlayWide = 0;
    view.reset(new View());
    frame = canvasFrame(view.get(), canvas);
    view->rows = 30;
    step = view->overlayLineHeight;
    baseY = view->textTop + (view->rows - 3) * view->cellHeight;
  }
  // The history text is freed and set to null because the pointer is global: the next TearDown
  // frees it again, and freeing null does nothing.
  void TearDown() override {
    gOverlayPin = gOverlayWide = 0;
    free(gMessageHistoryText);
    gMessageHistoryText = nullptr;
    gBookmarkSet = -1;
  }

  void paint() {
    canvas.fill(kWhite);
    paintMessageOverlay(view.get(), frame);
  }
  // The text band of log line i, left of the log button.
  RECT band(int i) const {
    // Ends at the left edge of the log button, so the button's pixels never count as text.
    int top = baseY - i * step;
    return {10, top, kWidth - 46, top + step};
  }
  int textWidth(const char *text) {
    HGDIOBJ previous = SelectObject(canvas.dc, gBookFont);
    SIZE size;
    GetTextExtentPoint32A(canvas.dc, text, (int)strlen(text), &size);
    SelectObject(canvas.dc, previous);
    return size.cx;
  }

  Canvas canvas{kWidth, kHeight};
  std::unique_ptr<View> view;
  PaintFrame frame = {};
  int step = 0, baseY = 0;
  // The drawn text ends here, 4 pixels before the log button begins.
  const int right = kWidth - 50;
};

// Each channel gains the given percentage of its distance to 255, rounded down. For 0x90 at 16
// percent that is 144 + 111 * 16 / 100 = 161, or 0xA1.
TEST(LightenColor, MovesEachChannelTowardsWhite) {
  struct Case {
    uint32_t rgb, percent, expected;
  } cases[] = {{0x909090, 0, 0x909090}, {0x909090, 16, 0xA1A1A1}, {0x909090, 50, 0xC7C7C7},
               {0x909090, 83, 0xECECEC}, {0x0000FF, 16, 0x2828FF}, {0x4080FF, 50, 0x9FBFFF},
               {0x123456, 100, 0xFFFFFF}, {0xFFFFFF, 40, 0xFFFFFF}};
  for (const Case &c : cases) EXPECT_EQ(c.expected, lightenColor(c.rgb, c.percent)) << std::hex << c.rgb;
}

TEST_F(MessageOverlay, ALineFadesOverTheSixSecondsAfterItsStamp) {
  logMessage("files loaded in a moment");
  logMessage("[error] cannot open the archive");  // its stamp lies 5 s ahead
  // The fade moves in whole seconds since the stamp, as seconds * 100 / 6 percent. At 3500 ms that
  // is 3 * 100 / 6 = 50 percent, and at 5999 ms it is 83. The error line's stamp is 5 s later, so
  // it begins to fade at 6000 ms and is gone at 11000.
  struct Case {
    int64_t after;
    uint32_t plain, error;  // darkest pixel of each line; white: not drawn
  } cases[] = {
      {0, 0x909090, 0x0000FF},     {999, 0x909090, 0x0000FF},  {1000, 0xA1A1A1, 0x0000FF},
      {3500, 0xC7C7C7, 0x0000FF},  {5999, 0xECECEC, 0x0000FF}, {6000, kWhite, 0x2828FF},
      {8500, kWhite, 0x7F7FFF},    {10999, kWhite, 0xD3D3FF},  {11000, kWhite, kWhite},
  };
  int64_t logged = gTestNow;
  for (const Case &c : cases) {
    gTestNow = logged + c.after;
    paint();
    EXPECT_EQ(c.error, canvas.darkest(band(0))) << "error line " << c.after << " ms after";
    EXPECT_EQ(c.plain, canvas.darkest(band(1))) << "plain line " << c.after << " ms after";
  }
}

TEST_F(MessageOverlay, PrefixesChooseTheColourAndAreNotDrawn) {
  // An unknown prefix stays in the text and gets the ordinary colour. A known one is removed even
  // when no blank follows it.
  struct Case {
    const char *line, *drawn;
    uint32_t colour;
  } cases[] = {
      {"[error] bad block", "bad block", 0x0000FF}, {"[note] slow disk", "slow disk", 0x4080FF},
      {"[blue] three files", "three files", 0xFF0000}, {"[info] done now", "done now", 0x909090},
      {"[warn] other prefix", "[warn] other prefix", 0x909090}, {"[error]Hill", "Hill", 0x0000FF},
  };
  for (const Case &c : cases) {
    clearMessageLog();
    logMessage("%s", c.line);
    paint();
    EXPECT_EQ(c.colour, canvas.darkest(band(0))) << c.line;
    // Text is aligned to the right, so a prefix that was still drawn would move the first ink
    // further left than this.
    int left = right - textWidth(c.drawn);
    int ink = canvas.inkLeft(band(0));
    EXPECT_GE(ink, left) << c.line;
    EXPECT_LE(ink, left + 3) << c.line << ": the drawn text ends at the overlay's right edge";
  }
}

TEST_F(MessageOverlay, PinnedOverlayShowsEveryLineUpToTheHeightLimit) {
  // Counts down so that message number i is also the i-th line from the bottom.
  for (int i = 99; i >= 0; i--) logMessage("message number %d", i);
  // Ten times the fade time, so whatever shows after this is there because of the pin.
  gTestNow += 60000;
  paint();
  EXPECT_EQ(kWhite, canvas.darkest(RECT{10, 0, kWidth - 46, baseY + step})) << "everything faded";
  // With baseY 500 and a step of 20 this is (500 - 80) / 20 = 21, whose top is exactly at 80.
  int highest = (baseY - 4 * step) / step;  // the last line whose top is not above 4 steps
  for (uint8_t pin : {1, 2}) {
    gOverlayPin = pin;
    paint();
    // The plain colour without any lightening: pinned lines ignore their age.
    for (int i : {0, 1, highest / 2, highest}) EXPECT_EQ(0x909090u, canvas.darkest(band(i))) << "line " << i;
    EXPECT_EQ(kWhite, canvas.darkest(RECT{10, 0, kWidth - 46, band(highest).top})) << "nothing above the limit";
  }
}

TEST_F(MessageOverlay, LongLinesShowTheirFirst400PixelsUnlessWide) {
  std::string line;
  while (textWidth(line.c_str()) < 500) line += 'W';
  int width = textWidth(line.c_str());
  logMessage("%s", line.c_str());
  paint();
  // A line wider than 400 pixels is shown from its beginning in the last 400 before the right
  // edge. Ink is also expected within 20 pixels of that edge, which shows that the end is what
  // gets cut.
  EXPECT_GE(canvas.inkLeft(band(0)), right - 400);
  EXPECT_GE(canvas.inkRight(band(0)), right - 400 + 380) << "the box is cut on the right";
  gOverlayWide = 1;
  paint();
  EXPECT_LE(canvas.inkLeft(band(0)), right - width + 3) << "wide: the whole line";

  clearMessageLog();
  // Wider than the whole overlay, and wide mode is still on, so the line cannot end at the right
  // edge and begins at x = 10.
  logMessage("%s", std::string(180, 'W').c_str());
  paint();
  int ink = canvas.inkLeft(band(0));
  EXPECT_GE(ink, 10) << "a line wider than the overlay starts at the left edge";
  EXPECT_LE(ink, 13);
}

TEST_F(MessageOverlay, AWholeLineShowsEveryPixelItDraws) {
  const char *text = "cannot open archive.zip";
  logMessage("[error] %s", text);
  logMessage("newest");
  paint();
  RECT line = band(1);
  line.right = kWidth;
  EXPECT_EQ(right - textWidth(text) + drawnTextRight(gBookFont, text), canvas.inkRight(line));
}

TEST_F(MessageOverlay, LogButtonShowsThePinAndTheHistory) {
  // Turns the 17 by 17 button into a string of its pixel values, so two states can be compared
  // without knowing what the icons look like.
  auto buttonPicture = [&] {
    paint();
    EXPECT_EQ(kWidth - 46, view->logButtonRect.left);
    EXPECT_EQ(kWidth - 29, view->logButtonRect.right);
    EXPECT_EQ(baseY, view->logButtonRect.top);
    EXPECT_EQ(baseY + 17, view->logButtonRect.bottom);
    std::string pixels;
    for (int y = baseY; y < baseY + 17; y++)
      for (int x = kWidth - 46; x < kWidth - 29; x++) pixels += std::to_string(canvas.at(x, y)) + ",";
    return pixels;
  };
  std::string normal = buttonPicture();
  gOverlayPin = 1;
  std::string pinned = buttonPicture();
  // Called for its effect: once a history text exists the button changes, and it keeps that
  // picture when the pin is taken off.
  messageHistoryText();
  std::string history = buttonPicture();
  EXPECT_NE(normal, pinned);
  EXPECT_NE(pinned, history);
  EXPECT_NE(normal, history);
  gOverlayPin = 0;
  EXPECT_EQ(history, buttonPicture()) << "a history text shows whatever the pin";
}

TEST_F(MessageOverlay, StopsAboveAShownBookmarkList) {
  for (int i = 0; i < 5; i++) logMessage("line %d", i);
  view->bookListBottom = baseY - 2 * step + 1;
  paint();
  EXPECT_EQ(0x909090u, canvas.darkest(band(2))) << "no bookmark is current: the list does not count";
  // Makes a bookmark current, and from here on the list's bottom limits the overlay; at -1 it was
  // ignored.
  gBookmarkSet = 0;
  paint();
  EXPECT_EQ(0x909090u, canvas.darkest(band(0)));
  EXPECT_EQ(0x909090u, canvas.darkest(band(1)));
  EXPECT_EQ(kWhite, canvas.darkest(RECT{10, 0, kWidth - 46, band(1).top}));
}

}  // namespace
