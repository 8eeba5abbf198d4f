/*
 * Pins down the edge cases of the C string helpers: what fits into a limited buffer, where
 * searches and skips stop, and how masks, options and slash patterns are read. Several buffer
 * tests prefill with 'x', so a byte that is still 'x' afterwards shows where writing stopped.
 * Tests that change library globals such as gOptions or gNegationChar derive from
 * LibraryStateTest, the others need no fixture.
 */
#include "core/strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base_test_support.h"

using basetest::gHostMessages;
using basetest::LibraryStateTest;

TEST(Strcopy, CutsAndTerminates) {
  char buf[8];
  memset(buf, 'x', sizeof buf);
  // The size counts the terminator: 5 gives "abcd" and a zero in buf[4], so buf[5] must keep its
  // 'x'.
  strcopy(buf, "abcdefghij", 5);
  EXPECT_STREQ("abcd", buf);
  EXPECT_EQ('x', buf[5]);
}

TEST(Strcopy, SizeLimits) {
  struct Case {
    const char *source;
    int size;
    const char *expected;  // null: nothing written
  } cases[] = {
      {"abc", 1, ""}, {"abc", 0, nullptr}, {"abc", -5, nullptr}, {"abc", 4, "abc"}, {"abc", 3, "ab"}, {"", 6, ""},
  };
  for (const Case &c : cases) {
    char buf[8];
    memset(buf, 'x', sizeof buf);
    // The destination comes back even when a size of 0 or less means that nothing is written.
    EXPECT_EQ(buf, strcopy(buf, c.source, c.size));
    if (c.expected) {
      EXPECT_STREQ(c.expected, buf) << c.size;
      // The first byte outside the size. A new case must keep its size below 8, or this index
      // leaves the buffer.
      EXPECT_EQ('x', buf[c.size]) << "wrote past the size " << c.size;
    } else {
      EXPECT_EQ('x', buf[0]) << c.size;
    }
  }
}

TEST(Strfill, WritesOneLessThanTheSmallerOfCountAndSize) {
  struct Case {
    int count, size;
    const char *expected;
  } cases[] = {{4, 10, "***"}, {4, 2, "*"}, {0, 10, ""}, {10, 4, "***"}, {1, 1, ""}};
  for (const Case &c : cases) {
    char buf[12];
    memset(buf, 'x', sizeof buf);
    strfill(buf, '*', c.count, c.size);
    EXPECT_STREQ(c.expected, buf) << c.count << "," << c.size;
  }
  char untouched[2] = {'x', 'x'};
  // A size of 0 writes nothing at all, not even the terminator, whereas a count of 0 with room in
  // the buffer gives an empty string.
  strfill(untouched, '*', 3, 0);
  EXPECT_EQ('x', untouched[0]);
}

TEST(Strndup, CopiesLengthCharactersAndTerminates) {
  char *copy = strndup("abcdef", 3);
  ASSERT_NE(nullptr, copy);
  EXPECT_STREQ("abc", copy);
  // The copy belongs to the caller and is released with free.
  free(copy);
}

TEST(PadCopy, TakesAvailableCharactersThenBlanks) {
  char buf[10];
  // Two characters are available, so three blanks fill the width of 5. In the next call 9 are
  // offered, but copying ends at the terminator of "abc".
  EXPECT_STREQ("ab   ", padCopy(5, "abcdef", 2, buf, sizeof buf));
  EXPECT_STREQ("abc  ", padCopy(5, "abc", 9, buf, sizeof buf));
  memset(buf, 'x', sizeof buf);
  // The buffer size wins over the width of 20: four characters and a zero in buf[4].
  EXPECT_STREQ("abcd", padCopy(20, "abcdefgh", 8, buf, 5));
  EXPECT_EQ('x', buf[5]);
}

