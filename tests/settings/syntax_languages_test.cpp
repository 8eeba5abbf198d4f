/*
 * Exercises the parser of <Language> blocks and the keyword lookup that works on its result. Block
 * text goes through the fixture's parse() into a LanguageTable; the tests then read the stored
 * fields, ask keywordAt() and keywordClassLetter() for matches, or let languageForText() choose a
 * language by file extension. One test compares the lookup with a plain scan over random keywords,
 * and the last one sends blocks through the whole configuration parser. The message log and the
 * trace switch are global, so the fixture resets them around each test.
 */
#include "settings/syntax_languages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "store/text_set.h"
#include "tests/settings/config_testing.h"
#include "store/syntax_type.h"

namespace {

class Languages : public ::testing::Test {
protected:
  LanguageTable table;
  std::vector<char> text;
  void SetUp() override {
    table.init();
    clearMessageLog();
    gVerbose.trace = 0;
  }
  void TearDown() override {
    table.clear();
    gVerbose.trace = 0;
  }

  // Parses the block text as the configuration parser hands it over; the error position
  // points into the copy, which lives until the next parse.
  int parse(const std::string &block, const char **errorAt = nullptr) {
    text.assign(block.begin(), block.end());
    // The parser walks a char pointer over the buffer and gets no length, so the copy needs a
    // closing NUL.
    text.push_back(0);
    char *cursor = text.data();
    const char *error = nullptr;
    int result = parseLanguageBlock(&table, &cursor, &error);
    if (errorAt) *errorAt = error ? error : "";
    if (!result) {
      // After a block that was read without error the cursor has to rest right behind </Language>,
      // here on the closing NUL, so that a caller can read on from there. After an error its
      // position is not checked.
      EXPECT_EQ(text.data() + block.size(), cursor) << block;
    }
    return result;
  }

  // A language of the given keyword groups ("keys1 if else", ...), exact or without case.
  const Language *language(const std::vector<std::string> &groups, bool nocase = false) {
    // Name and extension are both "l". The group "keys1 if else" is split at its first blank and
    // becomes <Keywords name="keys1">if else</Keywords>.
    std::string block = "<Language name=\"l\" ext=\"l\"" + std::string(nocase ? " opt=\"nocase\"" : "") + ">\n";
    for (const std::string &group : groups) {
      size_t blank = group.find(' ');
      block += "<Keywords name=\"" + group.substr(0, blank) + "\">" + group.substr(blank + 1) + "</Keywords>\n";
    }
    EXPECT_EQ(0, parse(block + "</Language>"));
    // The newest language is the last in the table. The table holds pointers, and tests go on
    // using an earlier result after parsing another language, so a language must stay where it is
    // while the table grows.
    return table.count ? table.languages[table.count - 1] : nullptr;
  }
};

// Lists the keywords in their stored order, each with its class bits, as in "<:2 if:2". Comparing
// this string therefore checks order, spelling and classes at once.
std::string keywordsOf(const Language *language) {
  std::string all;
  for (int i = 0; i < language->keywords.count; i++)
    all += std::string(i ? " " : "") + language->keywords.items[i] + ":" +
           std::to_string(language->classes.values[i]);
  return all;
}

// The longest listed keyword that the text begins with and whose boundary holds.
int longestKeyword(const std::vector<std::string> &keywords, const std::string &text) {
  int best = 0;
  for (const std::string &keyword : keywords) {
    // A text shorter than the keyword compares unequal too, so the index used below for the
    // boundary cannot lie beyond the text.
    if (text.compare(0, keyword.size(), keyword) || (int)keyword.size() <= best) continue;
    // Only a keyword that ends in a word character needs a boundary: "if" fails in "ifx", while
    // "<" is found in "<div". The end of the text counts as a boundary.
    if (isSyntaxWordChar(keyword.back()) && keyword.size() < text.size() && isSyntaxWordChar(text[keyword.size()]))
      continue;
    best = (int)keyword.size();
  }
  return best;
}

}  // namespace

