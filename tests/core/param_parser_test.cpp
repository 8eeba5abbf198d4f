/*
 * Feeds parameter texts to the parser and compares the folder roots and masks it builds, written
 * out by fileSetLayout, with an expected string. The parser leaves its results in globals such as
 * gFileSet, gOptions and gCommandChain, so resetParse runs around each test and between the cases
 * of a table. A failure answers 9 and sends its text to the host, where firstError picks it up.
 * Most tests run in self-test mode; the one on real folders switches it off.
 */
#include "core/param_parser.h"

#include <gtest/gtest.h>

#include "tests/core/file_set_layout.h"

#include <string>
#include <vector>

#include "base_test_support.h"
#include "core/chain_commands.h"
#include "core/coi.h"
#include "core/command_chain.h"
#include "core/file_set.h"
#include "core/general_options.h"

using basetest::gHostMessages;
using basetest::LibraryStateTest;
using basetest::tempPath;

namespace {

// Names that contain "dir" are folders in self-test mode, so no tree is needed on disk.
class ParamParserTest : public LibraryStateTest {
 protected:
  void SetUp() override {
    LibraryStateTest::SetUp();
    // With a host installed, errors arrive in gHostMessages and the parser returns 9; without one
    // they end the process, and the test run with it.
    installHost();
    resetParse();
    gSelfTest = 1;
  }
  void TearDown() override {
    resetParse();
    gSelfTest = 0;
    LibraryStateTest::TearDown();
  }
  // Empties the globals a parse fills, including the messages, so that firstError speaks of the
  // latest parse. gPlusDirMasks and gAllAbsolute are not set here; the parser has to clear them
  // itself, which EveryParseStartsAfresh relies on.
  static void resetParse() {
    gFileSet.clear();
    gExplicitFiles.clear();
    gGrepPatterns.clear();
    gIncludeBinaryExts.clear();
    gAnyGiven = 0;
    gOptionError = 0;
    gCommandChain = CommandChain();
    gOptions.reset();
    gOptionsDefault.reset();
    gHostMessages.clear();
    releaseGeneralOptions();
  }

