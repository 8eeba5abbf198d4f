/*
 * Parses masks with ParsedMasks, runs matchLine on raw lines through matchFind and compares the
 * verdict, hit position and hit set with worked examples. The parse fills both the expression and
 * the fold map that the matcher then reads, so switches are set before the parse they should
 * affect. Path masks go through matchPathMask instead. The closing test takes its expected answers
 * from a plain string search over a folded copy of the line.
 */
#include "search/line_matcher.h"

#include <gtest/gtest.h>

#include <string>

#include "settings/code_pages.h"
#include "tests/search/search_testing.h"

namespace {

// A matching line can have no position, as with "NOT bar" on "foo", so -1 keeps that case apart
// from a hit at offset 0.
struct Match {
  bool matches;
  int offset = -1;
  int length = -1;
  uint64_t hits = 0;
};

// Needs a parsed p, because both p.find and p.options.findMap come from the parse. The attr value
// is the set of character classes present in the line; 0 means unknown and turns the pre-filter
// off.
Match matchFind(const ParsedMasks &p, const char *line, uint32_t attr = 0, int start = 0) {
  Match m;
  m.matches = matchLine(&p.options, line, attr, &p.find, p.options.findMap, &m.offset, &m.length, start, &m.hits);
  return m;
}

struct MatchCase {
  const char *mask;
  bool sequence;
  const char *line;
  bool matches;
  int offset;
  int length;
};

// Reuses one ParsedMasks for all rows, so p keeps the last row's mask and wordSequence value when
// this returns. The label names the row, since all failures are reported from the same lines.
void expectCases(ParsedMasks &p, const MatchCase *cases, size_t count) {
  for (size_t i = 0; i < count; i++) {
    const MatchCase &c = cases[i];
    p.options.wordSequence = c.sequence;
    p.parse(c.mask);
    Match m = matchFind(p, c.line);
    std::string label = std::string("'") + c.mask + "' on '" + c.line + "'" + (c.sequence ? " in sequence" : "");
    EXPECT_EQ(c.matches, m.matches) << label;
    EXPECT_EQ(c.offset, m.offset) << label;
    EXPECT_EQ(c.length, m.length) << label;
  }
}

}  // namespace

class LineMatcherTest : public ::testing::Test {
protected:
  void SetUp() override { clearMessageLog(); }
};

// Joined terms report the span from the first to the end of the last: "a*b" on "x a y b" runs from
// 2 up to 7, so the length is 5. In sequence a term must begin after the previous one has ended,
// which is why "ab*b" fails on "ab"; out of sequence both terms may share the b.
TEST_F(LineMatcherTest, AlternativesExclusionsAndSequences) {
  // The rows for "a NOT b*c" treat b*c as one exclusion: in sequence "a c b" passes because no c
  // follows b, and the hit is a alone. A blank in the mask meets a TAB of the line, but once any
  // term holds a converted TAB, the two stay distinct for the whole expression.
  const MatchCase cases[] = {
      {"a*b", true, "x a y b", true, 2, 5},
      {"a*b", true, "b a", false, -1, -1},
      {"a*b", false, "x a y b", true, 2, 5},
      {"a*b", false, "b a", true, 0, 3},
      {"ab*b", true, "ab", false, -1, -1},
      {"ab*b", false, "ab", true, 0, 2},
      {"foo OR bar", false, "a bar", true, 2, 3},
      {"foo*x OR bar", false, "foo bar", true, 4, 3},
      {"foo NOT bar", false, "foo bar", false, -1, -1},
      {"foo NOT bar", false, "foo baz", true, 0, 3},
      {"NOT bar", false, "foo", true, -1, -1},
      {"NOT bar", false, "a bar", false, -1, -1},
      {"a NOT b*c", true, "a c b", true, 0, 1},
      {"a NOT b*c", true, "a b c", false, -1, -1},
      {"a NOT b*c", false, "a c b", false, -1, -1},
      {"foo NEAR bar", false, "bar only", true, 0, 3},
      {"foo NEAR bar", false, "foo bar", true, 0, 3},
      {"FOO", false, "a foo", true, 2, 3},
      {"foo bar", false, "foo\tbar", true, 0, 7},
      {"foo bar OR x TAB y", false, "foo\tbar", false, -1, -1},
      {"x TAB y", false, "x\ty", true, 0, 3},
      {"x\ty", false, "x\ty", false, -1, -1},  // a TAB typed into the mask meets only blanks
      {"", false, "anything", false, -1, -1},
  };
  ParsedMasks p;
  expectCases(p, cases, sizeof cases / sizeof cases[0]);
}

