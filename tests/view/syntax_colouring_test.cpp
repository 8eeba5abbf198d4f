/*
 * Colours single lines of source, markup and help text and compares the attribute codes with
 * expected strings that match the text column for column. Most checks go through colour(), which
 * gives the highlighter a fresh row of 800 cells; the start state goes in as a bit of the line
 * attribute and the end state comes back as the return value. The keyword sets are shared by the
 * fixture's tests and must exist before lines are coloured. The checks of file types and list
 * sizes run without them and stand outside the fixture.
 */
#include "store/text_set.h"
#include "view/syntax_builtin.h"
#include "view/syntax_keywords.h"
#include "settings/syntax_languages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/settings/config_testing.h"

namespace {

// The keyword sets are built once before the fixture's first test and freed after its last, so a
// test that colours lines has to be a TEST_F of this class; a plain TEST could run while no sets
// exist.
class SyntaxColouring : public ::testing::Test {
protected:
  static void SetUpTestSuite() { initKeywordSets(); }
  static void TearDownTestSuite() { freeKeywordSets(); }
};

struct Coloured {
  std::string codes;  // the attribute cells up to the row's end mark, trailing blanks cut
  int endState;
};

// Scratch buffer handed to each highlighter call. The next call writes over it, so a test that
// looks into it, as the one for column 4095 does, must do so right after its own call.
char gLineCodes[kSyntaxLineSize];

// Colours the line into a fresh row of blanks (or of the given cells).
Coloured colour(const char *text, uint8_t lineAttr, const Language *language = nullptr, int offset = 0,
                const char *row = "") {
  // 800 cells and a closing zero. The given row is copied without its terminator, so the blanks
  // behind it stay; it must not be longer than 800 characters.
  char cells[801];
  memset(cells, ' ', 800);
  cells[800] = 0;
  memcpy(cells, row, strlen(row));
  int end = highlightSyntaxLine(text, lineAttr, language, offset, cells, 800, gLineCodes);
  // The highlighter puts a zero behind the line's last column, and strnlen ends the codes there.
  // For a row of blanks find_last_not_of gives npos, npos + 1 wraps to 0 and the erase empties the
  // string, so an uncoloured line is expected as "".
  std::string codes(cells, strnlen(cells, 800));
  codes.erase(codes.find_last_not_of(' ') + 1);
  return {codes, end};
}

struct LineCase {
  const char *name;
  uint8_t startBit;
  const char *text;
  const char *codes;
  int endState;
};

// Colours each case with the type of the file name.
void checkLines(const char *fileName, const std::vector<LineCase> &cases) {
  uint8_t type = (uint8_t)syntaxTypeOf(fileName, nullptr);
  for (const LineCase &c : cases) {
    // The start bit shares the attribute byte with the type: a C line inside a comment goes in as
    // 1 | kIn.
    Coloured got = colour(c.text, type | c.startBit);
    EXPECT_EQ(c.codes, got.codes) << fileName << ": " << c.name << " [" << c.text << "]";
    EXPECT_EQ(c.endState, got.endState) << fileName << ": " << c.name;
  }
}

const uint8_t kIn = kSyntaxInCommentBit;

}  // namespace

