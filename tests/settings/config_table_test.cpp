#include "settings/config_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "tests/settings/config_testing.h"
#include "core/options.h"
#include "tests/test_paths.h"

class ConfigTableTest : public ::testing::Test {
protected:
  void SetUp() override { resetConfiguration(); }
  void TearDown() override { resetConfiguration(); }
};

TEST_F(ConfigTableTest, RowsAreInIdOrderWithTheirFlagsKeywordsAndTooltips) {
  ASSERT_EQ(197, gConfigTable.rowCount);
  std::set<std::string> keywords;
  int withKeyword = 0, tooltips = 0, keywordTooltips = 0;
  for (int i = 0; i < gConfigTable.rowCount; i++) {
    const SettingRow &row = gConfigTable.rows[i];
    EXPECT_EQ(101 + i, row.id);
    int expected = row.keyword[0] ? kSettingPersisted : 0;
    if (row.id >= 126 && row.id <= 130) expected = kSettingGreyed;
    if (row.id == 136 || row.id == 162 || row.id == 222 || row.id == 251 || row.id == 297) expected = kSettingInfoField;
    EXPECT_EQ(expected, row.flags) << row.id;
    if (row.keyword[0]) {
      withKeyword++;
      EXPECT_TRUE(keywords.insert(row.keyword).second) << row.keyword;
    }
    if (row.tooltip[0]) {
      tooltips++;
      if (row.keyword[0]) keywordTooltips++;
    }
  }
  EXPECT_EQ(81, withKeyword);
  EXPECT_EQ(83, tooltips);
  EXPECT_EQ(65, keywordTooltips);
}

TEST_F(ConfigTableTest, EveryTypeHasItsDefaultKeywordAndBuffer) {
  struct Case {
    int id, type, maxLength;
    const char *keyword, *text;
    int value;
  } cases[] = {
      {106, kSettingLabel, 0, "", nullptr, 0},
      {109, kSettingButton, 0, "", nullptr, 0},
      {142, kSettingText, 512, "filemask", ".cpp .hpp .txt", 0},
      {145, kSettingText, 512, "dirmask", "!\\tmp", 0},
      {150, kSettingText, 2048, "autoreloadmask", "mywork\\core mywork\\gui", 0},
      {243, kSettingText, 512, "runeditor", "notepad \"$absfile\"", 0},
      {115, kSettingText, 512, "", "", 0},
      {107, kSettingText, 100, "", "current path:", 0},
      {154, kSettingSwitch, 0, "loadsub", nullptr, 1},
      {155, kSettingSwitch, 0, "loadhidden", nullptr, 0},
      {253, kSettingSwitch, 0, "saveConfigOnExit", nullptr, 1},
      {172, kSettingSwitch, 0, "", nullptr, 1},
      {177, kSettingNumber, 0, "", nullptr, 0},
      {195, kSettingNumber, 0, "", nullptr, -1},
      {175, kSettingList, 8, "", nullptr, 0},
      {167, kSettingList, 8, "", nullptr, 0},
  };
  for (const Case &c : cases) {
    const SettingRow &row = gConfigTable.rows[c.id - 101];
    EXPECT_EQ(c.type, row.type) << c.id;
    EXPECT_EQ(c.maxLength, row.maxLength) << c.id;
    EXPECT_STREQ(c.keyword, row.keyword) << c.id;
    EXPECT_EQ(c.maxLength > 0, row.buffer != nullptr) << c.id;
    if (c.text) {
      EXPECT_STREQ(c.text, gConfigTable.getString(c.id)) << c.id;
    }
    if (c.type == kSettingSwitch || c.type == kSettingNumber) {
      EXPECT_EQ(c.value, gConfigTable.getInt(c.id)) << c.id;
      EXPECT_STREQ(c.value < 0 ? "-1" : c.value ? "1" : "0", row.defaultText) << c.id;
    }
  }
  EXPECT_EQ(8, gConfigTable.getListItem(175, 0));  // the default main font is 8 wide
}

