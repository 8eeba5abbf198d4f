/*
 * Checks how the 8-bit code pages 1252 and 1250 group, fold and match characters. Most tests call
 * gCodePageTable.init with a code page and then read its class words or call functions whose
 * results follow from it, such as textClassMask, buildFoldTable through folded, and matchMask. The
 * table is one global, so init must come before those calls, and the fixture selects 1252 again
 * after each test.
 */
#include "settings/code_pages.h"

#include <gtest/gtest.h>

#include <bitset>
#include <string>

#include "core/masks.h"
#include "tests/settings/config_testing.h"
namespace {

class CodePages : public ::testing::Test {
protected:
  void TearDown() override { gCodePageTable.init(1252); }
};

// Folds a copy of text with a table built for the code page selected last, so a caller runs init
// first. A flag that is false merges the forms it names: in 1252, keepAccents false turns 0xE8
// into e.
std::string folded(const char *text, bool keepCase, bool keepAccents, bool keepPunctuation) {
  uint8_t table[kFoldTableSize];
  buildFoldTable(table, keepCase, keepAccents, keepPunctuation);
  std::string copy = text;
  // mapChars gets no length and writes in place, so it needs a writable, terminated buffer rather
  // than the literal itself.
  mapChars(table, &copy[0]);
  return copy;
}

}  // namespace

TEST_F(CodePages, EveryCharacterButTheStarHasOneClassBit) {
  for (int codePage : {1252, 1250}) {
    gCodePageTable.init(codePage);
    // Code 0 is left out, as it ends a text. The counter is an int because an 8-bit one would wrap
    // from 255 to 0 and never leave the loop.
    for (int c = 1; c < 256; c++) {
      uint32_t word = gCodePageTable.classWords[c];
      if (c == '*') {
        EXPECT_EQ(0u, word);
        continue;
      }
      EXPECT_EQ(1u, std::bitset<32>(word).count()) << codePage << " " << c;
      EXPECT_EQ(0u, word & 0xFF) << c;
    }
  }
}

TEST_F(CodePages, ClassesGroupBaseLettersWithTheirAccentedForms) {
  struct Case {
    int codePage;
    const char *a, *b;
    bool same;
  } cases[] = {
      {1252, "a", "\xC4", true},    // A umlaut
      {1252, "e", "\xC9", true},    // E acute
      {1252, "/", "\\", true},
      {1252, ".", ",", true},
      {1252, "\"", "\x93", true},   // left double quote
      {1252, "b", "Z", true},
      {1252, "s", "\xDF", true},    // sharp s
      {1252, "ab", "a*b", true},
      {1252, "a", "c", false},
      {1252, "l", "\xB3", false},   // superscript three is no l
      {1250, "l", "\xB3", true},    // l with stroke
      {1250, "L", "\xA3", true},    // L with stroke
      {1250, "z", "\x9F", true},    // z acute
      {1250, "s", "\x9C", true},    // s acute
      {1250, "a", "\xB9", true},    // a ogonek
      {1250, "s", "\xDF", true},
      {1250, "e", "\xE8", false},   // c caron
  };
  for (const Case &c : cases) {
    gCodePageTable.init(c.codePage);
    // A star adds no bit, so ab and a*b give the same mask. As b and Z share a class, equal masks
    // do not prove equal texts.
    EXPECT_EQ(c.same, textClassMask(c.a) == textClassMask(c.b)) << c.codePage << " " << c.a << " " << c.b;
  }
  EXPECT_EQ(0u, textClassMask(""));
  EXPECT_EQ(0u, textClassMask("*"));
}

