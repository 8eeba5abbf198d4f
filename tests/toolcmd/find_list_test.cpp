// The find and list commands over a temporary tree, with the options that change their output.
#include <algorithm>
#include <string>

#include "core/coi.h"
#include "core/date_parse.h"
#include "core/file_status.h"
#include "core/param_parser.h"
#include "tests/toolcmd/tool_test_support.h"
#include "toolcmd/find_command.h"
#include "toolcmd/list_command.h"

namespace {

using tooltest::ToolTest;

// Two files are searched for two patterns. In a.txt the first and third lines hold both, the third
// partly in capitals; in b.txt the second line holds them in reverse order and ends in \r\n.
class FindTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    folder = tooltest::freshFolder("find");
    CreateDirectoryA((folder + "\\sub").c_str(), nullptr);
    a = tooltest::writeFile(folder + "\\a.txt", "alpha beta\nbeta only\nALPHA gamma beta\n");
    b = tooltest::writeFile(folder + "\\sub\\b.txt", "nothing\r\nbeta alpha alpha\r\n");
    // The patterns live in their own global list. gOptions.reset() leaves them in place, and the
    // option table below relies on that.
    gGrepPatterns.addText("alpha");
    gGrepPatterns.addText("beta");
  }
  std::string find() { return walkOutput("-dir " + folder, 9); }
  std::string folder, a, b;
};

// Looking for a part of the output lets most checks ignore the order in which the walk meets the
// files.
bool contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

TEST_F(FindTest, LinesWithEveryPattern) {
  std::string out = find();
  EXPECT_TRUE(contains(out, a + " :\n   alpha beta\n   ALPHA gamma beta\n")) << out;
  EXPECT_TRUE(contains(out, b + " :\n   beta alpha alpha\n")) << out;
  EXPECT_FALSE(contains(out, "beta only"));
  // hitFound is a flag and stays 1 although three lines match. linesRead adds up the lines of both
  // files, 3 + 2.
  EXPECT_EQ(1, gOptions.tool.hitFound);
  EXPECT_EQ(5, gOptions.tool.linesRead);
  EXPECT_EQ(2, gOptions.filesCounted);
}

TEST_F(FindTest, OptionsThatChangeTheOutput) {
  // The expected text follows the path of a.txt where a heading is printed, while for "pure" it
  // must open the output. The counted names count lines, not occurrences: b.txt gets 00001
  // although its matching line holds "alpha" twice.
  struct Case {
    const char *name;
    void (*set)();
    const char *expectedForA;
  } cases[] = {
      {"case", [] { gOptions.caseSensitive = 1; }, " :\n   alpha beta\n"},
      {"line numbers", [] { gOptions.tool.findLineNumbers = 1; }, " :\n   0001 alpha beta\n   0003 ALPHA gamma beta\n"},
      {"first hit", [] { gOptions.firstHit = 1; }, " :\n   alpha beta\n"},
      {"pure", [] { gOptions.pure = 1; }, "alpha beta\nALPHA gamma beta\n"},
      {"names", [] { gOptions.namesOnly = 1; }, "\n"},
      {"counted names", [] { gOptions.namesOnly = gOptions.tool.findCountHits = 1; }, "00002 : "},
  };
  for (const Case &c : cases) {
    // Clears the option of the case before, so that each case runs with its own setting alone.
    gOptions.reset();
    c.set();
    std::string out = find();
    std::string expected = c.expectedForA;
    if (!strcmp(c.name, "pure"))
      EXPECT_EQ(0u, out.find(expected)) << out;
    else if (!strcmp(c.name, "names"))
      EXPECT_TRUE(contains(out, a + "\n") && contains(out, b + "\n") && !contains(out, "alpha beta")) << out;
    else if (!strcmp(c.name, "counted names"))
      EXPECT_TRUE(contains(out, "00002 : " + a + "\n") && contains(out, "00001 : " + b + "\n")) << out;
    else
      EXPECT_TRUE(contains(out, a + expected)) << c.name << ": " << out;
  }
}