// A known extension goes before the first line: "x.c" stays 1 although the line is "<html>", while
// "x.txt" and "noext" take their type from the line. "<!DocType" matches in mixed case, "<?XML"
// does not. A name starting with "// help" is 8 even when it ends in .cpp. "page.jsp" combines two
// values: 2 | 0x40 = 0x42.
TEST(SyntaxType, ByExtensionAndFirstLine) {
  struct Case {
    const char *name;
    const char *firstLine;
    int type;
  } cases[] = {
      {"src\\main.cpp", nullptr, 1},       {"a.H ", nullptr, 1},
      {"x.c++", nullptr, 1},               {"lib.mm", nullptr, 1},
      {"App.java", nullptr, 2},            {"page.jsp", nullptr, 2 | 0x40},
      {"q.SQL", nullptr, 3},               {"s.css", nullptr, 4},
      {"x.js", nullptr, 5},                {"index.html", nullptr, 5 | 0x40},
      {"i.shtml", nullptr, 5 | 0x40},      {"doc.xml", nullptr, 0x60},
      {"d.dtd", nullptr, 0x40},            {"p.php", nullptr, 0x40},
      {"a.txt", nullptr, 0},               {"dir\\readme", nullptr, 0},
      {"noext", "<?xml version=\"1.0\"?>", 0x60}, {"noext", "<?XML x", 0},
      {"noext", "<!DocType HTML>", 0x40},  {"x.txt", "<HTML>", 0x40},
      {"x.c", "<html>", 1},                {"// help text", nullptr, 8},
      {"// help.cpp", nullptr, 8},         {nullptr, nullptr, 0},
      {"a.", "plain", 0},                  {"a.jsx", nullptr, 0},
      {"a.hpp.bak", nullptr, 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.type, syntaxTypeOf(c.name, c.firstLine)) << (c.name ? c.name : "(null)");
}

TEST(SyntaxType, KeywordListsKeepTheirEntries) {
  // Entry counts of the lists as they are kept, duplicates included.
  const int counts[kKeywordSets] = {12, 44, 49, 173, 65, 273, 35, 57, 58, 123};
  // A null pointer ends each list and stops the count. A set added without a number in counts
  // would be expected to have 0 entries, so a list with words in it would fail here.
  for (int i = 0; i < kKeywordSets; i++) {
    int n = 0;
    while (kKeywordLists[i][n]) n++;
    EXPECT_EQ(counts[i], n) << "list " << i;
  }
}

// In the case without escapes the backslash is column 2 and means nothing: the quote in column 3
// closes the string, b in column 4 stays plain, and the quote in column 5 opens a string that ends
// with the line, giving "GGGG G".
TEST_F(SyntaxColouring, CLines) {
  checkLines("a.c", {
                        {"string holding an opener, then a line comment", 0, "s = \"a /* b\"; // x",
                         "    GGGGGGGG  rrrr", 0},
                        {"closer outside a comment", 0, "a */ b", "  rr", 0},
                        {"keyword inside a longer word", 0, "integer int", "        bbb", 0},
                        {"preprocessor word", 0, "#include <x.h>", "bbbbbbbb", 0},
                        {"set A before set B", 0, "class A : public B", "ccccc     cccccc", 0},
                        {"numbers stay plain", 0, "x = 42 + 0x1F;", "", 0},
                        {"single quotes hold a double one", 0, "c = '\"';", "    GGG", 0},
                        {"strings end with their line", 0, "\"abc", "GGGG", 0},
                        {"no escapes in strings", 0, "\"a\\\"b\"", "GGGG G", 0},
                        {"opened block comment", 0, "x /* open", "  rrrrrrr", 1},
                        {"inside a block comment", kIn, "still if", "rrrrrrrr", 1},
                        {"closed on the next line", kIn, "end */ int", "rrrrrr bbb", 0},
                        {"closed and opened again", kIn, "*/ x /* y", "rr   rrrr", 1},
                        {"line comment ended by a block end", 0, "// a */ if", "rrrrrrr bb", 0},
                        {"empty line keeps the comment", kIn, "", "", 1},
                    });
}

TEST_F(SyntaxColouring, OtherBuiltinTypes) {
  checkLines("App.java", {
                             {"class from set B", 0, "String s = \"x\";", "bbbbbb     GGG", 0},
                             {"java words", 0, "public final class", "cccccc ccccc ccccc", 0},
                         });
  checkLines("q.sql", {
                          {"keywords in any case", 0, "SeLeCt x -- c", "cccccc   rrrr", 0},
                          {"further words", 0, "count(*) FROM t", "bbbbb    cccc", 0},
                          {"block comment", 0, "/* x */ where", "rrrrrrr ccccc", 0},
                      });
  checkLines("s.css", {
                          {"tag and property", 0, "TABLE { color: red }", "ccccc   bbbbb", 0},
                          {"no line comment", 0, "x // y", "", 0},
                          {"block comment", 0, "/* p */ a", "rrrrrrr c", 0},
                      });
  // In a tag the name and the brackets take b, an attribute with its equals sign takes c, and only
  // a quoted value takes G. An unquoted value keeps the attribute's code, so width=5 is seven
  // times c.
  checkLines("x.htm", {
                          {"tag with an attribute", 0, "<td width=5>", "bbb cccccccb", 0},
                          {"quoted attribute value", 0, "<a href=\"x\">", "bb cccccGGGb", 0},
                          {"markup comment", 0, "<!-- c --> x", "rrrrrrrrrr", 0},
                          {"script words", 0, "var f = function", "ccc     bbbbbbbb", 0},
                          {"open markup comment", 0, "<!-- c", "rrrrrr", 1},
                          {"closing tag", 0, "</td>", "bbbbb", 0},
                      });
  checkLines("d.xml", {
                          {"no line comment, markup comment", 0, "// not <!-- c -->", "       rrrrrrrrrr", 0},
                          {"processing instruction", 0, "<?xml a=\"1\"?>", "bbbbb ccGGGbb", 0},
                          {"no keywords", 0, "class int var", "", 0},
                      });
  // The type is 0 here and the attribute holds nothing but the comment bit. The line stays plain
  // and the result is -1 instead of a comment state.
  checkLines("a.txt", {{"plain text is not coloured", kIn, "/* x \"y\" */", "", -1}});
}

// Two blanks end a heading: "Chapter 1" gives nine 5s, from offset 3 six, from offset 12 none.
// Without the double blank the code runs on past the text, seen here as 100 cells. The two
// "[ABCD]" lines differ only in the case of the last letter, which turns 5 into 1.
TEST_F(SyntaxColouring, HelpLines) {
  const uint8_t help = kSyntaxHelp;
  struct Case {
    const char *text;
    int offset;
    std::string codes;
  } cases[] = {
      {"Chapter 1  Intro", 0, "555555555"},
      {"Chapter 1  Intro", 3, "555555"},
      {"Chapter 1  Intro", 12, ""},
      {"[Index] of things", 0, std::string(100, '1')},
      {"ALL CAPS ABOVE", 0, std::string(100, '5')},
      {"[ABCD]  X", 0, "555555"},
      {"[ABCD]  x", 0, "111111"},
      {"ABC 123  x", 0, ""},
      {"Chapter x /* y", 0, std::string(100, '5')},
      {"Normal text /* x", 0, ""},
  };
  for (const Case &c : cases) {
    Coloured got = colour(c.text, help, nullptr, c.offset);
    EXPECT_EQ(c.codes, got.codes) << c.text << " at " << c.offset;
    EXPECT_EQ(kSyntaxNoState, got.endState) << c.text;
  }
  // Help codes are written over whatever the cells hold.
  EXPECT_EQ("5555555x", colour("Chapter  x", help, nullptr, 0, "xxxxxxxx").codes.substr(0, 8));
}

TEST_F(SyntaxColouring, OnlyBlankCellsTakeCodesOfTheVisibleColumns) {
  uint8_t c = kSyntaxC;
  // The row already holds x in columns 0 and 3, so of "int" only columns 1 and 2 take their b.
  EXPECT_EQ("xbbxrrrr", colour("int /* x", c, nullptr, 0, "x  x").codes);
  EXPECT_EQ("bb rrrr", colour("int /* x", c, nullptr, 1).codes);
  EXPECT_EQ("", colour("int", c, nullptr, 5).codes);
  // The cell after the line's last column ends the row.
  char cells[801];
  memset(cells, 'x', 800);
  cells[800] = 0;
  highlightSyntaxLine("int ", c, nullptr, 0, cells, 800, gLineCodes);
  EXPECT_EQ(0, cells[4]);
  // Lines are coloured up to column 4095; a window reaching past it is left as it was.
  std::string longLine(4090, ' ');
  longLine += "/* int if";
  memset(cells, ' ', 800);
  // The window covers columns 3300 to 4099 and so passes 4095. No cell is written, yet the scratch
  // buffer is filled and the comment opened in column 4090 still gives end state 1.
  EXPECT_EQ(1, highlightSyntaxLine(longLine.c_str(), c, nullptr, 3300, cells, 800, gLineCodes));
  EXPECT_EQ(std::string(800, ' '), std::string(cells, 800));
  EXPECT_EQ('r', gLineCodes[4095]);
  // Columns 3295 to 4094 are in range. Cell 795 is column 3295 + 795 = 4090, where the comment
  // opens, which leaves five cells of r.
  EXPECT_EQ("rrrrr", colour(longLine.c_str(), c, nullptr, 3295, "").codes.substr(795));
}

TEST_F(SyntaxColouring, BlockCommentsCarryToTheNextLineOfTheSameFileOnly) {
  // The stream gives each file a block; a text with both files in one block is read too.
  std::vector<const char *> stream = {":snapfile pxk,1.0.7,lprefix=:file:,memory", "", ":file:", "a.c",
                                      "int a; /* open", "still open", "", ":file:", "b.c", "int b;", "/* c */ int",
                                      ""};
  for (int oneBlock = 0; oneBlock < 2; oneBlock++) {
    TextSet set;
    if (oneBlock) {
      // The header line is not appended in this branch, so the set gets its prefix from this call.
      set.setPrefixFromHeader(stream[0]);
      TextBlock *block = new TextBlock(&set);
      block->openForAdding();
      for (size_t i = 2; i < stream.size(); i++) block->append(stream[i], true);
      block->close();
      set.reserveBlocks(2);
      set.blocks[set.blockCount++] = block;
      set.renumber();
    } else {
      for (const char *line : stream) ASSERT_EQ(0, set.addLine(line, true));
      ASSERT_EQ(0, set.finish());
    }
    std::vector<std::string> rows;
    // Composed top to bottom twice, as scrolling down and back up does.
    for (int pass = 0; pass < 2; pass++) {
      rows.clear();
      for (int line = 0; line < set.totalLines; line++) {
        char cells[801];
        memset(cells, ' ', 800);
        cells[800] = 0;
        int end = highlightSyntaxLine(set.line(line), *set.lineAttr(line) & 0xFF, nullptr, 0, cells, 800,
                                      gLineCodes);
        // This has to follow each line's colouring at once, because the next round reads its start
        // state from the line attribute. The second pass begins with the attributes the first one
        // left, and its rows are the ones checked.
        carrySyntaxState(&set, line, end);
        rows.push_back(std::string(cells, strnlen(cells, 800)));
      }
    }
    // Index of the first ":file:" line; the single block leaves out the two lines before it. Rows
    // are one cell longer than the stream's texts: "still open" has 10 characters and 11 codes,
    // and the empty line has a single r.
    int first = oneBlock ? 0 : 2;
    EXPECT_EQ("bbb    rrrrrrrr", rows[first + 2]) << oneBlock;
    EXPECT_EQ("rrrrrrrrrrr", rows[first + 3]) << oneBlock;
    EXPECT_EQ("r", rows[first + 4]) << oneBlock;
    EXPECT_EQ(0u, *set.lineAttr(first + 5) & kSyntaxInCommentBit) << oneBlock;
    EXPECT_EQ("bbb    ", rows[first + 7]) << oneBlock;
    EXPECT_EQ("rrrrrrr bbb ", rows[first + 8]) << oneBlock;
  }
}

TEST_F(SyntaxColouring, ConfiguredLanguageLines) {
  LanguageTable table;
  table.init();
  char text[] =
      "<Language name=\"t\" ext=\"t\" commentLine=\"#\" commentStart=\"{-\" commentEnd=\"-}\">\n"
      "<Keywords name=\"keys1\">if</Keywords>\n<Keywords name=\"keys2\">int &lt; =></Keywords>\n"
      "<Keywords name=\"keys6\">int</Keywords>\n</Language>";
  char *cursor = text;
  const char *error = nullptr;
  ASSERT_EQ(0, parseLanguageBlock(&table, &cursor, &error));
  char markupText[] =
      "<Language name=\"m\" ext=\"m\" extends=\"xml\" opt=\"nocase\">\n"
      "<Keywords name=\"keys3\">svg</Keywords>\n</Language>";
  cursor = markupText;
  ASSERT_EQ(0, parseLanguageBlock(&table, &cursor, &error));
  const Language *t = table.languages[0], *m = table.languages[1];
  struct Case {
    const Language *language;
    uint8_t lineAttr;
    const char *text;
    const char *codes;
    int endState;
  } cases[] = {
      {t, 0, "if x # note", "ii   rrrrrr", 0},
      {t, 0, "int ifx xif", "ccc", 0},
      {t, 0, "a<b =>c", " I  II", 0},
      {t, 0, "{- a -} // b", "rrrrrrr", 0},
      {t, 0, "x {- open", "  rrrrrrr", 1},
      {t, kIn, "if -} if", "rrrrr ii", 0},
      {t, kSyntaxC, "/* int */", "   ccc", 0},
      {m, 0, "<SVG a=\"1\"> svg", "bkkk ccGGGb kkk", 0},
      {m, 0, "<!-- x --> y", "rrrrrrrrrr", 0},
  };
  for (const Case &c : cases) {
    Coloured got = colour(c.text, c.lineAttr, c.language);
    EXPECT_EQ(c.codes, got.codes) << c.text;
    EXPECT_EQ(c.endState, got.endState) << c.text;
  }
  // t and m point into the table, so it is cleared only after the last case.
  table.clear();
}