TEST_F(ConfigTableTest, BadIdsAndWrongTypesGiveNeutralValues) {
  for (int id : {100, 298}) {
    clearMessageLog();
    const char *text = gConfigTable.getString(id);
    ASSERT_NE(nullptr, text);
    EXPECT_STREQ("", text);
    EXPECT_EQ(0, gConfigTable.getInt(id));
    EXPECT_EQ(9, gConfigTable.setInt(id, 1));
    EXPECT_EQ(9, gConfigTable.setString(id, "x"));
    EXPECT_EQ(0, gConfigTable.getListItem(id, 0));
    char expected[40];
    snprintf(expected, sizeof expected, "conf.wrong.id %d", id);
    EXPECT_TRUE(logHas(expected)) << id;
  }
  EXPECT_STREQ("", gConfigTable.getString(154));
  EXPECT_TRUE(logHas("conf.no.string 154"));
  EXPECT_EQ(0, gConfigTable.getInt(142));
  EXPECT_TRUE(logHas("int. #21120902 142 1"));
  EXPECT_EQ(9, gConfigTable.setInt(142, 5));
  EXPECT_EQ(9, gConfigTable.getListItem(154, 2));
  EXPECT_EQ(0, gConfigTable.getListItem(175, 8));
  EXPECT_EQ(-1, gConfigTable.indexOf(300, true));
}

TEST_F(ConfigTableTest, TextOfMaximumLengthFitsOneMoreIsRefused) {
  std::string longest(512, 'x');
  EXPECT_EQ(0, gConfigTable.setString(142, longest.c_str()));
  EXPECT_EQ(longest, gConfigTable.getString(142));
  EXPECT_EQ(1, gConfigFile.isTouched(142));
  EXPECT_EQ(9, gConfigTable.setString(142, (longest + "y").c_str()));
  EXPECT_TRUE(logHas("string too long for id=142"));
  EXPECT_EQ(longest, gConfigTable.getString(142));
  EXPECT_EQ(0, gConfigTable.setString(115, "books"));
  EXPECT_EQ(0, gConfigFile.isTouched(115));  // no keyword: not recorded for saving
}

TEST_F(ConfigTableTest, FontValuesByKeyword) {
  EXPECT_EQ(1, gConfigTable.setByKeyword("mainfont", "Courier New,8,18,600,-2", 0));
  EXPECT_STREQ("Courier New", gConfigTable.fontName(0));
  int expected[8] = {8, 18, 600, -2, 0, 0, 0, 0};
  for (int i = 0; i < 8; i++) EXPECT_EQ(expected[i], gConfigTable.getListItem(175, i)) << i;
  EXPECT_EQ(-2, gConfigTable.getInt(177));

  EXPECT_EQ(1, gConfigTable.setByKeyword("mainfont", "default", 0));
  EXPECT_STREQ("Courier New", gConfigTable.fontName(0));

  EXPECT_EQ(9, gConfigTable.setByKeyword("mainfont", "Courier", 0));
  EXPECT_TRUE(logHas("wrong font syntax: mainfont Courier"));
  EXPECT_STREQ("Courier New", gConfigTable.fontName(0));

  // Too many numbers: the whole value is refused, the font stays as it was.
  EXPECT_EQ(9, gConfigTable.setByKeyword("menufont", "Tahoma,1,2,3,4,5,6,7,8,9,10", 0));
  EXPECT_TRUE(logHas("config overflow 211 8"));
  EXPECT_STREQ("Arial", gConfigTable.fontName(4));
  EXPECT_EQ(18, gConfigTable.getListItem(211, 1));
  EXPECT_EQ(1, gConfigTable.setByKeyword("menufont", "Tahoma,1,2,3,4,5,6,7,8,", 0));
  EXPECT_EQ(8, gConfigTable.getListItem(211, 7));

  std::string longName(191, 'f');
  EXPECT_EQ(9, gConfigTable.setByKeyword("bookfont", (longName + ",1").c_str(), 0));
  EXPECT_STREQ("Arial", gConfigTable.fontName(2));
}

