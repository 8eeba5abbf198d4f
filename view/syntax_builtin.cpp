/*
 * Colours one text line at a time into an array of one-character codes, then copies the visible
 * part into the cells of the screen row. highlightSyntaxLine picks the comment markers and
 * starting state from the line's attribute byte or the configured language, and LineColouring::run
 * walks the line once, trying strings, comments, keywords and markup in that order. Help lines
 * take a separate, simpler path without a state. Only an open block comment outlives a line:
 * carrySyntaxState stores it as a bit in the next line's attribute, so lines have to be coloured
 * from top to bottom for it to travel on.
 */
#include "view/syntax_builtin.h"

#include <cstring>

#include "log/message_log.h"
#include "store/text_set.h"
#include "core/masks.h"
#include "view/syntax_keywords.h"
#include "settings/syntax_languages.h"
#include "view/view.h"

namespace {

// Span for a help line without two adjacent blanks, whatever the real length of its text.
const int kHelpSpanDefault = 100;

// Keyword sets A ('c') and B ('b') and the shortest word of the types 1 to 5.
const struct {
  // Indexes into gKeywordSets, so they depend on the order of the lists there: row 3 names sets 4
  // and 5, the two SQL lists. Rows 4 and 5 accept one-letter words, which "a", "p" or "z" need.
  // Row 0 is a filler that lets the type serve as index.
  int setA, setB, minLength;
} kTypeKeywords[6] = {{-1, -1, 0}, {0, 1, 2}, {2, 3, 2}, {4, 5, 2}, {6, 7, 1}, {8, 9, 1}};

// Help lines: a chapter heading, a "[" heading, or a line of capitals.
char helpLineCode(const char *text) {
  char code = 0;
  if (!strncmp(text, "Chapter ", 8)) code = kSyntaxHelpChapter;
  if (text[0] == '[') code = kSyntaxHelpHeading;
  int capitals = 0;
  bool small = false;
  for (const char *p = text; *p; p++) {
    capitals += *p >= 'A' && *p <= 'Z';
    small |= *p >= 'a' && *p <= 'z';
  }
  // Tested last, so it overrides the bracket rule: "[ABCD]" becomes a chapter, while "[ABC]" with
  // three capitals stays a heading.
  if (!small && capitals >= 4) code = kSyntaxHelpChapter;
  return code;
}

// The help code over the line up to its first two blanks, written over whatever the cells hold.
void highlightHelpLine(const char *text, int horizontalOffset, char *attributes, int width) {
  char code = helpLineCode(text);
  if (!code) return;
  const char *blanks = strstr(text, "  ");
  int length = blanks ? (int)(blanks - text) : kHelpSpanDefault;
  int start = -horizontalOffset;
  // Scrolled to the right, the span loses its hidden part: 9 cells at offset 4 become 5 cells from
  // column 0.
  if (start < 0) {
    length += start;
    start = 0;
  }
  // A span that does not end before width - 2 is not shortened but left out altogether; so is one
  // scrolled out of view, or one of a line that begins with two blanks.
  if (length > 0 && start + length < width - 2) memset(attributes + start, code, length);
}

// Comment markers; an empty one is no marker.
struct Marker {
  const char *text;
  int length;

  void set(const char *marker) {
    text = marker ? marker : "";
    length = (int)strlen(text);
  }
  // The length test comes before memcmp, so a marker cut off by the end of the line neither
  // matches nor is read past it.
  bool at(const char *line, int position, int lineLength) const {
    return length && line[position] == text[0] && position + length <= lineLength &&
           !memcmp(line + position, text, length);
  }
};

// The order matters: run() takes every state from kDoubleQuoted upwards as a string and everything
// below as code or comment.
enum State { kCode = 0, kBlockComment = 1, kLineComment = 2, kDoubleQuoted = 5, kSingleQuoted = 6 };

// Working state for a single line. The caller fills in text, codes, language, type and markup,
// then calls chooseMarkers, sets state and tag, and only then run(); codes needs room for length
// cells.
struct LineColouring {
  const char *text;
  int length;
  char *codes;
  const Language *language;
  int type;  // 1 to 5 select keyword sets
  bool markup;
  Marker lineComment, blockStart, blockEnd;
  Marker markupStart = {"<!--", 4}, markupEnd = {"-->", 3};
  int state;
  int tag;  // 0 outside a tag, 1 its name, 2 its attributes

