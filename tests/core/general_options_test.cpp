/*
 * Feeds command-line tokens to processGeneralOption and checks where they land: in gOptions, in
 * gOptionsDefault or in a global flag. offer plays the parser and tells how many tokens were
 * taken; errors show up as gOptionError set to 9 and as a kind 1 message in gHostMessages. Nearly
 * all of this is process-wide state, so resetFlags runs before and after each test, and longer
 * tests clear records, messages and the error flag between steps. The last two tests create
 * TempFile objects in a folder chosen through setTempDir or -tmpdir.
 */
#include "core/general_options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "archive/load_limit.h"
#include "base_test_support.h"
#include "core/binary_text.h"
#include "core/coi.h"
#include "core/coi_table.h"
#include "core/date_parse.h"
#include "core/disk_cache.h"
#include "core/file_set.h"
#include "core/md5.h"
#include "core/temp_files.h"
#include "net/proxy.h"

using basetest::gHostMessages;
using basetest::LibraryStateTest;
using basetest::tempPath;

namespace {

class GeneralOptionsTest : public LibraryStateTest {
 protected:
  void SetUp() override {
    LibraryStateTest::SetUp();
    installHost();
    resetFlags();
  }
  void TearDown() override {
    resetFlags();
    LibraryStateTest::TearDown();
  }
  // Sets the flags listed here to fixed start values, so that a test or table row does not see
  // what the one before it set. The option records and the memory limits are not covered; tests
  // that change or need them take care of that themselves.
  static void resetFlags() {
    gSelfTest = 0;
    gHighCharThreshold = 255;
    gTraceSel = 0;
    gKeepStaleDays = 30;
    gQuoteNames = 0;
    gIgnore3600 = 0;
    gWaitOnError = 0;
    gWait = 0;
    gOldMd5 = 0;
    gBrightColors = 0;
    gColorOutput = gHelpColor = 1;
    gSinceMode = 0;
    gNamesFromStdin = 0;
    setDiskCacheEnabled(1);
    gOptionError = 0;
    releaseGeneralOptions();
    gExplicitFiles.clear();
    setTempDir(nullptr);
  }

