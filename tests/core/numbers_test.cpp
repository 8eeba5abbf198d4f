/*
 * Checks the conversion of 64-bit numbers to and from text, the replaceable tick source and the
 * scaling of performance counter ticks to milliseconds.
 */
#include "core/numbers.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

TEST(FormatNum64, ZeroPaddedDecimalAndHex) {
  struct Case {
    int64_t value;
    int width, base;
    const char *expected;
  } cases[] = {
      {42, 5, 10, "00042"},  {255, 4, 16, "00FF"}, {-7, 0, 10, "-7"}, {0x123456789LL, 0, 16, "123456789"},
      {9000000000LL, 12, 10, "009000000000"}, {0, 0, 10, "0"},
  };
  for (const Case &c : cases) {
    char buf[40];
    EXPECT_STREQ(c.expected, formatNum64(c.value, c.width, buf, c.base));
    // Without a caller's buffer the function still has to return the same text.
    EXPECT_STREQ(c.expected, formatNum64(c.value, c.width, nullptr, c.base));
  }
  EXPECT_STREQ("0010", numToDec(10, 4));
  EXPECT_STREQ("A", numToHex(10));
  EXPECT_STREQ("   42", formatNum64Padded(42, 5));
  // The ten digits come out with a blank in front even at width 0.
  EXPECT_STREQ(" 9000000000", formatNum64Padded(9000000000LL, 0));
}

TEST(ParseNum64, DecimalHexAndBadTexts) {
  struct Case {
    const char *text;
    int64_t plain, any;
  } cases[] = {
      {"123", 123, 123},           {"-5", -5, -5},   {"9000000000", 9000000000LL, 9000000000LL},
      {"0x1F", 0, 31},             {"0xFFFFFFFFFF", 0, 0xFFFFFFFFFFLL}, {"abc", 0, 0}, {"", 0, 0}, {"0x", 0, 0},
  };
  // The plain parser reads "0x1F" as 0, the other one as 31; texts without a number give 0 in
  // both.
  for (const Case &c : cases) {
    EXPECT_EQ(c.plain, parseNum64(c.text)) << c.text;
    EXPECT_EQ(c.any, parseNum64Any(c.text)) << c.text;
  }
}

static int64_t fixedTick() { return 5000000000LL; }

TEST(Ticks, TestSeamAndRealTick) {
  gTickSource = fixedTick;
  EXPECT_EQ(5000000000LL, getTickCount64());
  // The source is global, so it is cleared before the real tick is read.
  gTickSource = nullptr;
  int64_t first = getTickCount64();
  EXPECT_GT(first, 0);
  EXPECT_GE(getTickCount64(), first);
}

TEST(PerfCounter, MillisecondsAtLeastOne) {
  LARGE_INTEGER frequency;
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  // Twice the frequency is two seconds, hence 2000. Zero ticks give 1, so the result can be a
  // divisor.
  EXPECT_EQ(2000, perfCounterToMs(frequency.QuadPart * 2));
  EXPECT_EQ(1, perfCounterToMs(0));
  EXPECT_GT(perfCounter(), 0);
}