TEST_F(FindTest, ChainCollectsMarkedLinesOrFiles) {
  gCommandChain.collectText = 1;
  gOptions.tool.findLineNumbers = 1;
  // With text collection on, the lines go to the chain and nothing reaches the console.
  ASSERT_EQ("", find());
  std::vector<std::string> lines = tooltest::chainLines();
  // If the heading is missing, the index equals the number of lines and the assertion below stops
  // the test before it is used.
  int header = static_cast<int>(std::find(lines.begin(), lines.end(), ":file " + a) - lines.begin());
  ASSERT_LT(header + 2, static_cast<int>(lines.size()));
  EXPECT_EQ(std::string(a.size() + 8, 'f'), tooltest::chainAttributes(header));
  EXPECT_EQ("   0001 alpha beta", lines[header + 1]);
  // The eight blanks cover the indent of three, the four digits and a space. The marks then lie
  // exactly under "alpha" and "beta".
  EXPECT_EQ("        iiiii iiii", tooltest::chainAttributes(header + 1));
  EXPECT_EQ("   0003 ALPHA gamma beta", lines[header + 2]);
  gCommandChain.reset();
  gCommandChain.collectFiles = 1;
  find();
  EXPECT_EQ(2, gCommandChain.outFiles->size());
}

TEST_F(FindTest, LongLinesAreSplitWithOneWarning) {
  // The line has 5 + 4990 + 16 = 5011 characters. Cut at 4086 it leaves 925, which are 909 times x
  // and the 16 characters at the end. The first piece has no "beta" and is no hit, while the rest
  // matches on its own. Two such lines count as four read.
  std::string line = "alpha" + std::string(4990, 'x') + " beta alpha beta";
  tooltest::writeFile(a, line + "\n" + line + "\n");
  DeleteFileA(b.c_str());
  MessageCapture capture;
  std::string out = find();
  EXPECT_EQ("max line length 4086 reached, splitting input line(s) in file " + a, capture.only());
  EXPECT_TRUE(contains(out, "   " + std::string(909, 'x') + " beta alpha beta\n")) << "the rest is the next line";
  EXPECT_EQ(4, gOptions.tool.linesRead);
}

TEST_F(FindTest, BinaryFilesGoThroughTheExtractor) {
  // The length 27 is 4 + 20 + 3 and is needed because the literal holds zero bytes.
  tooltest::writeFile(a, std::string("\x01\x02\0\0alpha and beta words\0\0\x03", 27));
  DeleteFileA(b.c_str());
  std::string out = find();
  EXPECT_TRUE(contains(out, "alpha and beta words")) << out;
  EXPECT_EQ(1, gOptions.tool.hitFound);
}

// Three files of 3000, 5 and 1500 bytes, the last one in a subfolder, so that size limits, sums
// and sort orders give different results. Mode 2 lists names, and the size test switches to mode
// 1.
class ListTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    folder = tooltest::freshFolder("list");
    CreateDirectoryA((folder + "\\sub").c_str(), nullptr);
    tooltest::writeFile(folder + "\\big.txt", std::string(3000, 'b'));
    tooltest::writeFile(folder + "\\small.txt", "12345");
    tooltest::writeFile(folder + "\\sub\\mid.txt", std::string(1500, 'm'));
    gOptions.tool.listMode = 2;
  }
  std::string list() { return walkOutput("-dir " + folder, 8); }
  std::string folder;
};

TEST_F(ListTest, NameListingLayouts) {
  std::string small = folder + "\\small.txt";
  gOptions.tool.listLayout = 0;
  EXPECT_TRUE(contains(list(), small + "\n"));
  gOptions.tool.listLayout = 1;
  EXPECT_TRUE(contains(list(), "           5 " + small + "\n"));
  gOptions.tool.listLayout = 1;
  gOptions.tool.listTabs = 1;
  gOptions.tool.listSizeWidth = 4;
  EXPECT_TRUE(contains(list(), "   5\t" + small + "\n"));
  gOptions.tool.listTabs = 0;
  // 258 is 1 * 256 + 2 and puts the size before the time; 513 is 2 * 256 + 1 and puts the time
  // first. Layout 1 alone shows the size.
  gOptions.tool.listLayout = 258;
  std::string time = formatTime(getFileTime(small.c_str()), 0);
  EXPECT_TRUE(contains(list(), "   5 " + time + " " + small + "\n")) << list();
  gOptions.tool.listLayout = 513;
  EXPECT_TRUE(contains(list(), time + "    5 " + small + "\n"));
  gQuoteNames = 1;
  gOptions.tool.listLayout = 0;
  EXPECT_TRUE(contains(list(), "\"" + small + "\"\n"));
  // This switch is a global outside gOptions and is set back by hand before the next layout is
  // checked.
  gQuoteNames = 0;
  gOptions.withDirs = 1;
  gOptions.tool.listLayout = 1;
  // At width 12 the folder mark "[dir]" is right-aligned in the place of the size, after seven
  // blanks.
  gOptions.tool.listSizeWidth = 12;
  EXPECT_TRUE(contains(list(), "       [dir] " + folder + "\\sub\n"));
}

