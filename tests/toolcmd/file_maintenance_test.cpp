// Tab scan, detab and entab, delete, name fixing, the version search and the hex dumps.
#include <algorithm>
#include <string>

#include "core/coi.h"
#include "tests/toolcmd/tool_test_support.h"
#include "toolcmd/delete_command.h"
#include "toolcmd/hex_dump.h"
#include "toolcmd/line_end_copy.h"
#include "toolcmd/name_fix.h"
#include "toolcmd/tab_commands.h"
#include "toolcmd/tool_checks.h"
#include "toolcmd/version_search.h"

namespace {

using tooltest::ToolTest;

// The base SetUp runs first and the folder is taken after it. Tests set global options by plain
// assignment, so an option stays in force for the rest of its test unless a line sets it back.
class MaintenanceTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    folder = tooltest::freshFolder("maintenance");
  }
  // The returned path is what the tests hand to the commands. A name may hold a subfolder, but
  // that folder has to be created beforehand. Text that contains zero bytes needs a std::string
  // built with an explicit length.
  std::string file(const char *name, const std::string &text) { return tooltest::writeFile(folder + "\\" + name, text); }
  std::string folder;
};

TEST_F(MaintenanceTest, DetabAndEntabTables) {
  // A tab fills up to the next multiple of the tab size: at size 4, the tab after "a" stands in
  // column 1 and becomes three spaces, the one after "abcd" a full four. A lone \r takes a column
  // and does not start a new line, so in "a\rb\tc" the tab stands in column 3 and becomes one
  // space.
  struct Case {
    int tabSize;
    const char *text, *detabbed;
  } detabs[] = {{4, "a\tb\n", "a   b\n"},           {4, "abcd\tx\n", "abcd    x\n"},
                {8, "\tx\r\ny", "        x\r\ny"},  {4, "a\rb\tc\r\n", "a\rb c\r\n"},
                {2, "\t\t\n\t", "    \n  "}};
  // Without this the files would stay as they are, as the next test shows.
  gOptions.assumeYes = 1;
  gOptions.quiet = 1;
  for (const Case &c : detabs) {
    gOptions.tool.toolTabSize = c.tabSize;
    std::string name = file("d.txt", c.text);
    // With a null second argument the result goes back into the same file, which is why the next
    // line reads it under the same name.
    EXPECT_EQ(0, detabFile(name.c_str(), nullptr));
    EXPECT_EQ(c.detabbed, tooltest::readFile(name)) << c.text;
  }
  // Spaces become a tab only where they reach a tab stop. The single space in "abc x" ends at
  // column 4 and is replaced, the one in "a b" ends at column 2 and stays. In "a\rb  c" the first
  // space reaches column 4 and the second is left over, giving "\t c".
  struct EntabCase {
    const char *text, *entabbed;
  } entabs[] = {{"    x\n", "\tx\n"},        {"a b\r\n", "a b\r\n"},      {"abc x\n", "abc\tx\n"},
                {"\t    x\n", "\t\tx\n"},    {"ab\t  x\n", "ab\t  x\n"},   {"a\rb  c\n", "a\rb\t c\n"},
                {"        ", "\t\t"}};
  gOptions.tool.toolTabSize = 4;
  for (const EntabCase &c : entabs) {
    std::string name = file("e.txt", c.text);
    // A new capture per case keeps the outputs apart. The name line is expected although quiet is
    // still set from the first half.
    tooltest::OutputCapture console(stdout);
    EXPECT_EQ(0, entabFile(name.c_str(), nullptr));
    EXPECT_EQ("entab: " + name + "\n", console.text());
    EXPECT_EQ(c.entabbed, tooltest::readFile(name)) << c.text;
  }
}

TEST_F(MaintenanceTest, DetabReportsWithoutYesAndRefusesZeroBytes) {
  std::string name = file("t.txt", "a\tb\n");
  gOptions.tool.tabListOnly = 1;
  tooltest::OutputCapture console(stdout);
  EXPECT_EQ(0, detabFile(name.c_str(), nullptr));
  EXPECT_EQ("list of files containing tabs:\n" + name + "\n", console.text());
  EXPECT_EQ("a\tb\n", tooltest::readFile(name)) << "listed only";
  // With list mode off, only the missing assumeYes can keep the second call from changing the
  // file.
  gOptions.tool.tabListOnly = 0;
  EXPECT_EQ(0, detabFile(name.c_str(), nullptr));
  EXPECT_EQ("a\tb\n", tooltest::readFile(name)) << "nothing changes without -yes";
  MessageCapture capture;
  // The length 4 is needed: built from the bare literal, the string would end before the zero byte
  // and the file would be plain text.
  EXPECT_EQ(5, detabFile(file("z.txt", std::string("a\t\0b", 4)).c_str(), nullptr));
  EXPECT_EQ("skip: " + folder + "\\z.txt - text contains null byte(s)", capture.only());
  // An empty file gives the same result 5 as one with a zero byte. The message was checked before
  // this call, because only() looks at what has been captured so far.
  EXPECT_EQ(5, detabFile(file("empty.txt", "").c_str(), nullptr));
}

