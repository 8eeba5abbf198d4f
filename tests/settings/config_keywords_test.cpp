// The FTP client's header needs winsock2.h ahead of windows.h.
#include <winsock2.h>

#include "settings/config_keywords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "store/load_stats.h"
#include "app/shell_integration.h"
#include "core/binary_text.h"
#include "core/disk_cache.h"
#include "core/general_options.h"
#include "core/host_callbacks.h"
#include "net/ftp_client.h"
#include "tests/settings/config_testing.h"
#include "view/master_frame.h"

namespace {

// Many keywords write to globals outside gConfigFile, and TearDown puts these back one by one. A
// new table row that changes another global needs a line there too, or its value leaks into later
// tests.
class ConfigKeywords : public ::testing::Test {
protected:
  void SetUp() override {
    resetConfiguration();
    savedLoadLimit = gSafeLoadLimitMb;
    savedMemLimit = gMemLimit;
  }
  void TearDown() override {
    gSafeLoadLimitMb = savedLoadLimit;
    setFtpPassword("pxk161@");
    // gMemLimit counts bytes while setMemLimit takes megabytes, hence the division by 1048576.
    setMemLimit(savedMemLimit / 1048576);
    gSearchDelay = 800;
    gSearchDelayDefault = 1200;
    gBackPale = 5;
    gHighCharThreshold = 255;
    gFixedTabSize = 0;
    gStartMasterMode = gIsolatedMode = 1;
    gLeanStart = 0;
    gClipWriteDelay = 750;
    gBlockRadar = 0;
    setDiskCacheEnabled(1);
    // The value "ask" of cachetodisk installs this callback, so it is removed here for the tests
    // that follow.
    gHostYesNoCallback = nullptr;
    resetConfiguration();
  }
  int32_t savedLoadLimit;
  int64_t savedMemLimit;
};

}  // namespace

// Only the lowercase words yes, true and on give 1. Other words, among them YES and default, give
// 0 just like no, so a caller cannot tell a wrong word from a zero and has to look for "default"
// before converting. Numbers may be decimal, negative or hexadecimal, and reading stops at the
// first character that does not fit: 12abc gives 12.
TEST_F(ConfigKeywords, ValuesBecomeNumbers) {
  struct Case {
    const char *value;
    int number;
  } cases[] = {{"yes", 1}, {"true", 1}, {"on", 1},   {"no", 0},     {"false", 0}, {"off", 0},
               {"YES", 0}, {"0x1F", 31}, {"42", 42}, {"-7", -7},    {"default", 0}, {"12abc", 12}};
  for (const Case &c : cases) EXPECT_EQ(c.number, configNumber(c.value)) << c.value;
}

