// Configuration files as editors, other programs and users leave them: how each is read, what
// a session that changes settings writes back, and numbers that do not fit their field.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "settings/command_line.h"
#include "settings/config_keywords.h"
#include "core/numbers.h"
#include "core/strings.h"
#include "tests/settings/config_testing.h"
#include "view/master_frame.h"

namespace {

std::string fileBytes(const std::string &path) {
  std::string bytes;
  if (FILE *file = fopen(path.c_str(), "rb")) {
    for (int c; (c = fgetc(file)) != EOF;) bytes += (char)c;
    fclose(file);
  }
  return bytes;
}

void writeBytes(const std::string &path, const std::string &bytes) {
  FILE *file = fopen(path.c_str(), "wb");
  ASSERT_TRUE(file);
  fwrite(bytes.data(), 1, bytes.size(), file);
  fclose(file);
}

template <size_t n>
std::string withNul(const char (&bytes)[n]) {
  return std::string(bytes, n - 1);
}

std::string utf16(const std::string &text, bool mark) {
  std::string bytes = mark ? "\xFF\xFE" : "";
  for (char c : text) bytes += std::string(1, c) + '\0';
  return bytes;
}

class ConfigSaving : public ::testing::Test {
protected:
  std::string path = testTempPath("saving-config.txt");
  int64_t stamp = 1600000000;

  void SetUp() override { resetConfiguration(); }
  void TearDown() override {
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path.c_str());
    gSearchDelay = 800;
    gSearchDelayDefault = 1200;
    gFixedTabSize = 0;
    applyLibrarySwitch(kSettingLoadSub, 1);
    resetConfiguration();
  }
  // The file with a time of its own, read as the configuration at a start.
  int start(const std::string &bytes) {
    resetConfiguration();
    writeFile(bytes);
    gConfigFile.setPath(path.c_str());
    return gConfigFile.parse();
  }
  void writeFile(const std::string &bytes) {
    writeBytes(path, bytes);
    setFileTime(path, stamp += 100);
  }
  // What a session changes, then the save at its end.
  int changeAndSave() {
    gConfigTable.setInt(kSettingLoadSub, 0);
    gConfigTable.setString(kSettingFileMask, ".md");
    return gConfigFile.listTouched();
  }
};

}  // namespace