const int kFontListIds[4] = {175, 184, 193, 202};

// A main or bookmark font that would draw no readable text is refused; the font stays.
TEST_F(ConfigTableTest, UnusableFontNumbersAreRefused) {
  const struct {
    const char *keyword, *value;
  } refused[] = {
      {"mainfont", "Tiny,8,0,400"},           {"mainfont", "Huge,8,5000,400"},
      {"mainfont2", "Wide,-3,18,400"},        {"bookfont", "Heavy,7,10,1500"},
      {"bookfont2", "Symbols,0,13,500,0,0,0,0,2"}, {"bookfont", "Nowhere,7,10,500,0,0,0,0,99"},
  };
  for (const auto &c : refused) {
    int slot = !strcmp(c.keyword, "mainfont") ? 0 : !strcmp(c.keyword, "mainfont2") ? 1 : !strcmp(c.keyword, "bookfont") ? 2 : 3;
    std::string before = gConfigTable.fontName(slot);
    int height = gConfigTable.getListItem(kFontListIds[slot], 1);
    clearMessageLog();
    EXPECT_EQ(9, gConfigTable.setByKeyword(c.keyword, c.value, 0)) << c.value;
    EXPECT_TRUE(logHas("font would draw no readable text")) << c.value;
    EXPECT_EQ(before, gConfigTable.fontName(slot)) << c.value;
    EXPECT_EQ(height, gConfigTable.getListItem(kFontListIds[slot], 1)) << c.value;
  }
  EXPECT_EQ(1, gConfigTable.setByKeyword("bookfont2", "Courier New,0,13,500,0,0,0,0,204", 0));
  EXPECT_STREQ("Courier New", gConfigTable.fontName(3));
}

TEST_F(ConfigTableTest, KeywordsIgnoreCaseAndDriveTheLibrarySwitches) {
  EXPECT_EQ(1, gConfigTable.setByKeyword("LOADSUB", "no", 0));
  EXPECT_EQ(0, gConfigTable.getInt(kSettingLoadSub));
  EXPECT_EQ(0, gOptions.recurse);
  EXPECT_EQ(1, gConfigTable.setByKeyword("loadsub", "yes", 1));
  EXPECT_EQ(1, gOptions.recurse);
  EXPECT_EQ(1, gConfigTable.setByKeyword("loadhidden", "on", 1));
  EXPECT_EQ(1, gOptions.includeHidden);
  gConfigTable.setByKeyword("loadhidden", "off", 0);
  EXPECT_EQ(0, gConfigTable.setByKeyword("nosuchkey", "1", 1));

  EXPECT_EQ(1, gConfigTable.setByKeyword("usemainfont2", "yes", 1));
  EXPECT_EQ(1, gUseMainFont2);
  EXPECT_EQ(0, gConfigTable.getInt(kSettingUseMainFont1));
  EXPECT_EQ(1, gConfigTable.setByKeyword("usebookfont2", "yes", 1));
  EXPECT_EQ(2, gBookFontFlags & 2);
  EXPECT_EQ(0, gConfigTable.getInt(kSettingUseBookFont1));
}

TEST_F(ConfigTableTest, OneClickEditAndSearchExcludeEachOther) {
  EXPECT_EQ(1, gConfigTable.setByKeyword("oneclickedit", "yes", 1));
  EXPECT_EQ(9, gConfigTable.setByKeyword("oneclicksearch", "yes", 1));
  EXPECT_TRUE(logHas("config: oneclickedit excludes oneclicksearch"));
  EXPECT_EQ(0, gConfigTable.getInt(kSettingOneClickSearch));
  gConfigTable.setInt(kSettingOneClickEdit, 0);
  EXPECT_EQ(1, gConfigTable.setByKeyword("oneclicksearch", "yes", 1));
  EXPECT_EQ(9, gConfigTable.setByKeyword("oneclickedit", "yes", 1));
  EXPECT_TRUE(logHas("config: oneclicksearch excludes oneclickedit"));
}

