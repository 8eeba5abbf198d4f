// The text filter: selection lists and blocks, processing options, context lines, snapfile
// input, -write with the unchanged-file rule, and the argument check.
#include <string>
#include <vector>

#include "core/coi.h"
#include "core/file_status.h"
#include "core/pipes.h"
#include "tests/toolcmd/tool_test_support.h"
#include "toolcmd/filter_selection.h"
#include "toolcmd/text_filter.h"

namespace {

using tooltest::ToolTest;

// Filters small texts and compares what is printed or written back. A test first turns its
// arguments into the global gFilterOptions with check, and then run, walk or a direct filterFile
// call reads them, so check has to come first. The filter helper does both steps for a text and
// switches the file name lines off. Options, keys and the state of used lines are shared between
// tests, so SetUp resets them before each test. Later tests cover writing back, refused arguments,
// several files in one walk and input from a pipe.
class FilterTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    folder = tooltest::freshFolder("filter");
    gFilterOptions.reset();
    gFilterKeys.clear();
    gFilterState.clearUsed();
  }
  void TearDown() override {
    gFilterOptions.reset();
    gFilterKeys.clear();
    ToolTest::TearDown();
  }
  // Checks the arguments into the filter options; the check's result.
  int check(std::vector<const char *> args) {
    // The options keep a pointer into this array after check returns, so the list must live in the
    // fixture. The parameter itself would be gone by the time the filter runs.
    arguments = args;
    gFilterOptions.reset();
    int patterns = 0, fileSet = -1;
    const char *input = nullptr;
    char **argv = const_cast<char **>(arguments.data());
    int rc = checkFilterOptions(argv, static_cast<int>(arguments.size()), 0, &patterns, gFilterOptions, &input, &fileSet,
                                "filter");
    // These two are filled in here from the check's results, and they are set even when the check
    // fails.
    gFilterOptions.arguments = argv;
    gFilterOptions.count = patterns;
    return rc;
  }
  // Filters the text of a file with the entries (file names off); the printed output.
  std::string filter(std::vector<const char *> args, const std::string &text, int *result = nullptr,
                     const char *name = "in.txt") {
    // The option goes to the end, which is allowed even after processing options such as -rep; a
    // selection there would be refused. Without it the file name would be part of the output.
    args.push_back("-nofile");
    EXPECT_EQ(0, check(args));
    std::string path = tooltest::writeFile(folder + "\\" + name, text);
    return run(path, result);
  }
  std::string run(const std::string &path, int *result = nullptr) {
    Coi *item = new Coi(path.c_str(), nullptr);
    tooltest::OutputCapture console(stdout);
    int rc = filterFile(item, nullptr, nullptr, -1, nullptr);
    Coi::destroy(item);
    if (result) *result = rc;
    return console.text();
  }
  std::vector<const char *> arguments;
  std::string folder;
};

TEST_F(FilterTest, SelectionLists) {
  // Entries with "++" must all match, so "++a" and "++b" pass just "ab", while one match among the
  // "-+" entries is enough. "-!" drops a line even if another entry selects it. In the row with
  // -inc the selection works inside the block: "}}" ends the block but is not printed, as it does
  // not start with x.
  struct Case {
    std::vector<const char *> entries;
    const char *text, *out;
  } cases[] = {{{"-no-empty-lines"}, "a\n\nb\n", "a\nb\n"},
               {{"-no-empty-lines", "-+b"}, "a\n\nb\n", "b\n"},
               {{"-no-blank-lines"}, "a\n \t\nb\n", "a\nb\n"},
               {{"++a", "++b"}, "ab\na\nb\n", "ab\n"},
               {{"-+a", "-+b"}, "ab\na\nb\nc\n", "ab\na\nb\n"},
               {{"-!a"}, "ab\nb\n", "b\n"},
               {{"-+a", "-!b"}, "ab\na\n", "a\n"},
               {{"-ls+a"}, "ab\nba\n", "ab\n"},
               {{"-le+a"}, "ab\nba\n", "ba\n"},
               {{"-ls!a", "-+a"}, "ab\nba\n", "ba\n"},
               {{"+ls+x", "-inc", "{{", "to", "}}"}, "x{{\nx\n}}\n", "x{{\nx\n"},
               {{"-unique"}, "x\nX\nx\n\n\ny\n", "x\n\ny\n"},
               {{"-unique", "-keep-empty"}, "x\n\nx\n\n", "x\n\n\n"},
               {{"-unique", "-keep", "k"}, "k1\nk1\nz\nz\n", "k1\nk1\nz\n"},
               {{"-rep", "-+a-+b-"}, "+a\nc\n", "+b\nc\n"},
               {{"-high", "red", "-+c"}, "+c\nd\n", "+c\nd\n"}};
  // Some rows have a parameter that looks like a selection. "-+a-+b-" after -rep is a pattern with
  // "-" as delimiter that turns +a into +b, and "-+c" after the color is the text to highlight, so
  // the other line still passes. For -unique, case is ignored and empty lines count as repeats
  // unless -keep-empty is given; -keep exempts lines with its text.
  for (const Case &c : cases) EXPECT_EQ(c.out, filter(c.entries, c.text)) << c.entries[0] << " on " << c.text;
}

