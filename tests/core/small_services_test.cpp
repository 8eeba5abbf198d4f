/*
 * Checks small services that keep their state in globals: transfer statistics, the version banner,
 * host lookup, the output file registry, Ctrl-C handling and script parsing. A fake clock and a
 * fake host lookup take the place of the real ones, so times and addresses are exact, and the
 * fixture's teardown puts shared settings back. winsock2.h stands first because windows.h would
 * otherwise bring in the older socket declarations that clash with it.
 */
#include <winsock2.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/console_ctrl.h"
#include "core/host_callbacks.h"
#include "core/numbers.h"
#include "core/options.h"
#include "core/output_files.h"
#include "core/script_helpers.h"
#include "core/sockets.h"
#include "core/tables.h"
#include "core/transfer_stats.h"
#include "core/version_text.h"
#include "tests/core/coi_test_support.h"

using coitest::CoiTest;

namespace {

int64_t gFakeNow = 0;
int64_t fakeTick() { return gFakeNow; }

// A host lookup that answers 10.1.2.3 for every name and records the names asked.
std::vector<std::string> gAskedNames;
// The result is static because the caller receives a pointer to it, as with the system's own
// lookup. The four bytes are in network order and a null ends the address list.
struct hostent *fakeLookup(const char *name) {
  static char address[4] = {10, 1, 2, 3};
  static char *addresses[] = {address, nullptr};
  static struct hostent entry;
  entry.h_addrtype = AF_INET;
  entry.h_length = 4;
  entry.h_addr_list = addresses;
  gAskedNames.push_back(name);
  return &entry;
}

class SmallServicesTest : public CoiTest {
 protected:
  void TearDown() override {
    gHostLookup = nullptr;
    clearVersionSuffix();
    setVersionOverride(nullptr);
    // A test that stops early may leave its file registered, and the registry has room for one, so
    // the next test could not register its own.
    if (gOutputFile.file) removeOutputFile();
    CoiTest::TearDown();
  }
};

}  // namespace

TEST_F(SmallServicesTest, TransferStatistics) {
  gTickSource = fakeTick;
  // The value -5 is one that no call here produces, so an untouched variable can be told from one
  // set to zero.
  int64_t elapsed = -5, bytes = -5, extra = -5;
  EXPECT_EQ(nullptr, getTransferStats(&elapsed, &bytes, &extra));
  EXPECT_EQ(-5, elapsed);  // untouched without a transfer

  gFakeNow = 1000;
  { TransferScope scope(std::string(250, 'L').c_str()); }
  // Of 250 characters the label keeps 200. It also outlives the scope, which has already ended, so
  // finished transfers can still be reported.
  EXPECT_EQ(200u, strlen(gTransferStats.label));
  addTransferBytes(300);
  addTransferBytes(200);
  setTransferExtra(7);
  gFakeNow = 1750;
  EXPECT_STREQ(gTransferStats.label, getTransferStats(&elapsed, &bytes, &extra));
  // 1750 - 1000 on the fake clock.
  EXPECT_EQ(750, elapsed);
  EXPECT_EQ(500, bytes);
  EXPECT_EQ(7, extra);

  gTransferStats.start("restart");  // byte total and extra are kept
  getTransferStats(&elapsed, &bytes, &extra);
  EXPECT_EQ(500, bytes);
  clearTransferBytes();
  getTransferStats(&elapsed, &bytes, &extra);
  EXPECT_EQ(0, bytes);

  gFakeNow = 0;  // a start tick that is not positive gives zeros
  gTransferStats.start("zero");
  // These nine bytes are hidden too: with a start tick of 0 the report below gives 0 although the
  // label is returned.
  addTransferBytes(9);
  EXPECT_STREQ("zero", getTransferStats(&elapsed, &bytes, &extra));
  EXPECT_EQ(0, bytes);

  resetTransferStats();
  EXPECT_EQ(nullptr, getTransferStats(&elapsed, &bytes, &extra));
}

