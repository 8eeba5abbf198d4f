// Part-file joins with right and wrong digests and a missing part, the clipboard, and the
// small argument parsers.
#include <string>

#include "core/md5.h"
#include "tests/toolcmd/tool_test_support.h"
#include "toolcmd/clipboard_put.h"
#include "toolcmd/md5_commands.h"
#include "toolcmd/part_join.h"
#include "toolcmd/tool_checks.h"

namespace {

using tooltest::ToolTest;

// Joins real part files in a fresh folder and compares the output file, the console text and the
// messages with values the fixture computes for itself. SetUp writes three parts and builds the
// expected whole text and digest in memory, so joinPartFiles is checked against an independent
// result. The join helper returns the result code and hands back the console text, while the tests
// catch messages with a MessageCapture of their own. The clipboard and argument parser tests at
// the end use the plain ToolTest fixture and need no part files.
class JoinTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    folder = tooltest::freshFolder("join");
    base = folder + "\\data";
    // Part i holds i * 1000 copies of the letter 'a' + i, so the parts are 1000 b, 2000 c and 3000
    // d. Different sizes and letters make a swapped, dropped or repeated part show up in the
    // joined text.
    for (int i = 1; i <= 3; i++) tooltest::writeFile(base + ".part00" + std::to_string(i), std::string(i * 1000, 'a' + i));
    PXKMD5 md5;
    whole = std::string(1000, 'b') + std::string(2000, 'c') + std::string(3000, 'd');
    md5.update(whole.data(), static_cast<int64_t>(whole.size()));
    digest = digestHex(md5.digest());
    gOptions.assumeYes = 1;
  }
  int join(const char *outName, bool testOnly, const char *expected, std::string *console) {
    tooltest::OutputCapture capture(stdout);
    int rc = joinPartFiles((base + ".part001").c_str(), outName, testOnly, expected);
    *console = capture.text();
    return rc;
  }
  std::string folder, base, whole, digest;
};

TEST_F(JoinTest, PartsJoinIntoTheBaseName) {
  std::string console;
  EXPECT_EQ(0, join(nullptr, false, nullptr, &console));
  EXPECT_EQ(whole, tooltest::readFile(base));
  EXPECT_EQ(base + " created from 3 files, 6000 total bytes.\nmd5 = " + digest + "    \n", console);
  // With testOnly set the "created from" line is absent, and the matching digest adds the verify
  // mark to the digest line.
  EXPECT_EQ(0, join(nullptr, true, digest.c_str(), &console));
  EXPECT_EQ("md5 = " + digest + "   [verify] - OK\n", console);
  MessageCapture capture;
  EXPECT_EQ(1, join(nullptr, true, "00000000000000000000000000000000", &console));
  EXPECT_EQ("checksum mismatch - re-read of output files failed.", capture.only());
}

TEST_F(JoinTest, AMissingPartInTheMiddleEndsTheJoinAndIsNamed) {
  // Part 3 is still there, so an output of just the 1000 b shows that the join stops at the gap
  // instead of stepping over it. The short file is still written although the result is 1.
  DeleteFileA((base + ".part002").c_str());
  std::string out = folder + "\\joined.bin";
  MessageCapture capture;
  std::string console;
  EXPECT_EQ(1, join(out.c_str(), false, nullptr, &console));
  EXPECT_EQ("part file missing: " + base + ".part002 - the join ends before it, later parts are left out", capture.only());
  EXPECT_EQ(std::string(1000, 'b'), tooltest::readFile(out));
  EXPECT_NE(std::string::npos, console.find("created from 1 files")) << console;
}

TEST_F(JoinTest, ALaterPartJoinsTheSetFromItsFirst) {
  MessageCapture capture;
  EXPECT_EQ(0, joinPartFiles((base + ".part002").c_str(), nullptr, false, nullptr));
  EXPECT_EQ(whole, tooltest::readFile(base));
  EXPECT_EQ(base + ".part002 is not the first part: the set is joined from " + base + ".part001", capture.only());
  DeleteFileA((base + ".part001").c_str());
  // The first join has created the base file, so it must go too, or the last check would find that
  // old output.
  DeleteFileA(base.c_str());
  capture.messages().clear();
  EXPECT_EQ(9, joinPartFiles((base + ".part002").c_str(), nullptr, false, nullptr));
  EXPECT_EQ(base + ".part002 is not the first part and " + base + ".part001 is missing: nothing to join", capture.only());
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(base.c_str()));
}

TEST_F(JoinTest, PartNamesAreChecked) {
  MessageCapture capture;
  EXPECT_EQ(3, parsePartSuffix(".part001"));
  EXPECT_EQ(0, parsePartSuffix(".txt"));
  // Both refused suffixes give 0, but just the one that starts like a part name prints a message.
  EXPECT_EQ(0, parsePartSuffix(".part1a"));
  EXPECT_EQ("non-digit character 'a' is not allowed", capture.only());
  capture.messages().clear();
  EXPECT_EQ(9, joinPartFiles((folder + "\\data.part1a").c_str(), nullptr, true, nullptr));
  EXPECT_EQ("expecting input filename ending like .part1, .part001 etc.", capture.messages().back().text);
  EXPECT_EQ(9, joinPartFiles((folder + "\\none.part1").c_str(), nullptr, true, nullptr));
  EXPECT_EQ("first input file not found: " + folder + "\\none.part1", capture.messages().back().text);
}

TEST_F(ToolTest, ClipboardTakesTheText) {
  ASSERT_EQ(0, putClipboardText("clipboard text from the tool"));
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE data = GetClipboardData(CF_TEXT);
  // The handle belongs to the clipboard: it is locked, copied and unlocked but not freed here, and
  // the copy is taken before CloseClipboard.
  std::string text = data ? static_cast<const char *>(GlobalLock(data)) : "";
  if (data) GlobalUnlock(data);
  CloseClipboard();
  EXPECT_EQ("clipboard text from the tool", text);
}

TEST_F(ToolTest, SmallArgumentParsers) {
  for (const char *help : {"-h", "-help", "-?", "/?", "/help"}) EXPECT_TRUE(isHelpOption(help)) << help;
  EXPECT_FALSE(isHelpOption("-HELP"));
  // The entries cover a value after "=", a value in the next argument, a plus sign in place of the
  // minus, a longer option with the same beginning, and an option with nothing after it.
  const char *arguments[] = {"-to=x", "-to", "y", "+to=z", "-tofile", "-to"};
  char **args = const_cast<char **>(arguments);
  const char *value = nullptr;
  int index = 0;
  EXPECT_TRUE(getOptionValue(args, 6, &index, "-to", &value));
  EXPECT_STREQ("x", value);
  index = 1;
  EXPECT_TRUE(getOptionValue(args, 6, &index, "-to", &value));
  EXPECT_STREQ("y", value);
  // The index moves from 1 to 2, onto the value, so a caller's loop does not read "y" as an
  // argument of its own.
  EXPECT_EQ(2, index);
  index = 3;
  EXPECT_TRUE(getOptionValue(args, 6, &index, "-to", &value));
  EXPECT_STREQ("z", value);
  index = 4;
  EXPECT_FALSE(getOptionValue(args, 6, &index, "-to", &value));
  MessageCapture capture;
  index = 5;
  // Index 5 is the last of 6 entries. The result is false just as for "-tofile", so the message is
  // what tells a missing value from an option that does not match.
  EXPECT_FALSE(getOptionValue(args, 6, &index, "-to", &value));
  EXPECT_EQ("missing parameter after option -to", capture.only());
}

}  // namespace
