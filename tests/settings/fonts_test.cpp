/*
 * Checks that createFonts() turns the font lists of the setting table into GDI fonts. The tests
 * start from the table defaults that resetConfiguration() lays down, adjust items through
 * gConfigTable, call createFonts() and read the global handles back as LOGFONTA records. Because
 * the handles and linuxMode are global, the fixture deletes the fonts and returns to mode 0 after
 * each test.
 */
#include "settings/fonts.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/settings/config_testing.h"

namespace {

LOGFONTA fontOf(HFONT font) {
  LOGFONTA spec = {};
  EXPECT_EQ((int)sizeof spec, GetObjectA(font, sizeof spec, &spec));
  return spec;
}

class FontsTest : public ::testing::Test {
protected:
  void SetUp() override { resetConfiguration(); }
  void TearDown() override {
    deleteFonts();
    gConfigFile.linuxMode = 0;
  }
};

}  // namespace

TEST_F(FontsTest, DefaultsOfBothModesBecomeFonts) {
  struct Case {
    uint8_t linuxMode;
    HFONT *font;
    const char *face;
    int height, weight;
  } cases[] = {
      {0, &gMainFont, "Fixedsys", -12, 400}, {0, &gMainFont2, "Courier New", -19, 700},
      {0, &gBookFont, "Arial", -10, 500},    {0, &gBookFont2, "Courier New", -13, 500},
      {0, &gMenuFont, "Arial", -18, 800},    {1, &gMainFont, "Courier New", -18, 600},
      {1, &gMenuFont, "Arial", -18, 800},
  };
  for (const Case &c : cases) {
    gConfigFile.linuxMode = c.linuxMode;
    // The defaults are laid down anew in each round because they depend on linuxMode: gMainFont is
    // Fixedsys with height -12 in mode 0 but Courier New with -18 in mode 1.
    ASSERT_EQ(0, gConfigTable.setDefaultFonts());
    EXPECT_EQ(0, createFonts());
    ASSERT_NE(nullptr, *c.font) << c.face;
    LOGFONTA spec = fontOf(*c.font);
    EXPECT_STREQ(c.face, spec.lfFaceName);
    EXPECT_EQ(c.height, spec.lfHeight) << c.face << " linux " << (int)c.linuxMode;
    EXPECT_EQ(c.weight, spec.lfWeight) << c.face;
  }
  EXPECT_FALSE(logHasError());
}

TEST_F(FontsTest, LongFaceNameIsCutTo21Characters) {
  gConfigTable.setFontName(0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  createFonts();
  EXPECT_STREQ("ABCDEFGHIJKLMNOPQRSTU", fontOf(gMainFont).lfFaceName);
}

TEST_F(FontsTest, NewFontReplacesAndDeletesTheOld) {
  createFonts();
  HFONT old = gBookFont;
  gConfigTable.setListItem(kSettingBookFontList, 1, 30);
  createFonts();
  EXPECT_NE(old, gBookFont);
  // GetObjectType answers 0 for a handle that is no longer a GDI object, which shows that the old
  // font was deleted and not just forgotten.
  EXPECT_EQ(0u, GetObjectType(old));
  EXPECT_EQ(-30, fontOf(gBookFont).lfHeight);
}

TEST_F(FontsTest, MissingNamesAreLoggedAndKeepTheirFonts) {
  createFonts();
  HFONT oldMenu = gMenuFont, oldBook = gBookFont, oldMain = gMainFont;
  // Name 2 belongs to gBookFont, which the log calls smallfont, and name 4 to gMenuFont. An empty
  // name passes over that font alone: the main font is still made anew in the same call.
  gConfigTable.setFontName(2, "");
  gConfigTable.setFontName(4, "");
  createFonts();
  EXPECT_TRUE(logHas("error: no smallfont defined"));
  EXPECT_TRUE(logHas("error: no menufont defined"));
  EXPECT_EQ(oldMenu, gMenuFont);
  EXPECT_EQ(oldBook, gBookFont);
  EXPECT_NE(0u, GetObjectType(oldMenu));
  EXPECT_NE(oldMain, gMainFont);
}

// The text rows are drawn in fixed cells: the main fonts ask for a fixed pitch unless a pitch
// is configured, so a missing face falls back to a fixed-pitch one; the other fonts ask for
// none.
TEST_F(FontsTest, MainFontsAreFixedPitchWhateverFaceIsThere) {
  createFonts();
  struct Case {
    HFONT font;
    int pitch;
  } cases[] = {{gMainFont, FIXED_PITCH}, {gMainFont2, FIXED_PITCH}, {gBookFont, DEFAULT_PITCH},
               {gBookFont2, DEFAULT_PITCH}, {gMenuFont, DEFAULT_PITCH}};
  HDC dc = CreateCompatibleDC(nullptr);
  for (const Case &c : cases) {
    LOGFONTA spec = fontOf(c.font);
    // The low two bits of lfPitchAndFamily hold the pitch; the family bits above them are masked
    // off.
    EXPECT_EQ(c.pitch, spec.lfPitchAndFamily & 3) << spec.lfFaceName;
    if (c.pitch != FIXED_PITCH) continue;
    HGDIOBJ previous = SelectObject(dc, c.font);
    int widths['~' - ' ' + 1];
    ASSERT_TRUE(GetCharWidth32A(dc, ' ', '~', widths));
    std::string otherWidth;
    for (int ch = ' '; ch <= '~'; ch++)
      if (widths[ch - ' '] != widths[0]) otherWidth += (char)ch;
    EXPECT_EQ("", otherWidth) << spec.lfFaceName << ": characters not as wide as a blank";
    // GDI does not delete a font while it is selected into a device context, so it is taken out
    // before the later createFonts() replaces it.
    SelectObject(dc, previous);
  }
  DeleteDC(dc);

  gConfigTable.setListItem(kSettingMainFontList, 4, VARIABLE_PITCH | FF_SWISS);
  createFonts();
  EXPECT_EQ(VARIABLE_PITCH | FF_SWISS, fontOf(gMainFont).lfPitchAndFamily) << "a configured pitch stays";
}