TEST_F(LineMatcherTest, NearCountsLaterAlternativesInTheHitSetOnly) {
  ParsedMasks p;
  // Match is returned by value, so this result survives the next parse, which overwrites p.
  Match near = matchFind(p.parse("foo NEAR bar"), "foo bar");
  Match alternative = matchFind(p.parse("foo OR bar"), "foo bar");
  EXPECT_TRUE(near.matches && alternative.matches);
  // Bit i stands for term i: NEAR goes on after foo and also records bar, 1 + 2 = 3, while OR
  // stops with bit 0. The reported length still covers foo alone.
  EXPECT_EQ(3u, near.hits);
  EXPECT_EQ(1u, alternative.hits);
  EXPECT_EQ(3, near.length);
  for (const char *line : {"foo", "bar", "baz", "xfoox bar"}) {
    bool orMatches = matchFind(p.parse("foo OR bar"), line).matches;
    EXPECT_EQ(orMatches, matchFind(p.parse("foo NEAR bar"), line).matches) << line;
  }
}

TEST_F(LineMatcherTest, CaseAndAccentsFollowTheFoldMap) {
  ParsedMasks p;
  EXPECT_TRUE(matchFind(p.parse("gro\xDF"), "GROS", textClassMask("GROS")).matches);  // sharp s folds to s
  // This switch sits in the expression, not in the options, and survives parse(), which rebuilds
  // the fold map from it.
  p.find.caseSensitive = 1;
  EXPECT_FALSE(matchFind(p.parse("FOO"), "foo").matches);
  EXPECT_TRUE(matchFind(p.parse("FOO"), "a FOO").matches);
  p.find.caseSensitive = 0;
  p.options.accentSensitive = 1;
  EXPECT_FALSE(matchFind(p.parse("gro\xDF"), "GROS").matches);
  EXPECT_TRUE(matchFind(p.parse("\xC9t\xE9"), "\xE9T\xC9").matches);  // E acute in either case
}

// Terms and lines meet only after the same map: with accents and punctuation folded by the
// code page's groups, the mask finds their other forms.
TEST_F(LineMatcherTest, TermsAndLinesGoThroughTheSameMap) {
  ParsedMasks p;
  p.options.punctSensitive = 0;
  // With accents and punctuation folded, the term becomes "cafe/x", and each line below reduces to
  // the same text.
  p.parse("caf\xE9\\x");
  for (const char *line : {"CAFE/X", "caf\xC9/x", "cafe\\x"})
    EXPECT_TRUE(matchFind(p, line, textClassMask(line)).matches) << line;
  EXPECT_TRUE(matchFind(p.parse("1,5"), "x 1.5", textClassMask("x 1.5")).matches);
}

TEST_F(LineMatcherTest, PreFilterRejectsOnlyLinesThatCannotMatch) {
  ParsedMasks p;
  p.parse("zoo");
  // The class set is deliberately not that of the line: it lacks the class of z, which "zoo"
  // demands, so the line is refused although it holds the term.
  EXPECT_FALSE(matchFind(p, "a zoo", textClassMask("oo")).matches);  // rejected unread
  EXPECT_TRUE(matchFind(p, "a zoo", 0).matches);                     // no classes: always read
  EXPECT_TRUE(matchFind(p, "a zoo", textClassMask("a zoo")).matches);
  // A TAB of the line matches a blank of the mask (no b or z here: the blank shares their class).
  EXPECT_TRUE(matchFind(p.parse("foo qux"), "foo\tqux", textClassMask("foo\tqux")).matches);
  // The line has none of the letters of baz. Classes of an excluded term must not be demanded, or
  // lines that rightly lack it would be lost.
  EXPECT_TRUE(matchFind(p.parse("foo qux NOT baz"), "foo\tqux", textClassMask("foo\tqux")).matches);
  // Whatever the map folds together, a line's own classes never hide a match.
  uint8_t map[kFoldTableSize];
  buildFoldTable(map, false, true, true);
  // Changed before the parse, because the term has to be folded, and its class demand worked out,
  // with the same table the matcher uses.
  map['x'] = 'y';
  SearchExpr expr;
  parseSearchExpr(&p.options, "y", false, &expr, map, nullptr);
  // Callers that want only the verdict may pass null for the offset, length and hit set.
  EXPECT_TRUE(matchLine(&p.options, "x", textClassMask("x"), &expr, map, nullptr, nullptr, 0, nullptr));
}