TEST_F(ConfigTableTest, EditorCommandAcceptsOnlyAProgramWithArguments) {
  struct Case {
    const char *value;
    bool accepted;
  } cases[] = {
      {"notepad \"$absfile\"", true},
      {"\"C:\\Program Files\\Editor\\ed.exe\" -n \"$absfile\"", true},
      {"", true},
      {"notepad \"$absfile\" & del C:\\x", false},
      {"cmd /c type x | more", false},
      {"notepad > out.txt", false},
      {"http://example.com/run", false},
  };
  for (const Case &c : cases) {
    clearMessageLog();
    gConfigTable.setString(kSettingRunEditor, "notepad \"$absfile\"");
    EXPECT_EQ(c.accepted ? 1 : 9, gConfigTable.setByKeyword("runeditor", c.value, 0)) << c.value;
    EXPECT_STREQ(c.accepted ? c.value : "notepad \"$absfile\"", gConfigTable.getString(kSettingRunEditor));
    EXPECT_EQ(!c.accepted, logHas("runeditor")) << c.value;
  }
}

TEST_F(ConfigTableTest, HistoryStepsFromTheirText) {
  struct Case {
    const char *text;
    int steps;
  } cases[] = {{"1", 3}, {"2", 3}, {"15", 16}, {"0", 0}, {"-4", 0}, {"99", 16}, {"abc", 0}};
  for (const Case &c : cases) {
    gConfigTable.setString(kSettingHistoryMaxSteps, c.text);
    EXPECT_EQ(c.steps, gConfigTable.historyMaxSteps()) << c.text;
    EXPECT_EQ(c.steps > 1, gConfigTable.historyEnabled()) << c.text;
  }
}

TEST_F(ConfigTableTest, ApplyRestoresSwitchesAndKeepsTexts) {
  gConfigTable.setInt(kSettingLoadSub, 0);
  gConfigTable.setInt(kSettingShowMiles, 1);
  gConfigTable.setInt(kSettingMainFontSpacing, 7);
  gConfigTable.setString(kSettingFileMask, ".c .h");
  gConfigTable.apply();
  EXPECT_EQ(1, gConfigTable.getInt(kSettingLoadSub));
  EXPECT_EQ(0, gConfigTable.getInt(kSettingShowMiles));
  EXPECT_EQ(0, gConfigTable.getInt(kSettingMainFontSpacing));
  EXPECT_STREQ(".c .h", gConfigTable.getString(kSettingFileMask));
  EXPECT_TRUE(gConfigTable.rows[126 - 101].flags & kSettingGreyed);  // nothing registered here
}

TEST_F(ConfigTableTest, MaskAndPathReaders) {
  EXPECT_FALSE(gConfigTable.fileMaskActive());
  gConfigTable.setInt(kSettingUseFileMask, 1);
  EXPECT_TRUE(gConfigTable.fileMaskActive());
  gConfigTable.setString(kSettingFileMask, " \t ");
  EXPECT_FALSE(gConfigTable.fileMaskActive());
  gConfigTable.setInt(kSettingReloadDelayOnSize, 1);
  gConfigTable.setString(kSettingReloadDelaySizeMb, "25");
  EXPECT_EQ(25, gConfigTable.reloadDelayMb());

  std::string tooLong(600, 'p');
  EXPECT_EQ(9, gConfigTable.setBookmarkPath(tooLong.c_str()));
  EXPECT_STREQ("zz-bookmarks", gConfigTable.bookmarkPath());
  EXPECT_EQ(0, gConfigTable.setWorkspacePath("C:\\work", true));
  EXPECT_STREQ("C:\\work", gConfigTable.workspacePath());
  EXPECT_STREQ("C:\\work", gConfigTable.bookmarkPath());
  EXPECT_EQ(9, gConfigTable.setWorkspacePath(tooLong.c_str(), false));
  EXPECT_FALSE(gConfigTable.hasWorkspacePath());
}

