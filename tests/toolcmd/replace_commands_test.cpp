// The replace commands, streaming and in memory, on the same inputs; the pattern lists; and
// the self-test through the console tool.
#include <string>

#include "core/coi.h"
#include "core/general_options.h"
#include "tests/toolcmd/tool_test_support.h"
#include "toolcmd/replace_command_line.h"
#include "toolcmd/replace_commands.h"

namespace {

using tooltest::ToolTest;

// Runs texts through the streaming and the in-memory replace and compares the files they leave
// behind. The patterns live in the global gReplacePatterns, so the fixture empties it before and
// after each test, and add fills it. The replaced helper writes the text to a file, runs one form
// on it and reads the file back. Limits, target name and options are globals as well, and the
// tests that change the memory limit or the target set them again before they end. The last tests
// load pattern lists, run the whole command line and start the self-test on a copy of the console
// tool.
class ReplaceTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    gReplacePatterns.clear();
    folder = tooltest::freshFolder("replace");
    gOptions.quiet = 1;
  }
  void TearDown() override {
    gReplacePatterns.clear();
    ToolTest::TearDown();
  }
  // Lengths are passed along with the data, so a pattern may hold bytes of any value. A failed
  // ASSERT in this helper ends the helper but not the test that called it.
  void add(const std::string &from, const std::string &to, bool binary = false) {
    ASSERT_EQ(0, gReplacePatterns.add(from.data(), static_cast<int>(from.size()), to.data(), static_cast<int>(to.size()),
                                      binary));
  }
  // The file's text after the replace form (code 21 streaming, 22 in memory), and the result.
  std::string replaced(const std::string &text, int code, int *rc = nullptr) {
    // The name follows from the code, r21.txt or r22.txt, and the tests build their expected
    // messages from it. Each call overwrites the file of the call before.
    std::string name = tooltest::writeFile(folder + "\\r" + std::to_string(code) + ".txt", text);
    Coi *item = new Coi(name.c_str(), nullptr);
    int result = code == 21 ? replaceInFileStream(item) : replaceInMemory(item);
    Coi::destroy(item);
    if (rc) *rc = result;
    return tooltest::readFile(name);
  }
  std::string folder;
};

TEST_F(ReplaceTest, StreamingAndInMemoryAgree) {
  std::string text;
  // Each i divisible by 7 adds 7 bytes and the others add 11, which gives 312856 bytes. The text
  // must reach past two windows and 5000 bytes, because string::replace throws when its position
  // lies beyond the end; check this when kReplaceWindow grows.
  for (int i = 0; i < 30000; i++) text += (i % 7 ? "Alpha beta " : "gamma\r\n");
  // The three bytes before the border become "NEE" and the three after it "DLE", so neither window
  // holds the whole word. The lower case needle further on is a hit too, as the search ignores
  // case here.
  text.replace(kReplaceWindow - 3, 6, "NEEDLE");  // across the first window's border
  text.replace(2 * kReplaceWindow + 5000, 6, "needle");
  add("NEEDLE", "pin!!!");
  add("alpha", "ALPHA");
  // The three pairs have equal lengths, 6 and 6, 5 and 5, 2 and 2. The streaming form demands
  // this, and it is why the size is the same afterwards.
  add(std::string("\r\n", 2), "|\n", true);
  std::string streamed = replaced(text, 21), inMemory = replaced(text, 22);
  EXPECT_EQ(streamed, inMemory);
  EXPECT_EQ(2u, [&] {
    size_t n = 0;
    for (size_t at = streamed.find("pin!!!"); at != std::string::npos; at = streamed.find("pin!!!", at + 1)) n++;
    return n;
  }()) << "the hit across the border is replaced once";
  EXPECT_EQ(std::string::npos, streamed.find("Alpha"));
  EXPECT_EQ(std::string::npos, streamed.find("\r\n"));
  EXPECT_EQ(text.size(), streamed.size());
  // One changed file is counted for each of the two forms.
  EXPECT_EQ(2, gOptions.tool.filesChanged);
}

TEST_F(ReplaceTest, InMemoryPatternsSeeTheTextOfEarlierOnes) {
  add("ab", "c");
  add("c", "ccc");
  // The first pattern turns "xabx c" into "xcx c", and the second then replaces both c, the new
  // one included. The c within an inserted "ccc" are not searched again.
  EXPECT_EQ("xcccx ccc", replaced("xabx c", 22));
  gReplacePatterns.clear();
  add("a", "");
  add("xy", "longer text");
  // An empty destination deletes the hit: "xay xy" becomes "xy xy", and then both words match the
  // second pattern.
  EXPECT_EQ("longer text longer text", replaced("xay xy", 22));
}

