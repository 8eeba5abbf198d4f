/*
 * Writes coloured text to the Windows console or as HTML, and translates characters between the
 * ANSI and DOS code pages. Marked-up text is first split into plain text and a parallel string
 * with one colour letter per character. Runs of equal letters are then written together, each
 * letter being mapped to a colour code that setTextColor applies. A colour code is a sum of 1 for
 * bright, 2 for red, 4 for green and 8 for blue, and -1 means the default colour. initConsole has
 * to run before console colours work, because it supplies the output handle and the attributes to
 * return to.
 */
#include "core/console.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/console_ctrl.h"
#include "core/options.h"
#include "core/output_buffer.h"
#include "core/printers.h"
#include "core/status_line.h"
#include "core/strings.h"

// Default colour code of each role: 5 is bright green, 3 bright red, 11 bright magenta, 12 dark
// cyan. A theme or a role key in the configuration replaces them.
int gColorHead = 5, gColorExample = 11, gColorFile = 11, gColorLink = 12, gColorHit = 5, gColorReplace = 7;
int gColorError = 3, gColorWarning = 11, gColorPre = 9, gColorTime = 9, gColorTraceInclude = 12,
    gColorTraceExclude = 11;
// Added to the codes of the lower-case colour letters: 0 gives dark, 1 bright. The next variable
// does the same for the upper-case letters.
int gBrightColors = 0;
int gUpperColorBase = 1;
uint8_t gColorOutput = 1;
uint8_t gHelpColor = 1;
uint8_t gHtmlOutput = 0;
bool gConsoleAvailable = false;
bool gStatusConsole = false;

// Stays null when standard output is no console, and then setConsoleColor does nothing.
static HANDLE gConsoleOut = nullptr;
// The attributes found at start: restored for code -1, and the source of the background for other
// colours.
static WORD gSavedAttributes = 0;
// The colour last set, shared by both output kinds. A colour changed without setTextColor would
// make its comparison wrong.
static int gCurrentColor = -1;
static bool gHtmlFontOpen = false;
static bool gHtmlBoldOpen = false;
static int gConsoleWidth = 0;

// Most characters that one formatted or marked-up text may have; the rest is cut off.
static const int kFormatLimit = 4096;

static void emit(const char *text) { writeStdout(text, strlen(text)); }

static void closeHtmlFont() {
  // The font element closes first because it was opened inside the bold one.
  if (gHtmlFontOpen) emit("</font>");
  if (gHtmlBoldOpen) emit("</b>");
  gHtmlFontOpen = gHtmlBoldOpen = false;
}

static void setHtmlColor(int code) {
  closeHtmlFont();
  if (code == -1) return;
  gHtmlFontOpen = true;
  if (code == 1 || (code & 16)) {
    emit("<b>");
    gHtmlBoldOpen = true;
  }
  // The bright bit selects full or reduced intensity: code 7 gives FFFF00, code 6 gives 999900.
  int bright = code & 1;
  int rgb = 0;
  if (code & 2) rgb += bright ? 0xFF0000 : 0x990000;
  if (code & 4) rgb += bright ? 0xFF00 : 0x9900;
  if (code & 8) rgb += bright ? 0xFF : 0x99;
  char tag[32];
  snprintf(tag, sizeof tag, "<font color=\"%06X\">", rgb);
  emit(tag);
}

static void setConsoleColor(int code) {
  if (!gColorOutput || !gConsoleOut) return;
  // Text still in the buffer has to reach the console first, or it would appear in the new colour.
  fflush(stdout);
  if (code == -1) {
    SetConsoleTextAttribute(gConsoleOut, gSavedAttributes);
    return;
  }
  // Code 0 would be black, so it is shown as 14, all three colours without brightness.
  if (code == 0) code = 14;
  WORD foreground = 0;
  if (code & 1) foreground |= FOREGROUND_INTENSITY;
  if (code & 2) foreground |= FOREGROUND_RED;
  if (code & 4) foreground |= FOREGROUND_GREEN;
  if (code & 8) foreground |= FOREGROUND_BLUE;
  // The high four bits keep the background that the console had at start.
  SetConsoleTextAttribute(gConsoleOut, (gSavedAttributes & 0xF0) | foreground);
}

