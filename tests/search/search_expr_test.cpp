/*
 * Parses masks and checks the resulting SearchExpr: its typed terms, flags, class mask and fold
 * maps, and what the parser reports on failure. Most tests flatten the terms with describe() and
 * compare one string, so type, order and folded text are checked together. The message log is
 * global and newest first; the fixture clears it before each test, and tests that look at single
 * entries rely on that order.
 */
#include "search/search_expr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "settings/code_pages.h"
#include "tests/search/search_testing.h"

namespace {

// "type:term" for every stored term, blank-separated.
std::string describe(const SearchExpr &expr) {
  // The low digit of a type is 1 for a required term, 2 for an alternative and 3 for an exclusion;
  // anchor words add higher bits, so an alternative under LEND prints as 42.
  std::string text;
  for (uint32_t i = 0; i < expr.termCount; i++) {
    char type[8];
    snprintf(type, sizeof type, "%02x:", expr.termTypes[i]);
    text += (i ? " " : "") + std::string(type) + expr.terms[i];
  }
  return text;
}

// In the rows below, quickFilter is 0 exactly where a term has type 02.
struct ParseCase {
  const char *mask;
  const char *terms;
  int nearDistance;
  int hasTabTerm;
  int usesAlt;
  int quickFilter;
};

}  // namespace

class SearchExprTest : public ::testing::Test {
protected:
  void SetUp() override { clearMessageLog(); }
};

// Terms are stored folded, while text keeps the mask as typed; the last check in the loop relies
// on that.
TEST_F(SearchExprTest, OperatorsSplitTheMaskIntoTypedTerms) {
  // A doubled star is a literal star, and a single star right after an operator is dropped. The
  // term behind a later star has type 01 even after NOT, so its place in the list, not its type,
  // ties it to the exclusion. NEAR without digits means 100; ten digits are capped at 2147483647,
  // and eleven make the word plain text. An escape needs a blank behind it: "a \TAB" at the end
  // keeps its backslash.
  const ParseCase cases[] = {
      {"", "", 0, 0, 0, 1},
      {"foo bar", "01:foo bar", 0, 0, 0, 1},
      {"foo*bar", "01:foo 01:bar", 0, 0, 0, 1},
      {"foo**bar", "01:foo*bar", 0, 0, 0, 1},
      {"a OR b AND c", "01:a 02:b 01:c", 0, 0, 0, 0},
      {"a NOT b NOT c", "01:a 03:b 03:c", 0, 0, 0, 1},
      {"a NOT b*c", "01:a 03:b 01:c", 0, 0, 0, 1},
      {"a AND NOT b", "01:a 03:b", 0, 0, 0, 1},
      {"a OR NOT *b", "01:a 03:b", 0, 0, 0, 1},
      {"a OR *b", "01:a 02:b", 0, 0, 0, 0},
      {"a OR **b", "01:a 02:*b", 0, 0, 0, 0},
      {"NOT x", "03:x", 0, 0, 0, 1},
      {"\\NOT x", "01:not x", 0, 0, 0, 1},
      {"a \\AND b \\OR c", "01:a and b or c", 0, 0, 0, 1},
      {" OR b", "02:b", 0, 0, 0, 0},
      {"a ALT b", "01:a 02:b", 0, 0, 1, 0},
      {"a NEAR5 b", "01:a 02:b", 5, 0, 0, 0},
      {"a NEAR b", "01:a 02:b", 100, 0, 0, 0},
      {"a NEAR0 b", "01:a 02:b", 0, 0, 0, 0},
      {"a NEARBY b", "01:a nearby b", 0, 0, 0, 1},
      {"a NEAR9999999999 b", "01:a 02:b", 2147483647, 0, 0, 0},
      {"a NEAR12345678901 b", "01:a near12345678901 b", 0, 0, 0, 1},
      {"TAB x", "01:\tx", 0, 1, 0, 1},
      {"a TAB b", "01:a\tb", 0, 1, 0, 1},
      {"\\TAB x", "01:tab x", 0, 0, 0, 1},
      {"a \\TAB b", "01:a tab b", 0, 0, 0, 1},
      // Escapes lose their backslash before TAB words are converted; the blank behind one
      // escape is the blank in front of the next.
      {"TAB \\AND x", "01:\tand x", 0, 1, 0, 1},
      {"a \\OR \\OR b", "01:a or or b", 0, 0, 0, 1},
      {"a \\NOT \\TAB \\AND b", "01:a not tab and b", 0, 0, 0, 1},
      {"a \\TAB TAB b", "01:a tab\tb", 0, 1, 0, 1},
      {"\\TAB \\NOT x", "01:tab not x", 0, 0, 0, 1},
      {"a \\TAB", "01:a \\tab", 0, 0, 0, 1},
      {"Foo OR BAR", "01:foo 02:bar", 0, 0, 0, 0},
  };
  for (const ParseCase &c : cases) {
    ParsedMasks p;
    p.parse(c.mask);
    EXPECT_EQ(0, p.rc) << c.mask;
    EXPECT_EQ(c.terms, describe(p.find)) << c.mask;
    EXPECT_EQ(c.nearDistance, p.find.nearDistance) << c.mask;
    EXPECT_EQ(c.hasTabTerm, p.find.hasTabTerm) << c.mask;
    EXPECT_EQ(c.usesAlt, p.find.usesAlt) << c.mask;
    EXPECT_EQ(c.quickFilter, p.find.quickFilter) << c.mask;
    EXPECT_STREQ(c.mask, p.find.text);
  }
}

