/*
 * Runs parseCommandLine on whole command lines and TARN_CONFIG values and checks the fields,
 * settings and global switches they leave. Sources apply in a fixed order: leading options such as
 * -conf, then the configuration text, then the TARN_CONFIG pairs, then the viewer options, and a
 * later source overrides an earlier one. What follows the options is left at the cursor as the
 * load. The results live in globals, so the fixture and the loops reset the configuration between
 * cases.
 */
#include "settings/command_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "settings/config_keywords.h"
#include "store/load_stats.h"
#include "core/options.h"
#include "net/kvt_bulk.h"
#include "tests/settings/config_testing.h"
#include "view/master_frame.h"

namespace {

class CommandLine : public ::testing::Test {
protected:
  void SetUp() override {
    resetConfiguration();
    // With useFile at 0 the built-in text is parsed, so results do not depend on a configuration
    // file on the machine. It is set after each reset.
    gConfigFile.useFile = 0;
    savedLoadLimit = gSafeLoadLimitMb;
  }
  void TearDown() override {
    // An empty value removes the variable. It belongs to the process, so its pairs would otherwise
    // apply in the tests that follow.
    _putenv("TARN_CONFIG=");
    gSafeLoadLimitMb = savedLoadLimit;
    gVerbose.trace = gVerbose.verbose = 0;
    gStartMasterMode = gIsolatedMode = 1;
    gLeanStart = 0;
    setKvtBulkMode(0);
    resetConfiguration();
  }
  // Parses the command line; the rest it leaves, or "(9)".
  std::string parse(const char *line) {
    const char *cursor = line;
    // The parser moves the cursor past what it has taken. Any nonzero result gives "(9)", so a
    // test can tell a refused line from an empty rest.
    if (parseCommandLine(&gConfigFile, &cursor)) return "(9)";
    return cursor;
  }
  int32_t savedLoadLimit;
};

}  // namespace

TEST_F(CommandLine, LeadingOptionsThenViewerOptionsThenTheLoad) {
  EXPECT_EQ("archive.zip", parse("-trace -conf C:\\cfg\\mine.txt -iso archive.zip"));
  EXPECT_EQ(1, gVerbose.trace);
  EXPECT_STREQ("C:\\cfg\\mine.txt", gConfigFile.path);
  EXPECT_EQ(0, gStartMasterMode);
  EXPECT_EQ(1, gIsolatedMode);
  EXPECT_EQ(156, gConfigFile.version);  // the built-in text was parsed in between
}

TEST_F(CommandLine, MisplacedLeadingOptionsEndTheStart) {
  // By the time a viewer option such as -iso is reached the configuration text has been parsed,
  // which is too late for -linux and -conf.
  EXPECT_EQ("(9)", parse("-iso -linux x"));
  EXPECT_EQ("-linux or -conf must be specified\nas the very first options", gLastBoxText);
  EXPECT_EQ("(9)", parse("-iso -conf c.txt x"));
  // A late -trace is no error: the options end there and it becomes the start of the load.
  EXPECT_EQ("-trace x", parse("-iso -trace x"));
}

TEST_F(CommandLine, ViewerOptions) {
  struct Case {
    // The rest starts at the first word that is not taken as an option. In "-find class Main" the
    // option takes the one word class, so Main ends the options and the -path and -help after it
    // stay unparsed. Names must match whole, hence -maxi stays.
    const char *line, *rest;
  } cases[] = {
      {"-over -resize -lean -nodict -fastload -noshl -bulk -verbose -edit -base -cfg1 p", "p"},
      {"-nocache -clean -miles -id alpha -find class Main -path src\\ -help x", "Main -path src\\ -help x"},
      {"-max", ""},
      {"-max x", "x"},
      {"-maxi x", "-maxi x"},
      {"-h", "-h"},
      {"-h x", "x"},
  };
  for (const Case &c : cases) {
    resetConfiguration();
    gConfigFile.useFile = 0;
    EXPECT_EQ(c.rest, parse(c.line)) << c.line;
  }
  parse("-over -resize -lean -nodict -fastload -noshl -bulk -verbose p");
  EXPECT_EQ(0, gStartMasterMode);
  EXPECT_EQ(1, gIsolatedMode);
  EXPECT_EQ(1, gLeanStart);
  EXPECT_EQ(1, gConfigFile.noDictionary);
  EXPECT_EQ(1, gConfigFile.fastLoad);
  EXPECT_EQ(0, gConfigFile.syntaxColoring);
  EXPECT_EQ(1, gKvtBulkMode);
  EXPECT_EQ(1, gVerbose.verbose);

  resetConfiguration();
  gConfigFile.useFile = 0;
  parse("-nocache -clean -miles -id alpha -find Main -path src\\ -h x");
  EXPECT_EQ(0, gConfigTable.getInt(kSettingDisplayCache));
  EXPECT_EQ(0, gConfigTable.getInt(kSettingAssist));
  EXPECT_EQ(0, gConfigTable.getInt(kSettingScrollAll));
  EXPECT_EQ(1, gConfigTable.getInt(kSettingShowMiles));
  EXPECT_STREQ("alpha", gConfigFile.instanceName);
  EXPECT_STREQ("Main", gConfigFile.startFind);
  EXPECT_STREQ("src\\", gConfigFile.startPath);
  EXPECT_EQ(1, gConfigFile.helpRequest);

  resetConfiguration();
  gConfigFile.useFile = 0;
  parse("-area 1:2:300:400:500:600:700:800:900:1000:1100 -noassist -assist x");
  // The text has 41 characters and is cut, not refused, so the last number 1100 ends as 11.
  EXPECT_STREQ("1:2:300:400:500:600:700:800:900:1000:11", gConfigFile.area);  // 39 characters
  EXPECT_EQ(1, gConfigTable.getInt(kSettingAssist));
  parse("-space 10:20 -back pic.jpg x");
  EXPECT_STREQ("10:20", gConfigFile.space);
  // There is no reset between these lines: -space itself must clear the area set before, and -max
  // then replaces the space with "0".
  EXPECT_STREQ("", gConfigFile.area);
  EXPECT_STREQ("pic.jpg", gConfigFile.backgroundPicture);
  parse("-max");
  EXPECT_STREQ("0", gConfigFile.space);
}