void setTextColor(int code) {
  // Skipping an unchanged colour saves a flush and a system call, or a needless pair of HTML
  // elements.
  if (code == gCurrentColor) return;
  gCurrentColor = code;
  if (gHtmlOutput)
    setHtmlColor(code);
  else
    setConsoleColor(code);
}

// Ties a configuration key, colon included, to the variable that receives the number behind it.
struct RoleColorKey {
  const char *key;
  int *color;
};

static const RoleColorKey kRoleKeys[] = {
    {"head:", &gColorHead}, {"examp:", &gColorExample}, {"file:", &gColorFile},
    {"link:", &gColorLink}, {"hit:", &gColorHit},       {"rep:", &gColorReplace},
    {"err:", &gColorError}, {"warn:", &gColorWarning},  {"pre:", &gColorPre},
    {"time:", &gColorTime}, {"traceinc:", &gColorTraceInclude}, {"traceexc:", &gColorTraceExclude},
};

// Reads the settings by searching for each word, so their order in the text does not matter. The
// order of the steps does: role keys come after the themes and so can override them.
void parseColorConfig(const char *text) {
  if (startsWith(text, "off")) gColorOutput = gHelpColor = 0;
  if (startsWith(text, "on")) gColorOutput = 1;
  bool any = false;
  if (strstr(text, "bright")) {
    gBrightColors = 1;
    any = true;
  }
  if (strstr(text, "dark")) {
    gUpperColorBase = 0;
    any = true;
  }
  // Sets only the roles that differ on a black background; the others keep their present codes.
  if (strstr(text, "theme:black")) {
    gBrightColors = 1;
    gColorExample = 7, gColorFile = 15, gColorLink = 13, gColorWarning = 7;
    any = true;
  }
  if (strstr(text, "theme:white")) {
    gColorHead = 4, gColorExample = 11, gColorFile = 11, gColorLink = 12, gColorHit = 3, gColorReplace = 6;
    gColorError = 3, gColorWarning = 11, gColorPre = 8, gColorTime = 8, gColorTraceInclude = 12,
    gColorTraceExclude = 11;
    any = true;
  }
  for (const RoleColorKey &role : kRoleKeys) {
    // atoi stops at the first character that is no digit, so "err:3,head:5" gives 3 for the error
    // colour.
    if (const char *found = strstr(text, role.key)) {
      *role.color = atoi(found + strlen(role.key));
      any = true;
    }
  }
  // A recognised setting switches colour on by itself, with no "on" needed.
  if (any) gColorOutput = 1;
}

// Maps a colour letter to its code. Letters for colours add a brightness, so 'r' gives 2 or 3;
// letters for roles read the current role variable, so a later configuration change takes effect.
int colorCodeToAttr(char letter) {
  switch (letter) {
    case 'r': return 2 + gBrightColors;
    case 'g': return 4 + gBrightColors;
    case 'b': return 8 + gBrightColors;
    case 'y': return 6 + gBrightColors;
    case 'c': return 12 + gBrightColors;
    case 'm': return 10 + gBrightColors;
    case 'v': return 14 + gBrightColors;
    case 'R': return 2 + gUpperColorBase;
    case 'G': return 4 + gUpperColorBase;
    case 'B': return 8 + gUpperColorBase;
    case 'Y': return 6 + gUpperColorBase;
    case 'C': return 12 + gUpperColorBase;
    case 'M': return 10 + gUpperColorBase;
    case 'V': return 14 + gUpperColorBase;
    case 'e': return gColorError;
    case 'w': return gColorWarning;
    case 'h': return gColorHead;
    case 'x': return gColorExample;
    case 'f': return gColorFile;
    case 'i': return gColorHit;
    case 'a': return gColorReplace;
    case 'p': return gColorPre;
    case 't': return gColorTime;
    case 'l': return gColorLink;
    // A blank, the letter of uncoloured text, ends up here and selects the default colour.
    default: return -1;
  }
}

struct ColorName {
  const char *name;
  char letter;  // 0: the first letter of the name as written
};

