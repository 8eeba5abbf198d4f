// Name tokens, the run command with plain and hostile names, and the alias summary.
#include <string>

#include "core/coi.h"
#include "tests/toolcmd/tool_test_support.h"
#include "toolcmd/alias_batch.h"
#include "toolcmd/run_command.h"

namespace {

using tooltest::ToolTest;

// Expands name tokens into command text, then runs such commands and looks at the output file, the
// console or the command chain. This helper returns the expanded text for one name, and RunTest's
// run helper hands a name to runCommandOnFile with the template set in the global options. Names
// with characters that the command processor treats as syntax must be refused before a command
// starts, which is proved by files that do not appear. The folder form goes through walk instead
// of the helper, and the alias batch test at the end stands apart.
std::string expand(const char *name, const char *pattern, int *rc = nullptr) {
  Coi *item = new Coi(name, nullptr);
  char out[4096];
  int result = replaceSinceTokens(out, item, pattern, "to");
  if (rc) *rc = result;
  Coi::destroy(item);
  return out;
}

TEST_F(ToolTest, NameTokensExpand) {
  // A "q" after the sign adds quotes, and a name without a folder has the path ".". A leading dot
  // belongs to the base, so ".profile" has an empty extension. In "#filename" the token is #file
  // and "name" stays as plain text. When both signs occur, as in "$file#file", the dollar form is
  // left as written.
  struct Case {
    const char *name, *pattern, *expected;
  } cases[] = {{".\\a b.txt", "x #file", "x a b.txt"},
               {".\\a b.txt", "x #qfile", "x \"a b.txt\""},
               {"dir\\report.tar.gz", "x $base.$ext", "x report.tar.gz"},
               {"a.txt", "#path", "."},
               {"d1\\d2\\a.txt", "#path|#relfile|#qrelfile", "d1\\d2|a.txt|\"a.txt\""},
               {"a b c.txt", "#pure_file", "a_b_c.txt"},
               {"C:\\x\\.profile", "[#base][#ext]", "[.profile][]"},
               {"a.txt", "#text #filename #none", "a.txt a.txtname #none"},
               {"a.txt", "$file#file", "$filea.txt"}};
  for (const Case &c : cases) EXPECT_EQ(c.expected, expand(c.name, c.pattern)) << c.pattern;
  int rc = 0;
  expand("a.txt", "no tokens", &rc);
  // Result 1 means that no token was found, which differs from the 9 for a token that cannot be
  // filled.
  EXPECT_EQ(1, rc);
  MessageCapture capture;
  expand("a.txt", "x #since", &rc);
  EXPECT_EQ(9, rc);
  ASSERT_EQ(3u, capture.count());
  EXPECT_EQ("missing reference name, cannot replace \"since\" token.", capture.messages()[0].text);
  EXPECT_TRUE(hasFileToken("x #qbase"));
  EXPECT_FALSE(hasFileToken("x #path"));
  EXPECT_TRUE(hasTextToken("x $qtext"));
  // The hints are bits that add up over calls and blankNames is a counter, so both start from 0
  // here. The two names with a blank then bring the counter to 2.
  gOptions.tool.nameHints = gOptions.tool.blankNames = 0;
  expand("a b.txt", "x #file");
  EXPECT_EQ(1, gOptions.tool.nameHints & 1) << "a blank name without quotes";
  expand("a b/c.txt", "x \"#file\"");
  EXPECT_EQ(2, gOptions.tool.nameHints & 2);
  EXPECT_EQ(2, gOptions.tool.blankNames);
}

class RunTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    folder = tooltest::freshFolder("run");
  }
  // The item is built from the name alone; the tests that use this helper do not create the files
  // they name. The three counters are required by the call but not looked at.
  int run(const std::string &name, const char *outName = nullptr) {
    Coi *item = new Coi(name.c_str(), nullptr);
    int files = 0, dirs = 0;
    int64_t bytes = 0;
    int rc = runCommandOnFile(item, outName, 1, &files, &dirs, &bytes);
    Coi::destroy(item);
    return rc;
  }
  std::string folder;
};