TEST_F(SmallServicesTest, VersionBanner) {
  EXPECT_STREQ("Kelvarix 1.6.6 (Windows-Any)", programVersionText());
  setVersionSuffix("beta");
  EXPECT_STREQ("Kelvarix 1.6.6 beta (Windows-Any)", programVersionText());
  clearVersionSuffix();
  EXPECT_STREQ("Kelvarix 1.6.6 (Windows-Any)", programVersionText());
  // An override replaces the whole banner, while a suffix is set between the version and the
  // platform.
  setVersionOverride("custom");
  EXPECT_STREQ("custom", programVersionText());
}

TEST_F(SmallServicesTest, ResolvesLocalHostsOnly) {
  // Winsock has to be started before the system can look up a name; the tests with fakeLookup do
  // without it.
  ASSERT_EQ(0, initSockets());
  struct hostent *loopback = resolveHost("127.0.0.1");
  ASSERT_NE(nullptr, loopback);
  // The address is compared as four bytes in network order, since the zeros in it would end a text
  // comparison.
  EXPECT_EQ(0, memcmp(loopback->h_addr_list[0], "\x7F\0\0\x01", 4));
  EXPECT_NE(nullptr, resolveHost("localhost"));
}

TEST_F(SmallServicesTest, NumbersNameHostsOfTheLocalNetwork) {
  gHostLookup = fakeLookup;
  gAskedNames.clear();
  resolveHost("45");
  ASSERT_EQ(2u, gAskedNames.size());
  EXPECT_EQ("10.1.2.45", gAskedNames[1]);
  gAskedNames.clear();
  resolveHost(".7");
  EXPECT_EQ("10.1.2.7", gAskedNames.back());
  gAskedNames.clear();
  gOptions.noIpExpansion = 1;
  resolveHost("45");
  EXPECT_EQ(std::vector<std::string>({"45"}), gAskedNames);
  gAskedNames.clear();
  resolveHost("example.invalid");
  EXPECT_EQ(std::vector<std::string>({"example.invalid"}), gAskedNames);

  int flag = 0;
  // The flag makes the port appear once: the first call appends it and sets the flag, the next one
  // leaves it out. Port 0 is not shown, yet it sets the flag as well.
  EXPECT_STREQ("10.1.2.3:8080", localAddress(&flag, 8080));
  EXPECT_EQ(1, flag);
  EXPECT_STREQ("10.1.2.3", localAddress(&flag, 8080));
  flag = 0;
  EXPECT_STREQ("10.1.2.3", localAddress(&flag, 0));
  EXPECT_EQ(1, flag);
}

TEST_F(SmallServicesTest, OutputFileRegistry) {
  MessageCapture capture;
  std::string first = basetest::tempPath("coi_out1.txt"), second = basetest::tempPath("coi_out2.txt");
  // A read-only file left by an earlier run could not be removed otherwise.
  SetFileAttributesA(first.c_str(), FILE_ATTRIBUTE_NORMAL);
  remove(first.c_str());
  FILE *file = openForWrite(first.c_str(), "wb");
  ASSERT_NE(nullptr, file);
  EXPECT_EQ(file, gOutputFile.file);
  EXPECT_EQ(first, gOutputFile.name);
  // The registry holds one file. A second open still succeeds but is merely reported, and closing
  // that file must not release the first one's entry.
  FILE *other = openForWrite(second.c_str(), "wb");
  ASSERT_NE(nullptr, other);
  EXPECT_EQ("open for write on " + second + " not registered", capture.only());
  EXPECT_EQ(file, gOutputFile.file);
  EXPECT_EQ(0, closeOutputFile(other));
  EXPECT_EQ(file, gOutputFile.file);

  MessageCapture::messages().clear();
  // The check reports the open file with 9 but neither closes nor forgets it, so it can still be
  // removed below.
  EXPECT_EQ(9, checkOutputFileClosed());
  EXPECT_EQ("unexpected: file left open for write: " + first, capture.only());
  fputs("half", file);
  // The handle is closed as part of the removal, so file must not be used after this call.
  removeOutputFile();  // what Ctrl-C does with a half-written file
  EXPECT_EQ(nullptr, gOutputFile.file);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(first.c_str()));
  EXPECT_EQ(0, checkOutputFileClosed());

  coitest::writeFile(first, "old");
  SetFileAttributesA(first.c_str(), FILE_ATTRIBUTE_READONLY);
  // Opening for write succeeds although the existing file is read-only.
  file = openForWrite(first.c_str(), "wb");
  ASSERT_NE(nullptr, file);
  EXPECT_EQ(0, closeOutputFile(file));
  EXPECT_EQ(nullptr, gOutputFile.file);
  EXPECT_EQ(0, clearReadOnly(first.c_str()));
  EXPECT_FALSE(GetFileAttributesA(first.c_str()) & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(nullptr, openForWrite((first + "\\no\\such").c_str(), "wb"));
  EXPECT_EQ(9, clearReadOnly((first + ".missing").c_str()));
  remove(first.c_str());
  remove(second.c_str());

  {
    // The scope switches the deletion of output off and its end restores 1, as checked after the
    // block.
    CtrlCScope scope(0);
    EXPECT_EQ(0, gCtrlCDeletesOutput);
    // Without an output file to protect, Ctrl-C only asks the walk to stop.
    gAbortFlag = false;
    // An event other than Ctrl-C is answered with false, which passes it to the next handler. True
    // for Ctrl-C keeps Windows from ending the process.
    EXPECT_FALSE(consoleCtrlHandler(CTRL_CLOSE_EVENT));
    EXPECT_FALSE(gAbortFlag);
    EXPECT_TRUE(consoleCtrlHandler(CTRL_C_EVENT));
    EXPECT_TRUE(gAbortFlag);
    gAbortFlag = false;
  }
  EXPECT_EQ(1, gCtrlCDeletesOutput);
}