TEST_F(LineMatcherTest, StartOffsetsFindLaterHitsAndStayInsideTheLine) {
  ParsedMasks p;
  p.parse("ab");
  Match second = matchFind(p, "ab ab", 0, 1);
  EXPECT_TRUE(second.matches);
  // Offsets count from the beginning of the line, not from start: the search from 1 skips the hit
  // at 0 and reports 3.
  EXPECT_EQ(3, second.offset);
  EXPECT_EQ(2, second.length);
  // The line has 5 characters, so 5 is its terminator, 6 and 100000 lie beyond it and -1 lies
  // before it; none of them may be read as a position.
  for (int start : {5, 6, 100000, -1}) EXPECT_FALSE(matchFind(p, "ab ab", 0, start).matches) << start;
  std::string longLine(5000, 'x');
  // Only the front of a long line is searched: an x at 4094 is still found, but nothing from 4500
  // on.
  EXPECT_FALSE(matchFind(p.parse("x"), longLine.c_str(), 0, 4500).matches);
  EXPECT_TRUE(matchFind(p, longLine.c_str(), 0, 4094).matches);
}

TEST_F(LineMatcherTest, AnchorWordsPinTermsToLineEndsAndWords) {
  ParsedMasks p;
  p.options.anchorWords = 1;
  // LEND wants one closing character behind the term while fastLoad is 0, hence the trailing blank
  // in "foo bar ". Under WORD a star stays inside one word: "fo*d" fits "food" but does not reach
  // from "fox" to "dog", and "f*o*d" passes over "fad" to take "food" at 4.
  const MatchCase cases[] = {
      {"LS foo", false, "foo bar ", true, 0, 3},
      {"LS bar", false, "foo bar ", false, -1, -1},
      {"LEND bar", false, "foo bar ", true, 4, 3},
      {"LEND bar", false, "foo bar", false, -1, -1},
      {"WORD foo", true, "a foo b", true, 2, 3},
      {"WORD foo", true, "a food b", false, -1, -1},
      {"WORD fo*d", true, "x food", true, 2, 4},
      {"WORD fo*d", true, "fox dog", false, -1, -1},
      {"WORD f*o*d", true, "fad food", true, 4, 4},
  };
  expectCases(p, cases, sizeof cases / sizeof cases[0]);
  EXPECT_FALSE(matchFind(p.parse("LS foo"), "foo bar ", 0, 1).matches);
  // With fastLoad set, a line carries no closing character, so LEND accepts a term that ends right
  // at the terminator.
  p.options.fastLoad = 1;
  EXPECT_TRUE(matchFind(p.parse("LEND bar"), "foo bar").matches);
}

TEST_F(LineMatcherTest, WildcardErrorsAreLoggedOncePerSearch) {
  ParsedMasks p;
  p.options.anchorWords = 1;
  p.options.wordSequence = 1;
  std::string deep = "WORD a";
  for (int i = 0; i < 22; i++) deep += "*a";
  std::string word(40, 'a');
  const char *depthError = "[error] error: too many elements in search expression";
  // Each parse starts a new search and allows the message once more: three lines per search add
  // one entry, so the count equals the search number.
  for (int search = 1; search <= 2; search++) {
    p.parse(deep.c_str());
    for (int line = 0; line < 3; line++) EXPECT_FALSE(matchFind(p, word.c_str()).matches);
    EXPECT_EQ(search, countLogLines(depthError));
  }
  std::string longSegment = "WORD " + std::string(95, 'b') + "*c";
  std::string bees(100, 'b');
  p.parse(longSegment.c_str());
  for (int line = 0; line < 3; line++) EXPECT_FALSE(matchFind(p, bees.c_str()).matches);
  EXPECT_EQ(1, countLogLines("[error] error: int. #219191851 "));
}