TEST_F(Languages, BlockParseErrors) {
  // A correct rest of the block, so that the faulty attribute in front of it is the only thing
  // that can raise the error.
  const std::string tail = "<Keywords name=\"keys1\">if</Keywords>\n</Language>";
  struct Case {
    std::string block;
    int result;
    const char *errorAt;  // the text the error position begins with
  } cases[] = {
      {"<Lang name=\"x\">", 1, "<Lang"},
      {"<Language name>\n" + tail, 2, "name>"},
      {"<Language title=\"x\" ext=\"a\">\n" + tail, 10, "title"},
      {"<Language name=\"x\" ext=a>\n</Language>", 11, "ext=a"},
      {"<Language name=\"x\" commentLine=\"//>\n</Language>", 13, "commentLine"},
      {"<Language name=\"x\" commentLineX=\"//\" ext=\"a\">\n" + tail, 14, "commentLineX"},
      {"<Language name=\"x\" commentStart>\n</Language>", 20, "commentStart"},
      {"<Language name=\"x\" commentStarts=\"/*\" ext=\"a\">\n" + tail, 21, "commentStarts"},
      {"<Language name=\"x\" commentEnd>\n</Language>", 22, "commentEnd"},
      {"<Language name=\"x\" commentEnd2=\"*/\" ext=\"a\">\n" + tail, 23, "commentEnd2"},
      {"<Language name=\"x\" extends>\n</Language>", 24, "extends"},
      {"<Language name=\"x\" extendsX=\"xml\" ext=\"a\">\n" + tail, 25, "extendsX"},
      {"<Language name=\"x\" opt>\n</Language>", 27, "opt"},
      {"<Language name=\"x\" options=\"nocase\" ext=\"a\">\n" + tail, 28, "options"},
      {"<Language name=\"x\" ext=\"a\" bogus=\"1\">\n" + tail, 30, "bogus"},
      {"<Language name=\"x\" ext=\"a\">\ntext\n</Language>", 31, "text"},
      {"<Language name=\"x\" ext=\"a\">\n<Keywords>if</Keywords>\n</Language>", 32, "</Language>"},
      {"<Language name=\"x\" ext=\"a\">\n<Keywords id=\"keys1\">if</Keywords>\n</Language>", 33, "id="},
      {"<Language name=\"x\" ext=\"a\">\n<Keywords name=\"keys1\" x>if</Keywords>\n</Language>", 34, "x>"},
      {"<Language name=\"x\" ext=\"a\">\n<Keywords name=\"keys1\">if\n</Language>", 35, ">if"},
      {"<Language name=\"x\" ext=\"a\">\n<Keywords name=\"keys1\">if</Keywords></Language>", 31, ""},
  };
  for (const Case &c : cases) {
    const char *errorAt = nullptr;
    EXPECT_EQ(c.result, parse(c.block, &errorAt)) << c.block;
    // The error position points into the block and the text runs on to its end, so only the
    // beginning is compared. The empty text of the last case fits every position; there the result
    // 31 alone is checked.
    EXPECT_EQ(0, strncmp(errorAt, c.errorAt, strlen(c.errorAt))) << c.block << "\nerror at: " << errorAt;
  }
  // None of the refused blocks may leave a half-filled language behind.
  EXPECT_EQ(0, table.count);
}