TEST_F(SmallServicesTest, ScriptParameters) {
  // The start index 1 passes over the first entry, so $1 is "a" and $2 is "b".
  char *params[] = {const_cast<char *>("skip"), const_cast<char *>("a"), const_cast<char *>("b")};
  struct Case {
    const char *text;
    const char *prefix;
    int count;
    int rc;
    const char *result;  // null: the cursor stays
  } cases[] = {
      {"\"copy $1 %1 $2 $3\"", "", 2, 0, "copy a a b "},
      {"say \\\"$2\\\"", "", 2, 0, "say \"b\""},
      {"@1-$1", "@", 1, 0, "a-$1"},
      {"plain", "", 2, 0, nullptr},
      {"$3", "", 2, 1, nullptr},
      {"\"open", "", 2, 9, nullptr},
  };
  // In the first case $1 and %1 both become "a", $2 becomes "b", and $3, beyond the count of 2,
  // becomes nothing. With the prefix @, $1 is plain text. A lone $3 gives 1 and an unclosed quote
  // 9, both leaving the cursor in place.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    strcpy(gOptions.scriptParamPrefix, c.prefix);
    StringTable table;
    std::string text = c.text;
    char *cursor = &text[0];
    EXPECT_EQ(c.rc, substituteScriptParams(&cursor, &table, params, 1, c.count));
    // After a substitution the cursor points into text kept by the table, so the table has to
    // outlive it.
    EXPECT_STREQ(c.result ? c.result : c.text, cursor);
    EXPECT_EQ(c.result ? 1 : 0, table.size());
  }
}

TEST_F(SmallServicesTest, ScriptTokens) {
  char text[] = "  \r\n#x \"a b\\\" c\" d";
  char *cursor = text;
  char last = 0;
  bool lineEnd = false;
  skipScriptBlanks(&cursor, &last, &lineEnd);
  // Blanks, line ends and the # are all passed over. last keeps the final character skipped and
  // lineEnd tells whether a line end was among them; each call sets it anew.
  EXPECT_EQ('x', *cursor);
  EXPECT_EQ('#', last);
  EXPECT_TRUE(lineEnd);
  scanScriptToken(&cursor, &last);
  EXPECT_EQ(' ', *cursor);
  skipScriptBlanks(&cursor, &last, &lineEnd);
  EXPECT_FALSE(lineEnd);
  char *start = cursor;
  scanScriptToken(&cursor, &last);
  // A quoted token runs past its blanks and the escaped quote and includes both outer quotes.
  EXPECT_EQ("\"a b\\\" c\"", std::string(start, cursor));
  EXPECT_EQ('"', last);
}
