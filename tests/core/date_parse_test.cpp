/*
 * Checks that date texts, keywords and size values turn into the right numbers, and that times are
 * written back in the right layouts. The fixture pins the clock: gTimeSource points at fixedNow(),
 * which hands out gFixedNow, so a test that needs another "now" changes gFixedNow before it
 * parses. Expected values come from utc(), which doesn't depend on the local zone, so a zone
 * mistake in the parser can't hide in them. Tests of local time switch the zone through ZoneSwitch
 * and skip themselves if the runtime doesn't follow. Refused texts are checked by return code,
 * untouched result and captured message.
 */
#include "core/date_parse.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "core/options.h"
#include "message_capture.h"

namespace {

// Takes the month as 1 to 12 and the full year, and shifts both to what struct tm counts: 2020
// becomes 120 and February becomes 1. _mkgmtime64() reads the fields as UTC whatever TZ says;
// _mktime64() here would move the expected values along with the zone under test.
int64_t utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  struct tm t = {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return _mkgmtime64(&t);
}

int64_t gFixedNow = 0;
int64_t fixedNow() { return gFixedNow; }

// The harness runs the tests with TZ=UTC; tests that need another zone switch the runtime's
// zone and put it back.
class ZoneSwitch {
 public:
  // The value is copied because the pointer from getenv() need not survive a later change of the
  // environment. An unset TZ is kept as an empty text, and _putenv_s() with an empty value removes
  // the variable again.
  ZoneSwitch() {
    const char *zone = getenv("TZ");
    saved = zone ? zone : "";
  }
  // Runs on early exits as well, so a skipped test or a failed ASSERT doesn't leave its zone to
  // the next test.
  ~ZoneSwitch() { set(saved.c_str()); }
  // Answers whether the runtime follows the zone (1970-01-01 local then lies off 0).
  bool set(const char *zone) {
    _putenv_s("TZ", zone);
    _tzset();
    // The probe is local midnight of 2 January 1970, which is 86400 in UTC. EST5 gives 86400 +
    // 18000 = 104400 and CET-1 gives 86400 - 3600 = 82800. The second day is used because the
    // first would fall before the epoch in zones east of UTC, where _mktime64() can only report
    // failure. A switch to UTC itself therefore answers false.
    struct tm epoch = {};
    epoch.tm_year = 70;
    epoch.tm_mday = 2;
    epoch.tm_isdst = -1;
    return _mktime64(&epoch) != 86400;
  }