  void chooseMarkers(uint8_t lineAttr);
  void fill(int position, char code, int count) {
    // A keyword can begin before the length limit and run on past it, as the text itself is not
    // cut there; the codes must stop at the limit.
    if (position + count > length) count = length - position;
    memset(codes + position, code, count);
  }
  int quote(int position, char quoteChar, State quoted);
  int keyword(int position);
  int markupTag(int position);
  void run();
};

// A configured language replaces all three markers, even with none. Markup without the XML bit
// takes the C markers here, yet still knows "<!--" and "-->" through markupStart and markupEnd,
// which run() tests separately.
void LineColouring::chooseMarkers(uint8_t lineAttr) {
  lineComment.set(nullptr);
  blockStart.set(markup ? "<!--" : nullptr);
  blockEnd.set(markup ? "-->" : nullptr);
  if (language) {
    lineComment.set(language->commentLine);
    blockStart.set(language->commentStart);
    blockEnd.set(language->commentEnd);
  } else if (type == kSyntaxSql) {
    lineComment.set("--");
    blockStart.set("/*");
    blockEnd.set("*/");
  } else if (type == kSyntaxCss) {
    blockStart.set("/*");
    blockEnd.set("*/");
  } else if (!(lineAttr & kSyntaxXmlBit)) {
    lineComment.set("//");
    blockStart.set("/*");
    blockEnd.set("*/");
  }
}

// A quote closes its own string (1 cell coloured, answered) or opens one in code (0).
int LineColouring::quote(int position, char quoteChar, State quoted) {
  if (text[position] != quoteChar) return 0;
  if (state == quoted) {
    codes[position] = kSyntaxString;
    state = kCode;
    return 1;
  }
  // Answering 0 lets run() go on with the new state, which colours the opening quote as part of
  // the string. In a comment or in the other kind of string the quote changes nothing.
  if (state == kCode) state = quoted;
  return 0;
}

// Cells taken by a keyword at the position, or 0.
int LineColouring::keyword(int position) {
  const char *at = text + position;
  bool afterWord = position > 0 && isSyntaxWordChar(at[-1]);
  char code = 0;
  int n = 0;
  if (language) {
    // With a language, only a word character right after another is refused, so a sign directly
    // behind a word can still match.
    if (*at == ' ' || *at == '\t' || (isSyntaxWordChar(*at) && afterWord)) return 0;
    n = keywordClassLetter(language, at, &code);
  } else {
    if (afterWord || type < kSyntaxC || type > kSyntaxScript) return 0;
    char word[80];
    n = extractWord(at, kTypeKeywords[type].minLength, word, sizeof word);
    if (!n) return 0;
    // Set A wins when a word is in both sets, as "and" is in the two SQL lists.
    if (keywordSetHas(word, n, gKeywordSets[kTypeKeywords[type].setA]))
      code = kSyntaxKeywordA;
    else if (keywordSetHas(word, n, gKeywordSets[kTypeKeywords[type].setB]))
      code = kSyntaxKeywordB;
  }
  if (!n || !code) return 0;
  fill(position, code, n);
  return n;
}

// Colours one cell of markup in code state; answers 1.
int LineColouring::markupTag(int position) {
  char c = text[position];
  char code = kSyntaxPlain;
  if (tag == 0) {
    if (c == '<' || c == '>') code = kSyntaxTag;
    if (c == '<') tag = 1;
  } else if (tag == 1) {
    bool white = c == ' ' || (c >= '\t' && c <= '\r');
    if (!white) code = kSyntaxTag;
    tag = white ? 2 : c == '>' ? 0 : 1;
  } else {
    code = kSyntaxTagAttribute;
    if (c == '/' || c == '?' || c == '>') code = kSyntaxTag;
    if (c == '/' || c == '?') tag = 1;
    if (c == '>') tag = 0;
  }
  codes[position] = code;
  return 1;
}

void LineColouring::run() {
  for (int p = 0; p < length;) {
    // Quotes go first, so that a comment marker inside a string is never taken as one.
    int taken = quote(p, '"', kDoubleQuoted);
    if (!taken) taken = quote(p, '\'', kSingleQuoted);
    if (taken) {
      p += taken;
      continue;
    }
    // Only the state changes here; the marker's own cells are coloured as comment by the last
    // statement of the loop, one by one.
    if ((state == kCode || state == kBlockComment) &&
        (blockStart.at(text, p, length) || (markup && markupStart.at(text, p, length))))
      state = kBlockComment;
    if ((state == kCode || state == kLineComment) && lineComment.at(text, p, length)) state = kLineComment;
    // An end marker is looked for in code and line comments too, not just in an open block
    // comment; its cells are coloured here because the state is already code afterwards.
    if (state < kDoubleQuoted) {
      int end = blockEnd.at(text, p, length) ? blockEnd.length : markup && markupEnd.at(text, p, length) ? 3 : 0;
      if (end) {
        fill(p, kSyntaxComment, end);
        p += end;
        state = kCode;
        continue;
      }
    }
    if (state == kCode) {
      // Keywords come before markup, so a known tag name gets its keyword colour; tag stays 1
      // meanwhile, and the next blank or '>' moves it on.
      taken = keyword(p);
      if (!taken && markup) taken = markupTag(p);
      if (taken) {
        p += taken;
        continue;
      }
    }
    codes[p++] = state == kBlockComment || state == kLineComment ? kSyntaxComment
                 : state >= kDoubleQuoted                        ? kSyntaxString
                                                                 : kSyntaxPlain;
  }
}

}  // namespace