TEST_F(SearchExprTest, OperatorsOffKeepTheMaskAsOneTerm) {
  // Without operators, stars, TAB words and backslashes are ordinary characters, but the term is
  // still folded.
  ParsedMasks p(false);
  p.parse("a OR b*c");
  EXPECT_EQ("01:a or b*c", describe(p.find));
  EXPECT_EQ(1, p.find.quickFilter);
  p.parse("TAB x \\NOT y");
  EXPECT_EQ("01:tab x \\not y", describe(p.find));
  EXPECT_EQ(0, p.find.hasTabTerm);
}

TEST_F(SearchExprTest, AnchorWordsFlagTheirTerms) {
  ParsedMasks p;
  p.options.anchorWords = 1;
  // The anchor bits are 80 for LS and LSTART, 40 for LEND and 20 for WORD, added to the operator
  // type: 80 + 1 gives 81. Under WORD the star remains in the term for the matcher to resolve
  // within one word, while the unanchored c*d is split.
  const struct {
    const char *mask, *terms;
  } cases[] = {
      {"LSTART foo", "81:foo"},
      {"LS foo OR LEND bar", "81:foo 42:bar"},
      {"WORD a*b OR c*d", "21:a*b 02:c 01:d"},
      {"x OR WORD a*b", "01:x 22:a*b"},
      {"\\LS foo", "01:ls foo"},
  };
  for (const auto &c : cases) EXPECT_EQ(c.terms, describe(p.parse(c.mask).find)) << c.mask;
  p.options.anchorWords = 0;
  EXPECT_EQ("01:ls foo", describe(p.parse("LS foo").find));
}

TEST_F(SearchExprTest, PathMasksJoinAlternativesWithAndAndNeverKeepCase) {
  ParsedMasks p;
  // Set on the find expression only: "Foo" keeps its capital while the path terms are still
  // folded.
  p.find.caseSensitive = 1;
  p.parse("Foo", ".TXT AND .log");
  EXPECT_EQ("01:Foo", describe(p.find));
  EXPECT_EQ("01:.txt 02:.log", describe(p.path));
  EXPECT_EQ(0, p.path.quickFilter);
  EXPECT_EQ(0, p.path.text[0]);
  p.parse("Foo", "");
  SearchExpr zero;
  memset(&zero, 0, sizeof zero);
  // Compares every byte, padding included. The parse before left two path terms in p, so an empty
  // path mask has to wipe the whole struct.
  EXPECT_EQ(0, memcmp(&zero, &p.path, sizeof zero));
}

TEST_F(SearchExprTest, OperatorAfterNotStopsTheParseWithItsMessage) {
  // The term being read when the forbidden operator appears is not stored: b is lost in the first
  // row, but y was already complete at the star and stays. The ignored rest begins with the blank
  // in front of the operator.
  const struct {
    const char *mask, *terms, *message, *rest;
  } cases[] = {
      {"a NOT b AND c", "01:a", "AND after NOT is not allowed in search", " AND c"},
      {"a NOT b OR c", "01:a", "OR after NOT is not allowed in search", " OR c"},
      {"x NOT y*z ALT w", "01:x 03:y", "ALT after NOT is not allowed in search", " ALT w"},
      {"NOT b NEAR3 c", "", "NEAR after NOT is not allowed in search", " NEAR3 c"},
  };
  for (const auto &c : cases) {
    clearMessageLog();
    // A new object per row, so that rc and status cannot come from the row before.
    ParsedMasks p;
    p.parse(c.mask);
    EXPECT_EQ(5, p.rc) << c.mask;
    EXPECT_EQ(c.terms, describe(p.find)) << c.mask;
    EXPECT_STREQ(c.message, p.status) << c.mask;
    // The newest entry is at index 0, so the error was logged first and the ignored rest after it.
    EXPECT_EQ(std::string("[error] ignoring: \"") + c.rest + "\"", gMessageLog.lines[0]) << c.mask;
    EXPECT_EQ(std::string("[error] error: ") + c.message, gMessageLog.lines[1]) << c.mask;
  }
}