// The text commands read a file in pieces: a binary byte is seen wherever it lies, and a
// UTF-16 mark only at the file's start.
TEST_F(MaintenanceTest, BinaryBytesAreSeenInEveryPiece) {
  std::string text;
  for (int i = 0; text.size() < 300000; i++) text += "\tline " + std::to_string(i) + "\r\n";
  // The text is larger than four pieces of 65536 bytes. The mark at offset 70001 lies in the
  // second such piece and must not count, while the 0x01 at offset 150000 lies in the third and
  // must. The last case puts its zero byte at the very end.
  struct Case {
    std::string content;
    bool binary;
  } cases[] = {{text, false},
               {"\xFF\xFE" + text, true},
               {text.substr(0, 70001) + "\xFF\xFE" + text, false},
               {text.substr(0, 150000) + "\x01" + text, true},
               {text + std::string(1, '\0'), true}};
  gOptions.assumeYes = 1;
  gOptions.quiet = 1;
  gOptions.tool.lineEndMode = 1;
  MessageCapture capture;
  for (const Case &c : cases) {
    // Pieces of one byte split the two-byte mark over two add calls, so the scan has to carry its
    // state from piece to piece. The answer may not depend on the piece size.
    for (size_t piece : {size_t(1), size_t(3), size_t(1) << 16}) {
      ContentScan scan;
      for (size_t at = 0; at < c.content.size(); at += piece)
        scan.add(c.content.data() + at, static_cast<int64_t>(std::min(piece, c.content.size() - at)));
      EXPECT_EQ(c.binary, scan.binary) << c.content.size() << " bytes in pieces of " << piece;
      // The zero flag is separate from the binary one: the UTF-16 mark and the 0x01 byte make
      // content binary without setting it.
      EXPECT_EQ(c.content.find('\0') != std::string::npos, scan.zero);
    }
    if (!c.binary) continue;
    // The file is written anew for each command, so one command's result cannot hide behind
    // another's. As assumeYes is set, a file left unchanged was refused for its content.
    for (int (*command)(const char *, const char *) : {detabFile, entabFile, writeFileCopy}) {
      std::string name = file("b.txt", c.content);
      EXPECT_EQ(5, command(name.c_str(), nullptr));
      // Comparing inside EXPECT_TRUE keeps a failure from printing several hundred thousand bytes.
      EXPECT_TRUE(c.content == tooltest::readFile(name)) << "left alone";
    }
  }
}

TEST_F(MaintenanceTest, TabScanGuessesTheIndentation) {
  // The leading spaces grow 4, 8, 12, which gives the guess of 4. The last line holds the tab that
  // makes this a file with tabs; plain.txt has none, so the count below stays at 1.
  std::string indented = file("four.txt", "a\n    b\n        c\n            d\n\tx\n");
  file("plain.txt", "no tabs\n");
  gOptions.tool.tabScanAll = 1;
  gOptions.verbose = 1;
  std::string out = walkOutput("-dir " + folder, 25);
  EXPECT_NE(std::string::npos, out.find("indent 4: " + indented + "\n")) << out;
  EXPECT_EQ(1, gOptions.tool.tabFiles);
  gOptions.verbose = 0;
  gOptions.tool.tabScanWanted = 4;
  EXPECT_EQ(indented + "\n", walkOutput("-dir " + folder, 25)) << "only the files of the wanted width";
  gOptions.tool.tabScanWanted = 0;
  // Clears the count left by the earlier walks before the one whose output must begin with the
  // heading.
  gOptions.tool.tabFiles = 0;
  EXPECT_EQ("list of files containing tabs:\n" + indented + "\n", walkOutput("-dir " + folder, 25));
}