TEST_F(Languages, AttributesAndSkippedLanguages) {
  // Attributes may be parted by several blanks or a tab, and an empty extends or opt counts as not
  // given. The extensions are stored in lower case between two added blanks, while blanks inside
  // stay: "CX  Y" becomes " cx  y ".
  EXPECT_EQ(0, parse("<Language  name=\"one\"\text=\"A b\" commentLine=\"#\" commentStart=\"(*\" commentEnd=\"*)\" "
                     "extends=\"\" opt=\"\" ext=\"CX  Y\">\n<Keywords name=\"keys1\"/>\n</Language>"));
  ASSERT_EQ(1, table.count);
  const Language *one = table.languages[0];
  EXPECT_STREQ("one", one->name);
  EXPECT_STREQ(" cx  y ", one->extensions);  // the last value wins
  EXPECT_STREQ("#", one->commentLine);
  EXPECT_STREQ("(*", one->commentStart);
  EXPECT_STREQ("*)", one->commentEnd);
  EXPECT_EQ(0, one->markup);
  EXPECT_EQ(0, one->nocase);
  EXPECT_EQ(0, one->keywords.count);

  EXPECT_EQ(0, parse("<Language name=\"two\" ext=\"t\" extends=\"xml\" opt=\"nocase\">\n</Language>"));
  ASSERT_EQ(2, table.count);
  EXPECT_EQ(1, table.languages[1]->markup);
  EXPECT_EQ(1, table.languages[1]->nocase);
  // An attribute that is not given reads as an empty string, not as a null pointer.
  EXPECT_STREQ("", table.languages[1]->commentLine);

  struct Skip {
    const char *block;
    int result;
    const char *message;
  } skips[] = {
      {"<Language name=\"e\" ext=\"\">\n</Language>", 0, "[note] empty ext= parameter, skipping language \"e\"."},
      {"<Language name=\"m\">\n</Language>", 0, "[note] missing ext= parameter, skipping language \"m\"."},
      {"<Language name=\"h\" ext=\"h\" extends=\"html\">\n</Language>", 26, "unsupported: extends=\"html\""},
      {"<Language name=\"h\" ext=\"h\" extends=\"html\">\n</Language>", 26,
       "[note] only extends=\"xml\" is supported."},
      {"<Language name=\"o\" ext=\"o\" opt=\"case\">\n</Language>", 29, "unsupported: opt=\"case\""},
      {"<Language name=\"o\" ext=\"o\" opt=\"case\">\n</Language>", 29, "[note] only opt=\"nocase\" is supported."},
  };
  // A language without extensions is passed over with result 0, but an unsupported extends or opt
  // value is an error, 26 or 29. Each row checks one message, so a block that logs two appears
  // twice. The count stays at 2 throughout.
  for (const Skip &s : skips) {
    clearMessageLog();
    EXPECT_EQ(s.result, parse(s.block)) << s.block;
    EXPECT_TRUE(logHas(s.message)) << s.message;
  }
  EXPECT_EQ(2, table.count);
}

TEST_F(Languages, KeywordGroupsAndTheirCodes) {
  const Language *l = language({"keys2 int &amp; &lt; &gt;", "keys6 int", "type1 float", "instre2 while",
                                "type2 long", "instre goto", "type bool", "instre1 if", "keys5 do", "keys4 long"});
  // The number in a group name gives the class bit, so keys2 stands for 1 << 2 = 4 and keys6 for
  // 64. The word int is listed in both and becomes one entry with 4 + 64 = 68. Entities are
  // decoded before the keywords are stored.
  EXPECT_EQ("&:4 <:4 >:4 bool:64 do:32 float:4 goto:32 if:2 int:68 long:16 while:8", keywordsOf(l));
  struct Case {
    const char *text;
    int length;
    char code;
  } cases[] = {{"int x", 3, 'c'}, {"float", 5, 'I'}, {"while(", 5, 'k'}, {"long", 4, 'K'}, {"goto", 4, 'b'},
               {"bool", 4, 'c'},  {"if", 2, 'i'},    {"do", 2, 'b'},     {"<a", 1, 'I'},   {"&&", 1, 'I'},
               {"iff", 0, '-'},   {"x", 0, '-'}};
  for (const Case &c : cases) {
    char code = '-';
    EXPECT_EQ(c.length, keywordClassLetter(l, c.text, &code)) << c.text;
    EXPECT_EQ(c.code, code) << c.text;
  }

  clearMessageLog();
  // An unknown group ends the reading of keywords but not the language: the result is still 0, "a"
  // from before it is kept, and "c" from after it is missing.
  const Language *cut = language({"keys1 a", "other b", "keys2 c"});
  EXPECT_TRUE(logHas("unknown key group id: other"));
  EXPECT_TRUE(logHas("[error] within: <Language name=\"l\""));
  EXPECT_EQ("a:2", keywordsOf(cut));
}