static const ColorName kColorNames[] = {
    {"red", 0},   {"green", 0}, {"blue", 0},    {"yellow", 0}, {"cyan", 0},  {"magenta", 0},
    {"def", ' '}, {"default", ' '}, {"err", 'e'}, {"warn", 'w'},  {"head", 'h'}, {"examp", 'x'},
    {"file", 'f'}, {"hit", 'i'},  {"rep", 'a'},   {"pre", 'p'},   {"time", 't'},
};

// Returns the letter that colorCodeToAttr understands. Case carries over: "red" gives 'r' and
// "Red" gives 'R', which can differ in brightness. An unknown name gives the fallback, with a
// warning only the first time.
char colorNameToCode(const char *name, char fallback) {
  static bool warned = false;
  // White needs its own line because the letter 'w' already stands for the warning colour.
  if (_stricmp(name, "white") == 0) return name[0] == 'W' ? 'V' : 'v';
  for (const ColorName &entry : kColorNames)
    if (_stricmp(name, entry.name) == 0) return entry.letter ? entry.letter : name[0];
  if (!warned) {
    warned = true;
    printWarning("unsupported color name: %s (try \"pxk help color\")\n", name);
  }
  return fallback;
}

// Writes the stretches between special characters in one go: "a&b" goes out as "a", the entity and
// "b". The text need not be terminated, as only the length counts.
void printHtmlEscaped(const char *text, int length) {
  int start = 0;
  for (int i = 0; i < length; i++) {
    const char *escape = text[i] == '&' ? "&amp;" : text[i] == '<' ? "&lt;" : text[i] == '>' ? "&gt;" : nullptr;
    if (!escape) continue;
    writeStdout(text + start, i - start);
    emit(escape);
    start = i + 1;
  }
  writeStdout(text + start, length - start);
}

void printColored(const char *text, const char *attributes, bool addLineEnd) {
  int length = static_cast<int>(strlen(text));
  // Attributes must cover the whole text to be used; otherwise it is written in one piece without
  // colour changes.
  if (static_cast<int>(strlen(attributes)) < length) {
    writeStdout(text, length);
    if (addLineEnd) emit("\n");
    return;
  }
  // Groups equal letters, so that text "abcd" with attributes "rrgg" takes two colour changes and
  // two writes, not four.
  for (int start = 0; start < length;) {
    int end = start;
    while (end < length && attributes[end] == attributes[start]) end++;
    setTextColor(colorCodeToAttr(attributes[start]));
    if (gHtmlOutput)
      printHtmlEscaped(text + start, end - start);
    else
      writeStdout(text + start, end - start);
    start = end;
  }
  // The default returns before the line end, so later output does not inherit the last colour.
  setTextColor(-1);
  if (addLineEnd) emit("\n");
}

// One markup either switches the colour or stands for characters; no table entry does both.
struct Markup {
  const char *tag;
  char letter;   // colour letter the tag switches to, or 0
  const char *text;  // characters the tag stands for, or null
};

// Tested in order; the doubled "$$" and "##" before the single line-colour markers.
static const Markup kMarkups[] = {
    {"<file>", 'f', nullptr},  {"<head>", 'h', nullptr}, {"<prefix>", 'p', nullptr}, {"<examp>", 'x', nullptr},
    {"<hit>", 'i', nullptr},   {"<rep>", 'a', nullptr},  {"<err>", 'e', nullptr},    {"<warn>", 'w', nullptr},
    {"<time>", 't', nullptr},  {"<def>", ' ', nullptr},  {"[def]", ' ', nullptr},    {"$$", 0, "$"},
    {"##", 0, "#"},            {"[[", 0, "["},           {"]]", 0, "]"},             {"\\*", 0, "*"},
    {"[CR]", 0, "\r"},         {"[LF]", 0, "\n"},        {"<wild>", 0, "*"},         {"<sla>", 0, "\\"},
    {"<exp>", 0, "set"},
};

static const char *const kBracketColors[] = {"[red]", "[green]", "[blue]", "[yellow]", "[cyan]", "[magenta]"};

// Builds text and attribute letters from markup, at most kFormatLimit characters.
class MarkupBuilder {
 public:
  char text[kFormatLimit + 1];
  char attributes[kFormatLimit + 1];

