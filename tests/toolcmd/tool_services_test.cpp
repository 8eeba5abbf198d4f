// Case-folded search, file progress, run-length packing, the small writers and checks, and
// the probes of the external programs.
#include <string>

#include "tests/toolcmd/tool_test_support.h"
#include "toolcmd/case_fold.h"
#include "toolcmd/file_progress.h"
#include "toolcmd/line_end_copy.h"
#include "toolcmd/run_length.h"
#include "toolcmd/source_generators.h"
#include "toolcmd/tool_checks.h"
#include "toolcmd/tool_probes.h"

namespace {

using tooltest::ToolTest;

// The progress test moves this clock by hand, so that a second can pass without waiting.
int64_t gFakeTick = 0;
int64_t fakeTick() { return gFakeTick; }

// Writes the variable to both places it is read from: the C runtime's own copy, which getenv uses,
// and the process environment, which started programs inherit. A null value removes it from both,
// since _putenv_s takes an empty text as a removal.
void setEnvironment(const char *name, const char *value) {
  _putenv_s(name, value ? value : "");
  SetEnvironmentVariableA(name, value);
}

// Restores an environment variable when the scope ends.
struct SavedVariable {
  std::string name, value;
  // Tells an unset variable from a set one, so that the destructor removes what was not there
  // before instead of leaving it empty.
  bool had;
  explicit SavedVariable(const char *variable) : name(variable), had(getenv(variable) != nullptr) {
    // Copied, because the text behind getenv's pointer may change with the next change of the
    // variable.
    if (had) value = getenv(variable);
  }
  ~SavedVariable() { setEnvironment(name.c_str(), had ? value.c_str() : nullptr); }
};

// What a writer put into the tool output.
template <typename Writer>
std::string toolOutputOf(const std::string &path, Writer write) {
  // The writers print to the global gToolOutput, so it points to this file while they run. It is
  // closed before the file is read back, which puts the buffered bytes on disk, and then set to
  // null so that nothing later prints to a closed file.
  gToolOutput = fopen(path.c_str(), "wb");
  write();
  fclose(gToolOutput);
  gToolOutput = nullptr;
  return tooltest::readFile(path);
}

TEST_F(ToolTest, CaseFoldedSearch) {
  const char buffer[] = "xxABCxx\xC4\xD6x";
  EXPECT_EQ(buffer + 2, findBytesFold("abc", 3, buffer, 10));
  EXPECT_EQ(buffer + 7, findBytesFold("\xE4\xF6", 2, buffer, 10)) << "Latin-1 capitals fold too";
  // The pattern has 11 bytes and the buffer 10, so there is no place where it could start.
  EXPECT_EQ(nullptr, findBytesFold("xxabcxxx\xE4\xF6x", 11, buffer, 10));
  EXPECT_EQ(nullptr, findBytesFold("abd", 3, buffer, 10));
  // A pattern exactly as long as the buffer still matches, at its only possible start. Here the
  // pattern has the capitals, so case is ignored on both sides.
  EXPECT_EQ(buffer, findBytesFold("XXABCXX\xE4\xF6X", 10, buffer, 10));
  char text[] = "MiXeD \xC9";
  foldTextInPlace(gCaseFoldTable, text);
  EXPECT_STREQ("mixed \xE9", text);
  EXPECT_EQ('x', foldChar('X'));
  // Latin-1 capitals lie 0x20 below their small letters, as C9 and E9 do. D7 lies among them, but
  // adding 0x20 would give F7, the division sign, so it has to stay as it is.
  EXPECT_EQ(0xD7, foldChar(0xD7)) << "the multiplication sign has no small letter";
}

TEST_F(ToolTest, FileProgressPaceAndName) {
  gTickSource = fakeTick;
  gFakeTick = 5000;
  FileProgress progress;
  // The name has 14 + 56 = 70 characters against a limit of 56: the tail keeps the last 56, all of
  // them b, and the dots stand for the 14 dropped.
  std::string name = std::string(14, 'a') + std::string(56, 'b');
  ASSERT_EQ(0, progress.init(name.c_str(), 56, 200));
  EXPECT_STREQ("...", progress.ellipsis());
  EXPECT_EQ(std::string(56, 'b'), progress.tail());
  EXPECT_EQ(25, progress.percent(50));
  EXPECT_FALSE(progress.due());
  gFakeTick = 6000;
  EXPECT_TRUE(progress.due());
  // A call that answers true also sets the time of the next display, so asking twice at the same
  // tick gives true only once.
  EXPECT_FALSE(progress.due()) << "the next display is a second away";
  // A total of 0 must not lead to a division by zero: it still counts as a total, and any
  // position, here 7, reads as 100 percent.
  ASSERT_EQ(0, progress.init("short", 56, 0));
  EXPECT_STREQ("", progress.ellipsis());
  EXPECT_STREQ("short", progress.tail());
  EXPECT_EQ(100, progress.percent(7));
  EXPECT_TRUE(progress.hasTotal());
}

TEST_F(ToolTest, RunLengthPackingRoundTrips) {
  int64_t length = 0;
  std::string equal(100, 'q');
  uint8_t *packed = packRunLength(reinterpret_cast<const uint8_t *>(equal.data()), 100, &length);
  // 49 x 2 bytes make 98, and the literal run brings the last 2, so 6 bytes stand for 100.
  ASSERT_EQ(6, length);
  EXPECT_EQ(std::string("\xB1qq\x02qq", 6), std::string(reinterpret_cast<char *>(packed), 6))
      << "49 repetitions of a 2-byte unit, then a literal run of 2";
  free(packed);
  std::string mixed = "header" + std::string(200, '\0') + "abcabcabcabcabc" + std::string(130, 'x') + "tail";
  // Steps of 7 leave no short repeating unit, so these 300 bytes hardly pack. The text has 655
  // bytes in all, and the 250 saved must come from the zeros, the abc units and the x run before
  // them.
  for (int i = 0; i < 300; i++) mixed += static_cast<char>(i * 7);
  packed = packRunLength(reinterpret_cast<const uint8_t *>(mixed.data()), static_cast<int64_t>(mixed.size()), &length);
  int64_t unpackedLength = 0;
  uint8_t *unpacked = unpackRunLength(packed, length, &unpackedLength);
  EXPECT_EQ(mixed, std::string(reinterpret_cast<char *>(unpacked), unpackedLength));
  EXPECT_LT(length, static_cast<int64_t>(mixed.size()) - 250) << "the runs shrink to a few bytes";
  free(unpacked);
  // A cut input ends where its data ends: never a byte read past it.
  for (int64_t cut = 0; cut < length; cut++) {
    // The input is copied to a block of its own size, so that a memory checker can notice reads
    // well past the cut. The extra byte keeps the size above zero when cut is 0, where malloc
    // might return null.
    uint8_t *copy = static_cast<uint8_t *>(malloc(cut + 1));
    memcpy(copy, packed, cut);
    unpacked = unpackRunLength(copy, cut, &unpackedLength);
    ASSERT_NE(nullptr, unpacked);
    // What comes out of a cut input must be a beginning of the original, however short. With no
    // input at all the result is still a block to free, not null.
    EXPECT_EQ(0, memcmp(unpacked, mixed.data(), unpackedLength)) << cut;
    free(unpacked);
    free(copy);
  }
  free(packed);
}

TEST_F(ToolTest, SourceGeneratorsAndSnapTargets) {
  std::string folder = tooltest::freshFolder("generators");
  const uint8_t bytes[] = {0, 1, 0xAB, 0xFF, 0x41};
  std::string c = toolOutputOf(folder + "\\c.txt", [&] { writeCSource(bytes, 5, false, "res", true); });
  // Zero stands without a prefix, the way printf's %#x prints it.
  EXPECT_EQ("#define res_BLOCK_SIZE 5\n\nstatic unsigned char res_abRawBlock[5] = {\n0,0x1,0xab,0xff,0x41,\n};\n", c);
  std::string packed = toolOutputOf(folder + "\\p.txt", [&] { writeCSource(bytes, 5, true, "res", false); });
  // Five bytes without repetition become one literal run: the count 5, then the bytes in decimal,
  // six in all.
  EXPECT_NE(std::string::npos, packed.find("res_abRawBlock[6] = {\n5,0,1,171,255,65,\n};"));
  EXPECT_NE(std::string::npos, packed.find("res_getBlock(uchar *pOut, uint nOutSize)"));
  std::string java = toolOutputOf(folder + "\\j.txt", [&] { writeJavaSource(bytes, 5, "Res", true, 4); });
  EXPECT_NE(std::string::npos, java.find("public class Res {"));
  EXPECT_NE(std::string::npos, java.find("public static int Res_BlockSize = 5;"));
  EXPECT_NE(std::string::npos, java.find("\t\"\\u0001\\uabff\",\n\t\"\\u41ff\",\n")) << java;
  MessageCapture capture;
  std::string lines = toolOutputOf(folder + "\\s.txt", [&] {
    for (int i = 0; i < 991; i++) EXPECT_EQ(i < 990 ? 0 : 9, snapTargetLine(".\\dir\\f.txt"));
  });
  EXPECT_EQ(0u, lines.find(":# dir\\f.txt\n"));
  EXPECT_EQ(991u * 13, lines.size()) << "the refused name is written first";
}

TEST_F(ToolTest, LineEndCopyKeepsEveryCharacter) {
  std::string folder = tooltest::freshFolder("line_ends");
  // Mode 2 ends lines with CR LF, mode 1 with LF, and mode 0 joins them. Mode 2 also ends a last
  // line that had no end, but an empty file has no line and stays empty. A CR before a later LF is
  // an ordinary character, as in a\rb, while in the text with CR only it ends the lines.
  struct Case {
    const char *text;
    int mode;
    const char *expected;
  } cases[] = {{"a\r\nb\nc", 2, "a\r\nb\r\nc\r\n"},  {"a\r\nb\r\n", 1, "a\nb\n"}, {"a\rb\nc\n", 1, "a\rb\nc\n"},
               {"mac\rlines\r", 1, "mac\nlines\n"}, {"x\ny", 0, "xy"},           {"", 2, ""}};
  for (const Case &c : cases) {
    std::string name = tooltest::writeFile(folder + "\\in.txt", c.text);
    gOptions.tool.lineEndMode = c.mode;
    // The out folder does not exist at first, so the copy has to create it. The rewrite in place
    // comes second because it changes the input.
    EXPECT_EQ(0, writeFileCopy(name.c_str(), (folder + "\\out\\copy.txt").c_str()));
    EXPECT_EQ(c.expected, tooltest::readFile(folder + "\\out\\copy.txt")) << c.text;
    EXPECT_EQ(0, writeFileCopy(name.c_str(), nullptr));
    EXPECT_EQ(c.expected, tooltest::readFile(name)) << "rewritten in place: " << c.text;
  }
  MessageCapture capture;
  EXPECT_EQ(9, writeFileCopy((folder + "\\missing.txt").c_str(), nullptr));
}

TEST_F(ToolTest, UnwrapJoinsLinesOfTheLongestLength) {
  std::string folder = tooltest::freshFolder("unwrap");
  std::string out = toolOutputOf(folder + "\\u.txt", [] {
    tooltest::OutputCapture console(stdout);
    // The longest line has 4 characters. The breaks after abcd and efgh go, and so does the one
    // after abc, just one short of 4, while x and the empty line keep theirs. The note goes to the
    // console, apart from the joined text.
    unwrapText("abcd\r\nefgh\nabc\nx\n\nend");
    EXPECT_EQ("[line break near 4]\n", console.text());
  });
  EXPECT_EQ("abcdefghabcx\n\nend", out);
}

TEST_F(ToolTest, HexTextAndSmallChecks) {
  unsigned char bytes[4] = {};
  EXPECT_EQ(0, hexToBytes("4142", bytes, 2));
  EXPECT_EQ(0x41, bytes[0]);
  EXPECT_EQ(0x42, bytes[1]);
  // Three digits also miss the wanted 2 bytes, yet the answer is 1: an odd count is noticed before
  // a wrong size. Code 3 covers too many digits as well as too few.
  EXPECT_EQ(1, hexToBytes("414", bytes, 2));
  EXPECT_EQ(2, hexToBytes("41zz", bytes, 2));
  EXPECT_EQ(3, hexToBytes("414243", bytes, 2));
  EXPECT_EQ(3, hexToBytes("41", bytes, 2));
  MessageCapture capture;
  EXPECT_EQ(0, checkArgCount(2, 2));
  EXPECT_EQ(9, checkArgCount(1, 2));
  EXPECT_EQ("missing arguments. type \"pxk\" without parms for help.", capture.only());
  std::string folder = tooltest::freshFolder("checks");
  EXPECT_TRUE(canWriteFile((folder + "\\probe.tmp").c_str()));
  // The check for writing must leave no file behind.
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((folder + "\\probe.tmp").c_str()));
  EXPECT_FALSE(canWriteFile((folder + "\\no\\such\\folder.tmp").c_str()));
  EXPECT_STREQ("a\\b\\c", toBackslashCopy("a/b\\c"));
  EXPECT_STREQ("a/b/c", toSlashCopy("a/b\\c"));
}

class ProbeTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    folder = tooltest::freshFolder("probes");
    temp = folder + "\\probe.txt";
    setEnvironment("PATH", (tooltest::toolsFolder() + ";" + path.value).c_str());
  }
  // These are filled when the fixture is constructed, before SetUp changes PATH, and restored when
  // it is destroyed. So path.value stays the original PATH, from which the tests build others.
  SavedVariable path{"PATH"}, zipVersion{"FAKE_ZIP_VERSION"}, unzipVersion{"FAKE_UNZIP_VERSION"}, pathExt{"PATHEXT"};
  std::string folder, temp;
};

TEST_F(ProbeTest, ZipAndUnzipVersions) {
  struct Case {
    const char *version;
    int rc;
  } zips[] = {{"3.0", 0}, {"2.31", 0}, {"2.30", 9}, {"1.9", 9}};
  for (const Case &c : zips) {
    setEnvironment("FAKE_ZIP_VERSION", c.version);
    MessageCapture capture;
    EXPECT_EQ(c.rc, probeZip(temp.c_str())) << c.version;
    // The path is set even when the version is refused, as the message needs it.
    EXPECT_EQ(tooltest::toolsFolder() + "\\zip.exe", gZipPath);
    if (c.rc) {
      EXPECT_EQ(std::string(gZipPath) + " version too old (" + c.version + ")", capture.only());
    }
  }
  std::string unzipFolder = folder + "\\un zip";
  CreateDirectoryA(unzipFolder.c_str(), nullptr);
  CopyFileA((tooltest::toolsFolder() + "\\zip.exe").c_str(), (unzipFolder + "\\unzip.exe").c_str(), FALSE);
  setEnvironment("PATH", (unzipFolder + ";" + path.value).c_str());
  Case unzips[] = {{"6.0", 0}, {"5.52", 0}, {"5.51", 9}};
  for (const Case &c : unzips) {
    setEnvironment("FAKE_UNZIP_VERSION", c.version);
    MessageCapture capture;
    EXPECT_EQ(c.rc, probeUnzip(temp.c_str())) << c.version;
    EXPECT_EQ(unzipFolder + "\\unzip.exe", gUnzipPath) << "a folder with a blank works";
  }
  MessageCapture capture;
  // PATH no longer holds the tools folder, so this expects that the machine's own PATH has no
  // zip.exe.
  EXPECT_EQ(9, probeZip(temp.c_str()));
  EXPECT_EQ("no zip.exe found within PATH.", capture.only());
}