TEST_F(CommandLine, BookmarkFileNamesLoseTheirEnding) {
  struct Case {
    const char *line, *path;
  } cases[] = {{"-book marks.3.twbm x", "marks"}, {"-book marks.twbm x", "marks"}, {"-book marks.x3.twbm x", "marks.x3"},
               {"-book notes.txt x", "notes.txt"}};
  for (const Case &c : cases) {
    resetConfiguration();
    gConfigFile.useFile = 0;
    parse(c.line);
    // A number before .twbm goes too, but only if it is all digits: marks.3.twbm gives marks,
    // marks.x3.twbm gives marks.x3. Other endings stay.
    EXPECT_STREQ(c.path, gConfigTable.bookmarkPath()) << c.line;
    EXPECT_EQ(1, gConfigFile.bookOptionGiven);
  }
  EXPECT_TRUE(logHas("using -book \"notes.txt\""));
}

TEST_F(CommandLine, EnvironmentPairsApplyAfterTheTextAndBeforeTheOptions) {
  _putenv("TARN_CONFIG=maxload:200,case:no,searchseq:no,autoreload:no,assist:yes");
  EXPECT_EQ("x", parse("-noassist x"));
  EXPECT_EQ(200, gSafeLoadLimitMb);
  EXPECT_EQ(0, gConfigTable.getInt(kSettingSearchSeq));  // the text says yes
  EXPECT_EQ(0, gConfigTable.getInt(kSettingAutoReload));
  EXPECT_EQ(0, gConfigTable.getInt(kSettingAssist));      // the option wins
  EXPECT_TRUE(logHas("using TARN_CONFIG"));
  EXPECT_TRUE(logHas("key=case val=no"));
  EXPECT_FALSE(logHasError()) << messageHistoryText();
  EXPECT_EQ(0, gConfigFile.linuxMode);
}

TEST_F(CommandLine, FontItemsSpanFourCommasAndQuotesAreDropped) {
  // Commas separate the items, yet the value of mainfont holds four of its own, so "Courier
  // New,8,18,600,-2" stays one item and loadsub:no is the next.
  _putenv("TARN_CONFIG=\"mainfont:Courier New,8,18,600,-2,loadsub:no\"");
  parse("x");
  EXPECT_STREQ("Courier New", gConfigTable.fontName(0));
  EXPECT_EQ(-2, gConfigTable.getInt(kSettingMainFontSpacing));
  EXPECT_EQ(0, gConfigTable.getInt(kSettingLoadSub));
  EXPECT_EQ(0, gOptions.recurse);
  // The item loadsub:no also cleared gOptions.recurse, so recursion is switched on again for later
  // tests.
  setWithSubdirs(1);
}

TEST_F(CommandLine, TheWordLinuxSwitchesLinuxModeOn) {
  // The word counts wherever it stands in the value: inside a folder name such as linuxpics, and
  // even in linuxmode:off.
  for (const char *value : {"TARN_CONFIG=\"linux\"", "TARN_CONFIG=background:C:\\linuxpics\\a.jpg",
                            "TARN_CONFIG=linuxmode:off"}) {
    resetConfiguration();
    gConfigFile.useFile = 0;
    _putenv(value);
    parse("x");
    EXPECT_EQ(1, gConfigFile.linuxMode) << value;
    EXPECT_STREQ("Courier New", gConfigTable.fontName(0)) << value;  // the Linux main font
  }
}

TEST_F(CommandLine, RefusedEnvironmentItemsNameTheirKey) {
  // The speed 99 lies below the lowest allowed value of 1000. Its refusal does not keep the next
  // item from being read and reported.
  _putenv("TARN_CONFIG=cursorblinkspeed:99,nosuch:1");
  parse("x");
  EXPECT_TRUE(logHas("in TARN_CONFIG item \"cursorblinkspeed\""));
  EXPECT_TRUE(logHas("unknown config keyword: \"nosuch\""));
  EXPECT_TRUE(logHas("in TARN_CONFIG item \"nosuch\""));
}

TEST_F(CommandLine, ABookmarkPathTooLongIsNamedBeforeTheFallback) {
  std::string path = "C:\\" + std::string(600, 'b');
  EXPECT_EQ("x", parse(("-book " + path + " x").c_str()));
  EXPECT_STREQ("zz-bookmarks", gConfigTable.bookmarkPath());
  EXPECT_TRUE(logHas("-book path longer than 512 characters, using zz-bookmarks instead: C:\\bbb")) << messageHistoryText();
}

TEST_F(CommandLine, TheCentralBookmarkFolderDefaultsBesideTheProgram) {
  parse("x");
  EXPECT_NE(nullptr, strstr(gConfigFile.centralBookDir, "\\tarnbook"));
}
