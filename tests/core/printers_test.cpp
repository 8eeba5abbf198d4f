/*
 * Tests the error, warning and note printers on both of their ways out: the host callback, which
 * gets a kind and a text, and the console, where labels are added on stderr. The printers read
 * switches in gOptions and update the error count and the last error text. The archive reader
 * reaches the same printers through archiveLogBridge, which translates its message kinds.
 */
#include "core/printers.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "archive/zip_log.h"
#include "base_test_support.h"

using basetest::gHostMessages;
using basetest::LibraryStateTest;
using basetest::OutputCapture;

class PrintersTest : public LibraryStateTest {};

TEST_F(PrintersTest, HostReceivesKindsWithTextsCutAtTheLineEnd) {
  installHost();
  EXPECT_EQ(0, printError("bad %d\nsecond line", 5));
  // For the host, a warning loses its [nopre] mark while a note keeps it; on the console both lose
  // it. Texts are cut at the first carriage return or line feed.
  EXPECT_EQ(0, printWarning("[nopre] plain warning\n"));
  EXPECT_EQ(0, printNote("[nopre] note\r\n"));
  EXPECT_EQ(0, printWarning("warn\rrest"));
  EXPECT_EQ(0, printNote("no line end"));
  ASSERT_EQ(5u, gHostMessages.size());
  struct Expected {
    int kind;
    const char *text;
  } expected[] = {{1, "bad 5"}, {2, "plain warning"}, {3, "[nopre] note"}, {2, "warn"}, {3, "no line end"}};
  for (size_t i = 0; i < gHostMessages.size(); i++) {
    EXPECT_EQ(expected[i].kind, gHostMessages[i].kind) << i;
    EXPECT_EQ(expected[i].text, gHostMessages[i].text) << i;
  }
}

TEST_F(PrintersTest, SilencedPrintersReachNobody) {
  installHost();
  gOptions.noErrors = gOptions.noWarnings = gOptions.noNotes = 1;
  // The count is global and may not be 0 here, so the test compares it with its earlier value.
  int errors = gErrorCount;
  EXPECT_EQ(0, printError("e"));
  EXPECT_EQ(0, printWarning("w"));
  EXPECT_EQ(0, printNote("n"));
  EXPECT_TRUE(gHostMessages.empty());
  EXPECT_EQ(errors, gErrorCount.load());
  EXPECT_FALSE(gErrorSeen.load());
}

TEST_F(PrintersTest, LastErrorTextFollowsErrorsAndWarnings) {
  installHost();
  // A warning is kept as the last text only once an error has been seen; a note does not replace
  // it, nor does a silenced error.
  printWarning("early warning\n");
  EXPECT_STREQ("", lastErrorText()) << "no error seen yet";
  printError("first error\n");
  EXPECT_STREQ("first error", lastErrorText());
  printWarning("[nopre] later warning\n");
  EXPECT_STREQ("later warning", lastErrorText());
  printNote("a note\n");
  EXPECT_STREQ("later warning", lastErrorText());
  gOptions.noErrors = 1;
  printError("silenced error\n");
  EXPECT_STREQ("later warning", lastErrorText());
}

TEST_F(PrintersTest, ConsoleLabelsWithoutAHost) {
  // An error or warning without a line end gets one, but a note does not: "n1" comes out as "note
  // : n1" and the next output would follow on the same line.
  struct Case {
    int (*print)(const char *, ...);
    const char *text, *expected;
  } cases[] = {
      {printError, "e1", "error: e1\n"},    {printError, "e2\n", "error: e2\n"},
      {printWarning, "w1", "warn : w1\n"},  {printWarning, "[nopre] w2", "w2\n"},
      {printNote, "n1", "note : n1"},       {printNote, "[nopre] n2\n", "n2\n"},
  };
  for (const Case &c : cases) {
    OutputCapture err(stderr);
    c.print("%s", c.text);
    EXPECT_EQ(c.expected, err.text()) << c.text;
  }
}

TEST_F(PrintersTest, EchoOnErrorShowsTheKeptCommandLine) {
  char program[] = "pxk", option[] = "-x";
  char *arguments[] = {program, option};
  gOptions.echoOnError = 1;
  {
    // The block ends this capture of stderr before the next one begins.
    OutputCapture err(stderr);
    printError("failed\n");
    EXPECT_EQ("error: failed\ncmd  : [none]\n", err.text());
  }
  gOptions.argCount = 2;
  gOptions.argValues = arguments;
  OutputCapture err(stderr);
  printError("failed\n");
  // A blank follows each argument, the last one included.
  EXPECT_EQ("error: failed\n[cmd]: pxk -x \n", err.text());
}

TEST_F(PrintersTest, ArchiveLogBridgeMapsKinds) {
  installHost();
  // The text has to arrive as it is: there is no argument for %d, so the bridge must not use it as
  // a format. Kinds 7, 8 and 9 become 3, 2 and 1, and 5 is dropped.
  archiveLogBridge(7, "n %d");
  archiveLogBridge(8, "w");
  archiveLogBridge(9, "e");
  archiveLogBridge(5, "dropped");
  ASSERT_EQ(3u, gHostMessages.size());
  EXPECT_EQ(3, gHostMessages[0].kind);
  EXPECT_EQ("n %d", gHostMessages[0].text);
  EXPECT_EQ(2, gHostMessages[1].kind);
  EXPECT_EQ(1, gHostMessages[2].kind);
}

TEST_F(PrintersTest, SystemErrorShowsBothErrorNumbers) {
  installHost();
  OutputCapture err(stderr);
  // Set right before the call, as other library calls could change either number. Both are 2 here.
  errno = ENOENT;
  SetLastError(ERROR_FILE_NOT_FOUND);
  printSystemError("fwrite");
  std::string text = err.text();
  ASSERT_EQ(2u, gHostMessages.size());
  EXPECT_EQ("the target volume may have no space left on the device.", gHostMessages[0].text);
  EXPECT_EQ(0u, text.find("cerno: 2,"));
  size_t werno = text.find("\nwerno: 2,");
  ASSERT_NE(std::string::npos, werno);
  // The next line feed after the start of the werno line must be the last character, so a system
  // text that brings its own line end would fail.
  EXPECT_EQ(text.size() - 1, text.find('\n', werno + 1)) << "one line each: " << text;
}

TEST_F(PrintersTest, ArchiveReaderLogsThroughTheBridge) {
  installArchiveLogBridge();
  EXPECT_EQ(archiveLogBridge, gZipLogCallback);
  // The callback is global; removing it keeps later tests from logging through the bridge.
  setZipLogCallback(nullptr);
}

// A skipped archive entry is one line on the console too: reason, entry and archive, then
// the line end (a note had none, and the next message followed on the same line).
TEST_F(PrintersTest, SkippedEntriesAreOneLineEachOnTheConsole) {
  installArchiveLogBridge();
  gSkippedEntries = 0;
  OutputCapture err(stderr);
  // The reason is formatted first, 1073 giving "1073m", and then the entry and archive names are
  // added.
  zipSkipEntry(7, "zeros.txt", "big.zip", "content too large (%lldm)", 1073LL);
  zipSkipEntry(8, "f05.txt", "damaged.zip", "bad CRC");
  std::string text = err.text();
  setZipLogCallback(nullptr);
  EXPECT_EQ("note : content too large (1073m), skipping: zeros.txt within big.zip\n"
            "warn : bad CRC, skipping: f05.txt within damaged.zip\n",
            text);
  // Notes and warnings both count as skipped entries.
  EXPECT_EQ(2, gSkippedEntries);
}