 private:
  std::string saved;
};

class DateParseTest : public ::testing::Test {
 protected:
  // The options are global, so each test starts from their reset state. The fixed time lies in
  // mid-March, which puts the yearless February dates below into the same year.
  void SetUp() override {
    gOptions.reset();
    gFixedNow = utc(2021, 3, 15, 13, 45, 30);
    gTimeSource = fixedNow;
  }
  void TearDown() override {
    gTimeSource = nullptr;
    gOptions.reset();
  }
};

struct DateCase {
  const char *text;
  int64_t expected;
};

// Texts without a year take it from the fixed clock, so "Feb 28 12:34" lands in 2021. Texts
// without a time mean midnight. 2021-02-30 comes out as 2 March, since February 2021 has 28 days
// and the two left over run on.
TEST_F(DateParseTest, EveryLayout) {
  const DateCase cases[] = {
      {"2020-02-29 12:34:56", utc(2020, 2, 29, 12, 34, 56)},
      {"20200229123456", utc(2020, 2, 29, 12, 34, 56)},
      {"2020-02-29", utc(2020, 2, 29)},
      {"20200229", utc(2020, 2, 29)},
      {"Feb 29 2020", utc(2020, 2, 29)},
      {"Feb 29  2020", utc(2020, 2, 29)},
      {"Feb 28 12:34", utc(2021, 2, 28, 12, 34)},
      {"Feb  3 12:34", utc(2021, 2, 3, 12, 34)},
      {"29 Feb 2020 12:34:56 GMT", utc(2020, 2, 29, 12, 34, 56)},
      {"29 Feb 2020 12:34:56 +0000", utc(2020, 2, 29, 12, 34, 56)},
      {"29 Feb 2020 12:34:56 GMT+00:00", utc(2020, 2, 29, 12, 34, 56)},
      // Listing dates of days below 10, their fields joined with single blanks.
      {"Feb 3 12:34", utc(2021, 2, 3, 12, 34)},
      {"Feb 3 2020", utc(2020, 2, 3)},
      {"Dec 31 2020", utc(2020, 12, 31)},
      // Out-of-month days pass the checks and are normalised.
      {"2021-02-30", utc(2021, 3, 2)},
      {"1970-01-01 00:00:00", 0},
  };
  for (const DateCase &c : cases) {
    // Starts at a value that no case expects; with 0, the epoch case would pass even if nothing
    // were written.
    int64_t value = -7;
    EXPECT_EQ(0, parseDateTime(c.text, &value)) << c.text;
    EXPECT_EQ(c.expected, value) << c.text;
  }
}

struct RefusedCase {
  const char *text;
  const char *message;
};

// The number after "format." differs with the layout that was tried, so these cases also pin which
// branch a text falls into. The range cases sit right at the limits: hour 24, minute 60, second
// 60, day 0 and day 32 are the first values refused.
TEST_F(DateParseTest, RefusedTextsNameTheirFault) {
  const RefusedCase cases[] = {
      {"29 Foo 2020 12:34:56 GMT", "wrong date/time format.0: 29 Foo 2020 12:34:56 GMT"},
      {"29 Feb 2020 12-34-56 GMT", "wrong date/time format.0: 29 Feb 2020 12-34-56 GMT"},
      {"2020/02/29 12:34:56", "wrong date/time format.1: 2020/02/29 12:34:56"},
      {"202002291234xx", "wrong date/time format.2: 202002291234xx"},
      {"Foo 29 12:34", "wrong date/time format.3: Foo 29 12:34"},
      {"Feb xx 12:34", "wrong date/time format.4: Feb xx 12:34"},
      {"Foo 29 2020", "wrong date/time format.5: Foo 29 2020"},
      {"Feb 29 x020", "wrong date/time format.6: Feb 29 x020"},
      {"2020.02.29", "wrong date format.7: 2020.02.29"},
      {"202002xx", "wrong date format.8: 202002xx"},
      {"12345h", "wrong date and/or time format.9: \"12345h\""},
      {"1969-12-31", "unexpected year: 1969"},
      {"2020-13-01 00:00:00", "unexpected month: 13 in \"2020-13-01 00:00:00\" 19"},
      {"2020-12-32", "unexpected day: 32"},
      {"2020-12-00", "unexpected day: 0"},
      {"20201231240000", "unexpected hour: 24"},
      {"20201231236000", "unexpected minute: 60"},
      {"20201231235960", "unexpected second: 60"},
  };
  for (const RefusedCase &c : cases) {
    MessageCapture capture;
    // A refused text must leave the caller's variable as it was, hence the recognisable start
    // value.
    int64_t value = 42;
    EXPECT_EQ(9, parseDateTime(c.text, &value)) << c.text;
    EXPECT_EQ(42, value) << c.text;
    EXPECT_EQ(c.message, capture.only()) << c.text;
  }
}

// A yearless date somewhat ahead of the clock stays in the current year, while one further ahead
// belongs to the year before. With the clock at 2 January 10:00, "Jan  3 09:00" is 23 hours ahead
// and stays in 2021, but "Jan  4 10:00" is 48 hours ahead and becomes 2020.
TEST_F(DateParseTest, YearlessListingDatesAroundTheNewYear) {
  gFixedNow = utc(2021, 1, 2, 10, 0, 0);
  const DateCase cases[] = {
      {"Dec 31 23:59", utc(2020, 12, 31, 23, 59)},
      {"Jan  1 00:00", utc(2021, 1, 1, 0, 0)},
      {"Jan  2 11:00", utc(2021, 1, 2, 11, 0)},
      {"Jan  3 09:00", utc(2021, 1, 3, 9, 0)},
      {"Jan  4 10:00", utc(2020, 1, 4, 10, 0)},
  };
  for (const DateCase &c : cases) {
    int64_t value = 0;
    EXPECT_EQ(0, parseDateTime(c.text, &value)) << c.text;
    EXPECT_EQ(c.expected, value) << c.text;
  }
}

// A text with GMT keeps its hour in any zone. A plain text is local time: in EST5, five hours
// behind UTC, 08:49:37 becomes 13:49:37 UTC, and local midnight of the first day becomes 18000.
TEST_F(DateParseTest, ServerDatesAreUtcAndLocalDatesFollowTheZone) {
  ZoneSwitch zone;
  if (!zone.set("EST5")) GTEST_SKIP() << "the runtime ignores TZ";
  int64_t value = 0;
  ASSERT_EQ(0, parseDateTime("06 Nov 1994 08:49:37 GMT", &value));
  EXPECT_EQ(utc(1994, 11, 6, 8, 49, 37), value);
  ASSERT_EQ(0, parseDateTime("1994-11-06 08:49:37", &value));
  EXPECT_EQ(utc(1994, 11, 6, 13, 49, 37), value);
  ASSERT_EQ(0, parseDateTime("1970-01-01 00:00:00", &value));
  EXPECT_EQ(5 * 3600, value);
}

// One hour east of UTC, local midnight of 1 January 1970 is -3600, which can't be given as a time
// here. The text passes the field checks, so the refusal comes from the conversion and has its own
// message.
TEST_F(DateParseTest, EpochStartEastOfUtcIsRefused) {
  ZoneSwitch zone;
  if (!zone.set("CET-1")) GTEST_SKIP() << "the runtime ignores TZ";
  MessageCapture capture;
  int64_t value = 42;
  EXPECT_EQ(9, parseDateTime("1970-01-01 00:00:00", &value));
  EXPECT_EQ(42, value);
  EXPECT_EQ("invalid date/time: 1970-01-01 00:00:00 (70 0 1)", capture.only());
}

// "today", "tomonth" and "toyear" cut the clock down to the start of the day, month or year. A
// number with a unit counts back from the clock: "2d" is 2 * 86400 = 172800 seconds earlier.
TEST_F(DateParseTest, KeywordsAndRelativeTimes) {
  const DateCase cases[] = {
      {"now", gFixedNow},
      {"today", utc(2021, 3, 15)},
      {"tomonth", utc(2021, 3, 1)},
      {"toyear", utc(2021, 1, 1)},
      {"2d", gFixedNow - 172800},
      {"12h", gFixedNow - 12 * 3600},
      {"90m", gFixedNow - 5400},
      {"999s", gFixedNow - 999},
  };
  for (const DateCase &c : cases) {
    int64_t value = 0;
    EXPECT_TRUE(parseTimeKeyword(c.text, &value)) << c.text;
    EXPECT_EQ(c.expected, value) << c.text;
  }
  // Five digits are too many for a relative time, and a unit needs a number before it. A full date
  // is no keyword either and has to go to parseDateTime().
  int64_t value = 0;
  EXPECT_FALSE(parseTimeKeyword("12345h", &value));
  EXPECT_FALSE(parseTimeKeyword("d", &value));
  EXPECT_FALSE(parseTimeKeyword("yesterday", &value));
  EXPECT_FALSE(parseTimeKeyword("2020-01-01", &value));
}

// With the clock at 1000, one hour back would be -2600. The text is well formed, so besides the
// false result a message tells why.
TEST_F(DateParseTest, RelativeTimeBeforeTheEpochCannotBeCalculated) {
  gFixedNow = 1000;
  MessageCapture capture;
  int64_t value = 0;
  EXPECT_FALSE(parseTimeKeyword("1h", &value));
  EXPECT_EQ("cannot calc time: 1h", capture.only());
}

// kTimeTab only changes the character between date and time. In the compact layout that gap exists
// only with kTimeSeparated, so kTimeCompact with kTimeTab alone gives the same 14 digits as
// kTimeCompact.
TEST_F(DateParseTest, FormatTimeLayouts) {
  int64_t time = utc(2020, 12, 31, 23, 59, 58);
  EXPECT_STREQ("2020-12-31 23:59:58", formatTime(time, 0));
  EXPECT_STREQ("2020-12-31\t23:59:58", formatTime(time, kTimeTab));
  EXPECT_STREQ("20201231235958", formatTime(time, kTimeCompact));
  EXPECT_STREQ("20201231235958", formatTime(time, kTimeCompact | kTimeTab));
  EXPECT_STREQ("20201231 235958", formatTime(time, kTimeCompact | kTimeSeparated));
  EXPECT_STREQ("20201231\t235958", formatTime(time, kTimeCompact | kTimeSeparated | kTimeTab));
  gOptions.utcTimes = 1;
  EXPECT_STREQ("2020-12-31 23:59:58", formatTime(time, 0));
  // A negative time isn't converted; it gives zeros in the layout asked for, so the width of a
  // column stays the same.
  EXPECT_STREQ("0000-00-00 00:00:00", formatTime(-5, 0));
  EXPECT_STREQ("00000000000000", formatTime(-5, kTimeCompact));
}

TEST_F(DateParseTest, FormatTimeFollowsTheLocalZoneUnlessUtc) {
  ZoneSwitch zone;
  if (!zone.set("EST5")) GTEST_SKIP() << "the runtime ignores TZ";
  int64_t time = utc(2020, 12, 31, 23, 59, 58);
  EXPECT_STREQ("2020-12-31 18:59:58", formatTime(time, 0));
  gOptions.utcTimes = 1;
  EXPECT_STREQ("2020-12-31 23:59:58", formatTime(time, 0));
}

// A small unit letter counts in thousands and a capital one in powers of 1024: 5K is 5 * 1024 =
// 5120, while 500k is 500 * 1000. 2G is 2147483648, one more than a signed 32-bit number holds, so
// the result has to stay 64 bits wide. Refused texts give -1, and even a trailing blank is
// refused.
TEST(ParseSizeValue, UnitsAndRefusals) {
  struct {
    const char *text;
    int64_t expected;
  } cases[] = {
      {"1000", 1000},         {"10b", 10},
      {"500k", 500000},       {"5K", 5120},
      {"100m", 100000000},    {"5M", 5242880},
      {"3g", 3000000000LL},   {"2G", 2147483648LL},
      {"0x1F", 31},           {"0x10", 16},
      {"", -1},               {"12q", -1},
      {"7 ", -1},
  };
  for (const auto &c : cases) EXPECT_EQ(c.expected, parseSizeValue(c.text, nullptr)) << c.text;
  MessageCapture capture;
  // The name passed in goes into the message, so the user sees which setting was wrong; a hint
  // with valid forms follows as a second message.
  EXPECT_EQ(-1, parseSizeValue("12q", "memlimit"));
  ASSERT_EQ(2u, capture.count());
  EXPECT_EQ("unexpected memlimit value: 12q", capture.messages()[0].text);
  EXPECT_EQ(1, capture.messages()[0].kind);
  EXPECT_EQ("supply a value like 1000 500k 100m 5M [k=kbyte,m=mbyte]", capture.messages()[1].text);
}

}  // namespace