TEST(TextHelpers, TrimCursorAndTests) {
  char text[] = "a b\t  ";
  // Only blanks are trimmed; the tab stops it and stays.
  trimRight(text);
  EXPECT_STREQ("a b\t", text);

  const char *line = " \t\r\nword rest";
  EXPECT_STREQ("word rest", skipWhite(line));
  EXPECT_STREQ(" rest", skipToWhite(skipWhite(line)));
  EXPECT_STREQ("=1", skipUntilChars("key=1", "=:"));
  EXPECT_STREQ("x", skipChars("abbax", "ab"));
  char editable[] = "  x";
  EXPECT_EQ(editable + 2, skipWhite(editable));

  EXPECT_TRUE(startsWith("prefix.txt", "prefix"));
  EXPECT_FALSE(startsWith("pre", "prefix"));
  // An empty text passes because it holds no other character, so a caller that needs a number must
  // test for empty separately.
  EXPECT_TRUE(isAllDigits(""));
  EXPECT_TRUE(isAllDigits("0123"));
  EXPECT_FALSE(isAllDigits("12a"));
  EXPECT_TRUE(isStarMask("*"));
  EXPECT_FALSE(isStarMask("**"));
}

TEST(FindLast, LastOccurrenceAndLimits) {
  const char *text = "abcABCabc";
  EXPECT_EQ(text + 6, findLast(text, "abc"));
  // Ignoring case, the match at 6 wins over the exact "ABC" at 3, because the later one counts.
  EXPECT_EQ(text + 6, findLastNoCase(text, "ABC"));
  EXPECT_EQ(text + 3, findLast(text, "ABC"));
  EXPECT_EQ(text, findLast(text, "abcABCabc"));
  EXPECT_EQ(nullptr, findLast(text, "abcABCabcd"));
  EXPECT_EQ(nullptr, findLast(text, "xyz"));
  EXPECT_EQ(nullptr, findLast(nullptr, "a"));
  EXPECT_EQ(nullptr, findLastNoCase(text, nullptr));
}

TEST(HexDigits, ParseHexByte) {
  struct Case {
    const char *text;
    // -1 lies outside the byte range 0 to 255, so it can't be mistaken for a value. A single digit
    // fails too.
    int value;
  } cases[] = {{"1F", 31}, {"ff", 255}, {"00", 0}, {"1g", -1}, {"g1", -1}, {"1", -1}, {"", -1}};
  for (const Case &c : cases) EXPECT_EQ(c.value, parseHexByte(c.text)) << c.text;
}

TEST(LineEnds, CutAtFirstLfThenCr) {
  struct Case {
    const char *text, *expected;
  } cases[] = {{"ab\r\ncd", "ab"}, {"ab\rcd\nef", "ab"}, {"ab\ncd\r", "ab"}, {"plain", "plain"}};
  for (const Case &c : cases) {
    char buf[20];
    strcopy(buf, c.text, sizeof buf);
    // "ab\rcd\nef" is first cut at the LF to "ab\rcd", then at the CR to "ab".
    cutLineEnd(buf);
    EXPECT_STREQ(c.expected, buf);
  }
}

TEST(Strcatf, AppendsWhatFits) {
  char buf[8] = "abc";
  // Eight bytes hold seven characters: "abc" and "12xyz" would make eight, so the 'z' is dropped.
  strcatf(buf, sizeof buf, "%d%s", 12, "xyz");
  EXPECT_STREQ("abc12xy", buf);
  char big[20] = "n=";
  // A size of 0 doesn't prevent the append, unlike in strcopy, so the caller must know that the
  // text fits.
  strcatf(big, 0, "%d", 7);
  EXPECT_STREQ("n=7", big);
}

TEST(ChangeCase, UpperLowerAndOtherModes) {
  char text[] = "MiXeD 1";
  changeCase(text, 1);
  EXPECT_STREQ("MIXED 1", text);
  changeCase(text, 2);
  EXPECT_STREQ("mixed 1", text);
  changeCase(text, 3);
  EXPECT_STREQ("mixed 1", text);
}

class MaskMarkers : public LibraryStateTest {};

TEST_F(MaskMarkers, NegationAndUnixMarkers) {
  EXPECT_TRUE(isNegationChar('!'));
  EXPECT_FALSE(isNegationChar(':'));
  // The colon is accepted in addition to '!', which keeps working.
  setColonNegation();
  EXPECT_TRUE(isNegationChar(':'));
  EXPECT_TRUE(isNegationChar('!'));
  useUnixMarkers();
  EXPECT_EQ(':', gNegationChar);
  EXPECT_EQ('#', gRunMarker);
}