TEST_F(RunTest, PlainNamesRunQuoted) {
  gOptions.quiet = 1;
  gOptions.tool.runTemplate = "cmd /c echo [#relfile]";
  // The output folder has a blank in its name as well, so the redirection must hold a path with
  // blanks.
  std::string out = folder + "\\out dir\\result.txt";
  EXPECT_EQ(0, run(folder + "\\a b (c).txt", out.c_str()));
  // A find result of 0 demands that the output starts with this text and leaves the rest, such as
  // the line end, open.
  EXPECT_EQ(0u, tooltest::readFile(out).find("[\"a b (c).txt\"] ")) << "the name is one quoted argument";
  // Here the template brings its own quotes. A second pair, from the blank in the name or from the
  // q token, would break the argument apart, so none may be added.
  gOptions.tool.runTemplate = "cmd /c echo [\"x #relfile\"] [\"#qrelfile\"]";
  EXPECT_EQ(0, run(folder + "\\a b.txt", out.c_str()));
  EXPECT_EQ(0u, tooltest::readFile(out).find("[\"x a b.txt\"] [\"a b.txt\"] ")) << "the template's quotes hold it";
  // With collectText on, the output goes into the chain, where a ":file" line with the full name
  // comes before the command's own lines.
  gCommandChain.collectText = 1;
  gOptions.quiet = 0;
  tooltest::OutputCapture console(stdout);
  EXPECT_EQ(0, run(folder + "\\plain.txt"));
  console.text();
  std::vector<std::string> lines = tooltest::chainLines();
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ(":file " + folder + "\\plain.txt", lines[0]);
  EXPECT_EQ(0u, lines[1].find("[\"x plain.txt\"] [\"plain.txt\"] ")) << lines[1];
}

// Each name would make the marker folder if the command processor read it as its own syntax.
TEST_F(RunTest, HostileNamesAreRefused) {
  std::string marker = folder + "\\marker";
  // The three templates leave the name bare, quote it in the template and quote it by the token,
  // so the refusal must not depend on the kind of quoting. With ten names this makes 30 runs.
  const char *templates[] = {"cmd /c echo #file", "cmd /c echo \"#file\"", "cmd /c echo #qfile"};
  // Besides the command separators and redirections there are names with percent and exclamation
  // marks, which can be read as variables, and one with a line break, which can end a command
  // early.
  const std::string names[] = {"a\" & mkdir \"" + marker,  "a & mkdir " + marker, "a\" | mkdir \"" + marker,
                               "a^& mkdir " + marker,          "100%PATH%.txt",      "a > " + marker,
                               "a < x & mkdir " + marker,      "a!x!.txt",           "it's & mkdir " + marker,
                               "line\nend & mkdir " + marker};
  for (const char *pattern : templates) {
    gOptions.tool.runTemplate = pattern;
    for (const std::string &name : names) {
      MessageCapture capture;
      EXPECT_EQ(9, run(folder + "\\" + name, (folder + "\\out.txt").c_str())) << pattern << " " << name;
      EXPECT_NE(std::string::npos, capture.only().find("skipped: ")) << capture.only();
    }
  }
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(marker.c_str()));
  // A redirection creates its file even when the command prints nothing, so the absent out.txt
  // shows that no command was started at all.
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((folder + "\\out.txt").c_str()));
  MessageCapture capture;
  // The input name is plain. The output name becomes part of the command line through the
  // redirection, so it has to pass the same check.
  EXPECT_EQ(9, run(folder + "\\ok.txt", (folder + "\\100%TEMP%.txt").c_str())) << "the output name too";
}