TEST_F(CodePages, FoldingByCaseAccentsAndPunctuation) {
  struct Case {
    int codePage;
    // A hex escape takes in every hex digit that follows, so a literal is split where the next
    // letter is one of a to f: \xC9b would be read as a single escape.
    const char *text;
    // With keepPunctuation false, straight and curly quotes, single or double, become a straight
    // double quote, a backslash becomes a slash and a comma a full stop.
    bool keepCase, keepAccents, keepPunctuation;
    const char *expected;
  } cases[] = {
      {1252, "\xC9" "b\xE8ne", false, false, false, "ebene"},
      {1252, "\xC9" "b\xE8ne", true, false, false, "Ebene"},
      {1252, "\xC9" "b\xE8ne", false, true, true, "\xE9" "b\xE8ne"},
      {1252, "\xC9" "b\xE8ne", true, true, true, "\xC9" "b\xE8ne"},
      {1252, "Stra\xDF" "e", false, false, true, "strase"},
      {1252, "Stra\xDF" "e", false, true, true, "stra\xDF" "e"},
      {1252, "\x93q\x94 '\x91" "a\\b,c", false, true, false, "\"q\" \"\"a/b.c"},
      {1252, "\x93q\x94", false, true, true, "\x93q\x94"},
      {1252, "\xB3", false, false, false, "\xB3"},
      {1252, "\xDC" "BER", false, true, true, "\xFC" "ber"},
      {1250, "\xA3\xF3" "d\xBC", false, false, true, "lodl"},      // Lodz with stroke, acute, caron
      {1250, "\xA3\xF3" "d\xBC", false, true, true, "\xB3\xF3" "d\xBE"},
      {1250, "\x8A" "koda", true, false, true, "Skoda"},
      {1250, "\xC8" "ESK\xDD", false, true, true, "\xE8" "esk\xFD"},
  };
  for (const Case &c : cases) {
    gCodePageTable.init(c.codePage);
    EXPECT_EQ(c.expected, folded(c.text, c.keepCase, c.keepAccents, c.keepPunctuation))
        << c.codePage << " " << c.text << " " << c.keepCase << c.keepAccents << c.keepPunctuation;
  }
  // The view folds case alone: 0xC9 becomes 0xE9 with its accent kept, and the backslash is not
  // turned into a slash. The loop leaves 1250 selected, where these two codes are E acute and e
  // acute just as in 1252.
  FoldTable view;
  view.init();
  EXPECT_EQ('a', view.map['A']);
  EXPECT_EQ(0xE9, view.map[0xC9]);
  EXPECT_EQ('\\', view.map['\\']);
}

TEST_F(CodePages, InitNamesTheCodePageOrFallsBackTo1252) {
  clearMessageLog();
  gCodePageTable.init(1250);
  EXPECT_TRUE(logHas("using codepage 1250 (central europe)"));
  EXPECT_STREQ("x\nusing codepage 1250 (central europe)", showCodePageInfo("x"));
  clearMessageLog();
  gCodePageTable.init(1251);
  EXPECT_TRUE(logHas("accent insensitive search may not work"));
  EXPECT_TRUE(logHas("because codepage 1251 is not supported."));
  EXPECT_EQ(textClassMask("a"), textClassMask("\xE4"));  // the 1252 groups stand in
  // The number reported is the one asked for, not 1252, although the 1252 groups are in use.
  EXPECT_STREQ("x\nnot supported with your codepage (1251)", showCodePageInfo("x"));
}

TEST_F(CodePages, WordCharacters) {
  EXPECT_TRUE(isWordChar('a'));
  EXPECT_TRUE(isWordChar('7'));
  EXPECT_TRUE(isWordChar('_'));
  EXPECT_FALSE(isWordChar('-'));
  EXPECT_FALSE(isSelectWordChar(' '));
}

// The library's masks fold case and accents through the tables of the code page in use,
// while its other comparisons fold case only.
TEST_F(CodePages, MasksFoldHighLettersInBothCodePages) {
  struct Case {
    int codePage;
    const char *hay, *mask;
    bool match;
  } cases[] = {
      {1252, "\\\xC4rger.txt\\", "\xE4rger", true},       // A umlaut against a umlaut
      {1252, "\\\xC4rger.txt\\", "arger", true},
      {1252, "\\caf\xE9.TXT\\", ".txt\\", true},
      {1252, "\\caf\xC9\\", "CAFE", true},
      {1252, "\\\xB3\\", "l", false},
      {1250, "\\\xA3" "odz\\", "\xB3" "od", true},        // L with stroke against l with stroke
      {1250, "\\\xA3" "odz\\", "lod", true},
      {1250, "\\\x8A" "koda\\", "\x9A" "KODA", true},
      {1252, "\\\x8A" "koda\\", "skoda", true},           // S caron in 1252 too
      {1250, "\\\xB3\\", "\xA3", true},
  };
  for (const Case &c : cases) {
    gCodePageTable.init(c.codePage);
    EXPECT_EQ(c.match, matchMask(c.hay, c.mask, nullptr, 3, nullptr, nullptr))
        << c.codePage << " " << c.hay << " " << c.mask;
  }
  gCodePageTable.init(1252);
  EXPECT_TRUE(equalsNoCase("\xC4rger", "\xE4RGER"));
  EXPECT_FALSE(equalsNoCase("\xC4rger", "arger"));  // names that differ by an accent stay apart
}