TEST_F(ListTest, SortedLinesGoToTheListedFiles) {
  gOptions.tool.listSortSize = -1;
  gOptions.tool.listLayout = 1;
  gOptions.tool.listSizeWidth = 5;
  // Sorted lines are not printed; they wait in gListedFiles, each entry with its finished line as
  // extra text.
  EXPECT_EQ("", list());
  ASSERT_EQ(3, gListedFiles.size());
  EXPECT_EQ(folder + "\\big.txt", gListedFiles.get(0, __LINE__)->name());
  EXPECT_EQ("00006  3000 " + folder + "\\big.txt", gListedFiles.get(0, __LINE__)->extraText());
  EXPECT_EQ(folder + "\\small.txt", gListedFiles.get(2, __LINE__)->name());
  // Without this the entries of the first walk would still be in the list. The size key stays set,
  // so the next walk has both. By size mid.txt would come second; by name it comes last.
  gListedFiles.clear();
  gOptions.tool.listSortName = 1;
  list();
  EXPECT_EQ(folder + "\\big.txt", gListedFiles.get(0, __LINE__)->name()) << "the name key wins";
  EXPECT_EQ(folder + "\\sub\\mid.txt", gListedFiles.get(2, __LINE__)->name());
}

TEST_F(ListTest, SizeListingWithFolderSummaries) {
  gOptions.tool.listMode = 1;
  gOptions.tool.listUnit = 'b';
  // Only big.txt reaches 2000 bytes, but the folder sum still takes in the small files and the
  // subfolder: 3000 + 5 + 1500 = 4505. The subfolder's own 1500 is below the limit and gets no
  // line.
  gOptions.tool.listMinSize = 2000;
  std::string out = list();
  EXPECT_TRUE(contains(out, "        3000,               " + folder + "\\big.txt\n")) << out;
  EXPECT_FALSE(contains(out, "mid.txt"));
  EXPECT_TRUE(contains(out, "        4505,     3 files, " + folder + "\n")) << out;
  EXPECT_FALSE(contains(out, "\\sub\n")) << "the folder holds less than the minimum";
  gOptions.tool.listMinSize = 1;
  gOptions.tool.listUnit = 'k';
  out = list();
  size_t mid = out.find("  " + folder + "\\sub\\mid.txt\n");
  ASSERT_NE(std::string::npos, mid) << "indented by its depth: " << out;
  // Steps back to the start of the line that holds mid.txt; if it is the first line, npos + 1
  // wraps to 0. 1500 bytes are shown as 1 kb, rounded down.
  EXPECT_EQ("         1 kb,", out.substr(out.rfind('\n', mid) + 1, 14));
  EXPECT_TRUE(contains(out, "         1 kb,     1 files,  " + folder + "\\sub\n")) << "indented by its depth: " << out;
  gOptions.quiet = 1;
  gOptions.tool.listUnit = 'm';
  EXPECT_EQ("    0 mb " + folder + "\n", list());
}

TEST_F(ListTest, ReferenceFlagsPrefixTheLine) {
  std::string small = folder + "\\small.txt";
  Coi *item = new Coi(small.c_str(), nullptr);
  // Combined flags print one prefix, that of the highest bit: 3 is 2 + 1 and gives [dif], 5 is 4 +
  // 1 and gives [add].
  struct Case {
    unsigned flags;
    const char *prefix;
  } cases[] = {{1, "[tim] "}, {2, "[dif] "}, {3, "[dif] "}, {5, "[add] "}, {0, ""}};
  for (const Case &c : cases) {
    tooltest::OutputCapture capture(stdout);
    EXPECT_EQ(0, printListLine(1, item, false, c.flags));
    EXPECT_EQ(std::string(c.prefix) + small + "\n", capture.text());
  }
  // Pure output drops the prefix even for flags that would give one.
  gOptions.pure = 1;
  tooltest::OutputCapture capture(stdout);
  printListLine(1, item, false, 5);
  EXPECT_EQ(small + "\n", capture.text());
  Coi::destroy(item);
}

}  // namespace