TEST_F(RunTest, TemplatesLimitsAndStopCodes) {
  MessageCapture capture;
  gOptions.tool.runTemplate = "cmd /c echo";
  EXPECT_EQ(9, run(folder + "\\a.txt"));
  EXPECT_EQ("no valid token in run command. type \"pxk run\" for help.", capture.only());
  // The template without a token was refused with 9 above; force lets the same template run.
  gOptions.force = 1;
  gOptions.quiet = 1;
  EXPECT_EQ(0, run(folder + "\\a.txt", (folder + "\\forced.txt").c_str()));
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((folder + "\\forced.txt").c_str()));
  // The text before the x has 21 characters, so the template is 4061 long before the name and the
  // redirection are put in.
  std::string longTemplate = "cmd /c echo #relfile " + std::string(4040, 'x');
  gOptions.tool.runTemplate = longTemplate.c_str();
  capture.messages().clear();
  EXPECT_EQ(9, run(folder + "\\a.txt", (folder + "\\long.txt").c_str()));
  EXPECT_EQ("command buffer overflow", capture.only()) << "the redirection counts";
  gOptions.tool.runTemplate = "cmd /c exit 5 #qrelfile";
  gOptions.tool.runStopCode = 5;
  capture.messages().clear();
  // The command's own code 5 equals runStopCode, so the call returns the walk's stop code in its
  // place.
  EXPECT_EQ(gOptions.stopCode, run(folder + "\\a.txt")) << "the walk stops";
  EXPECT_EQ("... rc 5 - stopping due to return code.", capture.only());
  gOptions.tool.runStopCode = 0;
  gOptions.tool.runDryTest = 1;
  gOptions.quiet = 0;
  tooltest::OutputCapture console(stdout);
  EXPECT_EQ(0, run(folder + "\\a.txt"));
  // The template would exit with 5, so the printed 9 does not come from the command.
  EXPECT_EQ("... rc 9\n", console.text());
  gOptions.tool.runDryTest = 0;
  gOptions.simulate = 1;
  tooltest::OutputCapture simulated(stdout);
  EXPECT_EQ(0, run(folder + "\\a.txt"));
  // Simulation prints the expanded command, with the quotes of the q token, and returns 0.
  EXPECT_EQ("cmd /c exit 5 \"a.txt\"\n", simulated.text());
}

TEST_F(RunTest, FolderFormUsesPathAndTextTokens) {
  gOptions.justDirs = 1;
  // For folders #path is filled in while #base stays as text. The quoted path is followed directly
  // by \seen.txt, which the command processor accepts as one file name.
  gOptions.tool.runTemplate = "cmd /c echo #path #base>#path\\seen.txt";
  std::string sub = folder + "\\sub dir";
  CreateDirectoryA(sub.c_str(), nullptr);
  tooltest::OutputCapture console(stdout);
  EXPECT_EQ(0, walk("-dir " + folder, 11));
  std::string out = console.text();
  EXPECT_NE(std::string::npos, out.find("cmd /c echo \"" + sub + "\" #base>\"" + sub + "\"\\seen.txt\n")) << out;
  // The echo of the command processor ends its line with CR LF, unlike the console line checked
  // above.
  EXPECT_EQ("\"" + sub + "\" #base\r\n", tooltest::readFile(sub + "\\seen.txt"));
}

TEST_F(ToolTest, AliasBatchSummary) {
  std::string folder = tooltest::freshFolder("alias");
  // The first line marks the batch as an alias. The commands after it are joined by commas,
  // without their leading "@". The last line has no line end, so taking off a line end
  // unconditionally would cut "cd .." short.
  std::string go = tooltest::writeFile(folder + "\\go.bat", "@rem pxk alias batch\r\n@echo hello\r\ndir /b\r\ncd ..");
  std::string other = tooltest::writeFile(folder + "\\other.bat", "@echo off\n");
  bool isAlias = false;
  tooltest::OutputCapture console(stdout);
  EXPECT_EQ(0, printAliasBatch(go.c_str(), &isAlias));
  EXPECT_TRUE(isAlias);
  // Set back so that the value left by the first batch cannot be taken for the second one's. A
  // batch without the mark returns 0 and adds nothing to the console text.
  isAlias = false;
  EXPECT_EQ(0, printAliasBatch(other.c_str(), &isAlias));
  EXPECT_FALSE(isAlias);
  EXPECT_EQ(1, printAliasBatch((folder + "\\missing.bat").c_str(), nullptr));
  EXPECT_EQ("go\t= echo hello , dir /b , cd ..\n", console.text()) << "a last line keeps its last character";
  tooltest::writeFile(other, "");
  // An empty file gives 1 like a missing one, and both calls pass no flag to fill.
  EXPECT_EQ(1, printAliasBatch(other.c_str(), nullptr));
}

}  // namespace