TEST_F(FilterTest, IncludeAndCutBlocks) {
  // A minus after the option name turns the treatment of the two marker lines around: -inc- leaves
  // them out, and -cut- keeps them. A star as start means the beginning of the file, as end the
  // rest of it. So cutting from * to "in" leaves "}}" and "b".
  const char *text = "a\n{{\nin\n}}\nb\n";
  struct Case {
    std::vector<const char *> entries;
    const char *out;
  } cases[] = {{{"-inc", "{{", "to", "}}"}, "{{\nin\n}}\n"},
               {{"-inc-", "{{", "to", "}}"}, "in\n"},
               {{"-cut", "{{", "to", "}}"}, "a\nb\n"},
               {{"-cut-", "{{", "to", "}}"}, "a\n{{\n}}\nb\n"},
               {{"-ex", "{{", "to", "}}"}, "a\nb\n"},
               {{"-inc", "*", "to", "in"}, "a\n{{\nin\n"},
               {{"-inc", "in", "to", "*"}, "in\n}}\nb\n"},
               {{"-cut", "*", "to", "in"}, "}}\nb\n"},
               {{"-cut-", "in", "to", "*"}, "a\n{{\nin\n"}};
  for (const Case &c : cases) EXPECT_EQ(c.out, filter(c.entries, text)) << c.entries[0] << " " << c.entries[1];
}

TEST_F(FilterTest, BlockErrorsAndOpenBlocks) {
  int rc = 0;
  MessageCapture capture;
  // An end without a start is an error with 9. With noCheck the same input returns 0 and prints
  // nothing, because no block was opened.
  filter({"-inc", "{{", "to", "}}"}, "a\n}}\nb\n", &rc);
  EXPECT_EQ(9, rc);
  EXPECT_EQ("filter -inc: found end of block without start: }}", capture.messages()[0].text);
  gOptions.noCheck = 1;
  EXPECT_EQ("", filter({"-inc", "{{", "to", "}}"}, "a\n}}\nb\n", &rc));
  EXPECT_EQ(0, rc);
  gOptions.noCheck = 0;
  capture.messages().clear();
  // A block still open at the end of the file gives 5, and the message counts such blocks.
  filter({"-inc", "{{", "to", "}}"}, "{{\nin\n", &rc);
  EXPECT_EQ(5, rc);
  EXPECT_EQ("1 filter -inc block(s) open at end of: " + folder + "\\in.txt", capture.messages()[0].text);
  // A cut from the beginning whose end does not come has a result of its own, 99.
  filter({"-cut", "*", "to", "END"}, "a\nb\n", &rc);
  EXPECT_EQ(99, rc);
  capture.messages().clear();
  // The helper expects the argument check to succeed, so this clash is found when the filter runs
  // and not while the arguments are read.
  filter({"-inc", "*", "to", "x", "-cut", "y", "to", "*"}, "a\n", &rc);
  EXPECT_EQ(9, rc);
  EXPECT_EQ("filter -cut: only one -inc or -cut with * allowed", capture.messages()[0].text);
}

TEST_F(FilterTest, ProcessingOptions) {
  gOptions.slashPatterns = 1;
  // A -where holds for the steps after it until the next -where: for the line "a", the condition q
  // fails and skips the first replace, then the condition a holds and gives "c". -lsrep replaces
  // just at the line start, so "aa" becomes "ba". -within limits the replace to the quoted
  // stretch. -noop swallows its parameter and changes nothing.
  struct Case {
    std::vector<const char *> entries;
    const char *text, *out;
  } cases[] = {{{"-rep", "/a/b/"}, "aa\n", "bb\n"},
               {{"-lsrep", "/a/b/"}, "aa\n", "ba\n"},
               {{"-where", "x", "-rep", "/a/b/"}, "xa\nya\n", "xb\nya\n"},
               {{"-where", "q", "-rep", "/a/b/", "-where", "a", "-rep", "/a/c/"}, "a\n", "c\n"},
               {{"-within", "\"*\"", "-rep", "/ /_/"}, "say \"a b c\" now\n", "say \"a_b_c\" now\n"},
               {{"-sep", ";", "-form", "$col2;$col1"}, "a;b;c\n", "b;a\n"},
               {{"-sep", "\\t", "-form", "$col2"}, "a\tb\n", "b\n"},
               {{"-tabform", "$col2"}, "a\tb\tc\n", "b\n"},
               {{"-encode-perc"}, "a b\n", "a%20b\n"},
               {{"-decode-perc"}, "a%20b\n", "a b\n"},
               {{"-toupper"}, "ab\n", "AB\n"},
               {{"-noop", "x", "-rep", "/a/b/"}, "a\n", "b\n"}};
  for (const Case &c : cases) EXPECT_EQ(c.out, filter(c.entries, c.text)) << c.entries[0] << " " << c.entries[1];
  gOptions.slashPatterns = 0;
  EXPECT_EQ("z\n", filter({"-sep", "\\t", "-form", "$col2"}, "xtz\n"))
      << "without slash patterns the separators are a backslash and a t";
}