// Each file is read at a start, the session changes two settings and saves; the next start
// must read the file without a complaint and take both changes.
TEST_F(ConfigSaving, OddFilesAreReadAndTheSessionsChangesAreWrittenWhereTheyAreRead) {
  const std::string mark = "\xEF\xBB\xBF";
  const std::string changes = "filemask .md\r\nloadsub no\r\n";
  const struct Case {
    const char *what;
    std::string before;
    int loadHidden;  // what the start took from the file
    std::string after;
  } cases[] = {
      {"lone CR line ends", "config-version 1\rloadhidden yes\rloadsub yes // walk down\r", 1,
       "config-version 1\rloadhidden yes\rloadsub no // walk down\r\nfilemask .md\r\n"},
      {"one lone CR between LF lines", "config-version 1\nloadzips no\rloadhidden yes\n", 1,
       "config-version 1\nloadzips no\rloadhidden yes\n" + changes},
      {"remarks behind rewritten values stay", "config-version 1\nloadsub yes   \t// walk down\nfilemask .c // code\n",
       0, "config-version 1\nloadsub no   \t// walk down\r\nfilemask .md // code\r\n"},
      {"every line of a setting is written", "config-version 1\nloadsub yes\nloadhidden yes\nloadsub yes\n", 1,
       "config-version 1\nloadsub no\r\nloadhidden yes\nloadsub no\r\nfilemask .md\r\n"},
      {"empty file", "", 0, "config-version 156\r\n" + changes},
      {"remarks only", "// mine\n", 0, "// mine\nconfig-version 156\r\n" + changes},
      {"UTF-8 byte order mark", mark + "config-version 1\r\nloadhidden yes\r\n", 1,
       mark + "config-version 1\r\nloadhidden yes\r\n" + changes},
      {"byte order mark alone", mark, 0, mark + "config-version 156\r\n" + changes},
      {"reading stops at a TAB-only line", "config-version 1\nloadhidden yes\n\t\nloadsub yes\n", 1,
       "config-version 1\nloadhidden yes\n" + changes + "\t\nloadsub yes\n"},
      {"reading stops before any entry", "  \n\tloadhidden yes\n", 0,
       "  \nconfig-version 156\r\n" + changes + "\tloadhidden yes\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(0, start(c.before));
    EXPECT_FALSE(logHas("error")) << messageHistoryText();
    EXPECT_EQ(c.loadHidden, gConfigTable.getInt(kSettingLoadHidden));
    EXPECT_EQ(0, changeAndSave());
    EXPECT_EQ(c.after, fileBytes(path));
    EXPECT_EQ(0, start(fileBytes(path)));
    EXPECT_FALSE(logHas("error")) << messageHistoryText();
    EXPECT_EQ(0, gConfigTable.getInt(kSettingLoadSub));
    EXPECT_STREQ(".md", gConfigTable.getString(kSettingFileMask));
    EXPECT_EQ(c.loadHidden, gConfigTable.getInt(kSettingLoadHidden));
  }
}

// Files that cannot be read whole: one clear line at the start, the built-in text or what was
// read up to there, and the file is never rewritten.
TEST_F(ConfigSaving, FilesThatCannotBeReadWholeAreSaidAtTheStartAndNeverRewritten) {
  const struct Case {
    const char *what;
    std::string before;
    int version, loadHidden;
    const char *message;
  } cases[] = {
      {"UTF-16 with its mark", utf16("config-version 1\r\nloadhidden yes\r\n", true), 156, 0,
       "configuration file is UTF-16, not read:"},
      {"UTF-16 without a mark", utf16("config-version 1\r\nloadhidden yes\r\n", false), 156, 0,
       "configuration file is UTF-16, not read:"},
      {"a NUL byte", withNul("config-version 1\nloadhidden yes\n// a\0b\nloadzips yes\n"), 1, 1,
       "config file read up to a NUL byte in line 3, it will not be rewritten"},
      {"a refused first entry", "loadhidden yes\nconfig-version 1\n", 0, 0,
       "config file not read whole, it will not be rewritten"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    start(c.before);
    EXPECT_TRUE(logHas(c.message)) << messageHistoryText();
    EXPECT_EQ(0u, std::string(gConfigFile.startNote).find(c.message)) << gConfigFile.startNote;
    if (c.version == 156) {
      EXPECT_FALSE(logHas("config-version must be first entry")) << messageHistoryText();
    }
    EXPECT_EQ(c.version, gConfigFile.version);
    EXPECT_EQ(c.loadHidden, gConfigTable.getInt(kSettingLoadHidden));
    clearMessageLog();
    EXPECT_EQ(0, changeAndSave());
    EXPECT_EQ(c.before, fileBytes(path));
    EXPECT_TRUE(logHas("config file not saved: it was not read whole")) << messageHistoryText();
  }
}

// A file changed outside while the program runs, or saved by a second instance that ended
// first: the save writes this session's changes into the file as it is now.
TEST_F(ConfigSaving, WhatChangedOnDiskStaysAndOnlyThisSessionsChangesAreAdded) {
  start("config-version 1\nloadsub yes\nloadhidden no\n");
  writeFile("config-version 1\n// edited outside\nloadhidden yes\nloadsub yes  // walk\nloadzips yes\n");
  EXPECT_EQ(0, changeAndSave());
  EXPECT_EQ("config-version 1\n// edited outside\nloadhidden yes\nloadsub no  // walk\r\nloadzips yes\nfilemask .md\r\n",
            fileBytes(path));
  // The save's own write is no change: a second save writes the same bytes.
  std::string saved = fileBytes(path);
  EXPECT_EQ(0, gConfigFile.listTouched());
  EXPECT_EQ(saved, fileBytes(path));
  EXPECT_EQ(1, gConfigFile.reloadIfChanged());
  // A file that became unreadable meanwhile is kept as it is.
  writeFile("loadzips no\nconfig-version 1\n");
  EXPECT_EQ(0, gConfigFile.listTouched());
  EXPECT_EQ("loadzips no\nconfig-version 1\n", fileBytes(path));
}

// A changed file is read again on reactivation only when it can be read whole; otherwise the
// settings in use stay, not the built-in ones.
TEST_F(ConfigSaving, AChangedFileThatCannotBeReadLeavesTheSettingsInUse) {
  start("config-version 1\nloadhidden yes\nsearchseq no\n");
  gConfigTable.setInt(kSettingAutoFilter, 0);
  const std::string refused[] = {utf16("config-version 1\r\nloadhidden no\r\n", true),
                                 withNul("config-version 1\nloadhidden no\n\0"),
                                 "loadhidden no\nconfig-version 1\n"};
  for (const std::string &bytes : refused) {
    clearMessageLog();
    writeFile(bytes);
    EXPECT_EQ(1, gConfigFile.reloadIfChanged());
    EXPECT_TRUE(logHas("config file not read again")) << messageHistoryText();
    EXPECT_EQ(1, gConfigTable.getInt(kSettingLoadHidden));
    EXPECT_EQ(0, gConfigTable.getInt(kSettingSearchSeq));
    clearMessageLog();
    EXPECT_EQ(1, gConfigFile.reloadIfChanged());
    EXPECT_FALSE(logHas("config file not read again")) << "said once, until the file changes again";
  }
  writeFile("config-version 1\nloadhidden no\n");
  EXPECT_EQ(0, gConfigFile.reloadIfChanged());
  EXPECT_EQ(0, gConfigTable.getInt(kSettingLoadHidden));
  EXPECT_EQ(0, gConfigTable.getInt(kSettingAutoFilter)) << "the session's change stays";
}

// A read-only file and a folder in its place are never replaced, and the reason is kept for
// the box that tells it. (A file reached through a link: the end-to-end test, whose links are
// the system's own.)
TEST_F(ConfigSaving, ReadOnlyFilesFoldersAndLinks) {
  const std::string before = "config-version 1\nloadsub yes\n";
  start(before);
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(4, changeAndSave());
  EXPECT_EQ(before, fileBytes(path));
  EXPECT_NE(nullptr, strstr(gConfigFile.saveErrorText, "read-only")) << gConfigFile.saveErrorText;
  gConfigFile.reportSaveError();
  EXPECT_NE(std::string::npos, gLastBoxText.find("read-only")) << gLastBoxText;
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);

  std::string folder = testTempPath("saving-folder.txt");
  CreateDirectoryA(folder.c_str(), nullptr);
  gConfigFile.setPath(folder.c_str());
  EXPECT_EQ(3, gConfigFile.listTouched());
  EXPECT_NE(nullptr, strstr(gConfigFile.saveErrorText, "folder")) << gConfigFile.saveErrorText;
  RemoveDirectoryA(folder.c_str());
}

// Numbers of every kind that do not fit their field, or are negative where nothing gives them
// a meaning: refused with their place, the old value kept, in the file, in TARN_CONFIG and on
// the command line; the refused line stays as it was when the file is saved.
TEST_F(ConfigSaving, NumbersThatDoNotFitAreRefusedWhereverTheyComeFrom) {
  const struct Case {
    const char *key, *value;
    std::function<int64_t()> read;
  } cases[] = {
      {"loadsub", "99999999999", [] { return gConfigTable.getInt(kSettingLoadSub); }},
      {"searchdelay", "99999999999", [] { return (int64_t)gSearchDelay; }},
      {"tabsize", "99999999999", [] { return (int64_t)gFixedTabSize; }},
      {"tabsize", "-4", [] { return (int64_t)gFixedTabSize; }},
      {"expandweight", "4294967306", [] { return (int64_t)gConfigFile.expandWeight; }},
      {"farbooksearch", "0x100000001", [] { return (int64_t)gConfigFile.farBookmarkSearch; }},
      {"borderwidth", "-1", [] { return (int64_t)gConfigFile.borderWidth; }},
      {"autoselectfont2", "-5", [] { return (int64_t)gConfigFile.autoFont2Width; }},
      {"clipminlines", "-1", [] { return (int64_t)gConfigFile.clipMinLines; }},
      {"startbmset", "-2", [] { return (int64_t)gConfigFile.startBookmarkSet; }},
      {"mainfont", "Courier New,8,4294967308,400,0", [] { return (int64_t)gConfigTable.getListItem(175, 1); }},
      {"historymaxsteps", "99999999999", [] { return (int64_t)gConfigTable.getTextNumber(kSettingHistoryMaxSteps); }},
      {"netTextReceivePort", "70000", [] { return (int64_t)gConfigTable.getTextNumber(kSettingNetTextReceivePort); }},
      {"area", "10:10:99999999999:500", [] { return (int64_t)strlen(gConfigFile.area); }},
      {"space", "-99999999999", [] { return (int64_t)strlen(gConfigFile.space); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.value);
    resetConfiguration();
    int64_t old = c.read();
    // The file: the entry refused with its line and key; the file's bytes kept on a save.
    std::string before = std::string("config-version 1\n") + c.key + " " + c.value + "\n";
    EXPECT_EQ(0, start(before));
    EXPECT_EQ(old, c.read());
    EXPECT_TRUE(logHas(("near config file line 2, key \"" + std::string(c.key) + "\"").c_str()))
        << messageHistoryText();
    gConfigTable.setInt(kSettingLoadZips, 1);
    EXPECT_EQ(0, gConfigFile.listTouched());
    EXPECT_EQ(before + "loadzips yes\r\n", fileBytes(path));
    // TARN_CONFIG, over the built-in text.
    for (std::string item : {std::string(), std::string(c.key) + ":" + c.value}) {
      resetConfiguration();
      gConfigFile.useFile = 0;
      _putenv(("TARN_CONFIG=" + item).c_str());
      const char *cursor = "";
      EXPECT_EQ(0, parseCommandLine(&gConfigFile, &cursor));
      _putenv("TARN_CONFIG=");
      if (item.empty()) old = c.read();
    }
    EXPECT_EQ(old, c.read());
    EXPECT_TRUE(logHas("in TARN_CONFIG item")) << messageHistoryText();
  }
  // The command line's numbers: the frame's area and space.
  for (const char *line : {"-area 10:10:99999999999:500 x", "-space 5:-99999999999 x"}) {
    SCOPED_TRACE(line);
    resetConfiguration();
    gConfigFile.useFile = 0;
    strcopy(gConfigFile.area, "1:2:3:4", sizeof gConfigFile.area);
    const char *cursor = line;
    EXPECT_EQ(0, parseCommandLine(&gConfigFile, &cursor));
    EXPECT_STREQ("x", cursor);
    EXPECT_STREQ("1:2:3:4", gConfigFile.area);
    EXPECT_TRUE(logHas("wrong number, refused")) << messageHistoryText();
  }
  EXPECT_EQ(9, gMasterFrame.setAreaFromText("0:0:99999999999:400"));
  EXPECT_EQ(9, gMasterFrame.setSpaceFromText("99999999999"));
}

// Values near good ones, at random: the parse never breaks, and a good entry after a bad one
// is still taken.
TEST_F(ConfigSaving, RandomValuesNeverBreakTheParse) {
  const char *keys[] = {"searchdelay", "tabsize", "mainfont", "border", "area", "clipautodelay",
                        "historymaxsteps", "expandweight", "loadsub", "color"};
  const char *values[] = {"800", "4", "Arial,8,12,400,0,0,0,0,0", "4,6", "1:2:500:400", "1,2,3", "15", "20",
                          "yes", "shl-remarks 112233"};
  const char alphabet[] = "0123456789-+x:,9 ";
  srand(4411);
  for (int round = 0; round < 3000; round++) {
    int k = rand() % 10;
    std::string value = values[k];
    for (int n = 1 + rand() % 3; n > 0; n--) {
      size_t at = rand() % (value.size() + 1);
      if (rand() % 2 && at < value.size())
        value[at] = alphabet[rand() % (sizeof alphabet - 1)];
      else
        value.insert(at, std::string(1 + rand() % 12, alphabet[rand() % (sizeof alphabet - 1)]));
    }
    resetConfiguration();
    std::string text = std::string("config-version 1\n") + keys[k] + " " + value + "\nloadhidden yes\n";
    ASSERT_EQ(0, parseConfigText(text.c_str())) << text;
    ASSERT_EQ(1, gConfigTable.getInt(kSettingLoadHidden)) << text;
  }
}

// Texts near a good one, their line ends, blanks and remarks changed at random: whenever the
// save writes the file, the next start takes the session's changes; when it does not, the
// file keeps every byte.
TEST_F(ConfigSaving, RandomTextsAreSavedSoThatTheNextStartTakesTheChanges) {
  const std::string good =
      "// remark\r\nconfig-version 1\r\nloadhidden yes  // hidden too\r\nloadsub yes\r\n/* block\r\n*/\r\n"
      "on key ctrl+f9\r\n  find x\r\nfilemask .c\r\n";
  const char alphabet[] = "\r\n\t /*x";
  srand(4412);
  for (int round = 0; round < 1500; round++) {
    std::string text = good;
    for (int n = 1 + rand() % 4; n > 0; n--) {
      size_t at = rand() % (text.size() + 1);
      int kind = rand() % 3;
      if (kind == 0 && at < text.size())
        text.erase(at, 1);
      else if (kind == 1 && at < text.size())
        text[at] = alphabet[rand() % (sizeof alphabet - 1)];
      else
        text.insert(at, 1, alphabet[rand() % (sizeof alphabet - 1)]);
    }
    if (rand() % 4 == 0) text = "\xEF\xBB\xBF" + text;
    start(text);
    changeAndSave();
    std::string saved = fileBytes(path);
    if (saved == text) continue;
    ASSERT_EQ(0, start(saved)) << "round " << round << ":\n" << text << "\n---\n" << saved;
    ASSERT_EQ(0, gConfigTable.getInt(kSettingLoadSub)) << "round " << round << ":\n" << saved;
    ASSERT_STREQ(".md", gConfigTable.getString(kSettingFileMask)) << "round " << round << ":\n" << saved;
  }
}