class MatchOption : public LibraryStateTest {};

TEST_F(MatchOption, PrefixFormsAndTheirSideEffects) {
  struct Case {
    const char *argument, *name;
    // An 's' before or after the name still matches and turns slash patterns on; a 'u' before it
    // matches and selects the Unix markers. The last case fails although both texts are equal,
    // because the dash is missing.
    bool match, slash, unixMarkers;
  } cases[] = {
      {"-file", "-file", true, false, false},     {"-file=x", "-file", true, false, false},
      {"-files", "-file", true, true, false},     {"-sfile", "-file", true, true, false},
      {"-ufile", "-file", true, false, true},     {"-fil", "-file", false, false, false},
      {"-xfile", "-file", false, false, false},   {"file", "file", false, false, false},
  };
  for (const Case &c : cases) {
    // matchOption changes both globals, so each case starts from known values; otherwise one
    // case's side effect would show up in the next.
    gOptions.slashPatterns = 0;
    gNegationChar = '!';
    EXPECT_EQ(c.match, matchOption(c.argument, c.name)) << c.argument;
    EXPECT_EQ(c.slash, gOptions.slashPatterns == 1) << c.argument;
    EXPECT_EQ(c.unixMarkers, gNegationChar == ':') << c.argument;
  }
  // With the dash this is 91 characters and is refused even against itself; 90 characters still
  // match.
  std::string longName = "-" + std::string(90, 'a');
  EXPECT_FALSE(matchOption(longName.c_str(), longName.c_str()));
  std::string longestName = "-" + std::string(89, 'a');
  EXPECT_TRUE(matchOption(longestName.c_str(), longestName.c_str()));
}

class SlashPatterns : public LibraryStateTest {};

TEST_F(SlashPatterns, DecodesInPlace) {
  struct Case {
    const char *text;
    // A std::string, because "a\\x00b" decodes to three bytes with a zero in the middle, which a C
    // string comparison would cut short.
    std::string expected;
  } cases[] = {
      {"a\\tb", "a\tb"},        {"\\\\x41", "\\x41"},  {"\\q\\n\\r", "\"\n\r"}, {"\\x41\\x7a", "Az"},
      {"a\\x00b", std::string("a\0b", 3)}, {"keep\\z", "keep\\z"}, {"end\\", "end\\"},
  };
  gOptions.slashPatterns = 1;
  for (const Case &c : cases) {
    char buf[32];
    strcopy(buf, c.text, sizeof buf);
    int length = static_cast<int>(strlen(buf));
    // The length goes in as the encoded size and comes back as the decoded one. A doubled
    // backslash yields one that isn't decoded again, and an unknown letter or a lone backslash at
    // the end stays as it is.
    EXPECT_EQ(0, decodeSlashPatterns(buf, &length)) << c.text;
    EXPECT_EQ(c.expected, std::string(buf, length)) << c.text;
  }
}

TEST_F(SlashPatterns, OffLeavesTextAlone) {
  char buf[] = "a\\tb";
  int length = 4;
  EXPECT_EQ(0, decodeSlashPatterns(buf, &length));
  EXPECT_EQ(4, length);
  EXPECT_STREQ("a\\tb", buf);
}

TEST_F(SlashPatterns, BadPatternsReportAndAnswer9) {
  installHost();
  gOptions.slashPatterns = 1;
  char hex[] = "a\\x4";
  int length = 4;
  EXPECT_EQ(9, decodeSlashPatterns(hex, &length));
  char undefined[] = "\\zq";
  length = 3;
  EXPECT_EQ(0, decodeSlashPatterns(undefined, &length));
  // With mode 1 the unknown \z was kept and answered 0 without a message. Mode 2 refuses the same
  // text, which the first call left unchanged.
  gOptions.slashPatterns = 2;
  EXPECT_EQ(9, decodeSlashPatterns(undefined, &length));
  ASSERT_EQ(2u, gHostMessages.size());
  EXPECT_EQ("wrong hex slash pattern: \\x4    (use \\\\x4  instead?)", gHostMessages[0].text);
  EXPECT_EQ("undefined slash pattern: \\z   (use \\\\z instead)", gHostMessages[1].text);
}
