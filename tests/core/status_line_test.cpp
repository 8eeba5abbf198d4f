/*
 * Compares the texts, column widths and drawn output of a StatusLine with expected strings, byte
 * for byte. A fake clock that starts at 1000 decides when a timed draw is due, while drawNow draws
 * without waiting. SetUp installs that clock before a test builds its line, and tests that expect
 * a drawing turn on gStatusConsole first. A drawn line ends in a carriage return, so the next draw
 * or erase goes over the same row.
 */
#include "core/status_line.h"

#include <gtest/gtest.h>

#include <string>

#include "base_test_support.h"

using basetest::LibraryStateTest;
using basetest::OutputCapture;

namespace {

// The time StatusLine reads through gTickSource. It moves only when a test assigns it, so results
// don't depend on the speed of the machine.
int64_t gNow = 0;
int64_t fakeTick() { return gNow; }

// Drawing tests pretend standard error is a console; the line is drawn on a captured standard
// error.
class StatusLineTest : public LibraryStateTest {
 protected:
  void SetUp() override {
    LibraryStateTest::SetUp();
    gNow = 1000;
    gTickSource = fakeTick;
  }
};

std::string blanks(int n) { return std::string(n, ' '); }

}  // namespace

TEST_F(StatusLineTest, ProgressPercentTexts) {
  // Below one percent the text is dots: 1 of 200 gives "... ", 2 of 200 gives "01% ". A maximum of
  // 0 is complete once current is above 0, and a current past the maximum stays at 100. The last
  // case doesn't fit in 32 bits.
  struct Case {
    int64_t maximum, current;
    const char *percent;
  } cases[] = {
      {0, 5, "100% "},   {0, 0, "... "},    {200, 1, "... "},   {200, 2, "01% "}, {100, 50, "50% "},
      {100, 100, "100% "}, {100, 150, "100% "}, {10, -3, "... "}, {8000000000LL, 4000000000LL, "50% "},
  };
  StatusLine line;
  for (const Case &c : cases) {
    line.progress(c.maximum, c.current, "bytes");
    EXPECT_STREQ(c.percent, line.percentText()) << c.maximum << "/" << c.current;
  }
}

TEST_F(StatusLineTest, SetHandlesInfoAndPercentFlags) {
  StatusLine line;
  line.set("load", "a.txt", "00", 4);
  EXPECT_STREQ("... ", line.percentText());
  EXPECT_STREQ("", line.infoText());
  line.set("load", "a.txt", "12 files", 4);
  // Null info clears the stored one unless flag 2 keeps it. Flag 1 empties the percent text, which
  // otherwise returns to the dots.
  line.set("load", "b.txt", nullptr, 2 | 4);
  EXPECT_STREQ("12 files", line.infoText());
  EXPECT_STREQ("... ", line.percentText());
  line.set("load", "b.txt", nullptr, 1 | 4);
  EXPECT_STREQ("", line.infoText());
  EXPECT_STREQ("", line.percentText());
}

TEST_F(StatusLineTest, ColumnWidths) {
  StatusLine line;
  EXPECT_EQ(57, line.objectColumn());
  // Object and info share 67 characters, so 20 for the info leaves 47. A width of 40 would leave
  // 27, and splitEvenly divides the same 67 into 33 and 34.
  line.setInfoWidth(20);
  EXPECT_EQ(47, line.objectColumn());
  line.setInfoWidth(40);
  EXPECT_EQ(47, line.objectColumn()) << "no room: the object column stays";
  line.setInfo("%s", std::string(300, 'i').c_str());
  EXPECT_EQ(190u, strlen(line.infoText()));
  line.splitEvenly();
  EXPECT_EQ(33, line.infoColumn());
  EXPECT_EQ(34, line.objectColumn());
}

TEST_F(StatusLineTest, DrawsAtMostEvery500Ms) {
  gStatusConsole = true;
  StatusLine line;
  OutputCapture out(stderr);
  line.set("snap", "file.txt", "3 files", 0);
  gNow = 1499;
  line.update();
  EXPECT_EQ(0, line.drawnLength());
  gNow = 1500;
  line.update();
  // verb, spinner, object padded to its column (77 - 7 - 10 + 2), the info in time colour
  std::string first = "snap . file.txt" + blanks(54) + " 3 files\r";
  gNow = 2100;
  // 600 ms after the last draw, so set draws by itself. The spinner alternates between a dot and a
  // blank.
  line.set("rd", "x", nullptr, 0);
  std::string second = "rd    x" + blanks(61) + " " + blanks(8) + "\r";
  // "rd" padded to three, the spinner and their gaps take 6, the object 62, the gap after it 1.
  EXPECT_EQ(69, line.drawnLength());
  line.erase();
  EXPECT_EQ(0, line.drawnLength());
  EXPECT_EQ(first + second + blanks(69) + "\r", out.text());
}

TEST_F(StatusLineTest, LongObjectShowsItsTail) {
  gStatusConsole = true;
  StatusLine line;
  line.setWidth(40);
  OutputCapture out(stderr);
  // At width 40 the object gets 19 characters beside a spinner: three dots and the last 16 of the
  // name. The percent text is two longer than the spinner and leaves 17.
  line.set("get", "c:\\folder\\subfolder\\name-0123.txt", nullptr, 4);
  line.drawNow();
  line.setWithProgress("load", "short", 100, 50, "bytes");
  line.drawNow();
  EXPECT_EQ("get . ...er\\name-0123.txt \r"
            "load 50% short" + blanks(12) + " \r",
            out.text());
}

TEST_F(StatusLineTest, WideLineIsNotErased) {
  gStatusConsole = true;
  StatusLine line;
  line.setWidth(500);
  line.set("snap", "f", nullptr, 4);
  OutputCapture out(stderr);
  line.drawNow();
  size_t drawnText = out.text().size();
  EXPECT_EQ(487, line.drawnLength());
  EXPECT_EQ(488u, drawnText);
  OutputCapture after(stderr);
  line.erase();
  EXPECT_EQ("", after.text());
  EXPECT_EQ(487, line.drawnLength());
}

TEST_F(StatusLineTest, FinishAndPrintf) {
  gStatusConsole = true;
  StatusLine line;
  line.setWidth(40);
  OutputCapture out(stdout);
  OutputCapture err(stderr);
  line.set("snap", "a.txt", nullptr, 4);
  line.drawNow();
  line.finish(2);
  line.set("snap", "b.txt", nullptr, 4);
  line.drawNow();
  line.printf("n=%d\n", 5);
  std::string drawnA = "snap . a.txt" + blanks(14) + " \r";
  std::string drawnB = "snap   b.txt" + blanks(14) + " \r";
  EXPECT_EQ(drawnA + blanks(27) + "\ra.txt\n" + drawnB + blanks(27) + "\r", err.text());
  EXPECT_EQ("n=5\n", out.text()) << "the text printed is output, the line around it is not";
}

TEST_F(StatusLineTest, QuietOrNoProgressOrNoConsoleDrawsNothing) {
  StatusLine line;
  OutputCapture out(stderr);
  gConsoleAvailable = true;
  line.setAndDraw("snap", "a.txt", nullptr, 0);
  gStatusConsole = true;
  gOptions.quiet = 1;
  line.drawNow();
  line.finish(0);
  // Quiet is switched off again so that noProgress alone has to silence the last draw.
  gOptions.quiet = 0;
  gOptions.noProgress = 1;
  line.drawNow();
  EXPECT_EQ("", out.text());
}
