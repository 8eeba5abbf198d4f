/*
 * Checks the global message log: how prefixes, cutting and blanks shape a stored line, and how
 * error reports, library messages and out-of-memory reports reach it. The log is one shared global
 * with its newest line at index 0, so the fixture freezes the clock and clears the log before a
 * test, and the table tests clear it again for each case. The tick source and the box hook are
 * global too and are set back to null afterwards.
 */
#include "log/message_log.h"

#include "core/numbers.h"
#include "core/printers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

static int64_t gFakeNow;
static int64_t fakeTick() { return gFakeNow; }

class MessageLogTest : public ::testing::Test {
protected:
  void SetUp() override {
    gFakeNow = 1000000;
    gTickSource = fakeTick;
    clearMessageLog();
  }
  void TearDown() override { gTickSource = nullptr; }
};

TEST_F(MessageLogTest, PrefixesSetTextAndDisplayStamp) {
  // The offset is added to the frozen clock: "![silent] both" gives 1000000 + 10000 - 30000 =
  // 980000. A leading ! adds 10000 only when no [error] follows, where the stamp stays at +5000.
  // In "!~x" the ! is taken first, so the ~ is plain text and the line is not transient.
  struct Case {
    const char *logged, *stored;
    int64_t offset;
    bool transient;
  } cases[] = {
      {"plain", "plain", 0, false},
      {"[error] bad", "[error] bad", 5000, false},
      {"!look", "look", 10000, false},
      {"![error] bad", "[error] bad", 5000, false},
      {"!~x", "~x", 10000, false},
      {"~progress", "progress", 0, true},
      {"[silent] quiet", "quiet", -30000, false},
      {"![silent] both", "both", 10000 - 30000, false},
      {"", " ", 0, false},
      {"a\tb\nc\rd", "a b c d", 0, false},
      {"\xE9t\xE9", "\xE9t\xE9", 0, false},
  };
  for (const Case &c : cases) {
    clearMessageLog();
    logMessage("%s", c.logged);
    EXPECT_STREQ(c.stored, gMessageLog.lines[0]) << c.logged;
    EXPECT_EQ(gFakeNow + c.offset, gMessageLog.stamps[0]) << c.logged;
    EXPECT_EQ(c.transient, gMessageLog.transient != 0) << c.logged;
  }
}

TEST_F(MessageLogTest, TransientLinesAreReplacedByTheNext) {
  logMessage("before");
  logMessage("~step 1");
  logMessage("~step 2");
  logMessage("after");
  EXPECT_STREQ("after", gMessageLog.lines[0]);
  EXPECT_STREQ("before", gMessageLog.lines[1]);
  EXPECT_EQ(0, gMessageLog.lines[2][0]);
}

// 111 + 189 = 300 characters go in; the cut is made at the front, so none of the a's remain.
TEST_F(MessageLogTest, LongTextKeepsItsLast189Characters) {
  std::string text(111, 'a');
  text += std::string(189, 'b');
  logMessage("%s", text.c_str());
  EXPECT_EQ(std::string(189, 'b'), gMessageLog.lines[0]);
}

TEST_F(MessageLogTest, HundredSlotsAndHistoryOldestFirst) {
  for (int i = 0; i <= 100; i++) logMessage("line %d", i);
  EXPECT_STREQ("line 100", gMessageLog.lines[0]);
  EXPECT_STREQ("line 1", gMessageLog.lines[99]);
  std::string expected;
  for (int i = 1; i <= 100; i++) expected += "line " + std::to_string(i) + "\r\n";
  EXPECT_EQ(expected, messageHistoryText());
  clearMessageLog();
  logMessage("[silent] hidden");
  EXPECT_STREQ("hidden\r\n", messageHistoryText());
}

TEST_F(MessageLogTest, LogErrorKinds) {
  EXPECT_EQ(0, logError(0, "cannot %s", "open"));
  EXPECT_STREQ("[error] error: cannot open", gMessageLog.lines[0]);
  EXPECT_EQ(gFakeNow + 5000, gMessageLog.stamps[0]);
  logError(2, "plain %d", 7);
  EXPECT_STREQ("[error] plain 7", gMessageLog.lines[0]);
  logError(1, "with detail");
  // Kind 1 appends two blanks and the system's error text. That text may hold line ends and may be
  // long, so the expected string gets the same blanks and the same cut to the last 189 characters
  // as a stored line.
  std::string expected = std::string("[error] error: with detail  ") + lastErrorText();
  for (char &c : expected)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  if (expected.size() > 189) expected = expected.substr(expected.size() - 189);
  EXPECT_EQ(expected, gMessageLog.lines[0]);
}

TEST_F(MessageLogTest, LibraryMessagesGetTheirPrefixes) {
  // A null stored text means that nothing may be logged. The same kind 3 text appears with trace
  // on and is dropped with it off.
  struct Case {
    int kind;
    const char *text, *stored;
    bool trace;
  } cases[] = {
      {1, "disk full", "[error] error: disk full", false},
      {2, "odd name", "[note] warn: odd name", false},
      {3, "read 3 files", "[blue] read 3 files", false},
      {3, "cache cleared (5)", "cache cleared (5)", true},
      {3, "cache cleared (5)", nullptr, false},
      {4, "unknown", nullptr, false},
  };
  for (const Case &c : cases) {
    clearMessageLog();
    gVerbose.trace = c.trace;
    EXPECT_EQ(0, libraryMessageCallback(c.kind, c.text));
    if (c.stored)
      EXPECT_STREQ(c.stored, gMessageLog.lines[0]) << c.text;
    else
      EXPECT_EQ(0, gMessageLog.lines[0][0]) << c.text;
  }
  gVerbose.trace = 0;
}

static int gBoxes;
static std::string gBoxText, gBoxTitle;
static void countBox(const char *text, const char *title) {
  gBoxes++;
  gBoxText = text;
  gBoxTitle = title;
}

TEST_F(MessageLogTest, OutOfMemoryShowsThreeBoxesAndLogsEveryCase) {
  gOutOfMemoryBox = countBox;
  gOutOfMemoryReports = 0;
  gBoxes = 0;
  // Only the low 32 bits of the second number are shown: 0x100000010 becomes 16. With -1, below,
  // the number is left out.
  EXPECT_EQ(0, reportOutOfMemory(5309, 0x100000010LL));
  EXPECT_EQ("out of memory. (5309, 16)\n\nthe application may be unstable,\na restart is recommended.", gBoxText);
  EXPECT_EQ("error:", gBoxTitle);
  EXPECT_STREQ("[error] error: out of memory. (5309, 16)  the application may be unstable, a restart is "
               "recommended.",
               gMessageLog.lines[0]);
  reportOutOfMemory(7, -1);
  EXPECT_EQ(0, strncmp(gMessageLog.lines[0], "[error] error: out of memory. (7)  the", 38));
  reportOutOfMemory(8, 1);
  reportOutOfMemory(9, 1);
  EXPECT_EQ(3, gBoxes);
  // Four reports were logged but three boxes shown, so the first report now lies at index 3.
  EXPECT_STREQ("[error] error: out of memory. (5309, 16)  the application may be unstable, a restart is "
               "recommended.",
               gMessageLog.lines[3]);
  EXPECT_TRUE(gOutOfMemory.load());
  gOutOfMemory = false;
  gOutOfMemoryBox = nullptr;
}