TEST_F(SearchExprTest, ThirtyTermsAtMostAndTheRestIsReportedAsIgnored) {
  std::string mask = "w0";
  // Builds 31 terms, w0 to w30, one more than fits; w29 takes the last slot.
  for (int i = 1; i <= 30; i++) mask += " OR w" + std::to_string(i);
  ParsedMasks p;
  p.parse(mask.c_str());
  EXPECT_EQ(5, p.rc);
  EXPECT_EQ(30u, p.find.termCount);
  EXPECT_STREQ("w29", p.find.terms[29]);
  // Unlike an operator after NOT, this limit shows only in rc and the log, with no status text.
  EXPECT_EQ(nullptr, p.status);
  EXPECT_EQ("[error] ignoring: \"w30\"", newestLogLine());
  EXPECT_EQ(1, countLogLines("[error] error: too many operators in search expression"));
}

TEST_F(SearchExprTest, LongTermsAreCutAt299Characters) {
  std::string mask(305, 'q');
  ParsedMasks p;
  p.parse((mask + "*r").c_str());
  // The six characters over the limit are dropped and do not spill into the next term, which is
  // still r.
  EXPECT_EQ(299u, strlen(p.find.terms[0]));
  EXPECT_STREQ("r", p.find.terms[1]);
}

TEST_F(SearchExprTest, ClassMaskHoldsTheAndTermsBeforeTheFirstExclusion) {
  ParsedMasks p;
  // Neither c nor d counts: d has type 01 but belongs to the exclusion. With alternatives the mask
  // is 0, which demands nothing, since a line may match through any one of them.
  EXPECT_EQ(textClassMask("ab"), p.parse("a*b NOT c*d").find.classMask);
  EXPECT_EQ(0u, p.parse("a OR b").find.classMask);
  EXPECT_EQ(0u, p.parse("NOT a").find.classMask);
  // A blank of a term may meet a TAB of the line, so it demands no class of its own.
  EXPECT_EQ(textClassMask("ac"), p.parse("a c").find.classMask);
  // With a TAB term, blank and TAB no longer meet, so both can be demanded.
  EXPECT_EQ(textClassMask("a b\tc"), p.parse("a b TAB c").find.classMask);
}

TEST_F(SearchExprTest, FoldMapsFollowTheCaseAccentAndPunctuationSwitches) {
  ParsedMasks p;
  p.options.accentSensitive = 1;
  p.options.punctSensitive = 1;
  p.parse("");
  // Points into p.options, so it shows the new contents after every parse; even an empty mask
  // rebuilds the maps.
  const uint8_t *map = p.options.findMap;
  EXPECT_EQ('e', map['E']);
  EXPECT_EQ(0xE9, map[0xC9]);  // capital E acute: small e acute while accents count
  EXPECT_EQ(0xDF, map[0xDF]);
  EXPECT_EQ('\\', map['\\']);
  p.options.accentSensitive = 0;
  p.options.punctSensitive = 0;
  p.parse("");
  EXPECT_EQ('e', map[0xC9]);  // capital E acute: plain e once accents do not count
  EXPECT_EQ('s', map[0xDF]);  // sharp s
  EXPECT_EQ('/', map['\\']);
  EXPECT_EQ('.', map[',']);
  p.find.caseSensitive = 1;
  p.options.accentSensitive = 1;
  p.options.punctSensitive = 1;
  p.parse("");
  // With case, accents and punctuation all significant, the map changes no byte.
  for (int c = 0; c < 256; c++) EXPECT_EQ(c, map[c]);
  EXPECT_EQ('e', p.options.pathMap['E']) << "the path map never keeps case";
}

TEST_F(SearchExprTest, TraceModeListsTheTerms) {
  gVerbose.trace = 1;
  ParsedMasks p;
  snprintf(p.find.text, sizeof p.find.text, "a OR b NOT c");
  parseMasks(&p.options, &p.find, "", &p.path, true, &p.status);
  // Switched off before the check, because the flag is global and would make later tests log their
  // terms too.
  gVerbose.trace = 0;
  EXPECT_EQ("[blue] using: AND \"a\" OR \"b\" NOT \"c\" ", newestLogLine());
}