// A program in the current folder is never taken before the one on PATH.
TEST_F(ProbeTest, TheCurrentFolderIsNotSearchedFirst) {
  CopyFileA((tooltest::toolsFolder() + "\\zip.exe").c_str(), (folder + "\\zip.exe").c_str(), FALSE);
  char saved[MAX_PATH];
  GetCurrentDirectoryA(sizeof saved, saved);
  SetCurrentDirectoryA(folder.c_str());
  setEnvironment("FAKE_ZIP_VERSION", "3.0");
  EXPECT_EQ(0, probeZip(temp.c_str()));
  EXPECT_EQ(tooltest::toolsFolder() + "\\zip.exe", gZipPath);
  // Now only the current folder holds a zip.exe, and that must count as not found. The checks here
  // do not end the test on failure, so the old folder is set again in any case.
  setEnvironment("PATH", path.value.c_str());
  MessageCapture capture;
  EXPECT_EQ(9, probeZip(temp.c_str()));
  SetCurrentDirectoryA(saved);
}

TEST_F(ProbeTest, PathExtensionsAndXcopy) {
  setEnvironment("PATHEXT", ".COM;.EXE");
  tooltest::OutputCapture console(stdout);
  EXPECT_EQ(1, findInPathExt("zip", false));
  EXPECT_EQ(0, findInPathExt("no-such-tool", false));
  // Only the hit is printed; the search that found nothing adds no line.
  EXPECT_EQ(tooltest::toolsFolder() + "\\zip.exe\n", console.text());
  EXPECT_EQ(0, probeXcopy(temp.c_str(), "XCOPY"));
  EXPECT_NE(0, gXcopyPath[0]);
  EXPECT_EQ(1, probeXcopy(temp.c_str(), "no such word in the help"));
}

TEST_F(ProbeTest, ShellCommandsKeepQuotedPaths) {
  std::string target = folder + "\\with blank\\out.txt";
  CreateDirectoryA((folder + "\\with blank").c_str(), nullptr);
  // No blank before the > because echo would write it to the file.
  EXPECT_EQ(0, runShellCommand(("echo hello>\"" + target + "\"").c_str()));
  EXPECT_EQ("hello\r\n", tooltest::readFile(target));
  setEnvironment("FAKE_ZIP_VERSION", "4.5");
  // A command that both starts and ends with a quote is the hard case: cmd may strip that outer
  // pair and tear the two paths apart.
  EXPECT_EQ(0, runShellCommand(("\"" + tooltest::toolsFolder() + "\\zip.exe\" -v >\"" + target + "\"").c_str()));
  EXPECT_NE(std::string::npos, tooltest::readFile(target).find("This is Zip 4.5"));
  EXPECT_EQ(3, runShellCommand("exit 3"));
}

}  // namespace