TEST_F(FilterTest, ContextLines) {
  const char *text = "1\n2\n3\nhit\n5\n6\nhit\n8\n";
  EXPECT_EQ("2\n3\nhit\n5\n6\nhit\n", filter({"-precontext=2", "-+hit"}, text));
  // The parameter is count, color and mark, separated by colons. The color is left empty here, and
  // the mark "--" follows each group.
  EXPECT_EQ("hit\n5\n--\nhit\n8\n--\n", filter({"-postcontext=1::--", "-+hit"}, text));
  EXPECT_EQ("001 001 1\n004 002 hit\n", filter({"-lnum", "-count", "-+hit", "-ls+1"}, "1\n2\n3\nhit\n"));
}

TEST_F(FilterTest, SnapfileInputKeepsTheFileNames) {
  gOptions.snap = 1;
  // The header names the prefix that starts each record, and the line after a prefix is the file
  // name. The output shows these names in place of snap.txt, with the hits indented below them.
  std::string text = ":snapfile pxk,1.0,lprefix=:file:\n:file:\nfirst.txt\nline a\nother\n\n:file:\nsecond.txt\nline b\n";
  EXPECT_EQ(0, check({"-+line"}));
  std::string out = run(tooltest::writeFile(folder + "\\snap.txt", text));
  EXPECT_EQ("first.txt :\n   line a\nsecond.txt :\n   line b\n", out);
}