TEST_F(LineMatcherTest, UnknownTermKindRejectsTheLine) {
  ParsedMasks p;
  p.parse("foo");
  // Overwritten after the parse, which would set a valid type again. The line does contain foo, so
  // only the type can cause the rejection.
  p.find.termTypes[0] = 5;
  EXPECT_FALSE(matchFind(p, "foo").matches);
  EXPECT_EQ("int. error #950, 5 @0", newestLogLine());
}

TEST_F(LineMatcherTest, PathMasksSelectFileNames) {
  ParsedMasks p;
  const struct {
    const char *mask, *name;
    bool selected;
  } cases[] = {
      {"", "any.cpp", true},
      {".txt AND .log", "a.txt", true},
      {".txt AND .log", "b.LOG", true},
      {".txt AND .log", "c.cpp", false},
      {"src*.h", "src\\x.h", true},
      {"src*.h", "inc\\x.h", false},
      {"README", "docs\\readme.md", true},
  };
  for (const auto &c : cases) {
    // The find mask is empty because only p.path is used here. In a path mask AND joins
    // alternatives: either .txt or .log is enough.
    p.parse("", c.mask);
    EXPECT_EQ(c.selected, matchPathMask(&p.options, &p.path, c.name)) << c.mask << " " << c.name;
  }
}

// The matcher looks for terms word by word in the raw line; wherever the line lies in memory
// and whatever stands around it, it must find what a plain search of the folded line finds.
TEST_F(LineMatcherTest, WordScanFindsWhatTheFoldedLineHolds) {
  // The last two fold accents as the code page's groups do: many bytes fold into a and e.
  const char *masks[] = {"buffer", "a_b", "x y", "x TAB y", "zz", "caf\xE9", "\xE9\xE0"};
  // The two long lines put zz at and across the end of the searched part, where a hit must not be
  // reported from cut-off text.
  const std::string lines[] = {
      "", "b", "buffe", "Buffer", "xx BUFFER yy buffer", "a_a_B", "x\ty", "x y", "zzzZz",
      "CAF\xC9 caf\xE9", "x \xC9\xC0 y EA", "\x01zz", std::string(4090, '.') + "zz" + "zzzz", std::string(4094, '.') + "zz",
  };
  ParsedMasks p;
  uint8_t lineMap[256];
  for (const char *mask : masks) {
    p.parse(mask);
    if ((unsigned char)mask[strlen(mask) - 1] >= 0xC0) {
      for (int c = 0; c < 6; c++) p.options.findMap[0xC0 + c] = p.options.findMap[0xE0 + c] = 'a';
      for (int c = 8; c < 12; c++) p.options.findMap[0xC0 + c] = p.options.findMap[0xE0 + c] = 'e';
      // Parsed again because the stored terms were folded with the map as it was before the
      // change. Calling p.parse() here would rebuild the map and undo the change.
      parseSearchExpr(&p.options, mask, false, &p.find, p.options.findMap, nullptr);
    }
    for (int c = 0; c < 256; c++) {
      uint8_t folded = p.options.findMap[c];
      // Models the matcher's rule for TABs: they count as blanks unless the mask holds a TAB term.
      lineMap[c] = folded == '\t' && !p.find.hasTabTerm ? ' ' : folded;
    }
    for (const std::string &line : lines) {
      std::string folded = line.substr(0, kSearchWorkSize - 1);
      for (char &c : folded) c = (char)lineMap[(unsigned char)c];
      const char *term = p.find.terms[0];
      for (int start : {0, 1, 3}) {
        size_t at = start <= (int)folded.size() ? folded.find(term, start) : std::string::npos;
        for (int shift = 0; shift < 16; shift++) {
          // The explicit length 3 keeps the zero byte in the prefix. A copy of the term follows
          // the line's terminator, so a scan that runs past the end finds a false hit; the shifts
          // move the line through sixteen successive offsets.
          std::string memory = std::string("\x01\0\x01", 3) + std::string(shift, 'b') + line + '\0' + term + "\x01";
          const char *placed = memory.c_str() + 3 + shift;
          Match m = matchFind(p, placed, 0, start);
          std::string label = std::string(mask) + " in '" + line.substr(0, 20) + "' from " + std::to_string(start);
          ASSERT_EQ(at != std::string::npos, m.matches) << label << " shift " << shift;
          if (m.matches) {
            ASSERT_EQ((int)at, m.offset) << label << " shift " << shift;
          }
        }
      }
    }
  }
}