  void build(const char *source) {
    length = 0;
    letter = ' ';
    bool lineColor = false;
    while (*source && length < kFormatLimit) {
      // A line colour ends at the LF, and the LF itself already gets the default letter.
      if (*source == '\n' && lineColor) {
        letter = ' ';
        lineColor = false;
      }
      int used = takeMarkup(source, &lineColor);
      if (used) {
        source += used;
        continue;
      }
      // No markup here: the character is copied with the current letter.
      add(*source++);
    }
    text[length] = attributes[length] = 0;
  }

 private:
  int length = 0;
  char letter = ' ';

  void add(char c) {
    // Checked here as well as in the loop, since one markup can add several characters.
    if (length >= kFormatLimit) return;
    text[length] = c;
    attributes[length++] = letter;
  }

  // Answers the number of source characters a markup at the cursor takes, or 0.
  int takeMarkup(const char *source, bool *lineColor) {
    // Produces no text. It turns colour on for help output, unless the configuration or a
    // redirected output has switched help colour off.
    if (startsWith(source, "<help>")) {
      if (gHelpColor) gColorOutput = 1;
      return 6;
    }
    // The first matching entry wins, so the order of the table matters.
    for (const Markup &markup : kMarkups) {
      if (!startsWith(source, markup.tag)) continue;
      if (markup.letter) letter = markup.letter;
      for (const char *p = markup.text; p && *p; p++) add(*p);
      return static_cast<int>(strlen(markup.tag));
    }
    for (const char *tag : kBracketColors) {
      int n = static_cast<int>(strlen(tag));
      if (_strnicmp(source, tag, n) == 0) {
        // The comparison ignores case, but the letter is taken as written, so "[Red]" selects the
        // upper-case 'R'.
        letter = source[1];
        return n;
      }
    }
    // These two characters come from global settings, so the constant table cannot hold them.
    if (startsWith(source, "<not>") || startsWith(source, "<run>")) {
      add(source[1] == 'n' ? gNegationChar : gRunMarker);
      return 5;
    }
    // A single marker takes no space in the output and colours the rest of the line: '$' as a
    // heading, '#' as an example.
    if (*source == '$' || *source == '#') {
      letter = *source == '$' ? 'h' : 'x';
      *lineColor = true;
      return 1;
    }
    return 0;
  }
};

// Shared by all printx calls: each one overwrites the previous result, so two threads must not use
// it at once.
static MarkupBuilder gMarkup;

int printx(const char *format, ...) {
  char formatted[kFormatLimit + 1];
  va_list args;
  va_start(args, format);
  vsnprintf(formatted, sizeof formatted, format, args);
  va_end(args);
  // Markup is read after formatting, so markers inside the arguments take effect too. A literal
  // '$' or '#' in an argument has to be doubled.
  gMarkup.build(formatted);
  printColored(gMarkup.text, gMarkup.attributes, false);
  return 0;
}

static int leadingBlanks(const char *line) {
  int n = 0;
  while (line[n] == ' ') n++;
  return n;
}

// The indentation chooses the look: none gives the file colour, one to three blanks a heading or a
// term with its explanation, more than three plain text that keeps its indentation.
static void printHelpLine(const char *line) {
  int blanks = leadingBlanks(line);
  if (blanks == 0) {
    printx("   <file>%s<def>\n", line);
  } else if (line[blanks] == 0) {
    printx("\n");
  } else if (blanks > 3) {
    printx("   %s\n", line);
  } else if (const char *dash = strstr(line, "- ")) {
    char term[kFormatLimit + 1];
    // For "  copy  - makes a copy" the dash is at 8 and there are 2 blanks, so the term has 6
    // characters, "copy" and two blanks that are then trimmed.
    int termLength = static_cast<int>(dash - line) - blanks;
    strcopy(term, line + blanks, termLength < kFormatLimit ? termLength + 1 : kFormatLimit + 1);
    trimRight(term);
    printx("      <head>%s<def> %s\n", term, dash);
  } else {
    printx("   <head>%s<def>\n", line);
  }
}