TEST_F(FilterTest, WriteRewritesOnlyChangedFiles) {
  gOptions.noInfo = 1;
  std::string changed = tooltest::writeFile(folder + "\\w1.txt", "keep\ndrop\nkeep\n");
  std::string same = tooltest::writeFile(folder + "\\w2.txt", "keep\n");
  // A fixed time in the past makes a rewrite visible, which two writes within the same moment
  // might not be. The low half comes first in FILETIME.
  FILETIME old = {0x10000000, 0x01D00000};
  HANDLE handle = CreateFileA(same.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  SetFileTime(handle, nullptr, nullptr, &old);
  // The handle was opened without sharing, so it must be closed before the filter can open the
  // file.
  CloseHandle(handle);
  // The time is read back from the file, so the later check compares with what the file system
  // really stored.
  int64_t before = getFileTime(same.c_str());
  ASSERT_EQ(0, check({"-write", "-!drop"}));
  EXPECT_EQ("", run(changed));
  EXPECT_EQ("", run(same));
  // Rewriting ends the lines with CR LF although the input had a bare LF. That is also why the LF
  // left in the second file shows that it was not written.
  EXPECT_EQ("keep\r\nkeep\r\n", tooltest::readFile(changed));
  EXPECT_EQ("keep\n", tooltest::readFile(same));
  EXPECT_EQ(before, getFileTime(same.c_str())) << "an unchanged file keeps its time";
  ASSERT_EQ(0, check({"-writeall", "-!drop"}));
  run(same);
  EXPECT_EQ("keep\r\n", tooltest::readFile(same)) << "-writeall writes it anyway";
}

TEST_F(FilterTest, WriteRefusesFilesItCannotWriteBack) {
  gOptions.noInfo = 1;
  // The line is longer than the filter's line buffer. Writing the text back in pieces would add a
  // line break, so the whole file is refused and "drop" stays in it.
  std::string longLine = tooltest::writeFile(folder + "\\long.txt", std::string(5000, 'x') + "\ndrop\n");
  MessageCapture capture;
  ASSERT_EQ(0, check({"-write", "-!drop"}));
  int rc = 0;
  run(longLine, &rc);
  EXPECT_EQ(9, rc);
  EXPECT_EQ(std::string(5000, 'x') + "\ndrop\n", tooltest::readFile(longLine)) << "its long line is not split";
  // The length 9 is given because the text holds a zero byte, where a plain C string would end
  // after the "a". -bin lets the filter take such a file, but -write still refuses it.
  std::string binary = tooltest::writeFile(folder + "\\bin.dat", std::string("a\0b\ndrop\n", 9));
  ASSERT_EQ(0, check({"-write", "-bin", "-!drop"}));
  run(binary, &rc);
  EXPECT_EQ(9, rc);
  EXPECT_EQ(std::string("a\0b\ndrop\n", 9), tooltest::readFile(binary));
  // The end text is not in the file, so the cut would remove everything, and a rewrite would leave
  // the file empty.
  ASSERT_EQ(0, check({"-write", "-cut", "*", "to", "END"}));
  std::string cut = tooltest::writeFile(folder + "\\cut.txt", "a\nb\n");
  run(cut, &rc);
  EXPECT_EQ("a\nb\n", tooltest::readFile(cut)) << "a cut whose end never came rewrites nothing";
}

TEST_F(FilterTest, ArgumentCheck) {
  // Options that take a value are refused when the list ends too early. "-sep" also refuses a
  // following option as its separators. One input name is accepted, so the second is the
  // unexpected one.
  struct Case {
    std::vector<const char *> args;
    const char *message;
  } cases[] = {{{"-bogus"}, "unknown option: -bogus"},
               {{"-rep", "/a/b/", "-+x"}, "selection options (-+x) are not allowed after processing options."},
               {{"-rep"}, "missing parameter after -rep"},
               {{"-inc", "a", "to"}, "missing parameter(s) after -inc"},
               {{"-sep", "-form"}, "-sep must be followed by separator characters, e.g. -sep \"; \""},
               {{"one.txt", "two.txt"}, "unexpected parameter: two.txt"},
               {{"-precontext=101"}, "-(pre)context supports only up to 100 lines"}};
  for (const Case &c : cases) {
    MessageCapture capture;
    EXPECT_EQ(9, check(c.args)) << c.message;
    EXPECT_EQ(c.message, capture.messages()[0].text);
  }
  gOptions.wrapWidth = 40;
  MessageCapture capture;
  EXPECT_EQ(9, check({"-write"}));
  // The wrap width comes from the general options and not from the argument list, so "-write"
  // alone is enough to meet the conflict.
  EXPECT_EQ("-wrap together with -write is not supported.", capture.only());
  gOptions.wrapWidth = 0;
  int count = 0;
  char color = 0;
  const char *mark = nullptr;
  // The color is stored as its first letter, and the rest after the second colon is the mark. The
  // last argument is the highest count allowed, the same 100 that makes -precontext=101 fail
  // above.
  EXPECT_EQ(0, parseContextSpec("3:red:----", &count, &color, &mark, 100));
  EXPECT_EQ(3, count);
  EXPECT_EQ('r', color);
  EXPECT_STREQ("----", mark);
}

TEST_F(FilterTest, HitFilesAndGlobalUniqueAcrossFiles) {
  tooltest::writeFile(folder + "\\a.txt", "same\nhit\nhit again\n");
  tooltest::writeFile(folder + "\\b.txt", "same\nnothing\n");
  ASSERT_EQ(0, check({"-hitfiles", "-+hit"}));
  gCommandChain.collectFiles = 1;
  EXPECT_EQ(0, walk("-dir " + folder, 26));
  // a.txt has two matching lines but is collected once, and b.txt has none.
  ASSERT_EQ(1, gCommandChain.outFiles->size());
  EXPECT_EQ(folder + "\\a.txt", gCommandChain.outFiles->get(0, __LINE__)->name());
  // The first walk left its file list in the global chain; it is emptied before the next walk,
  // whose output is compared as text.
  gCommandChain.reset();
  ASSERT_EQ(0, check({"-global-unique", "-nofile"}));
  // The expected text relies on a.txt being visited before b.txt, so "same" is kept from the first
  // and dropped from the second. With -unique below, each file starts anew and the word appears
  // twice.
  EXPECT_EQ("same\nhit\nhit again\nnothing\n", walkOutput("-dir " + folder, 26)) << "\"same\" passes once";
  ASSERT_EQ(0, check({"-unique", "-nofile"}));
  EXPECT_EQ("same\nhit\nhit again\nsame\nnothing\n", walkOutput("-dir " + folder, 26));
}

TEST_F(FilterTest, ChainTextIsFilteredToo) {
  StringPipe pipe;
  // The second string holds the attributes, one for each character: five blanks for "alpha" and
  // four for "beta".
  pipe.addLine("alpha", "     ");
  pipe.addLine("beta", "    ");
  ASSERT_EQ(0, check({"-+alpha", "-nofile"}));
  tooltest::OutputCapture console(stdout);
  // With no item given, the lines come from the pipe and pass through the same selection as the
  // lines of a file.
  EXPECT_EQ(0, filterFile(nullptr, nullptr, &pipe, -1, nullptr));
  EXPECT_EQ("alpha\n", console.text());
}

}  // namespace
