/*
 * Pins down how masks select file and folder names, and the text matching that goes with it.
 * matchFileMasks and matchDirMasks read their masks from the global gFileSet, so those tests load
 * a layer first and clear it afterwards. matchMask and matchstr take the pattern as an argument,
 * but matchstr and the pattern-character helpers also obey gOptions, which the tests reset around
 * their changes. The rest covers text comparison, bounded searches, first-line headers and a
 * number lookup in a global list. Backslashes are doubled in the literals, so "\\src\\" is the
 * five characters \src\.
 */
#include "core/masks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file_set.h"
#include "core/options.h"
#include "core/strings.h"

namespace {

// Puts one layer of masks, as the file set stores them, into the current rows.
class MaskLayerTest : public ::testing::Test {
 protected:
  void SetUp() override { clearLayer(); }
  // Masks, options and the colon switch are globals, so a value left set here would change the
  // results of later tests in the same process.
  void TearDown() override {
    clearLayer();
    gOptions.reset();
    gColonNegation = false;
  }
  static void clearLayer() {
    gFileSet.fileMasks.clear();
    gFileSet.dirMasks.clear();
  }
  static void setFileMasks(const std::vector<const char *> &masks) {
    gFileSet.fileMasks.clear();
    for (const char *mask : masks) gFileSet.fileMasks.addText(mask);
  }
  static void setDirMasks(const std::vector<const char *> &masks) {
    gFileSet.dirMasks.clear();
    for (const char *mask : masks) gFileSet.dirMasks.addText(mask);
  }
};

// expected is 0 for excluded, 1 for kept by a mask with a star or because there are no masks, and
// 2 for kept by a positive mask without a star.
struct FileMaskCase {
  std::vector<const char *> masks;
  const char *name;
  int expected;
};

TEST_F(MaskLayerTest, FileMasksDecideKeepExcludeAndExplicitNames) {
  // Names are tested between backslashes: "srcx" becomes \srcx\, which does not contain \src\.
  // Parts split at a star must follow one another without overlap, so "txt*.txt" misses "a.txt":
  // once "txt" is found, nothing is left for ".txt". "*.c" keeps "x.cpp" because the leading star
  // allows ".c" anywhere in the name.
  const FileMaskCase cases[] = {
      // The stored extension mask anchors at the end of the name.
      {{".txt\\"}, "notes.txt", 2},
      {{".txt\\"}, "notes.txt.bak", 0},
      {{".txt\\"}, "NOTES.TXT", 2},
      // A leading star switches the end rule off: ".txt" anywhere.
      {{"*.txt"}, "notes.txt", 1},
      {{"*.txt"}, "notes.txt.bak", 1},
      {{"*.txt"}, "notes.doc", 0},
      // A word, a star and an extension: ordered parts, the last one at the end.
      {{"no*.txt"}, "notes.txt", 1},
      {{"no*.txt"}, "notes.txt.bak", 0},
      {{"no*.txt"}, "annotated.txt", 1},
      {{"txt*.txt"}, "a.txt", 0},
      // Without star or leading dot a mask is a substring test of the wrapped name.
      {{"txt"}, "mytxtfile.c", 2},
      {{"txt"}, "file.c", 0},
      {{"\\src\\"}, "src", 2},
      {{"\\src\\"}, "srcx", 0},
      // '?' stands for one character.
      {{"a?c*"}, "abc.txt", 1},
      {{"a?c*"}, "ac.txt", 0},
      // Everything except what the negative mask names.
      {{"*", "!.bak\\"}, "old.bak", 0},
      {{"*", "!.bak\\"}, "old.BAK", 0},
      {{"*", "!.bak\\"}, "old.bak.txt", 1},
      // A negative hit excludes even after a positive hit; an explicit name gives 2.
      {{"readme.md", "!read"}, "readme.md", 0},
      {{"*", "readme.md"}, "readme.md", 2},
      {{"*", "readme.md"}, "other.md", 1},
      {{"*.c", "*.h"}, "x.h", 1},
      {{"*.c", "*.h"}, "x.cpp", 1},
      {{"*.c", "*.h"}, "x.txt", 0},
      // No masks keep everything.
      {{}, "anything", 1},
  };
  for (const FileMaskCase &c : cases) {
    setFileMasks(c.masks);
    std::string label = std::string(c.name) + " with " + (c.masks.empty() ? "none" : c.masks[0]);
    EXPECT_EQ(c.expected, matchFileMasks(c.name)) << label;
  }
}

TEST_F(MaskLayerTest, ColonNegatesInLinuxMode) {
  setFileMasks({"*", ":.bak\\"});
  // Until setColonNegation is called the colon is plain text, so "*" keeps the name. The masks are
  // not loaded again afterwards, so the prefix is interpreted at match time.
  EXPECT_EQ(1, matchFileMasks("x.bak"));
  setColonNegation();
  EXPECT_EQ(0, matchFileMasks("x.bak"));
}

TEST_F(MaskLayerTest, DirMasks) {
  setDirMasks({"!.svn\\", "\\src\\"});
  // Negative masks apply whether or not positives are tested.
  EXPECT_FALSE(matchDirMasks("proj\\.svn", true, false));
  EXPECT_FALSE(matchDirMasks("proj\\.svn", true, true));
  EXPECT_TRUE(matchDirMasks("proj\\.svnx", true, false));
  // Positive masks count only when asked for.
  EXPECT_TRUE(matchDirMasks("proj\\lib", true, false));
  EXPECT_FALSE(matchDirMasks("proj\\lib", true, true));
  EXPECT_TRUE(matchDirMasks("proj\\src\\deep", true, true));
  // Without the whole-path flag only the folder part before the last '\' counts.
  EXPECT_TRUE(matchDirMasks("proj\\src\\main.c", false, true));
  // The folder part here is proj\lib, so the final "src" does not count. A bare "src" has no
  // folder part at all, and in proj\.svn\entries the folder part ends in .svn, so the negative
  // mask applies.
  EXPECT_FALSE(matchDirMasks("proj\\lib\\src", false, true));
  EXPECT_FALSE(matchDirMasks("src", false, true));
  EXPECT_FALSE(matchDirMasks("proj\\.svn\\entries", false, false));
}

TEST(MatchMask, NegationInvertsTheWholeResult) {
  const char *hay = "\\proj\\notes.txt\\";
  EXPECT_TRUE(matchMask(hay, "notes", nullptr, 3, nullptr, nullptr));
  EXPECT_FALSE(matchMask(hay, "!notes", nullptr, 3, nullptr, nullptr));
  // The inner mask misses because "zzz" is not found, and the "!" turns that miss into a hit; it
  // does not negate "zzz" alone.
  EXPECT_TRUE(matchMask(hay, "!zzz*notes", nullptr, 3, nullptr, nullptr));
  EXPECT_FALSE(matchMask(hay, "!.txt\\", nullptr, 3, nullptr, nullptr));
  EXPECT_TRUE(matchMask(hay, "!.doc\\", nullptr, 3, nullptr, nullptr));
  EXPECT_TRUE(matchMask(hay, "*", nullptr, 3, nullptr, nullptr));
  EXPECT_FALSE(matchMask(hay, "!*", nullptr, 3, nullptr, nullptr));
}

TEST(MatchMask, OverlongPartNeverMatches) {
  std::string hay = "\\" + std::string(600, 'a') + "\\";
  std::string part498(498, 'a'), part499(499, 'a');
  // A part may have up to 498 characters. At 499 it misses although the text holds 600 of the
  // letter, and the negated mask therefore succeeds.
  EXPECT_TRUE(matchMask(hay.c_str(), part498.c_str(), nullptr, 3, nullptr, nullptr));
  EXPECT_FALSE(matchMask(hay.c_str(), part499.c_str(), nullptr, 3, nullptr, nullptr));
  EXPECT_TRUE(matchMask(hay.c_str(), ("!" + part499).c_str(), nullptr, 3, nullptr, nullptr));
}

TEST(MatchMask, ReportsHitSpanAndAnyPartHit) {
  const char *hay = "\\dir\\file.txt\\";
  bool anyHit = false;
  int position = -1, length = -1;
  EXPECT_TRUE(matchMask(hay, "dir*file", &anyHit, 3, &position, &length));
  EXPECT_TRUE(anyHit);
  EXPECT_EQ(1, position);
  EXPECT_EQ(8, length);
  // A negated miss still reports that some part hit.
  EXPECT_TRUE(matchMask(hay, "!dir*zzz", &anyHit, 3, nullptr, nullptr));
  EXPECT_TRUE(anyHit);
}

TEST(MatchMask, FlagBitsChangeSlashPartsAndEndRule) {
  // Without bit 0 a part beginning with '\' must match at the cursor.
  EXPECT_TRUE(matchMask("\\a\\src\\", "\\src", nullptr, 3, nullptr, nullptr));
  EXPECT_FALSE(matchMask("\\a\\src\\", "\\src", nullptr, 2, nullptr, nullptr));
  // The leading backslash acts here as an anchor and is not compared as text: "src" matches at
  // offset 0 of a string with no backslash in front.
  EXPECT_TRUE(matchMask("src\\a\\", "\\src", nullptr, 2, nullptr, nullptr));
  // Without bit 1 a leading star does not switch the end rule off.
  EXPECT_TRUE(matchMask("\\a.txt.bak\\", "*.txt", nullptr, 3, nullptr, nullptr));
  EXPECT_FALSE(matchMask("\\a.txt.bak\\", "*.txt", nullptr, 1, nullptr, nullptr));
  // Bit 2: the end-rule part must reach the very end.
  EXPECT_FALSE(matchMask("\\a.txt\\", ".txt", nullptr, 3 | kMaskExactEnd, nullptr, nullptr));
  // With this bit even the closing backslash that wraps a name is in the way, so ".txt" must be
  // the last four characters.
  EXPECT_TRUE(matchMask("\\a.txt", ".txt", nullptr, 3 | kMaskExactEnd, nullptr, nullptr));
}

struct MatchstrCase {
  const char *hay;
  const char *pattern;
  int flags;
  int offset;  // -1: no hit
  int length;
};

TEST(Matchstr, WildcardsAnchorsAndCase) {
  // A star between runs takes as little as it can: "h*o" ends at the first "o", length 5. A star
  // at the end takes the rest, so "o*" covers offsets 4 to 10, length 7. An end anchor changes the
  // choice: in "abxb", "a*b" spans all 4 characters and not just "ab". A '?' needs a character, so
  // "ab?" misses "ab".
  const MatchstrCase cases[] = {
      {"hello world", "world", 0, 6, 5},
      {"hello world", "WORLD", 0, 6, 5},
      {"hello world", "WORLD", kMatchCase, -1, 0},
      {"hello world", "o?w", 0, 4, 3},
      {"hello world", "h*o", 0, 0, 5},
      {"hello world", "l*d", 0, 2, 9},
      {"hello world", "ell", kMatchAtStart, -1, 0},
      {"hello world", "hel", kMatchAtStart, 0, 3},
      {"hello world", "h*w", kMatchAtStart, 0, 7},
      {"hello world", "wor", kMatchAtEnd, -1, 0},
      {"hello world", "rld", kMatchAtEnd, 8, 3},
      {"hello world", "o*", kMatchAtEnd, 4, 7},
      // The last run of a pattern anchored at the end is placed at the end.
      {"abxb", "a*b", kMatchAtEnd, 0, 4},
      {"abxb", "b", kMatchAtEnd, 3, 1},
      {"abxb", "a*b", kMatchAtStart | kMatchAtEnd, 0, 4},
      {"abxbc", "a*b", kMatchAtEnd, -1, 0},
      {"abc", "abc", kMatchAtStart | kMatchAtEnd, 0, 3},
      {"abcd", "abc", kMatchAtStart | kMatchAtEnd, -1, 0},
      {"abc", "**", 0, 0, 3},
      {"ab", "abc", 0, -1, 0},
      {"ab", "ab?", 0, -1, 0},
  };
  for (const MatchstrCase &c : cases) {
    int offset = -1, length = -1;
    bool hit = matchstr(c.hay, c.pattern, c.flags, &offset, &length);
    std::string label = std::string(c.hay) + " / " + c.pattern + " / " + std::to_string(c.flags);
    EXPECT_EQ(c.offset >= 0, hit) << label;
    if (hit && c.offset >= 0) {
      EXPECT_EQ(c.offset, offset) << label;
      EXPECT_EQ(c.length, length) << label;
    }
  }
}

TEST(Matchstr, SlashEscapesAndLiteralMode) {
  int offset, length;
  gOptions.reset();
  // Without slash patterns a backslash is a plain character and '*' stays a wildcard.
  EXPECT_TRUE(matchstr("a\\bc", "\\b", 0, &offset, &length));
  EXPECT_EQ(1, offset);
  // From here a backslash can escape the next pattern character. The reported length counts text,
  // not pattern: \* and \x41 each cover one character, so both lengths checked below are 3.
  gOptions.slashPatterns = 1;
  EXPECT_TRUE(matchstr("2*3=6", "2\\*3", 0, &offset, &length));
  EXPECT_EQ(0, offset);
  EXPECT_EQ(3, length);
  EXPECT_FALSE(matchstr("2x3=6", "2\\*3", 0, &offset, &length));
  EXPECT_TRUE(matchstr("why?", "y\\?", 0, &offset, &length));
  EXPECT_FALSE(matchstr("why!", "y\\?", 0, &offset, &length));
  EXPECT_TRUE(matchstr("a\tb", "a\\tb", 0, &offset, &length));
  EXPECT_TRUE(matchstr("say \"hi\"", "\\qhi\\q", 0, &offset, &length));
  EXPECT_EQ(4, offset);
  EXPECT_TRUE(matchstr("xAy", "x\\x41y", kMatchCase, &offset, &length));
  EXPECT_EQ(3, length);
  EXPECT_TRUE(matchstr("c:\\dir", "c:\\\\d", 0, &offset, &length));
  // "-lit": no wildcards at all.
  gOptions.slashPatterns = 0;
  gOptions.wildcards = 0;
  EXPECT_FALSE(matchstr("abc", "a*c", 0, &offset, &length));
  // With wildcards off the star is literal text, but case folding and the start and end anchors
  // still work.
  EXPECT_TRUE(matchstr("xa*c", "A*C", 0, &offset, &length));
  EXPECT_EQ(1, offset);
  EXPECT_TRUE(matchstr("xa*c", "a*c", kMatchAtEnd, &offset, &length));
  EXPECT_FALSE(matchstr("xa*c", "a*c", kMatchAtStart, &offset, &length));
  EXPECT_FALSE(matchstr("xa*c", "A*C", kMatchAtEnd | kMatchCase, &offset, &length));
  gOptions.reset();
}

TEST(PatternChars, EscapeLengths) {
  gOptions.reset();
  gOptions.slashPatterns = 1;
  int escape;
  EXPECT_EQ('a', peekPatternChar("abc", &escape));
  // escape counts the pattern characters beyond the first: 1 for \*, 3 for \x7F, and 0 when the
  // backslash stands for itself, as in \xZ1 with its bad hex digit or at the end of the pattern.
  EXPECT_EQ(0, escape);
  EXPECT_EQ('*', peekPatternChar("\\*", &escape));
  EXPECT_EQ(1, escape);
  EXPECT_EQ('\x7f', peekPatternChar("\\x7F", &escape));
  EXPECT_EQ(3, escape);
  EXPECT_EQ('\\', peekPatternChar("\\xZ1", &escape));
  EXPECT_EQ(0, escape);
  EXPECT_EQ('\\', peekPatternChar("\\", &escape));
  EXPECT_EQ(0, escape);
  const char *cursor = "\\tx";
  EXPECT_EQ('\t', nextPatternChar(&cursor, &escape));
  // The cursor moves by 1 + escape, so \t uses up two pattern characters and leaves "x".
  EXPECT_STREQ("x", cursor);
  gOptions.reset();
  EXPECT_EQ('\\', peekPatternChar("\\*", &escape));
  EXPECT_EQ(0, escape);
  // The third argument asks for equal case; the fourth makes '?' an ordinary character.
  EXPECT_TRUE(charMatches('x', '?', true, false));
  EXPECT_FALSE(charMatches('x', '?', true, true));
  EXPECT_TRUE(charMatches('X', 'x', false, true));
  EXPECT_FALSE(charMatches('X', 'x', true, false));
}

TEST(TextCompare, CaseInsensitiveComparisons) {
  EXPECT_EQ(0, stricmpText("Hello", "hELLO"));
  EXPECT_LT(stricmpText("abc", "abd"), 0);
  EXPECT_GT(stricmpText("abc", "AB"), 0);
  EXPECT_EQ(0, strnicmpText("abc", "abd", 2));
  EXPECT_NE(0, strnicmpText("abc", "abd", 3));
  // The shorter text ends first, so its terminator is compared with 'c', giving 0 - 'c'. For the
  // same input strnicmpOpt gives 1, so that result carries no order.
  EXPECT_EQ(-'c', strnicmpText("ab", "abc", 3));
  EXPECT_EQ(1, strnicmpOpt("ab", "abc", 3, false));
  EXPECT_EQ(0, strnicmpOpt("ABx", "aby", 2, false));
  EXPECT_EQ(1, strnicmpOpt("ABx", "aby", 3, false));
  EXPECT_NE(0, strnicmpOpt("ABx", "aby", 2, true));
  EXPECT_TRUE(equalsNoCase("Tarn", "tARN"));
  EXPECT_FALSE(equalsNoCase("Tarn", "Tarns"));
  EXPECT_TRUE(startsWithText("snapfile", "snap"));
  EXPECT_FALSE(startsWithText("snapfile", "SNAP"));
  EXPECT_TRUE(startsWithNoCase("snapfile", "SNAP"));
  EXPECT_TRUE(endsWith("file.txt", ".txt"));
  EXPECT_FALSE(endsWith("file.txt", ".TXT"));
  EXPECT_FALSE(endsWith("t", ".txt"));
  EXPECT_EQ(2, firstNonBlank(" \tx "));
  EXPECT_EQ(-1, firstNonBlank(" \t "));
}

TEST(TextCompare, SubstringSearches) {
  int offset = 99;
  EXPECT_TRUE(containsNoCaseWild("xABC", "a?c", &offset));
  EXPECT_EQ(1, offset);
  EXPECT_FALSE(containsNoCaseWild("ab", "ab?", &offset));
  EXPECT_EQ(-1, offset);
  // The '?' in the text satisfies the '?' in the pattern like any other character, so the first
  // hit is at 0 and not at 4.
  EXPECT_TRUE(containsNoCaseWild("a?c abc", "a?c", &offset));
  EXPECT_EQ(0, offset);
  EXPECT_TRUE(containsNoCase("Hello World", "WORLD", &offset));
  EXPECT_EQ(6, offset);
  EXPECT_FALSE(containsNoCase("Hello World", "w?rld", &offset));
  EXPECT_TRUE(findText("Hello World", "World", true, &offset));
  EXPECT_EQ(6, offset);
  EXPECT_FALSE(findText("Hello World", "world", true, &offset));
  EXPECT_EQ(-1, offset);
  EXPECT_TRUE(findText("Hello World", "world", false, nullptr));
  // The case-insensitive search looks at the first 4086 characters only.
  std::string hay(4083, 'x');
  // 4083 + 3 = 4086, so the last letter of "abc" is just inside the limit; one more character in
  // front pushes it out.
  EXPECT_TRUE(containsNoCase((hay + "abc").c_str(), "abc", nullptr));
  EXPECT_FALSE(containsNoCase((hay + "zabc").c_str(), "abc", nullptr));
}

TEST(TextCompare, EndsAtNameEnd) {
  EXPECT_TRUE(endsAtNameEnd(".TXT\\", ".txt\\"));
  EXPECT_FALSE(endsAtNameEnd(".txt\\x", ".txt\\"));
  // A pattern without its own closing backslash needs one right after it in the text; the end of
  // the string does not count.
  EXPECT_TRUE(endsAtNameEnd(".txt\\", ".txt"));
  EXPECT_FALSE(endsAtNameEnd(".txt", ".txt"));
  EXPECT_FALSE(endsAtNameEnd(".txtx", ".txt"));
}

TEST(FirstLineTests, SnapfileAndColourTextHeaders) {
  EXPECT_TRUE(isSnapfileHeader(":snapfile pxk,1.0,lprefix=:file:"));
  EXPECT_TRUE(isSnapfileHeader(":cluster pxk,1.0"));
  // The comma after pxk is required, and the match is case-sensitive and starts at the first
  // character.
  EXPECT_FALSE(isSnapfileHeader(":snapfile pxk"));
  EXPECT_FALSE(isSnapfileHeader(" :snapfile pxk,"));
  EXPECT_FALSE(isSnapfileHeader(":SNAPFILE pxk,"));
  EXPECT_FALSE(isSnapfileHeader(""));
  EXPECT_TRUE(isInterleavedAttrText("<interleaved-attributes-text version=\"1.0\" prefix=\"\">\nx"));
  EXPECT_FALSE(isInterleavedAttrText("<interleaved-attributes-text version=\"1.1\" prefix=\"\">"));
  EXPECT_FALSE(isInterleavedAttrText("<interleaved-attributes-text"));
}

TEST(LookupNumberByName, FindsTheLineOfTheName) {
  gNameNumberList = nullptr;
  EXPECT_EQ(0, lookupNumberByName("beta"));
  gNameNumberList = "12 alpha\r\n345 beta\r\n7 alphabet\r\n";
  EXPECT_EQ(345, lookupNumberByName("beta"));
  // The whole name must match: "alpha" is not confused with "alphabet", and "bet" is found neither
  // in "beta" nor inside "alphabet", which gives 0.
  EXPECT_EQ(12, lookupNumberByName("alpha"));
  EXPECT_EQ(7, lookupNumberByName("alphabet"));
  EXPECT_EQ(0, lookupNumberByName("bet"));
  EXPECT_EQ(0, lookupNumberByName("gamma"));
  gNameNumberList = nullptr;
}

}  // namespace