  // Offers the tokens from the first on, as the parser does; answers how many were taken.
  static int offer(std::vector<const char *> tokens, bool secondRecord = false) {
    std::vector<char *> vector;
    for (const char *token : tokens) vector.push_back(const_cast<char *>(token));
    // processGeneralOption gets the index by address and moves it over a parameter it takes; the
    // loop then steps past the last token used. For "-fl" and a file name the index goes 0, 1, 2,
    // and the answer is 2. A declined token ends the loop.
    int index = 0;
    for (; index < static_cast<int>(vector.size()); index++)
      if (!processGeneralOption(vector.data(), static_cast<int>(vector.size()), &index, secondRecord)) break;
    return index;
  }
  static std::string firstError() {
    for (const auto &message : gHostMessages)
      if (message.kind == 1) return message.text;
    return "";
  }
};

// field reads one value from whichever record it is given, so the same row can check both the
// record that should change and the one that should not. Some rows pack several fields into one
// number.
struct RecordCase {
  const char *token;
  std::function<int(const Options &)> field;
  int expected;
};

TEST_F(GeneralOptionsTest, OptionsSetTheirFieldInTheChosenRecord) {
  // Packed values: noCase * 10 + caseSensitive is 10 when noCase is 1 and caseSensitive 0. For
  // -slow=2 the value 100000 means dirDelay 100 and fileDelay 0; for -slow=3 the value 10010 means
  // 10 and 10. The sums, such as 3 for -qarc, stand for that many flags at 1.
  const RecordCase cases[] = {
      {"-quiet=2", [](const Options &o) { return o.quiet; }, 2},
      {"-hidden", [](const Options &o) { return o.includeHidden; }, 1},
      {"-nohidden", [](const Options &o) { return o.includeHidden; }, 0},
      {"-rawfoo", [](const Options &o) { return o.rawFlags; }, 1},
      {"-nosubdirs", [](const Options &o) { return o.recurse; }, 0},
      {"-verbose=3", [](const Options &o) { return o.verbose; }, 3},
      {"-stoponerrors", [](const Options &o) { return o.stopCode; }, 9},
      {"-rcfromerr", [](const Options &o) { return o.keepErrorCodes; }, 9},
      {"-allowdups", [](const Options &o) { return o.dropDuplicates; }, 0},
      {"-utf16", [](const Options &o) { return o.detectUtf16; }, 1},
      {"-textfile", [](const Options &o) { return o.textFilesOnly; }, 1},
      {"-binaryfile", [](const Options &o) { return o.binaryFilesOnly; }, 1},
      {"-nocase", [](const Options &o) { return o.noCase * 10 + o.caseSensitive; }, 10},
      {"-literal", [](const Options &o) { return o.wildcards + o.slashPatterns; }, 0},
      {"-snapw", [](const Options &o) { return o.snap + o.snapWide; }, 2},
      {"-qarc", [](const Options &o) { return o.archivesAsDirs + o.archiveSupport + o.quietArchives; }, 3},
      {"-arc", [](const Options &o) { return o.archivesAsDirs + o.walkArchiveContents + o.quietArchives; }, 2},
      {"-debug", [](const Options &o) { return o.debug + o.memCheck; }, 2},
      {"-slow=2", [](const Options &o) { return o.dirDelay * 1000 + o.fileDelay; }, 100000},
      {"-slow=3", [](const Options &o) { return o.dirDelay * 1000 + o.fileDelay; }, 10010},
      {"-dirdelay=25", [](const Options &o) { return o.dirDelay; }, 25},
      {"-filedelay=7", [](const Options &o) { return o.fileDelay; }, 7},
      {"-nover", [](const Options &o) { return o.verify; }, 0},
      {"-verify", [](const Options &o) { return o.verify; }, 1},
      {"-utc", [](const Options &o) { return o.utcTimes; }, 1},
  };
  for (const RecordCase &c : cases) {
    for (bool second : {false, true}) {
      gOptions.reset();
      gOptionsDefault.reset();
      // Neither record may already hold what an option that clears a field writes.
      gOptions.verify = gOptionsDefault.verify = 2;
      gOptions.includeHidden = gOptionsDefault.includeHidden = 2;
      EXPECT_EQ(1, offer({c.token}, second)) << c.token;
      // The second-record argument sends the option to gOptionsDefault; otherwise it goes to
      // gOptions.
      const Options &chosen = second ? gOptionsDefault : gOptions;
      const Options &other = second ? gOptions : gOptionsDefault;
      EXPECT_EQ(c.expected, c.field(chosen)) << c.token << " second=" << second;
      EXPECT_NE(c.expected, c.field(other)) << c.token << " second=" << second;
    }
  }
}

TEST_F(GeneralOptionsTest, SomeOptionsWriteAFixedRecord) {
  // Offered for the second record, yet these land in gOptions; the group below is offered for the
  // first one and lands in gOptionsDefault.
  offer({"-broad", "-firsthit", "-to", "out.txt"}, true);
  EXPECT_EQ(1, gOptions.broad);
  EXPECT_EQ(1, gOptions.firstHit);
  EXPECT_STREQ("out.txt", gOptions.toTarget);
  EXPECT_EQ(0, gOptions.toIsFile);
  EXPECT_EQ(0, gOptionsDefault.broad);
  offer({"-showrc", "-exectime", "-cachestat"});
  EXPECT_EQ(3, gOptionsDefault.showRc + gOptionsDefault.execTime + gOptionsDefault.cacheStat);
  EXPECT_EQ(0, gOptions.showRc);
}

struct GlobalCase {
  const char *token;
  std::function<int()> value;
  int expected;
};

TEST_F(GeneralOptionsTest, OptionsSetLibraryFlags) {
  const GlobalCase cases[] = {
      {"-stest", [] { return gSelfTest; }, 1},
      {"-umlauts", [] { return gHighCharThreshold; }, 192},
      {"-noaccents", [] { return gHighCharThreshold; }, 255},
      {"-tracesel", [] { return gTraceSel; }, 6},
      {"-tracefile", [] { return gTraceSel; }, 4},
      {"-keepstale=7", [] { return gKeepStaleDays; }, 7},
      {"-quotes", [] { return gQuoteNames; }, 1},
      {"-ignore3600", [] { return gIgnore3600; }, 1},
      {"-waitonerrors", [] { return gWaitOnError * 10 + gWait; }, 10},
      {"-wait", [] { return gWaitOnError * 10 + gWait; }, 1},
      {"-oldmd5", [] { return gOldMd5; }, 1},
      {"-bright", [] { return gBrightColors; }, 1},
      {"-nocol", [] { return gColorOutput + gHelpColor; }, 0},
      {"-nocache", [] { return diskCacheEnabled() ? 1 : 0; }, 0},
      {"-upat", [] { return gNegationChar; }, ':'},
      {"-i", [] { return gNamesFromStdin; }, 1},
  };
  for (const GlobalCase &c : cases) {
    resetFlags();
    EXPECT_EQ(1, offer({c.token})) << c.token;
    EXPECT_EQ(c.expected, c.value()) << c.token;
  }
}

TEST_F(GeneralOptionsTest, NonOptionsAreDeclined) {
  // Nothing is taken and nothing reported, which leaves these tokens to the caller. "-slo" shows
  // that a shortened name does not match.
  for (const char *token : {"-dir", "-file", "-sub", "-fileset", "-all", "-foo", "src", ".txt", "-slo"})
    EXPECT_EQ(0, offer({token})) << token;
  EXPECT_TRUE(gHostMessages.empty());
}

TEST_F(GeneralOptionsTest, WrapWidthsFollowEachOther) {
  // -wrap sets both widths, -wrapbin only the binary one. A -rewrap after them changes wrapWidth
  // and leaves the 60 in place, so the order of these steps matters.
  offer({"-wrap=100"});
  EXPECT_EQ(100, gOptions.wrapWidth);
  EXPECT_EQ(100, gOptions.binaryTextWidth);
  offer({"-wrapbin=60"});
  EXPECT_EQ(100, gOptions.wrapWidth);
  EXPECT_EQ(60, gOptions.binaryTextWidth);
  offer({"-rewrap=120"});
  EXPECT_EQ(120, gOptions.wrapWidth);
  EXPECT_EQ(60, gOptions.binaryTextWidth);
  EXPECT_EQ(1, gOptions.rewrap);
}

TEST_F(GeneralOptionsTest, MemoryLimitInMiB) {
  int64_t savedLimit = gMemLimit, savedLoad = gMaxLoadSize;
  offer({"-memlimit=10"});
  EXPECT_EQ(10485760, gMemLimit);
  EXPECT_EQ(10485760, gMaxLoadSize);
  // 4096 MiB is 4096 * 1048576 = 2^32 bytes, one more than 32 bits can hold, so the limits have to
  // be 64-bit.
  offer({"-memlimit=4096"});
  EXPECT_EQ(4294967296LL, gMemLimit);
  EXPECT_EQ(4294967296LL, gMaxLoadSize);
  // 10 is accepted above and 9 is not. A refused option still counts as taken and leaves the limit
  // as it was; refused + 10 skips the ten characters of "-memlimit=".
  for (const char *refused : {"-memlimit=9", "-memlimit=0", "-memlimit=-5"}) {
    gHostMessages.clear();
    EXPECT_EQ(1, offer({refused}));
    EXPECT_EQ(4294967296LL, gMemLimit) << refused;
    EXPECT_EQ("ignoring memlimit, illegal value: " + std::string(refused + 10), firstError());
  }
  EXPECT_EQ(9, setMemLimit(9));
  gMemLimit = savedLimit;
  gMaxLoadSize = savedLoad;
}

TEST_F(GeneralOptionsTest, TimeWindowTakesKeywordsAndDates) {
  int64_t early = 0, late = 0;
  ASSERT_EQ(0, parseDateTime("2020-01-02", &early));
  ASSERT_EQ(0, parseDateTime("2021-06-30 12:00:00", &late));
  EXPECT_EQ(4, offer({"-since", "2020-01-02", "-before", "2021-06-30 12:00:00"}));
  EXPECT_EQ(early, gOptions.since);
  EXPECT_EQ(late, gOptions.before);
  EXPECT_EQ(0, gOptionError);

  // The 2021 -before must go first: "3d" counts back from now, so the window would be empty and
  // the option refused.
  gOptions.reset();
  offer({"-since", "3d"});
  EXPECT_GT(gOptions.since, 0);
  EXPECT_LT(gOptions.since, currentTime64());

  // A window that is empty is a command-line error; with a host it does not end the process.
  gOptions.reset();
  // The option given second finds the clash, and the message starts with the one given first.
  EXPECT_EQ(4, offer({"-before", "2020-01-02", "-since", "2021-06-30 12:00:00"}));
  EXPECT_EQ("-before lower or equal than -since was specified.", firstError());
  EXPECT_EQ(9, gOptionError);

  gOptions.reset();
  gOptionError = 0;
  gHostMessages.clear();
  offer({"-since", "2021-06-30 12:00:00", "-before", "2020-01-02"});
  EXPECT_EQ("-since greater or equal than -before was specified.", firstError());
  EXPECT_EQ(9, gOptionError);

  gOptionError = 0;
  gHostMessages.clear();
  offer({"-since", "2020/02/29 12:34:56"});
  EXPECT_EQ("wrong date/time format.1: 2020/02/29 12:34:56", firstError());
  EXPECT_EQ(9, gOptionError);
}

TEST_F(GeneralOptionsTest, ArgumentErrorsAreReportedWithAHost) {
  struct Case {
    std::vector<const char *> tokens;
    const char *message;
  };
  const Case cases[] = {
      {{"-proxy"}, "missing parameter after -proxy"},
      {{"-since"}, "missing parameter after -since"},
      {{"-sincedir", "-x"}, "need directory name, no option allowed after -sincedir"},
      {{"-sd", "Z:\\no\\such\\folder"}, "no such directory: Z:\\no\\such\\folder"},
      {{"-flist", "Z:\\no\\such\\list.txt"}, "cannot read filename list file: Z:\\no\\such\\list.txt"},
  };
  for (const Case &c : cases) {
    gOptionError = 0;
    gHostMessages.clear();
    // All tokens are taken even on failure, so a bad parameter such as "-x" is not read as an
    // option of its own.
    EXPECT_EQ(static_cast<int>(c.tokens.size()), offer(c.tokens)) << c.message;
    EXPECT_EQ(c.message, firstError());
    EXPECT_EQ(9, gOptionError) << c.message;
  }
}

TEST_F(GeneralOptionsTest, ProxyReferenceFolderAndFileList) {
  offer({"-proxy", "cache.local:8080"});
  EXPECT_STREQ("cache.local", gProxyHost);
  EXPECT_EQ(8080, gProxyPort);
  EXPECT_EQ(1, gProxyExplicit);
  offer({"-proxy", "other"});
  EXPECT_STREQ("other", gProxyHost);
  // Without a colon the port goes to 0 instead of keeping 8080 from the call before.
  EXPECT_EQ(0, gProxyPort);

  std::string folder = tempPath("");
  offer({"-sinceadd", folder.c_str()});
  EXPECT_STREQ(folder.c_str(), gSinceDir);
  EXPECT_EQ(1, gSinceMode);
  offer({"-sincedif", folder.c_str()});
  EXPECT_EQ(3, gSinceMode);
  offer({"-sd", folder.c_str()});
  EXPECT_EQ(7, gSinceMode);

  std::string list = tempPath("names.lst");
  FILE *file = fopen(list.c_str(), "wb");
  ASSERT_NE(nullptr, file);
  // Mixes CR LF and LF line ends; "wb" writes them as they stand, and both lines must count as one
  // name each.
  fputs("a.txt\r\nsub\\b.txt\n", file);
  fclose(file);
  EXPECT_EQ(2, offer({"-fl", list.c_str()}));
  ASSERT_EQ(2, gExplicitFiles.size());
  EXPECT_STREQ("sub\\b.txt", gExplicitFiles.get(1, __LINE__)->name());
  EXPECT_EQ(1, gOptions.fileListGiven);
  remove(list.c_str());
  EXPECT_EQ(0, gOptionError);
}

class TempFileTest : public GeneralOptionsTest {
 protected:
  void SetUp() override {
    GeneralOptionsTest::SetUp();
    folder = tempPath("");
    // The expected names below join folder and file with a backslash, so the one at the end is
    // dropped here. The base SetUp has to run first, because its resetFlags clears the temp
    // folder.
    folder.pop_back();
    setTempDir(folder.c_str());
  }
  static bool exists(const std::string &path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
  std::string folder;
};

TEST_F(TempFileTest, CreatesTheFileAndSkipsNamesInUse) {
  // The number 42 asks for 042; that file exists, so the first TempFile goes on to 043 and the
  // second, finding both taken, to 044.
  std::string taken = folder + "\\zz-tmp-pxk-042.tmp";
  FILE *file = fopen(taken.c_str(), "wb");
  ASSERT_NE(nullptr, file);
  fputs("keep me", file);
  fclose(file);
  std::string second;
  {
    TempFile first(".tmp", false, 42);
    TempFile other(".tmp", false, 42);
    ASSERT_NE(nullptr, first.name());
    EXPECT_EQ(folder + "\\zz-tmp-pxk-043.tmp", first.name());
    ASSERT_NE(nullptr, other.name());
    second = other.name();
    EXPECT_EQ(folder + "\\zz-tmp-pxk-044.tmp", second);
    EXPECT_TRUE(exists(first.name()));
    EXPECT_EQ(std::string(first.name()), first.name());
  }
  // With the keep flag false the destructors have deleted both files at the end of the block.
  EXPECT_FALSE(exists(second));
  EXPECT_FALSE(exists(folder + "\\zz-tmp-pxk-043.tmp"));
  // The file that was there before is left alone.
  file = fopen(taken.c_str(), "rb");
  ASSERT_NE(nullptr, file);
  char text[20] = "";
  fgets(text, sizeof text, file);
  fclose(file);
  EXPECT_STREQ("keep me", text);
  remove(taken.c_str());
}

TEST_F(TempFileTest, KeepFlagProcessIdAndMissingFolder) {
  std::string kept;
  {
    TempFile holder(".dat", true, 0);
    ASSERT_NE(nullptr, holder.name());
    kept = holder.name();
  }
  char expected[64];
  // Number 0 makes the process id take its place. %03u pads to at least three digits, so 42 gives
  // 042 and 12345 stays as it is.
  snprintf(expected, sizeof expected, "\\zz-tmp-pxk-%03u.dat", static_cast<unsigned>(GetCurrentProcessId()));
  EXPECT_EQ(folder + expected, kept);
  EXPECT_TRUE(exists(kept));
  remove(kept.c_str());

  // -tmpdir stores the folder although it does not exist; the failure shows when a TempFile is
  // created: name() is null and an error is reported.
  offer({"-tmpdir", "Z:\\no\\such\\folder"});
  EXPECT_STREQ("Z:\\no\\such\\folder", tempDir());
  TempFile nowhere(".x", false, 1);
  EXPECT_EQ(nullptr, nowhere.name());
  EXPECT_EQ("cannot create temporary file.", firstError());
}

}  // namespace
