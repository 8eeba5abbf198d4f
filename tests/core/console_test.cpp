/*
 * Checks the console layer: printing with colour markup, the mapping of colour names and letters
 * to codes, the colour configuration, help text layout, and conversion between ANSI and DOS
 * characters. Output is compared through a captured stdout, and HTML mode makes colours visible as
 * text. Much of the tested code works on process-wide globals, so the fixture saves the colour
 * settings and puts them back.
 */
#include "core/console.h"

#include <gtest/gtest.h>

#include <string>

#include "base_test_support.h"
#include "core/status_line.h"

using basetest::gHostMessages;
using basetest::LibraryStateTest;
using basetest::OutputCapture;

namespace {

// Role colours and switches are process globals; each test leaves them as it found them.
struct ColorState {
  int head = gColorHead, example = gColorExample, file = gColorFile, link = gColorLink, hit = gColorHit,
      replace = gColorReplace, error = gColorError, warning = gColorWarning, pre = gColorPre, time = gColorTime,
      include = gColorTraceInclude, exclude = gColorTraceExclude, bright = gBrightColors, upper = gUpperColorBase;
  uint8_t output = gColorOutput, help = gHelpColor;

  // Restores what the initialisers above saved; a colour global added to one list has to be added
  // to the other as well.
  ~ColorState() {
    gColorHead = head, gColorExample = example, gColorFile = file, gColorLink = link, gColorHit = hit;
    gColorReplace = replace, gColorError = error, gColorWarning = warning, gColorPre = pre, gColorTime = time;
    gColorTraceInclude = include, gColorTraceExclude = exclude, gBrightColors = bright, gUpperColorBase = upper;
    gColorOutput = output, gHelpColor = help;
  }
};

class ConsoleTest : public LibraryStateTest {
 protected:
  // Built before SetUp and destroyed after TearDown, so it spans everything a test changes.
  ColorState saved;
};

// The text goes in as an argument, not as the format, so a percent sign in it stays literal while
// its markup is still interpreted.
std::string printxOutput(const char *text) {
  OutputCapture out(stdout);
  printx("%s", text);
  return out.text();
}

}  // namespace

// Without colour output, colour tags and the line-start markers $ and # vanish, while tags such as
// <sla> or <exp> turn into text. An unknown tag like <sure> is printed as it stands.
TEST_F(ConsoleTest, PrintxMarkupCharacters) {
  struct Case {
    const char *markup, *expected;
  } cases[] = {
      {"$$ ## [[x]] \\*", "$ # [x] *"},
      {"a[CR][LF]b", "a\r\nb"},
      {"<not><run><wild><sla><exp>", "!$*\\set"},
      {"<file>f<head>h<def>d[def]<prefix><examp><hit><rep><err><warn><time>", "fhd"},
      {"[Red]r[cyan]c<help>", "rc"},
      {"$head\n#example\nplain", "head\nexample\nplain"},
      {"100% <sure>", "100% <sure>"},
  };
  for (const Case &c : cases) EXPECT_EQ(c.expected, printxOutput(c.markup)) << c.markup;
  // Has to follow the loop, because it changes <not> and <run> from ! and $ to : and #.
  useUnixMarkers();
  EXPECT_EQ(":#", printxOutput("<not><run>"));
}

// A line-start marker colours only up to the newline, which falls outside the font tag. A capital
// selects the brighter shade, and an unknown tag is escaped as plain text. A colour still open at
// the end is closed.
TEST_F(ConsoleTest, PrintxColoursInHtmlOutput) {
  gHtmlOutput = 1;
  struct Case {
    const char *markup, *expected;
  } cases[] = {
      {"<file>a<def>b", "<font color=\"FF00FF\">a</font>b"},
      {"$ab\ncd", "<font color=\"00FF00\">ab</font>\ncd"},
      {"[Red]x[red]y", "<font color=\"FF0000\">x</font><font color=\"990000\">y</font>"},
      {"<head>a<b&c>", "<font color=\"00FF00\">a&lt;b&amp;c&gt;</font>"},
      {"[blue]b<def>", "<font color=\"000099\">b</font>"},
  };
  for (const Case &c : cases) EXPECT_EQ(c.expected, printxOutput(c.markup)) << c.markup;
}

TEST_F(ConsoleTest, ColoredRunsNeedAFullAttributeString) {
  gHtmlOutput = 1;
  OutputCapture out(stdout);
  // Two attribute letters for three characters do not suffice, so the text is printed without
  // colour; true adds the newline.
  printColored("abc", "ff", true);
  printColored("ab", "fh", false);
  EXPECT_EQ("abc\n<font color=\"FF00FF\">a</font><font color=\"00FF00\">b</font>", out.text());
}

