/*
 * Checks small helpers against fixed values: the interval limiter on a hand-set clock, elapsed
 * time, index clamping, byte and hex readers, the load preview's text buffer and the word
 * character tables. The tests are independent of each other, but some set process-wide globals and
 * assign them again at their end.
 */
#include "store/load_preview.h"
#include "log/timing.h"
#include "core/byte_order.h"
#include "settings/word_chars.h"

#include "core/binary_text.h"
#include "core/numbers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

static int64_t gFakeNow;
static int64_t fakeTick() { return gFakeNow; }

TEST(IntervalLimiter, FiresAtOnceThenOncePerIntervalFromTheLastFiring) {
  gTickSource = fakeTick;
  gFakeNow = 5000;
  IntervalLimiter limiter(100);
  EXPECT_TRUE(limiter.due());
  gFakeNow = 5099;
  EXPECT_FALSE(limiter.due());
  gFakeNow = 5100;
  EXPECT_TRUE(limiter.due());
  // The firing at 6100 becomes the new base, so the next one is due at 6200 and not at a multiple
  // counted from 5000.
  gFakeNow = 6100;  // a long pause fires once, not once per missed interval
  EXPECT_TRUE(limiter.due());
  EXPECT_FALSE(limiter.due());
  gFakeNow = 6199;
  EXPECT_FALSE(limiter.due());
  gFakeNow = 6200;
  EXPECT_TRUE(limiter.due());
  EXPECT_EQ(4, limiter.count);
  // A new interval starts over: the count returns to 0 and the limiter fires at once, though the
  // clock still reads 6200.
  limiter.setInterval(250);
  EXPECT_EQ(0, limiter.count);
  EXPECT_TRUE(limiter.due());
  gTickSource = nullptr;
}

TEST(Timing, ElapsedIsNeverBelowOneMs) {
  EXPECT_EQ(1, elapsedMs(perfCounterNow()));
  // A start in the future would give a negative time; it is raised to 1 as well.
  EXPECT_EQ(1, elapsedMs(perfCounterNow() + 1000000));
}

TEST(Timing, ClampsAndRanges) {
  // The end is exclusive, so 12 in 0..10 gives 9. An empty range gives 0, and so does a negative
  // low, even for a value within the range.
  struct Case {
    int value, low, end, expected;
  } cases[] = {{5, 0, 0, 0}, {-3, 0, 10, 0}, {12, 0, 10, 9}, {4, 0, 10, 4}, {1, 2, 10, 2}, {5, -1, 10, 0}};
  for (const Case &c : cases) {
    EXPECT_EQ(c.expected, clampIndex(c.value, c.low, c.end)) << c.value;
    int v = c.value;
    EXPECT_EQ(c.expected, clampIndexInPlace(&v, c.low, c.end));
    EXPECT_EQ(c.expected, v);
  }
  // Unlike the clamp, this range includes both of its ends.
  EXPECT_TRUE(isInRange(3, 3, 5));
  EXPECT_TRUE(isInRange(5, 3, 5));
  EXPECT_FALSE(isInRange(6, 3, 5));
  RECT r;
  makeRect(&r, 10, 20, 30, 40);
  EXPECT_EQ(10, r.left);
  EXPECT_EQ(20, r.top);
  EXPECT_EQ(40, r.right);
  EXPECT_EQ(60, r.bottom);
}

TEST(Timing, ByteReaders) {
  const unsigned char bytes[] = {0x34, 0x12, 0xFF, 0x80};
  EXPECT_EQ(0x1234, readLe16(bytes));
  EXPECT_EQ(0x80FF1234u, readLe32(bytes));
  EXPECT_EQ(0xA5, parseHex2("a5x"));
  EXPECT_EQ(-1, parseHex2("g5"));
}

TEST(LoadPreviewText, FoldsLineEndsAndDropsOtherControls) {
  LoadPreviewText *band = new LoadPreviewText;
  EXPECT_EQ(' ', band->text[0]);
  EXPECT_EQ(0, band->text[kLoadPreviewSize]);
  band->add("a\r\n\r\nb", -1);
  // Seven bytes go in and three come out: x, one blank for the two tabs with the control byte
  // between them, and y. The byte 0xE9 is dropped.
  band->add("\x01x\t\x02\ty\xE9", 7);
  EXPECT_EQ("a bx y", std::string(band->text, band->writePos));
  // The next two calls are swallowed whole, whatever their length; the third one adds again.
  band->skipCount = 2;
  band->add("skipped", -1);
  band->add("skipped", -1);
  band->add("z", -1);
  EXPECT_EQ("a bx yz", std::string(band->text, band->writePos));
  std::string big(kLoadPreviewSize + 50, 'q');
  band->add(big.c_str(), -1);
  EXPECT_EQ(kLoadPreviewSize, band->writePos);
  band->add("more", -1);
  EXPECT_EQ(kLoadPreviewSize, band->writePos);
  int width = 1000;
  EXPECT_EQ(band->text + 2000, band->rowText(2, &width));
  EXPECT_EQ(1000, width);
  // A row without text answers with the start of the buffer and width 0, so the pointer stays
  // valid.
  EXPECT_EQ(band->text, band->rowText(100, &width));
  EXPECT_EQ(0, width);
  delete band;
}

TEST(WordChars, TablesFollowTheExtractionTest) {
  // The threshold must be set before the tables are filled from it. 0xC0 itself is not a word
  // character, 0xC1 is, and 0xFF stays out although it is above.
  gHighCharThreshold = 0xC0;
  fillWordCharTables();
  struct Case {
    unsigned char c;
    bool word, nonWord;
  } cases[] = {{0, false, false}, {'a', true, false}, {'Z', true, false}, {'7', true, false},
               {'_', true, true},  {' ', false, true}, {'.', false, true}, {0xC0, false, true},
               {0xC1, true, false}, {0xE4, true, false}, {0xFF, false, true}, {0xA9, false, true}};
  for (const Case &c : cases) {
    EXPECT_EQ(c.word, gWordCharTable[c.c] != 0) << (int)c.c;
    EXPECT_EQ(c.nonWord, gNonWordCharTable[c.c] != 0) << (int)c.c;
  }
  gHighCharThreshold = 255;
}