TEST_F(ReplaceTest, SimulationFirstHitAndEmptyFiles) {
  add("o", "0");
  gOptions.simulate = 1;
  gOptions.quiet = 0;
  tooltest::OutputCapture console(stdout);
  EXPECT_EQ("foo boo", replaced("foo boo", 21));
  EXPECT_EQ("foo boo", replaced("foo boo", 22));
  std::string out = console.text();
  // Simulation counts the four o of "foo boo" but leaves the file alone. The fixture's quiet
  // option has to be off for this output.
  EXPECT_NE(std::string::npos, out.find(" : 4 hits \r")) << out;
  // A name longer than 56 characters is shown by its last 56, after "...".
  std::string name = folder + "\\r21.txt";
  std::string shown = name.size() > 56 ? "..." + name.substr(name.size() - 56) : name;
  EXPECT_NE(std::string::npos, out.find("[004/1/0] " + shown + "\n")) << out;
  gOptions.simulate = 0;
  gOptions.quiet = 1;
  gOptions.firstHit = 1;
  EXPECT_EQ("f0o boo", replaced("foo boo", 21));
  EXPECT_EQ("f0o boo", replaced("foo boo", 22));
  gOptions.firstHit = 0;
  MessageCapture capture;
  // The start value -1 makes sure that the 0 comes from the call: an empty file is skipped with a
  // message, not treated as an error.
  int rc = -1;
  EXPECT_EQ("", replaced("", 21, &rc));
  EXPECT_EQ(0, rc);
  EXPECT_EQ("empty file: " + folder + "\\r21.txt - skipping", capture.only());
}

TEST_F(ReplaceTest, HitsShownSideBySide) {
  add("needle", "pin!!!");
  gOptions.tool.replaceShowHits = 1;
  gOptions.tool.replaceContext = 2;
  gCommandChain.collectText = 1;
  // The file now holds "a pin!!! b". Putting "needle" back over the six characters at offset 2
  // must give the input again.
  EXPECT_EQ("a needle b", replaced("a needle b", 21).replace(2, 6, "needle"));
  std::vector<std::string> lines = tooltest::chainLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(folder + "\\r21.txt : change at offset 0x2", lines[0]);
  EXPECT_NE(std::string::npos, lines[1].find("a needle a pin!!!")) << lines[1];
  // The hex column holds the ASCII codes of "a pin!!!", the two context bytes and the new text, in
  // groups of four bytes.
  EXPECT_NE(std::string::npos, lines[1].find(">61207069 6E212121<")) << lines[1];
}

TEST_F(ReplaceTest, NotFoundPatternsAreListed) {
  add("zz", "yy");
  // These two bytes are not readable text, so the list shows the pattern in hex with a binary
  // mark, while "zz" is shown as it is.
  add(std::string("\x01\xff", 2), "ab", true);
  gOptions.quiet = 0;
  gOptions.verbose = 1;
  tooltest::OutputCapture console(stdout);
  EXPECT_EQ("text", replaced("text", 22));
  std::string out = console.text();
  EXPECT_NE(std::string::npos, out.find(" : pattern not found: zz\n")) << out;
  EXPECT_NE(std::string::npos, out.find(" : pattern not found: 01FF [binary]\n")) << out;
  EXPECT_NE(std::string::npos, out.find("[000/0/2] ")) << out;
}

TEST_F(ReplaceTest, LimitsAreCheckedBeforeAnythingIsWritten) {
  add("a", std::string(100, 'b'));
  // Twenty a, each growing to 100 b, need 2000 bytes, which is over this limit of 1000. The
  // message counts in whole megabytes and so reports 0.
  gMemLimit = 1000;
  MessageCapture capture;
  int rc = 0;
  EXPECT_EQ("aaaaaaaaaaaaaaaaaaaa", replaced("aaaaaaaaaaaaaaaaaaaa", 22, &rc));
  EXPECT_EQ(9, rc);
  EXPECT_EQ("memory limit exceeded: " + folder + "\\r22.txt requires 0 mbytes for processing", capture.messages()[0].text);
  // 300 * 1024 * 1024 bytes. The limit is global, so the small value must not stay for the calls
  // that follow.
  gMemLimit = 314572800;
  capture.messages().clear();
  EXPECT_EQ("ab", replaced("ab", 21, &rc)) << "lengths differ: not for streaming";
  EXPECT_EQ(9, rc);
  gReplacePatterns.clear();
  // Both sides have the same length on purpose, so the refusal comes from the pattern size and not
  // from the rule on equal lengths.
  add(std::string(kMaxStreamPattern + 1, 'x'), std::string(kMaxStreamPattern + 1, 'y'));
  replaced("ab", 21, &rc);
  EXPECT_EQ(9, rc);
  EXPECT_NE(std::string::npos, capture.messages().back().text.find("too long for streaming replace"));
}