int printHelpText(const char *format, ...) {
  static const int kHelpLimit = 100000;
  // The buffer is on the heap because of its size. Help text beyond the limit is cut, and without
  // memory nothing is printed.
  char *formatted = static_cast<char *>(malloc(kHelpLimit + 1));
  if (!formatted) return 0;
  va_list args;
  va_start(args, format);
  vsnprintf(formatted, kHelpLimit + 1, format, args);
  va_end(args);
  for (char *line = formatted; *line;) {
    char *end = strchr(line, '\n');
    // Each LF is replaced by a terminator, so the lines are printed from the buffer without
    // copying.
    if (end) *end = 0;
    printHelpLine(line);
    if (!end) break;
    line = end + 1;
  }
  free(formatted);
  return 0;
}

// Code page 1252 characters 128..255 (all but the bullet, 149) and their code page 850
// counterparts; characters 850 lacks get a lookalike.
static const unsigned char kAnsiOemPairs[127][2] = {
    {0x80, 0x5F}, {0x81, 0x5F}, {0x82, 0x27}, {0x83, 0x9F}, {0x84, 0x22}, {0x85, 0x2E}, {0x86, 0xC5}, {0x87, 0xCE},
    {0x88, 0x5E}, {0x89, 0x25}, {0x8A, 0x53}, {0x8B, 0x3C}, {0x8C, 0x4F}, {0x8D, 0x5F}, {0x8E, 0x5A}, {0x8F, 0x5F},
    {0x90, 0x5F}, {0x91, 0x27}, {0x92, 0x27}, {0x93, 0x22}, {0x94, 0x22}, {0x96, 0x2D}, {0x97, 0x2D}, {0x98, 0x7E},
    {0x99, 0x54}, {0x9A, 0x73}, {0x9B, 0x3E}, {0x9C, 0x6F}, {0x9D, 0x5F}, {0x9E, 0x7A}, {0x9F, 0x59}, {0xA0, 0xFF},
    {0xA1, 0xAD}, {0xA2, 0xBD}, {0xA3, 0x9C}, {0xA4, 0xCF}, {0xA5, 0xBE}, {0xA6, 0xDD}, {0xA7, 0xF5}, {0xA8, 0xF9},
    {0xA9, 0xB8}, {0xAA, 0xA6}, {0xAB, 0xAE}, {0xAC, 0xAA}, {0xAD, 0xF0}, {0xAE, 0xA9}, {0xAF, 0xEE}, {0xB0, 0xF8},
    {0xB1, 0xF1}, {0xB2, 0xFD}, {0xB3, 0xFC}, {0xB4, 0xEF}, {0xB5, 0xE6}, {0xB6, 0xF4}, {0xB7, 0xFA}, {0xB8, 0xF7},
    {0xB9, 0xFB}, {0xBA, 0xA7}, {0xBB, 0xAF}, {0xBC, 0xAC}, {0xBD, 0xAB}, {0xBE, 0xF3}, {0xBF, 0xA8}, {0xC0, 0xB7},
    {0xC1, 0xB5}, {0xC2, 0xB6}, {0xC3, 0xC7}, {0xC4, 0x8E}, {0xC5, 0x8F}, {0xC6, 0x92}, {0xC7, 0x80}, {0xC8, 0xD4},
    {0xC9, 0x90}, {0xCA, 0xD2}, {0xCB, 0xD3}, {0xCC, 0xDE}, {0xCD, 0xD6}, {0xCE, 0xD7}, {0xCF, 0xD8}, {0xD0, 0xD1},
    {0xD1, 0xA5}, {0xD2, 0xE3}, {0xD3, 0xE0}, {0xD4, 0xE2}, {0xD5, 0xE5}, {0xD6, 0x99}, {0xD7, 0x9E}, {0xD8, 0x9D},
    {0xD9, 0xEB}, {0xDA, 0xE9}, {0xDB, 0xEA}, {0xDC, 0x9A}, {0xDD, 0xED}, {0xDE, 0xE8}, {0xDF, 0xE1}, {0xE0, 0x85},
    {0xE1, 0xA0}, {0xE2, 0x83}, {0xE3, 0xC6}, {0xE4, 0x84}, {0xE5, 0x86}, {0xE6, 0x91}, {0xE7, 0x87}, {0xE8, 0x8A},
    {0xE9, 0x82}, {0xEA, 0x88}, {0xEB, 0x89}, {0xEC, 0x8D}, {0xED, 0xA1}, {0xEE, 0x8C}, {0xEF, 0x8B}, {0xF0, 0xD0},
    {0xF1, 0xA4}, {0xF2, 0x95}, {0xF3, 0xA2}, {0xF4, 0x93}, {0xF5, 0xE4}, {0xF6, 0x94}, {0xF7, 0xF6}, {0xF8, 0x9B},
    {0xF9, 0x97}, {0xFA, 0xA3}, {0xFB, 0x96}, {0xFC, 0x81}, {0xFD, 0xEC}, {0xFE, 0xE7}, {0xFF, 0x98},
};