TEST_F(MaintenanceTest, DeleteSimulatedAndForReal) {
  CreateDirectoryA((folder + "\\sub").c_str(), nullptr);
  std::string a = file("a.txt", "a"), b = file("sub\\b.txt", "b");
  // The read-only mark lets the real run show that it also removes write-protected files and says
  // so. The simulated line for the same file ends right after the name.
  SetFileAttributesA(b.c_str(), FILE_ATTRIBUTE_READONLY);
  gOptions.simulate = 1;
  gOptions.withDirs = 1;
  std::string out = walkOutput("-dir " + folder, 27);
  EXPECT_NE(std::string::npos, out.find("DEL : " + b + "\n"));
  EXPECT_NE(std::string::npos, out.find("DEL : " + folder + "\\sub\n")) << out;
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(b.c_str())) << "nothing removed under -sim";
  gOptions.simulate = 0;
  // The simulated walk shares this counter, so it is cleared before the real one.
  gOptions.tool.deletedFiles = 0;
  out = walkOutput("-dir " + folder, 27);
  EXPECT_NE(std::string::npos, out.find("DEL : " + b + "   (was write protected)\n")) << out;
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(b.c_str()));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((folder + "\\sub").c_str()));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(folder.c_str())) << "the emptied root too";
  // Only a.txt and b.txt count here, not the two removed folders. protectedFiles is not cleared
  // between the walks, so its value of 1 also shows that the simulation adds nothing to it.
  EXPECT_EQ(2, gOptions.tool.deletedFiles);
  EXPECT_EQ(1, gOptions.tool.protectedFiles);
}

// Wine opens only what a link points to, so the link cannot be removed on its own and stays
// here with a message; what matters is that nothing behind it is deleted.
TEST_F(ToolTest, DeleteNeverFollowsAFolderLink) {
  std::string links = basetest::tempPath("delete_links");
  std::string tree = links + "\\tree";
  DWORD linkAttributes = GetFileAttributesA((tree + "\\link").c_str());
  // Both assertions stop the test before anything is deleted. Without a real link in the tree, the
  // check on kept.txt would pass and prove nothing.
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, linkAttributes) << "made by the test fixture";
  ASSERT_TRUE(linkAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
  gOptions.withDirs = 1;
  MessageCapture capture;
  std::string out = walkOutput("-dir " + tree, 27);
  EXPECT_EQ("keep\n", tooltest::readFile(links + "\\target\\kept.txt")) << out;
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((tree + "\\own.txt").c_str()));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((tree + "\\sub").c_str()));
  EXPECT_EQ(std::string::npos, out.find("kept.txt"));
}

TEST_F(MaintenanceTest, NameFixer) {
  // Lower-case mode drops the space and the hyphen as well as the capitals; the other mode turns
  // the space into an underscore and keeps the case. A null fixed name means that nothing is
  // renamed or printed.
  struct Case {
    bool lower;
    const char *name, *fixed;
  } cases[] = {{true, "My File-1.TXT", "myfile1.txt"}, {false, "My File.txt", "My_File.txt"}, {false, "plain.txt", nullptr}};
  gOptions.assumeYes = 1;
  for (const Case &c : cases) {
    gOptions.tool.fixLowerCase = c.lower;
    std::string name = file(c.name, "x");
    tooltest::OutputCapture console(stdout);
    EXPECT_EQ(0, fixFileName(name.c_str()));
    std::string fixed = folder + "\\" + (c.fixed ? c.fixed : c.name);
    EXPECT_EQ(c.fixed ? name + " -> " + fixed + "\n" : "", console.text());
    EXPECT_EQ("x", tooltest::readFile(fixed));
  }
}

TEST_F(MaintenanceTest, VersionSearch) {
  // A record runs from "$version:" to the closing "$", wherever it lies in the file. The number is
  // vernum and fix joined by a dot, and an empty fix drops the dot. In a whole record, absent
  // fields still keep their tabs. A record without vernum gives 9, no record at all gives 1.
  struct Case {
    std::string content;
    bool numberOnly;
    int rc;
    std::string printed;  // after the file name for a whole record
  } cases[] = {{std::string("\x01\x02") + " $version:name=tool,vernum=2.1,fix=b,title=T$ rest", true, 0, "2.1.b\n"},
               {"$version:vernum=2.1,fix=$", true, 0, "2.1\n"},
               {"$version:name=tool,vernum=3,os=w$", false, 0, "\ttool\t\tw\t3\t\t\t\t\n"},
               {"$version:name=x$", true, 9, ""},
               {"no record", false, 1, ""}};
  int i = 0;
  for (const Case &c : cases) {
    std::string name = file(("v" + std::to_string(i++) + ".bin").c_str(), c.content);
    Coi *item = new Coi(name.c_str(), nullptr);
    gOptions.tool.versionNumberOnly = c.numberOnly;
    MessageCapture capture;
    tooltest::OutputCapture console(stdout);
    EXPECT_EQ(c.rc, findVersion(item)) << c.content;
    // The file name is expected only before a whole record; a search that finds nothing must print
    // nothing, not even the name.
    std::string expected = c.printed.empty() || c.numberOnly ? c.printed : name + c.printed;
    EXPECT_EQ(expected, console.text()) << c.content;
    Coi::destroy(item);
  }
}