TEST_F(ConfigTableTest, FontSpecsRoundTripAndLinuxDefaults) {
  LOGFONTA font = {};
  font.lfWidth = 9;
  font.lfHeight = -21;
  font.lfWeight = 700;
  font.lfPitchAndFamily = FIXED_PITCH;
  font.lfQuality = CLEARTYPE_QUALITY;
  font.lfOutPrecision = OUT_TT_PRECIS;
  font.lfCharSet = ANSI_CHARSET;
  EXPECT_EQ(0, gConfigTable.setFontSpec(2, &font, 3));
  EXPECT_EQ(3, gConfigTable.getInt(kSettingBookFontSpacing));
  LOGFONTA back;
  int spacing = 0;
  EXPECT_EQ(0, gConfigTable.fontSpec(2, &back, &spacing));
  EXPECT_EQ(3, spacing);
  EXPECT_EQ(9, back.lfWidth);
  EXPECT_EQ(-21, back.lfHeight);
  EXPECT_EQ(700, back.lfWeight);
  EXPECT_EQ(FIXED_PITCH, back.lfPitchAndFamily);
  EXPECT_EQ(CLEARTYPE_QUALITY, back.lfQuality);
  EXPECT_EQ(OUT_TT_PRECIS, back.lfOutPrecision);
  EXPECT_STREQ("Arial", back.lfFaceName);
  EXPECT_EQ(9, gConfigTable.setFontName(5, "x"));
  EXPECT_TRUE(logHas("wrong fnum 5"));

  EXPECT_STREQ("Fixedsys", gConfigTable.fontName(0));
  gConfigFile.linuxMode = 1;
  gConfigTable.setDefaultFonts();
  EXPECT_STREQ("Courier New", gConfigTable.fontName(0));
  EXPECT_EQ(18, gConfigTable.getListItem(kSettingMainFontList, 1));
  EXPECT_EQ(600, gConfigTable.getListItem(kSettingMainFontList, 2));
  EXPECT_EQ(-2, gConfigTable.getInt(kSettingMainFontSpacing));
}

TEST_F(ConfigTableTest, HashChangesWithTheFontsOnly) {
  uint64_t before = gConfigTable.hashRange(172, 216);
  EXPECT_NE(0u, before);
  gConfigTable.setInt(kSettingLoadSub, 0);
  EXPECT_EQ(before, gConfigTable.hashRange(172, 216));
  gConfigTable.setListItem(kSettingMainFont2List, 1, 30);
  EXPECT_NE(before, gConfigTable.hashRange(172, 216));
  EXPECT_EQ(0u, gConfigTable.hashRange(290, 300));
  EXPECT_TRUE(logHas("int. #21121101"));
}

TEST_F(ConfigTableTest, EntriesAreWrittenAsConfigurationLines) {
  std::string path = testTempPath("entries.txt");
  FILE *file = fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, file);
  gConfigTable.setByKeyword("mainfont", "Lucida Console,8,18,600,-2", 0);
  EXPECT_EQ(1, gConfigTable.writeEntry(true, file, kSettingMainFont));
  EXPECT_EQ(1, gConfigTable.writeEntry(true, file, kSettingLoadSub));
  EXPECT_EQ(1, gConfigTable.writeEntry(false, file, kSettingFileMask));
  EXPECT_EQ(9, gConfigTable.writeEntry(true, file, kSettingMainFontSpacing));
  EXPECT_EQ(0, gConfigTable.writeEntry(true, file, 400));
  fclose(file);
  char text[400] = "";
  file = fopen(path.c_str(), "rb");
  ASSERT_NE(nullptr, file);
  text[fread(text, 1, sizeof text - 1, file)] = 0;
  fclose(file);
  EXPECT_STREQ("mainfont Lucida Console,8,18,600,-2,0,0,0,0\r\nloadsub yes\r\n\r\nfilemask .cpp .hpp .txt\r\n", text);
  EXPECT_TRUE(logHas("missing cstore key for 177"));
}