TEST_F(Languages, KeywordCaseAndBoundaries) {
  const Language *exact = language({"keys1 if Select <"});
  const Language *nocase = language({"keys1 if Select <"}, true);
  struct Case {
    const char *text;
    int exactLength, nocaseLength;
  } cases[] = {{"if (", 2, 2}, {"IF (", 0, 2},  {"iF", 0, 2},      {"select *", 0, 6}, {"Select", 6, 6},
               {"ifx", 0, 0},  {"if_", 0, 0},   {"if9", 0, 0},     {"<div", 1, 1},     {"if", 2, 2},
               {"", 0, 0},     {"<", 1, 1},     {"SELECTED", 0, 0}};
  // The cases "if_" and "if9" show that underscore and digits continue a word. "SELECTED" fails
  // even without case, because the E behind "SELECT" is a word character.
  for (const Case &c : cases) {
    int32_t classes = 0;
    EXPECT_EQ(c.exactLength, keywordAt(exact, c.text, &classes)) << c.text;
    EXPECT_EQ(c.nocaseLength, keywordAt(nocase, c.text, &classes)) << c.text;
  }
  // The sort order follows the case rule: compared exactly, the capital S comes before i; without
  // case, i comes before s. The keywords keep the spelling of the configuration either way.
  EXPECT_EQ("<:2 Select:2 if:2", keywordsOf(exact));
  EXPECT_EQ("<:2 if:2 Select:2", keywordsOf(nocase));
}

TEST_F(Languages, KeywordThatIsThePrefixOfAnotherIsFound) {
  const Language *l = language({"keys1 a ab abc abd abz b ba bb bc bd be bf bg #if # x xy xyz"});
  struct Case {
    const char *text;
    int length;
  } cases[] = {{"ab{", 2}, {"abd(", 3}, {"abdx", 0}, {"abc", 3}, {"ab", 2},     {"abe", 0},
               {"#ifdef", 1}, {"#if(", 3}, {"a b", 1}, {"xyw", 0}, {"xy.z", 2}, {"bz", 0}};
  // When the longest candidate fails its boundary, the shorter ones still have to be tried. In
  // "#ifdef" the keyword "#if" is followed by a letter, so the answer is "#" with length 1; in
  // "abdx" abd, ab and a all fail, which gives 0.
  for (const Case &c : cases) {
    int32_t classes = 0;
    EXPECT_EQ(c.length, keywordAt(l, c.text, &classes)) << c.text;
  }
}

TEST_F(Languages, KeywordSearchAgreesWithAScanOfAllKeywords) {
  // The fixed seed yields the same keywords and texts in each run, so a failure can be repeated.
  std::mt19937 random(16);
  // A mix of both cases, a word character that is no letter, and two characters that are not part
  // of words. Without a slash or an ampersand no random keyword can form a closing tag or an
  // entity.
  const char alphabet[] = "abAB_<(";
  auto randomText = [&](int maxLength) {
    std::string text;
    int length = 1 + random() % maxLength;
    for (int i = 0; i < length; i++) text += alphabet[random() % (sizeof alphabet - 1)];
    return text;
  };
  // The lists grow from 1 keyword to 1 + 39 * 3 = 118. With so few characters to draw from,
  // repeated keywords and keywords that begin others come up often.
  for (int round = 0; round < 40; round++) {
    std::vector<std::string> keywords;
    std::string list = "keys1";
    for (int i = 0; i < 1 + round * 3; i++) {
      keywords.push_back(randomText(5));
      list += " " + keywords.back();
    }
    table.clear();
    const Language *l = language({list});
    ASSERT_NE(nullptr, l);
    for (int probe = 0; probe < 300; probe++) {
      std::string text = randomText(8);
      int32_t classes = 0;
      ASSERT_EQ(longestKeyword(keywords, text), keywordAt(l, text.c_str(), &classes)) << list << "\ntext " << text;
    }
  }
}