// The rewrite cannot put its new file in place while another program holds the target open:
// the failure leaves the file and a "-to" target whole, and no temporary file behind.
TEST_F(ReplaceTest, AFailedRewriteLeavesTheFileWhole) {
  add("a", "abc");
  std::string target = tooltest::writeFile(folder + "\\target.txt", "precious");
  // The first round rewrites the file itself, the second writes to a "-to" target. The cast gives
  // both list entries one type; with a bare nullptr the loop would not compile.
  for (const char *to : {static_cast<const char *>(nullptr), target.c_str()}) {
    std::string name = tooltest::writeFile(folder + "\\r22.txt", "a a a");
    // The share mode leaves out FILE_SHARE_DELETE, so Windows refuses to rename over or delete the
    // file while this handle is open. Writing is shared because replaced first writes its input
    // into the same file.
    HANDLE held = CreateFileA(to ? to : name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    gReplaceTarget = to;
    MessageCapture capture;
    int rc = 0;
    EXPECT_EQ("a a a", replaced("a a a", 22, &rc));
    // The handle and the target name are given back before the checks, so the next round can write
    // its files again.
    CloseHandle(held);
    gReplaceTarget = nullptr;
    EXPECT_EQ(1, rc);
    EXPECT_EQ("precious", tooltest::readFile(target));
    EXPECT_NE(std::string::npos, capture.only().find("the file stays as it was")) << capture.only();
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((folder + "\\*.tmp").c_str(), &entry);
    EXPECT_EQ(INVALID_HANDLE_VALUE, search) << "no temporary file is left";
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
  }
}

TEST_F(ReplaceTest, PatternListsAndTheCommandLine) {
  // A line with a colon switches the kind of pattern, the first character of an entry is its
  // delimiter, and blank lines are skipped. In the binary part the hex digits 41 stand for "A" and
  // 4243 for "BC".
  std::string list = tooltest::writeFile(folder + "\\list.txt", ":text\n/foo/bar/\n\n:binary\n_41_4243_\n");
  ASSERT_EQ(0, loadReplaceList(list.c_str()));
  ASSERT_EQ(2, gReplacePatterns.count);
  // The string is built from the stored length, so the check does not depend on a closing zero.
  EXPECT_EQ(std::string("BC"), std::string(gReplacePatterns.destinations[1], gReplacePatterns.destinationLengths[1]));
  EXPECT_EQ(kPatternBinary, gReplacePatterns.flags[1]);
  gReplacePatterns.clear();
  std::string source = tooltest::writeFile(folder + "\\src.txt", "foo A\n");
  std::string target = folder + "\\out.txt";
  const char *arguments[] = {"-yes", "-bylist", list.c_str(), source.c_str(), "-to", target.c_str()};
  EXPECT_EQ(0, runReplaceCommand(6, const_cast<char **>(arguments)));
  // Both kinds of pattern take part: foo becomes bar by the text entry, and A becomes BC by the
  // binary one.
  EXPECT_EQ("bar BC\n", tooltest::readFile(target));
  EXPECT_EQ("foo A\n", tooltest::readFile(source));
  MessageCapture capture;
  gReplacePatterns.clear();
  // One hex digit is not a whole byte, and ":other" names no known kind, so both lists are
  // refused.
  EXPECT_EQ(9, loadReplaceList(tooltest::writeFile(folder + "\\bad.txt", ":binary\n/4/41/\n").c_str()));
  EXPECT_EQ(9, loadReplaceList(tooltest::writeFile(folder + "\\bad.txt", ":other\n").c_str()));
  // The flag is global; it is cleared so that a stop raised by the refused lists cannot reach a
  // later test.
  gWalkStopped = 0;
}

TEST_F(ReplaceTest, SelfTestThroughTheConsoleTool) {
  const char *tool = getenv("TARNWELL_PXK");
  ASSERT_NE(nullptr, tool);
  // The variable must hold the tool's path with forward slashes. The prefix and the loop turn it
  // into a Windows path; under Wine, drive Z: is the Unix root by default.
  std::string source = std::string("Z:") + tool;
  for (char &c : source)
    if (c == '/') c = '\\';
  ASSERT_TRUE(CopyFileA(source.c_str(), (folder + "\\pxk.exe").c_str(), FALSE));
  char saved[MAX_PATH];
  GetCurrentDirectoryA(sizeof saved, saved);
  // The self-test works below the current directory, as its tmp folder shows. The directory
  // belongs to the whole process, so it is put back before the results are checked.
  SetCurrentDirectoryA(folder.c_str());
  tooltest::OutputCapture console(stdout);
  int rc = replaceSelfTest(1);
  std::string out = console.text();
  SetCurrentDirectoryA(saved);
  EXPECT_EQ(0, rc) << out;
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((folder + "\\tmp\\rep001dst2.dat").c_str()));
}

}  // namespace
