// Replace patterns, star handling and -form fields on the filter's current line, as tables.
#include <string>

#include "core/tables.h"
#include "tests/toolcmd/tool_test_support.h"
#include "toolcmd/filter_line.h"
#include "toolcmd/replace_patterns.h"

namespace {

using tooltest::ToolTest;

// Loads a text into the shared filter line, lets one function edit that line in place, and
// compares the line, the result code and the first message with a table row. The line, its
// attributes, the separators and the options are globals, so a test has to set what it depends on
// before the call. This helper copies without a length check, so its text must be shorter than
// kFilterLineSize, and it fills the attributes with blanks. Successful calls return 0 and refused
// ones 9, apart from one expression check at the end.
void setLine(const char *text) {
  strcpy(gFilterLine, text);
  fillAttrLine(' ');
}

TEST_F(ToolTest, ReplacePatternsOnTheLine) {
  // A leading star takes all text from the last hit up to the word: in "a foo b foo" the hits are
  // "a foo" and " b foo", so the result is "XX" with 2 changes. A trailing star takes the rest of
  // the line. "aaa" grows to six a with 3 changes, because inserted text is not searched again.
  // The question mark stands for one character.
  struct Case {
    const char *line, *pattern;
    bool atStart, atEnd;
    const char *result;
    int changes;
  } cases[] = {{"a foo foo", "/foo/bar/", false, false, "a bar bar", 2},
               {"foo x foo", "/foo/bar/", true, false, "bar x foo", 1},
               {"x foo", "/foo/bar/", true, false, "x foo", 0},
               {"foo x foo", "_foo_bar_", false, true, "foo x bar", 1},
               {"a foo b foo", "/*foo/X/", false, false, "XX", 2},
               {"a foo b", "/foo*/X/", false, false, "a X", 1},
               {"aaa", "/a/aa/", false, false, "aaaaaa", 3},
               {"Foo", "/foo/x/", false, false, "x", 1},
               {"a.c abc", "/a?c/#/", false, false, "# #", 2},
               {"tab", "/a/\\t/", false, false, "t\\tb", 1}};
  for (const Case &c : cases) {
    setLine(c.line);
    int changes = 0;
    // A pattern without a hit is no error: "x foo", tied to the line start, returns 0 with 0
    // changes.
    EXPECT_EQ(0, parseReplacePattern(c.pattern, &changes, c.atStart, c.atEnd)) << c.pattern;
    EXPECT_STREQ(c.result, gFilterLine) << c.line << " " << c.pattern;
    EXPECT_EQ(c.changes, changes) << c.line << " " << c.pattern;
  }
  setLine("a foo b");
  int changes = 0;
  parseReplacePattern("/foo/xyz/", &changes, false, false);
  // The attributes run in step with the text "a xyz b": the three replaced places are marked and
  // the others stay blank.
  EXPECT_STREQ("  aaa  ", gFilterAttributes);
  // From here "\t" in a replacement means a tab. The table above ran without this option and kept
  // the backslash and the t.
  gOptions.slashPatterns = 1;
  setLine("tab");
  parseReplacePattern("/a/\\t/", &changes, false, false);
  EXPECT_STREQ("t\tb", gFilterLine);
  // Case was ignored in the table, where "Foo" matched foo; now just the lower case word is
  // replaced.
  gOptions.caseSensitive = 1;
  setLine("Foo foo");
  parseReplacePattern("/foo/x/", &changes, false, false);
  EXPECT_STREQ("Foo x", gFilterLine);
}

TEST_F(ToolTest, RefusedReplacePatterns) {
  gOptions.slashPatterns = 1;
  struct Case {
    const char *pattern, *message;
  } cases[] = {{"/a/b", "illegal replacement string \"/a/b\""},
               {"/a/b/c", "wrong replacement string syntax \"/a/b/c\""},
               {"//b/", "source pattern is empty"},
               {"/**/b/", "wrong source pattern. try \\* or option -literal to replace *"},
               {"/a/\\x00/", "illegal value for \\xnn in format string. use 01 to FF, e.g. \\x09"}};
  for (const Case &c : cases) {
    setLine("a line");
    // A fresh capture for each row makes message 0 belong to that row's pattern.
    MessageCapture capture;
    int changes = 0;
    EXPECT_EQ(9, parseReplacePattern(c.pattern, &changes, false, false)) << c.pattern;
    EXPECT_EQ(c.message, capture.messages()[0].text);
    EXPECT_STREQ("a line", gFilterLine) << "a failed replace leaves the line";
  }
  MessageCapture capture;
  int changes = 0;
  parseReplacePattern("/a/b/c", &changes, false, false);
  EXPECT_EQ("if \"/\" is the delimiter then \"c\" is unexpected.", capture.messages()[1].text);
  // The line fits with a few bytes to spare, but doubling each a would need almost twice the
  // buffer. How much was replaced by then is not checked, just that the text still ends inside the
  // buffer.
  std::string big(kFilterLineSize - 5, 'a');
  setLine(big.c_str());
  capture.messages().clear();
  EXPECT_EQ(9, parseReplacePattern("/a/aa/", &changes, false, false));
  EXPECT_EQ("buffer overflow during replace", capture.messages()[0].text);
  EXPECT_LT(static_cast<int>(strlen(gFilterLine)), kFilterLineSize) << "nothing written past the line";
}

TEST_F(ToolTest, PatternStars) {
  // With slash patterns on, "a\*" holds an escaped star, which stays in the text. In "a\\*" the
  // backslash itself is escaped, so the star after it is a real one and is taken off. "**" leaves
  // an empty text with both ends open.
  struct Case {
    const char *pattern;
    bool slash;
    const char *stripped;
    bool fromStart, toEnd;
  } cases[] = {{"*abc", false, "abc", true, false}, {"abc*", false, "abc", false, true},
               {"*a*", false, "a", true, true},     {"a\\*", true, "a\\*", false, false},
               {"a\\\\*", true, "a\\\\", false, true}, {"**", false, "", true, true}};
  for (const Case &c : cases) {
    gOptions.slashPatterns = c.slash;
    char out[20];
    int length = static_cast<int>(strlen(c.pattern));
    bool fromStart, toEnd, star;
    EXPECT_EQ(0, stripPatternStars(out, sizeof out, c.pattern, &length, &fromStart, &toEnd, &star));
    EXPECT_STREQ(c.stripped, out) << c.pattern;
    EXPECT_EQ(c.fromStart, fromStart) << c.pattern;
    EXPECT_EQ(c.toEnd, toEnd) << c.pattern;
  }
  gOptions.wildcards = 0;
  char out[20];
  int length = 4;
  bool fromStart, toEnd, star;
  stripPatternStars(out, sizeof out, "*ab*", &length, &fromStart, &toEnd, &star);
  EXPECT_STREQ("*ab*", out) << "-literal keeps the stars";
  MessageCapture capture;
  // The length is passed by address, so it is set again before the next call. Four characters do
  // not fit into the 3 bytes given here.
  length = 4;
  EXPECT_EQ(9, stripPatternStars(out, 3, "abcd", &length, &fromStart, &toEnd, &star));
}

TEST_F(ToolTest, FormsRebuildTheLine) {
  // Columns count from 1, and a missing one is empty. In block mode a run of separators counts as
  // one and leading ones are dropped, so ";;a;;b;" has the columns a and b. A width pads on the
  // left, or on the right with a minus; a number after the point cuts the text. Unknown names such
  // as $cost stay as written.
  struct Case {
    const char *line, *separators;
    bool block;
    const char *form, *result;
  } cases[] = {{"a;b;c", ";", false, "$col2;$col1", "b;a"},
               {"a;;b", ";", false, "[$col2][$col3]", "[][b]"},
               {";;a;;b;", ";", true, "$col1-$col2-$col3", "a-b-"},
               {"abc", ";", false, "[$-5col1]", "[abc  ]"},
               {"abc", ";", false, "[$5col1]", "[  abc]"},
               {"abc", ";", false, "$qcol1", "\"abc\""},
               {"abc", ";", false, "[$.2col1]", "[ab]"},
               {"x", ";", false, "$line/$count", "7/3"},
               {"x", ";", false, "$(line+100)", "107"},
               {"ab;12;30", ";", false, "$(5:col1)|$(col1+col2)|$(0+col2+col3)|$(0+col3-2)", "   ab|ab12|42|28"},
               {"key=1;name=x", ";", false, "$col(start:name)", "name=x"},
               {"a", ";", false, "$cost $x $", "$cost $x $"},
               {"a\tb", "\t", false, "$col2", "b"}};
  for (const Case &c : cases) {
    setLine(c.line);
    strcpy(gSeparators, c.separators);
    // The 7 and the 3 are the values of $line and $count, so $(line+100) gives 107. In an
    // expression col1+col2 joins the texts to "ab12", while a leading 0 makes it a sum: 0+12+30 is
    // 42.
    EXPECT_EQ(0, formatLineByForm(c.form, c.block, 7, 3)) << c.form;
    EXPECT_STREQ(c.result, gFilterLine) << c.form;
  }
  gOptions.slashPatterns = 1;
  setLine("a;b");
  strcpy(gSeparators, ";");
  formatLineByForm("$col1\\t$col2\\x41", false, 1, 1);
  EXPECT_STREQ("a\tbA", gFilterLine);
}

TEST_F(ToolTest, MalformedFormsAreErrors) {
  // In the third row col1 is "a" and col2 is "b". The message names b, the text that meets a sum
  // after the line number has joined it, and not the a at the front. Wrong formats are quoted up
  // to the character where the format ends.
  struct Case {
    const char *form, *message;
  } cases[] = {{"$(line+1", "missing ')' on expression: (line+1"},
               {"$(line*2)", "unexpected: *2"},
               {"$(col1+line+col2)", "not a number: b"},
               {"$1q2col1", "wrong field format: $1q2"},
               {"$99999col1", "wrong field format: $99999"}};
  for (const Case &c : cases) {
    setLine("a;b");
    strcpy(gSeparators, ";");
    MessageCapture capture;
    EXPECT_EQ(9, formatLineByForm(c.form, false, 1, 1)) << c.form;
    EXPECT_EQ(c.message, capture.messages()[0].text) << c.form;
  }
  gOptions.slashPatterns = 1;
  MessageCapture capture;
  EXPECT_EQ(9, formatLineByForm("\\x00", false, 1, 1));
  // Two padded columns and four brackets need 8004 characters. Unlike a replace that overflows, a
  // form is cut at the buffer's end and still returns 0. The check holds while kFilterLineSize is
  // not above 8005.
  std::string wide = "[$4000col1][$4000col1]";
  setLine("x");
  EXPECT_EQ(0, formatLineByForm(wide.c_str(), false, 1, 1));
  EXPECT_EQ(kFilterLineSize - 1, static_cast<int>(strlen(gFilterLine))) << "the line ends at its buffer";
  StringTable columns;
  char result[kFilterLineSize];
  std::string word(100, 'a');
  // The expression is passed as a start and an end pointer. A word that is too long gives 8, apart
  // from the 9 of malformed forms.
  EXPECT_EQ(8, evalFormExpression(word.data(), word.data() + word.size(), columns, 1, 1, result)) << "a word too long";
}

}  // namespace