TEST_F(Languages, LanguageOfATextBlockByExtension) {
  // This language takes slot 0; the two parsed next take slots 1 and 2, which are the numbers
  // expected in languageCache.
  language({"keys1 a"});
  EXPECT_EQ(0, parse("<Language name=\"c\" ext=\"cpp hpp\">\n</Language>"));
  EXPECT_EQ(0, parse("<Language name=\"c2\" ext=\"cpp\">\n</Language>"));
  TextSet set;
  TextBlock block(&set);
  struct Case {
    const char *name;
    const char *language;
    int cache;
  } cases[] = {{"dir\\x.CPP", "c", 1}, {"y.hpp", "c", 1}, {"z.l", "l", 0},     {"a.cp", nullptr, -1},
               {"noext", nullptr, -1}, {"dot.", nullptr, -1}, {"d.cpp\\f", nullptr, -1}};
  // The extension is what follows the last dot of the file name, without regard to case, and must
  // match as a whole: "a.cp" does not find cpp, and the dot in the folder of "d.cpp\f" does not
  // count. When two languages list cpp, the earlier slot wins. A failed search leaves -1.
  for (const Case &c : cases) {
    block.setName(c.name);
    const Language *found = languageForText(&table, &block);
    EXPECT_STREQ(c.language, found ? found->name : nullptr) << c.name;
    EXPECT_EQ(c.cache, block.languageCache) << c.name;
  }
  // A cached language that no longer fits is searched again; trace mode says so.
  gVerbose.trace = 1;
  block.setName("w.cpp");
  block.languageCache = 0;
  EXPECT_STREQ("c", languageForText(&table, &block)->name);
  EXPECT_EQ(1, block.languageCache);
  EXPECT_TRUE(logHas("tlre 0  cpp "));
  EXPECT_TRUE(logHas("ext cpp lang c"));
}

TEST_F(Languages, TableRefusesLanguagesPastItsSlots) {
  for (int i = 0; i < kLanguageSlots; i++)
    ASSERT_EQ(0, parse("<Language name=\"n" + std::to_string(i) + "\" ext=\"e\">\n</Language>"));
  EXPECT_EQ(kLanguageSlots, table.count);
  EXPECT_FALSE(logHas("too many languages"));
  // A refused language is no error: its block is still read to the end, keywords included, so the
  // text behind it can be parsed. The second round shows that the first refusal left the count
  // alone.
  for (int extra = 0; extra < 2; extra++) {
    clearMessageLog();
    EXPECT_EQ(0, parse("<Language name=\"late\" ext=\"e\">\n<Keywords name=\"keys1\">x</Keywords>\n</Language>"));
    EXPECT_TRUE(logHas("too many languages, at most 1010: skipping language \"late\""));
    EXPECT_EQ(kLanguageSlots, table.count);
  }
  EXPECT_STREQ("n1009", table.languages[kLanguageSlots - 1]->name);
}

TEST_F(Languages, ConfigurationTextReportsBlockErrorsAndReadsOn) {
  // This test fills gConfigFile and not the fixture's table, so the global configuration needs its
  // own reset here and again at the end.
  resetConfiguration();
  gVerbose.trace = 1;
  const char *text =
      "config-version 1\n"
      "<Language name=\"good\" ext=\"g\">\n<Keywords name=\"keys1\">if else</Keywords>\n</Language>\n"
      "<Language name=\"bad\" ext=\"b\">\nwords\n</Language>\n"
      "loadhidden yes\n";
  // A faulty block costs only that language: the parser logs error 31, goes on behind the block,
  // still applies loadhidden and answers 0.
  EXPECT_EQ(0, parseConfigText(text));
  EXPECT_TRUE(logHas("[blue] lang=good nkeys=2"));
  EXPECT_TRUE(logHas("[error] syntax error 31 near \"words"));
  EXPECT_TRUE(logHas("1 languages loaded."));
  ASSERT_EQ(1, gConfigFile.languages.count);
  EXPECT_STREQ("good", gConfigFile.languages.languages[0]->name);
  EXPECT_EQ(1, gConfigTable.getInt(kSettingLoadHidden));
  resetConfiguration();
  EXPECT_EQ(0, gConfigFile.languages.count);
}