// Characters below 128 are the same in both code pages. One that the table lacks, such as 149, is
// returned unchanged.
char ansiToDosChar(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u < 128) return c;
  for (const auto &pair : kAnsiOemPairs)
    if (pair[0] == u) return static_cast<char>(pair[1]);
  return c;
}

// Not a full inverse: 0x8A became the lookalike 0x53, which is below 128 and therefore stays 0x53.
char dosToAnsiChar(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u < 128) return c;
  for (const auto &pair : kAnsiOemPairs)
    if (pair[1] == u) return static_cast<char>(pair[0]);
  return c;
}

// Works in place, as each character is replaced by exactly one other.
void ansiToDos(char *text) {
  for (; *text; text++) *text = ansiToDosChar(*text);
}

void dosToAnsi(char *text) {
  for (; *text; text++) *text = dosToAnsiChar(*text);
}

static void readConsoleConfig() {
  const char *config = getenv("PXK_CONFIG");
  if (!config) return;
  const char *columns = strstr(config, "columns:");
  if (!columns) return;
  int width = atoi(columns + 8);
  // Also catches a value that is no number, for which atoi gives 0.
  if (width < 40) return;
  gConsoleWidth = width;
  gStatusLine.setWidth(width);
}

void initConsole() {
  // Must come before the console is queried, so that a configured width takes precedence over the
  // buffer width.
  readConsoleConfig();
  const char *colors = getenv("PXK_COLORS");
  if (colors) parseColorConfig(colors);
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode;
  // Standard error is tested on its own, since it may still be a console when standard output is
  // redirected.
  gStatusConsole = error && error != INVALID_HANDLE_VALUE && GetConsoleMode(error, &mode);
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info;
  // The query fails for a file or pipe. Colour is then switched off even if PXK_COLORS asked for
  // it.
  if (out == INVALID_HANDLE_VALUE || !out || !GetConsoleScreenBufferInfo(out, &info)) {
    gColorOutput = gHelpColor = 0;
    // Not a console: the runtime would write the null device a character at a time, each
    // write asking the system whether it had become a console.
    setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    return;
  }
  gConsoleAvailable = true;
  gConsoleOut = out;
  gSavedAttributes = info.wAttributes;
  // A buffer under 60 columns is not used; the width stays 0 and consoleColumns estimates it.
  if (!gConsoleWidth && info.dwSize.X >= 60) gConsoleWidth = info.dwSize.X;
  // Without a configured choice the background selects the theme: black or white. Other
  // backgrounds keep the defaults.
  if (!colors) {
    WORD background = info.wAttributes & (BACKGROUND_RED | BACKGROUND_GREEN | BACKGROUND_BLUE);
    if (background == 0) parseColorConfig("theme:black");
    if (background == (BACKGROUND_RED | BACKGROUND_GREEN | BACKGROUND_BLUE)) parseColorConfig("theme:white");
  }
  if (gColorOutput) SetConsoleCtrlHandler(consoleCtrlHandler, TRUE);
}

// Returns the usable width, two less than the full one: 120 columns give 118.
int consoleColumns() {
  if (gConsoleWidth) {
    if (gOptions.verbose > 1) printf("ConsoleColumns=%d\n", gConsoleWidth);
    return gConsoleWidth - 2;
  }
  int desktop = GetSystemMetrics(SM_CXSCREEN);
  if (desktop <= 0) return 78;
  // Without a known width, ten pixels count as one column, with at least 80: a 1920 pixel desktop
  // gives 190, a 640 pixel one 78.
  int calculated = desktop / 10;
  int used = (calculated < 80 ? 80 : calculated) - 2;
  if (gOptions.verbose > 1) printf("wdesk %d col.calc %d used %d\n", desktop, calculated, used);
  return used;
}