TEST_F(ConsoleTest, ColorLettersAndNames) {
  struct Letter {
    char letter;
    // For the plain colours listed, the capital's code is one higher: r is 2 and R is 3. Blanks
    // and unknown letters give -1.
    int code;
  } letters[] = {{'r', 2}, {'R', 3}, {'v', 14}, {'V', 15}, {'c', 12}, {'e', 3}, {'t', 9}, {'l', 12}, {' ', -1}, {'z', -1}};
  for (const Letter &l : letters) EXPECT_EQ(l.code, colorCodeToAttr(l.letter)) << l.letter;

  struct Name {
    const char *name;
    // The case of the first letter alone decides: White gives V, but wHITE gives v. The letter
    // need not be the initial, as rep gives a.
    char letter;
  } names[] = {{"red", 'r'}, {"Red", 'R'}, {"MAGENTA", 'M'}, {"white", 'v'}, {"White", 'V'}, {"wHITE", 'v'},
               {"def", ' '}, {"Default", ' '}, {"err", 'e'}, {"rep", 'a'}, {"examp", 'x'}, {"time", 't'}};
  for (const Name &n : names) EXPECT_EQ(n.letter, colorNameToCode(n.name, '?')) << n.name;
}

TEST_F(ConsoleTest, UnsupportedColorNameWarnsOnce) {
  // The host has to be installed first, or the warning would not reach gHostMessages.
  installHost();
  EXPECT_EQ('?', colorNameToCode("purple", '?'));
  // The fallback is returned again, but even a different unknown name brings no second warning.
  EXPECT_EQ('-', colorNameToCode("pink", '-'));
  ASSERT_EQ(1u, gHostMessages.size());
  EXPECT_EQ("unsupported color name: purple (try \"pxk help color\")", gHostMessages[0].text);
}

TEST_F(ConsoleTest, ColorConfigThemesAndRoles) {
  parseColorConfig("off");
  EXPECT_EQ(0, gColorOutput);
  EXPECT_EQ(0, gHelpColor);
  // Colours come back on after off. The theme fills in the roles, and the entries after it
  // override single ones, such as err with 13.
  parseColorConfig("theme:white,err:13,traceexc:4");
  EXPECT_EQ(1, gColorOutput);
  EXPECT_EQ(4, gColorHead);
  EXPECT_EQ(3, gColorHit);
  EXPECT_EQ(13, gColorError);
  EXPECT_EQ(4, gColorTraceExclude);
  parseColorConfig("theme:black,dark");
  EXPECT_EQ(1, gBrightColors);
  EXPECT_EQ(0, gUpperColorBase);
  EXPECT_EQ(15, gColorFile);
  // With dark and an upper base of 0 the pair is swapped: the small letter now gives 3 and the
  // capital 2.
  EXPECT_EQ(3, colorCodeToAttr('r'));
  EXPECT_EQ(2, colorCodeToAttr('R'));
}

// Lines are shifted by three columns, so 2 blanks become 5 and 6 become 9. An option line starts
// at six blanks instead, with the gap before its dash cut to one. A line of blanks becomes empty,
// and the last line gains its newline.
TEST_F(ConsoleTest, HelpTextLayout) {
  OutputCapture out(stdout);
  printHelpText("Title\n -dir   - the root folder\n  plain head\n      deep line\n   \nlast");
  EXPECT_EQ("   Title\n"
            "      -dir - the root folder\n"
            "     plain head\n"
            "         deep line\n"
            "\n"
            "   last\n",
            out.text());
}

TEST_F(ConsoleTest, AnsiOemPairs) {
  char text[] = "\xC4\xD6\xDC\xE4\xF6\xFC\xDF\xE9 plain";
  ansiToDos(text);
  EXPECT_STREQ("\x8E\x99\x9A\x84\x94\x81\xE1\x82 plain", text);
  dosToAnsi(text);
  EXPECT_STREQ("\xC4\xD6\xDC\xE4\xF6\xFC\xDF\xE9 plain", text);
  struct Case {
    // Most of these go one way only: 0x80 becomes an underscore, which stays an underscore on the
    // way back. 0x86 and 0xC5 do form a pair, and 0x95 passes through unchanged.
    char ansi, dos;
  } lookalikes[] = {{'\x80', '_'}, {'\x93', '"'}, {'\x86', '\xC5'}, {'\x9F', 'Y'}, {'\x95', '\x95'}, {'a', 'a'}};
  // The mask prints the code as 0 to 255 even where char is signed.
  for (const Case &c : lookalikes) EXPECT_EQ(c.dos, ansiToDosChar(c.ansi)) << int(c.ansi & 0xFF);
  EXPECT_EQ('\x86', dosToAnsiChar('\xC5'));
  EXPECT_EQ('_', dosToAnsiChar('_'));
}

TEST_F(ConsoleTest, InitConsoleReadsTheConfiguredWidth) {
  _putenv("PXK_CONFIG=columns:100");
  initConsole();
  // Cleared right after initConsole has read it, so later tests do not see the width.
  _putenv("PXK_CONFIG=");
  // Two columns less than configured: 100 gives 98.
  EXPECT_EQ(98, consoleColumns());
  EXPECT_EQ(77, gStatusLine.objectColumn());
  // Checked only without a console, as the test may also run in a real one.
  if (!gConsoleAvailable) {
    EXPECT_EQ(0, gColorOutput) << "no console: no colours";
  }
  // The status line is global too and is not covered by the saved colours, so its width is set
  // back by hand.
  gStatusLine.setWidth(80);
}