// The first character may be a sign, which is how "#define" is found as one word. For "if(" and
// minLength 2 it answers 2, for "a(" it answers 0. The text is copied to out even when the answer
// is 0.
int extractWord(const char *text, int minLength, char *out, int outSize) {
  if (outSize < 80) return logError(0, "int. #12292351");
  int n = 0;
  if (text[0]) out[n++] = text[0];
  while (n < kSyntaxWordMax && isSyntaxWordChar(text[n])) {
    out[n] = text[n];
    n++;
  }
  out[n] = 0;
  return n >= minLength && n < kSyntaxWordMax && !isSyntaxWordChar(text[n]) ? n : 0;
}

int highlightSyntaxLine(const char *text, uint8_t lineAttr, const Language *language, int horizontalOffset,
                        char *attributes, int width, char *lineCodes) {
  if ((lineAttr & kSyntaxTypeMask) == kSyntaxHelp) {
    highlightHelpLine(text, horizontalOffset, attributes, width);
    return kSyntaxNoState;
  }
  // The mask leaves out the in-comment bit: a line that has nothing else set counts as uncoloured.
  if (!language && !(lineAttr & 0x7f)) return kSyntaxNoState;
  LineColouring line;
  line.text = text;
  line.length = (int)strnlen(text, kSyntaxLineSize);
  line.codes = lineCodes;
  line.language = language;
  line.type = lineAttr & kSyntaxTypeMask;
  line.markup = language ? language->markup : (lineAttr & kSyntaxMarkupBit) != 0;
  line.chooseMarkers(lineAttr);
  line.state = lineAttr & kSyntaxInCommentBit ? kBlockComment : kCode;
  line.tag = 0;
  line.run();
  // Too far to the right nothing is copied, but the end state is still answered, so the following
  // lines keep their colours.
  if (horizontalOffset >= 0 && horizontalOffset + width < kSyntaxLineSize) {
    int k = 0;
    for (; k < width && horizontalOffset + k < line.length; k++)
      if (attributes[k] == kSyntaxPlain) attributes[k] = lineCodes[horizontalOffset + k];
    // Ends the codes where the text ends: with width 80, offset 10 and 30 characters, cells 0 to
    // 19 are considered and cell 20 becomes 0.
    if (k < width) attributes[k] = 0;
  }
  // An open string or line comment counts as code, so neither reaches the next line.
  return line.state == kBlockComment ? kSyntaxEndsInComment : kSyntaxEndsInCode;
}

void carrySyntaxState(TextSet *set, int line, int endState) {
  if (endState == kSyntaxNoState || line < 0 || line + 1 >= set->totalLines) return;
  int next = line + 1;
  uint8_t inUse, namesOnPrefixLine;
  const char *prefix = set->linePrefix(&inUse, &namesOnPrefixLine);
  size_t prefixLength = strlen(prefix);
  // A file starts at the first line of its block or at a line carrying the prefix. An empty prefix
  // has to be excluded, since comparing 0 characters would match every line.
  bool beginsFile = set->blockOfLine(next, nullptr, nullptr, 0)->firstLine == next ||
                    (prefixLength && !strncmp(set->line(next), prefix, prefixLength));
  uint32_t *attr = set->lineAttr(next);
  // The other branch is needed as much as this one: it removes a bit left from an earlier
  // colouring once the comment has been closed. Either way the remaining attribute bits are kept.
  if (endState == kSyntaxEndsInComment && !beginsFile)
    *attr |= kSyntaxInCommentBit;
  else
    *attr &= ~(uint32_t)kSyntaxInCommentBit;
}

// The open block comment is handed on only in the text itself: the result lists are not lines
// of one file.
void View::highlightLine(int line, const char *text, char *attrs, int width, const Language *language) {
  int end = highlightSyntaxLine(text, lineAttr(line, 2)[0], language, state.hOffset, attrs, width, syntaxCodes);
  if (filterMode == 0 && textSet) carrySyntaxState(textSet, line, end);
}