// Each chain keyword with a value, in this order: the result, what it set (a refused or
// "default" value leaves what the case before set), and the message it gives.
TEST_F(ConfigKeywords, ChainEntriesSetTheirFields) {
  // The lambdas capture this reference, so each reads the field as it stands after the call, not
  // as it was when the table was built.
  ConfigFile &c = gConfigFile;
  struct Case {
    // These keywords are compared with their case, so MAXLOAD is unknown although maxload works.
    // Some are recognised by their beginning alone: blockradarxyz and clipreloadtopx are accepted,
    // whereas maxloadx is not.
    const char *keyword, *value;
    // A 9 means the value was refused and the old one kept, as for a cursorblinkspeed of 900. A
    // value moved to the nearest limit still gives 0: maxload 19 is taken as 20, and wordshowtime
    // 20000 as 10000.
    int result;
    // Where a keyword sets several fields, they are packed into one number. For clipautodelay
    // 10,20 that is 10*10000 + 20*100 + 0 = 102000, the third part being 0 because it was left
    // out. The next row, 30,-20,5, must give 102000 again: one bad part refuses all three, so no
    // field is changed halfway.
    std::function<int()> read;
    // The number is in the unit of the field, not of the entry: reload-scan-max-time 20 is given
    // in seconds and kept as 20000 milliseconds, and expandweight 30 percent is kept as 300.
    // Because rows build on each other, moving or removing one can change what a later row has to
    // expect.
    int expected;
    // A part of the message is enough. A null pointer means that no message is checked, not that
    // none may appear.
    const char *message;
  } cases[] = {
      {"maxload", "200", 0, [] { return gSafeLoadLimitMb; }, 200, "safe load limit = 200 mbytes"},
      // The specified clamps: the value is taken as the nearest one allowed, with the message.
      {"maxload", "19", 0, [] { return gSafeLoadLimitMb; }, 20, "wrong maxload value, specify at least 20"},
      {"maxload", "default", 0, [] { return gSafeLoadLimitMb; }, 20, nullptr},
      {"MAXLOAD", "300", 9, [] { return gSafeLoadLimitMb; }, 20, "unknown config keyword: \"MAXLOAD\""},
      {"maxloadx", "300", 9, [] { return gSafeLoadLimitMb; }, 20, "unknown config keyword"},
      {"maxcache", "150", 0, [] { return (int)(gMemLimit / 1048576); }, 200, "specify at least 200"},
      {"maxcache", "400", 0, [] { return (int)(gMemLimit / 1048576); }, 400, "cache limit = 400 mbytes"},
      {"searchdelay", "800", 0, [] { return gSearchDelay * 10000 + gSearchDelayDefault; }, 8001200, nullptr},
      {"searchdelay", "5", 0, [] { return gSearchDelay * 10000 + gSearchDelayDefault; }, 8001200, nullptr},
      {"searchdelay", "400", 0, [] { return gSearchDelay * 10000 + gSearchDelayDefault; }, 4000400,
       "search delay = 400 msec"},
      {"mousebookdelay", "0", 0, [&] { return c.bookmarkSearchDelay; }, 5000, nullptr},
      {"mousebookdelay", "-1", 0, [&] { return c.bookmarkSearchDelay; }, -1, "mouse over book blocks search"},
      {"mousebookdelay", "700", 0, [&] { return c.bookmarkSearchDelay; }, 700, "= 700 msec"},
      {"wordshowtime", "50", 0, [&] { return c.wordShowTime; }, 100, "mouseword show time = 100 msec"},
      {"wordshowtime", "20000", 0, [&] { return c.wordShowTime; }, 10000, nullptr},
      {"wordshowtime", "0", 0, [&] { return c.wordShowTime; }, 0, "mouseword highlight off"},
      {"wordshowdelay", "20", 0, [&] { return c.wordShowDelay; }, 100, nullptr},
      {"backpale", "0", 0, [] { return gBackPale; }, 4, "wrong backpale, only 1 to 30 supported."},
      {"backpale", "31", 0, [] { return gBackPale; }, 4, "background paleness = 31"},
      {"backpale", "12", 0, [] { return gBackPale; }, 12, "background paleness = 12"},
      {"background-align", "window", 0, [&] { return c.backgroundAlign[0]; }, 'w', nullptr},
      {"background-align", "left", 9, [&] { return c.backgroundAlign[0]; }, 'w', "supply desktop or window."},
      {"linux", "default", 0, [&] { return c.linuxMode * 10 + gConfigTable.getInt(kSettingLinux); }, 0, nullptr},
      {"linux", "on", 0, [&] { return c.linuxMode * 10 + gConfigTable.getInt(kSettingLinux); }, 11,
       "linux mode = on"},
      {"cursorblinkspeed", "900", 9, [&] { return c.cursorBlinkSpeed; }, 1000, "must be 1000 ... 5000"},
      {"border", "4,6", 0, [&] { return c.borderWidth * 100 + c.borderHeight; }, 406, "borderwidth = 4"},
      {"noumlauts", "yes", 0, [] { return (int)gHighCharThreshold; }, 255, "umlauts excluded on selection"},
      {"tabsize", "4", 0, [] { return gFixedTabSize; }, 4, "fixed tab size = 4"},
      {"tabsize", "default", 0, [] { return gFixedTabSize; }, 4, nullptr},
      {"framemode", "overscan", 0, [] { return gStartMasterMode * 10 + gIsolatedMode; }, 0, nullptr},
      {"framemode", "isolated", 0, [] { return gStartMasterMode * 10 + gIsolatedMode; }, 1, nullptr},
      {"framemode", "tiled", 9, [] { return gStartMasterMode * 10 + gIsolatedMode; }, 1, "invalid framemode"},
      {"startlean", "yes", 0, [] { return (int)gLeanStart; }, 1, "start lean = 1"},
      {"reload-scan-max-time", "20", 0, [&] { return (int)c.reloadScanTimeLimit; }, 20000, "= 20 sec"},
      // Negative delays and times beyond their field are refused, the old value kept.
      {"reload-scan-max-time", "-1", 9, [&] { return (int)c.reloadScanTimeLimit; }, 20000,
       "wrong reload-scan-max-time value, use 0 to 2147483647"},
      {"filemondelay", "500", 0, [&] { return c.fileMonitorInterval; }, 500, "file monitor delay = 500"},
      {"filemondelay", "-5", 9, [&] { return c.fileMonitorInterval; }, 500, "wrong filemondelay value"},
      {"autoresetfind", "3000", 0, [&] { return c.findResetTime; }, 3000, "autoresetfind = 3000 msec"},
      {"autoresetfind", "99999999999", 9, [&] { return c.findResetTime; }, 3000, "number too large for autoresetfind"},
      {"oneclicksearchdelay", "-300", 9, [&] { return c.oneClickSearchDelay; }, 300, "wrong oneclicksearchdelay"},
      {"farbooksearch", "0x101", 0, [&] { return (int)c.farBookmarkSearch; }, 1, nullptr},
      {"blockradarxyz", "on", 0, [] { return (int)gBlockRadar; }, 1, "block radar = 1"},
      {"clipreloadtopx", "no", 0, [&] { return (int)c.clipReloadTop; }, 0, nullptr},
      {"clipreloadtop", "default", 0, [&] { return (int)c.clipReloadTop; }, 0, nullptr},
      {"clipautodelay", "10,20", 0, [&] { return c.clipDelayInitial * 10000 + c.clipDelayConflict * 100 + c.clipDelayMax; },
       102000, "clipautodelay = 10,20,0"},
      {"clipautodelay", "30,-20,5", 9, [&] { return c.clipDelayInitial * 10000 + c.clipDelayConflict * 100 + c.clipDelayMax; },
       102000, "wrong clipautodelay value"},
      {"clipwritedelay", "300", 0, [] { return gClipWriteDelay; }, 300, "clipwritedelay = on"},
      {"centralbookuse", "always", 0, [&] { return (int)c.centralBookUse; }, 1, "centralbookuse = always"},
      {"centralbookuse", "never", 9, [&] { return (int)c.centralBookUse; }, 1, "wrong value for centralbookuse"},
      {"view2clippath", "src\\", 0, [&] { return (int)(strcmp(c.clipPath[1], "src\\") + strcmp(c.clipPathCurrent[1], "src\\")); }, 0, nullptr},
      {"surfsensitivity", "51", 9, [&] { return c.surfSensitivity; }, 3, "invalid surfsensitivity"},
      {"expandweight", "30", 0, [&] { return c.expandWeight; }, 300, "double click expand = 30%"},
      {"expandweight", "5", 9, [&] { return c.expandWeight; }, 300, "invalid expandweight"},
      {"cachetodisk", "ask", 0, [] { return (int)diskCacheEnabled() * 10 + (gHostYesNoCallback != nullptr); }, 11,
       "read and ask on save."},
      {"cachetodisk", "no", 0, [] { return (int)diskCacheEnabled() * 10 + (gHostYesNoCallback != nullptr); }, 0,
       "cache to disk = off"},
      {"ftppassword", "default", 0, [] { return strcmp(gFtpPassword, "pxk161@"); }, 0, nullptr},
      {"ftppassword", "me@example", 0, [] { return strcmp(gFtpPassword, "me@example"); }, 0, nullptr},
      {"case", "no", 0, [] { return gConfigTable.getInt(kSettingCaseSearch); }, 0, nullptr},
      {"runmode", "whatever", 0, [] { return 0; }, 0, nullptr},
      {"autoloadconfig", "off", 0, [&] { return c.reloadOnActivate * 10 + c.reloadOnActivateConfigured; }, 0,
       "autoloadconfig = off"},
  };
  gSafeLoadLimitMb = 200;
  for (const Case &k : cases) {
    // Only the log is emptied between rows, so a message must come from its own row. The
    // configuration is deliberately not reset, since rows with "default" or a refused value check
    // that the earlier value is still there.
    clearMessageLog();
    // The keyword is processed directly, without a configuration text around it, so no version
    // entry is needed and the result is that of this one entry.
    EXPECT_EQ(k.result, processConfigKeyword(k.keyword, k.value)) << k.keyword << " " << k.value;
    EXPECT_EQ(k.expected, k.read()) << k.keyword << " " << k.value;
    if (k.message) {
      EXPECT_TRUE(logHas(k.message)) << k.keyword << " " << k.value << "\n" << messageHistoryText();
    }
  }
}

TEST_F(ConfigKeywords, FrameModeCountsOnlyDuringTheStart) {
  // After the start the keyword is still accepted with 0 but has no effect: isolated would
  // otherwise set gStartMasterMode to 0, as in the table above.
  gConfigFile.startupFinished = 1;
  EXPECT_EQ(0, processConfigKeyword("framemode", "isolated"));
  EXPECT_EQ(1, gStartMasterMode);
}

TEST_F(ConfigKeywords, HomeMacroNamesTheExecutablesFolder) {
  std::string exeFolder = ownExePath();
  // Cutting at the last backslash leaves the folder without a trailing one, which is the form the
  // comparison below builds on.
  exeFolder.erase(exeFolder.rfind('\\'));
  EXPECT_EQ(0, expandHomeMacro("$tarnhome\\books\\"));
  EXPECT_EQ(exeFolder + "\\books", gConfigFile.centralBookDir);
  // A path without the macro is taken as it stands and replaces the folder set just before.
  EXPECT_EQ(0, processConfigKeyword("centralbookdir", "D:\\marks"));
  EXPECT_STREQ("D:\\marks", gConfigFile.centralBookDir);
  EXPECT_TRUE(logHas("centralbookdir = \"D:\\marks\""));
}