  // Kind 1 is an error; warnings and notes are passed over. An empty result means that no error
  // was sent.
  static std::string firstError() {
    for (const auto &message : gHostMessages)
      if (message.kind == 1) return message.text;
    return "";
  }
  static std::string writeFile(const char *name, const std::string &text) {
    std::string path = tempPath(name);
    // Binary mode keeps the line feeds as given. The path is returned even if the file could not
    // be opened, and the caller removes the file.
    FILE *file = fopen(path.c_str(), "wb");
    if (file) {
      fputs(text.c_str(), file);
      fclose(file);
    }
    return path;
  }
};

// One text with the layout it must give. In "a>0 b>0 c>1 |/.txt\|/.c\" the roots a and b use mask
// group 0 and c uses group 1. Each group follows a bar, with folder masks before the slash and
// file masks after it; a plus in front of a name after the file masks marks an explicit file.
struct ParseCase {
  const char *text;
  int flags;
  const char *layout;
};

TEST_F(ParamParserTest, LongAndShortFormsBuildTheFileSet) {
  const ParseCase cases[] = {
      {"-dir a b -file .txt -dir c -file .c", 1, "a>0 b>0 c>1 |/.txt\\|/.c\\"},
      {"-dir a -dir b", 1, "a>0 b>1 |/*|/*"},
      {"-file .txt -dir a", 1, "a>0 |/.txt\\"},
      {"-dir src -sub .svn !.git -file .cpp .h !test.cpp", 1, "src>0 |.svn\\ !.git\\/.cpp\\ .h\\ !test.cpp"},
      {"-dir src -sub .svn -file .c -dir lib -file .h", 1, "src>0 lib>1 |.svn\\/.c\\|/.h\\"},
      {"-dir a !.svn *.tmp -file !.bak", 1, "a>0 |!.svn\\ *.tmp\\/* !.bak\\"},
      {"-dir a -file -all !.bak", 1, "a>0 |/* !.bak\\"},
      {"-dir C:\\ D:\\work\\ -file .log", 1, "C:\\>0 D:\\work>0 |/.log\\"},
      {"-dir pack.zip -file .txt", 1, "pack.zip>0 |/.txt\\"},
      {"-dir http://host/docs/ -file .html", 1, "http://host/docs/>0 |/.html\\"},
      {"-dir \"my dir\" -file .txt", 1, "my dir>0 |/.txt\\"},
      {"# remark line\n-dir a ; another remark\n\t-file .c\r\n", 1, "a>0 |/.c\\"},
      {"-quiet -dir a -verbose -file .c -case", 1, "a>0 |/.c\\"},
      {"-any a.txt subdir", 1, "subdir>0 |/* +a.txt"},
      {"-dir a -enddir -file .c", 1, "a>0 |/*"},
      {"-dir a -file .c +list x", 1, "a>0 |/.c\\"},
      {"srcdir .cpp .h", 1, "srcdir>0 |/.cpp\\ .h\\"},
      {"srcdir -all", 1, "srcdir>0 |/*"},
      {"srcdir", 3, "srcdir>0 |/*"},
      {"a.txt b.txt otherdir", 3, "otherdir>0 |/* +a.txt +b.txt"},
      {"C:\\topdir C:\\x.txt", 3, "C:\\topdir>0 |/* +C:\\x.txt"},
      {"", 3, ".>0 |/*"},
      {"-dir .", 3, ".>0 |/*"},
  };
  for (const ParseCase &c : cases) {
    // Without this, the roots of earlier cases would still be in gFileSet and show up in the
    // layout.
    resetParse();
    EXPECT_EQ(0, processFlatDirParms(nullptr, c.text, c.flags)) << c.text << " : " << firstError();
    EXPECT_EQ(c.layout, fileSetLayout()) << c.text;
  }
}

TEST_F(ParamParserTest, OptionsAndArchivesAmongTheParameters) {
  // The options stand before -dir, between -dir and -file, and after the masks; all three places
  // must work without disturbing the file set.
  EXPECT_EQ(0, processFlatDirParms(nullptr, "-quiet -dir a -verbose -file .c -case", 1));
  EXPECT_EQ(1, gOptions.quiet);
  EXPECT_EQ(1, gOptions.verbose);
  EXPECT_EQ(1, gOptions.caseSensitive);

  // An archive entry token switches archive walking on before anything is parsed.
  resetParse();
  // In the parsed text two backslashes separate the archive from the entry path:
  // lib.jar\\META-INF\.
  EXPECT_EQ(0, processFlatDirParms(nullptr, "-dir lib.jar\\\\META-INF\\ -file .MF", 1));
  EXPECT_EQ(1, gOptions.archivesAsDirs);
  EXPECT_EQ(1, gOptions.walkArchiveContents);

  // With archives as folders, an archive name after a folder is a path mask.
  resetParse();
  // Has to follow resetParse, which puts the options back to their defaults.
  gOptions.archiveSupport = gOptions.archivesAsDirs = 1;
  EXPECT_EQ(0, processFlatDirParms(nullptr, "srcdir .zip !old.jar *x*.war .txt", 1));
  // The archive names moved to the folder side of the slash. Names without a star got one in front
  // (.zip became *.zip, !old.jar became !*old.jar), while *x*.war stayed as it was and .txt is a
  // file mask.
  EXPECT_EQ("srcdir>0 |*.zip\\ !*old.jar *x*.war/.txt\\", fileSetLayout());

  resetParse();
  // The backslash lets a pattern word start with a dash; it is dropped when the word is stored.
  // The next option, -addbin, ends the list of words.
  EXPECT_EQ(0, processFlatDirParms(nullptr, "-dir a -pat \\-x word -addbin .dat", 1));
  EXPECT_EQ("-x word", fileSetRow(gGrepPatterns, 0));
  EXPECT_EQ(".dat", fileSetRow(gIncludeBinaryExts, 0));
}

// A faulty text and the exact first error it must produce. Later messages, such as notes, are not
// compared.
struct ErrorCase {
  const char *text;
  int flags;
  const char *message;
};

TEST_F(ParamParserTest, ParameterErrorsAreReportedAndAnswerNine) {
  const ErrorCase cases[] = {
      {"-dir a -all", 1, "wrong context for -all. use within -file."},
      {"-dir a -bogus", 1, "unknown dir or file parameter: -bogus"},
      {"-file .txt -dir a -file .c", 1, "wrong -dir and -file sequence (1)"},
      {"srcdir -file .c", 1, "mixing of short and long syntax not allowed. you may try -dir srcdir -file ..."},
      {"srcdir -dir x", 1, "mixing of short and long syntax not allowed. you may try -dir srcdir ..."},
      {"srcdir .c -q", 1, "unexpected option in short filename list: -q"},
      {"a.txt -q", 1, "wrong context or unknown option: -q"},
      {"-dir a -file !.bak .txt", 1,
       "wrong sequence: negative file pattern already given, specify \".txt\" before this."},
      {"-dir a -pat", 1, "please supply some pattern words after option -pat."},
      {"-dir a -addbin", 1, "please supply a list of file extensions after -addbin or -include-binary-files."},
      {"-dir a -file", 1, "please supply some file extensions after option -file."},
      {"-dir", 1, "please supply some directory names after option -dir."},
      {"-sub x", 1, "-sub[dir] is allowed only after -dir"},
      {"-dir a -since", 1, "missing parameter after -since"},
      {"-dir a -before 2020-01-01 -since 2021-01-01", 1, "-before lower or equal than -since was specified."},
      {"-dir a +bogus", 1, "unknown chain command: +bogus"},
      {"-dir a +src", 1, "unknown chain command: +src"},
      {"-dir a +then", 1, "missing +command after +then"},
      {"-dir a +text", 1, "missing +command after +text"},
      {"-fileset", 1, "missing filename after -fileset"},
      {"-from=Z:\\no\\such\\params.txt", 1, "file not found: Z:\\no\\such\\params.txt"},
      {"-sd dir1", 1, "-sincedir/add/diff requires two directories."},
  };
  for (const ErrorCase &c : cases) {
    resetParse();
    EXPECT_EQ(9, processFlatDirParms(nullptr, c.text, c.flags)) << c.text;
    EXPECT_EQ(c.message, firstError()) << c.text;
  }
}

TEST_F(ParamParserTest, NotesNameTheWayOut) {
  EXPECT_EQ(9, processFlatDirParms(nullptr, "-dir a -bogus", 1));
  // The error comes first and the note, kind 3, second, so the index below depends on that order.
  ASSERT_EQ(2u, gHostMessages.size());
  EXPECT_EQ(3, gHostMessages[1].kind);
  EXPECT_EQ("try to specify -bogus before -dir ... -file", gHostMessages[1].text);
}

TEST_F(ParamParserTest, EveryParseStartsAfresh) {
  // After -nochain, +src is taken as a folder mask; without it the same word is an unknown chain
  // command, as the error table shows.
  EXPECT_EQ(0, processFlatDirParms(nullptr, "-nochain -dir a +src", 1));
  EXPECT_EQ("a>0 |+src/*", fileSetLayout());
  EXPECT_EQ(1, gPlusDirMasks);
  resetParse();
  EXPECT_EQ(0, processFlatDirParms(nullptr, "C:\\onedir C:\\two.txt", 3));
  EXPECT_EQ(1, gAllAbsolute);

  resetParse();
  // Both globals still hold 1 from the parses above unless the parser clears them at its start.
  EXPECT_EQ(0, processFlatDirParms(nullptr, "-dir b", 1));
  EXPECT_EQ(0, gPlusDirMasks);
  EXPECT_EQ(0, gAllAbsolute);
  // A relative list after an absolute one is a list of explicit files again.
  resetParse();
  // The order of the names decides: after a folder, two.txt becomes a file mask for that root,
  // while one.txt ahead of the folder further down becomes an explicit file.
  EXPECT_EQ(0, processFlatDirParms(nullptr, "onedir two.txt", 3));
  EXPECT_EQ("onedir>0 |/two.txt", fileSetLayout());
  resetParse();
  EXPECT_EQ(0, processFlatDirParms(nullptr, "one.txt C:\\twodir", 3));
  EXPECT_EQ("C:\\twodir>0 |/* +one.txt", fileSetLayout());

  resetParse();
  // Set by hand after resetParse, so that addSingleDirRoot has old values to clear.
  gPlusDirMasks = 1;
  gAllAbsolute = 1;
  EXPECT_EQ(0, addSingleDirRoot("http://host/"));
  EXPECT_EQ(0, gPlusDirMasks);
  EXPECT_EQ(0, gAllAbsolute);
  EXPECT_EQ("http://host/>0 |/*", fileSetLayout());
}

// URLs are absolute names: a list of them keeps its folders (and archives) as roots in any
// place, its files as files; a URL named twice counts once.
TEST_F(ParamParserTest, UrlsAreAbsoluteNamesAndOneNamedTwiceCountsOnce) {
  EXPECT_EQ(0, processFlatDirParms(nullptr, "http://h/a.txt ftp://h/dir/ http://h/zipdir.zip http://h/a.txt C:\\b.txt", 1));
  EXPECT_EQ(1, gAllAbsolute);
  EXPECT_EQ("ftp://h/dir/>0 http://h/zipdir.zip>0 |/* +http://h/a.txt +C:\\b.txt", fileSetLayout());
}

TEST_F(ParamParserTest, ParameterFilesAndTheirNesting) {
  std::string inner = writeFile("inner.prm", "# roots\n-dir \"my dir\" b\n; masks\n-file .txt\n");
  std::string outer = writeFile("outer.prm", "-fileset " + inner + "\n");
  // Loads two levels, outer.prm through -from= and inner.prm through -fileset. The remark lines
  // and the quoted name inside must be read as they would be on a command line.
  EXPECT_EQ(0, processFlatDirParms(nullptr, ("-from=" + outer).c_str(), 1));
  EXPECT_EQ("my dir>0 b>0 |/.txt\\", fileSetLayout());

  resetParse();
  // The path is needed before the file exists, because the file's text contains it. The file then
  // loads itself, and the nesting limit is what ends the recursion.
  std::string self = tempPath("self.prm");
  writeFile("self.prm", "-view " + self + "\n");
  EXPECT_EQ(9, processFlatDirParms(nullptr, ("-fileset " + self).c_str(), 1));
  EXPECT_EQ("parameter files nested deeper than 8 levels: " + self, firstError());
  remove(inner.c_str());
  remove(outer.c_str());
  remove(self.c_str());
}

TEST_F(ParamParserTest, TextLimitIsReportedNotCut) {
  std::string text = "-dir a -file";
  while (text.size() < 4096) text += " .x";
  // The start has 12 characters and each step adds 3, so the loop stops at 4098. The cut to 4096
  // leaves a blank at the end, exactly at the limit; the y added later makes 4097.
  text.resize(4096);
  EXPECT_EQ(0, processFlatDirParms(nullptr, text.c_str(), 1)) << firstError();
  resetParse();
  text += "y";
  EXPECT_EQ(9, processFlatDirParms(nullptr, text.c_str(), 1));
  EXPECT_EQ("parameter text too long: 4097 characters, at most 4096 allowed", firstError());
  // The text starts with a valid -dir a, so an empty file set shows that the length is checked
  // before any root is added.
  EXPECT_EQ(0, gFileSet.rootCount());
}

TEST_F(ParamParserTest, SingleFolderRootAndRealFolders) {
  // From here on folder names are looked up on disk, so the tests use the temporary folder and a
  // path that must not exist.
  gSelfTest = 0;
  std::string folder = tempPath("");
  // Takes off the trailing separator, as the layout is expected to show the name without it.
  folder.pop_back();
  EXPECT_EQ(0, addSingleDirRoot(folder.c_str()));
  EXPECT_EQ(folder + ">0 |/*", fileSetLayout());

  resetParse();
  EXPECT_EQ(9, addSingleDirRoot("Z:\\no\\such\\folder"));
  EXPECT_EQ("directory not found: Z:\\no\\such\\folder", firstError());

  resetParse();
  EXPECT_EQ(0, processFlatDirParms(nullptr, ("\"" + folder + "\" .txt").c_str(), 1));
  EXPECT_EQ(folder + ">0 |/.txt\\", fileSetLayout());

  // In a list of relative names a real folder is a root, not a file to read.
  resetParse();
  CreateDirectoryA((folder + "\\sub").c_str(), nullptr);
  char previous[MAX_PATH];
  GetCurrentDirectoryA(sizeof previous, previous);
  // "sub" is a relative name without "dir" in it, so it is recognised as a folder only when the
  // current directory is its parent. The old directory is put back right after the parse, since it
  // belongs to the whole process.
  SetCurrentDirectoryA(folder.c_str());
  EXPECT_EQ(0, processFlatDirParms(nullptr, "a.txt sub", 1));
  SetCurrentDirectoryA(previous);
  EXPECT_EQ("sub>0 |/* +a.txt", fileSetLayout());
}

TEST_F(ParamParserTest, ChainCommandsEndTheParameters) {
  // No command here yields kind -1, so a call that leaves it untouched is noticed.
  int kind = -1;
  EXPECT_EQ(3, chainCommandType("+list", &kind));
  EXPECT_EQ(1, kind);
  EXPECT_EQ(0, chainCommandType("+filter", &kind));
  EXPECT_EQ(2, kind);
  EXPECT_EQ(-4, chainCommandType("+text", &kind));
  // The return value 0 is not enough to spot an unknown command, as +filter gives 0 too; kind 0
  // tells them apart.
  EXPECT_EQ(0, chainCommandType("+zzz", &kind));
  EXPECT_EQ(0, kind);

  char a[] = "-dir", b[] = "x", c[] = "+sel", d[] = "+detab";
  char *tokens[] = {a, b, c, d};
  int end = 0;
  bool added = false;
  EXPECT_EQ(0, processDirParms("list", 4, tokens, 0, 1, &end, &added));
  // The index of the first chain token, +sel, where the folder parameters stop and the chain takes
  // over.
  EXPECT_EQ(2, end);
  EXPECT_TRUE(added);
  // "sel" feeds text to detab, but this pair is mapped to file names.
  gCommandChain = CommandChain();
  // Starts at index 3, so +detab is the command that follows sel.
  EXPECT_TRUE(followChain("sel", tokens, 4, 3, &end, true));
  EXPECT_EQ(3, end);
  EXPECT_EQ(1, gCommandChain.collectFiles);
  EXPECT_EQ(0, gCommandChain.collectText);
}

TEST(ParamTextHelpers, SmallTextTests) {
  // Writable arrays are used here because the helpers take char pointers, and the trimming below
  // changes its text in place.
  char text[] = "  \t# remark\n; more\r\n  -dir";
  char *cursor = text;
  skipBlanksAndComments(&cursor);
  EXPECT_STREQ("-dir", cursor);
  EXPECT_TRUE(hasWildcard("a?c"));
  EXPECT_FALSE(hasWildcard("abc"));
  char path[] = "C:\\work\\\\";
  EXPECT_TRUE(endsWithBackslashChar(path));
  // Both backslashes at the end go, while the one inside the path stays.
  trimTrailingBackslashes(path);
  EXPECT_STREQ("C:\\work", path);
  for (const char *option : {"-dir", "-file", "-fileset", "-view", "-from=x"}) EXPECT_TRUE(isFileSetOption(option));
  EXPECT_FALSE(isFileSetOption("-sub"));
}

// Without a host (console use) a command-line error still ends the process with code 9.
TEST_F(ParamParserTest, WithoutAHostErrorsEndTheProcess) {
  // The statement runs in a child process, so clearing the callback there does not touch this one.
  EXPECT_EXIT(
      {
        gHostMessageCallback = nullptr;
        processFlatDirParms(nullptr, "-dir a -since", 1);
      },
      ::testing::ExitedWithCode(9), "missing parameter after -since");
  // The message is matched as a regular expression, so the plus sign has to be escaped.
  EXPECT_EXIT(
      {
        gHostMessageCallback = nullptr;
        processFlatDirParms(nullptr, "-dir a +bogus", 1);
      },
      ::testing::ExitedWithCode(9), "unknown chain command: \\+bogus");
}

}  // namespace