TEST_F(MaintenanceTest, HexDumpLayouts) {
  std::string name = file("h.bin", "AB\n");
  tooltest::OutputCapture classic(stdout);
  EXPECT_EQ(0, hexDumpFile(name.c_str(), nullptr, 0));
  std::string out = classic.text();
  // Skips the heading line. The columns checked below are fixed: the text starts at 39 and the
  // offset at 56 even though this line holds only three bytes.
  std::string line = out.substr(out.find('\n') + 1);
  EXPECT_EQ(name + " :\n", out.substr(0, name.size() + 3));
  EXPECT_EQ(" >41420A<", line.substr(0, 9));
  EXPECT_EQ("AB.", line.substr(39, 3));
  EXPECT_EQ("00000000", line.substr(56, 8));
  EXPECT_EQ(77u, line.size());
  // Comma flag 1 drops the last comma in mode 2, and flag 2 does so in mode 3. With noFileNames
  // set the heading is gone, so the whole output can be compared.
  struct Case {
    int mode, commas;
    const char *out;
  } cases[] = {{1, 0, "41420A\n"}, {2, 0, "0x41,0x42,0x0A,\n"}, {2, 1, "0x41,0x42,0x0A\n"}, {3, 2, "65,66,10\n"},
               {4, 0, "AB\n"}};
  gOptions.noFileNames = 1;
  for (const Case &c : cases) {
    gOptions.tool.hexMode = c.mode;
    gOptions.tool.hexCommaFlags = c.commas;
    tooltest::OutputCapture console(stdout);
    EXPECT_EQ(0, hexDumpFile(name.c_str(), nullptr, 0));
    EXPECT_EQ(c.out, console.text()) << c.mode;
  }
  gOptions.tool.hexMode = 4;
  tooltest::OutputCapture binary(stdout);
  // Here the bytes come from memory and the name is only a label. Text mode prints up to the first
  // zero byte and counts the rest including it: 5 - 2 = 3.
  hexDumpFile("memory", "ab\0cd", 5);
  EXPECT_EQ("ab [binary, skipping 3 bytes]\n", binary.text());
  gOptions.tool.hexMode = 1;
  gOptions.tool.hexLineBytes = 2;
  // Start 1 and length 1 cut "B" out of "AB\n", hence the single 42.
  gOptions.tool.hexStart = 1;
  gOptions.tool.hexLength = 1;
  tooltest::OutputCapture window(stdout);
  hexDumpFile(name.c_str(), nullptr, 0);
  EXPECT_EQ("42\n", window.text());
  MessageCapture capture;
  EXPECT_EQ(1, hexDumpFile((folder + "\\none").c_str(), nullptr, 0));
}

TEST_F(MaintenanceTest, HexComparisonMarksTheDifferences) {
  gCommandChain.collectText = 1;
  // Both arrays also hold the terminating zero, which the length 10 passed below leaves out. Eight
  // bytes go on a line, so ten give two lines, the second at 0x100 + 8.
  const uint8_t before[] = "abcdefghij", after[] = "abXdefghiZ";
  hexCompareLines(before, after, 10, 0x100);
  std::vector<std::string> lines = tooltest::chainLines();
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ(">61626364 65666768< abcdefgh abXdefgh >61625864 65666768< 00000100", lines[0]);
  std::string marks = tooltest::chainAttributes(0);
  // The third byte differs and is marked in four places: its left digits at 5 and 6, its left
  // character at 22, its right character at 31 and its right digits at 43 and 44.
  EXPECT_EQ("ee", marks.substr(5, 2));
  EXPECT_EQ('e', marks[22]);
  EXPECT_EQ('e', marks[31]);
  EXPECT_EQ("ee", marks.substr(43, 2));
  EXPECT_EQ(0u, lines[1].find(">696A")) << lines[1];
  EXPECT_EQ("00000108", lines[1].substr(58));
}

TEST_F(MaintenanceTest, ZeroFiles) {
  MessageCapture capture;
  tooltest::OutputCapture console(stdout);
  EXPECT_EQ(0, writeZeroFile((folder + "\\zero.bin").c_str(), 1000));
  EXPECT_EQ("expected / written: 1000 1000\n", console.text());
  EXPECT_EQ(std::string(1000, '\0'), tooltest::readFile(folder + "\\zero.bin"));
  EXPECT_EQ(9, writeZeroFile((folder + "\\zero.bin").c_str(), 0));
  // One byte more than 500 * 1048576 is refused with the same 9 as a size of zero.
  EXPECT_EQ(9, writeZeroFile((folder + "\\zero.bin").c_str(), 524288001));
}

}  // namespace
