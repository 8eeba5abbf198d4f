// Every edit is bounded by the line buffer, and a field's width and precision are read as
// numbers and checked, never handed on as a format text.
#include "toolcmd/replace_patterns.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/masks.h"
#include "core/options.h"
#include "core/printers.h"
#include "core/strings.h"
#include "core/tables.h"
#include "core/tree_walker.h"
#include "toolcmd/codecs.h"
#include "toolcmd/filter_line.h"

namespace {

// Longest source or destination text in bytes. The buffers in parseReplacePattern add one byte for
// the terminator, so the length checks there must come before any copy.
const int kPatternLimit = 190;
// Both callers of takeFieldFormat compare the length with this limit first, because its copy
// buffer holds just this many characters and a terminator.
const int kFormatLimit = 90;
const int kWordLimit = 90;

// The width and precision of a field: "[-]digits[.digits]", each at most the line size.
struct FieldFormat {
  int width;  // negative: left-aligned
  int precision;  // -1: none
};

// The whole text must be used up, so trailing characters make it false. Empty text is valid and
// gives width 0 without precision; "-12.5" gives width -12 and precision 5; "12." is refused
// because a digit must follow the dot.
bool parseFieldFormat(const char *text, FieldFormat *format) {
  format->width = 0;
  format->precision = -1;
  const char *c = text;
  bool left = *c == '-';
  if (left) c++;
  // Both loops stop as soon as the number exceeds the line size, so a long row of digits cannot
  // overflow; the check after them then refuses it.
  long width = 0, precision = -1;
  while (isdigit(static_cast<unsigned char>(*c)) && width <= kFilterLineSize) width = width * 10 + (*c++ - '0');
  if (*c == '.') {
    c++;
    precision = 0;
    if (!isdigit(static_cast<unsigned char>(*c))) return false;
    while (isdigit(static_cast<unsigned char>(*c)) && precision <= kFilterLineSize) precision = precision * 10 + (*c++ - '0');
  }
  if (*c || width > kFilterLineSize || precision > kFilterLineSize) return false;
  // printf takes a negative "*" width as left alignment, so the sign carries the alignment and
  // needs no flag of its own.
  format->width = static_cast<int>(left ? -width : width);
  format->precision = static_cast<int>(precision);
  return true;
}

// Appends the text to out (size bytes) in the field's format and quotes; the length now used.
int appendField(char *out, int used, int size, const char *text, const FieldFormat &format, bool quote) {
  // Quotes are added before the format applies, so they count towards the width and a precision
  // can cut them: abc with quotes and precision 3 gives "ab with the closing quote lost.
  char quoted[kFilterLineSize + 3];
  snprintf(quoted, sizeof quoted, quote ? "\"%s\"" : "%s", text);
  int room = size - used;
  // One free byte belongs to the terminator, so nothing more fits.
  if (room <= 1) return used;
  int written = format.precision >= 0 ? snprintf(out + used, room, "%*.*s", format.width, format.precision, quoted)
                                      : snprintf(out + used, room, "%*s", format.width, quoted);
  // snprintf returns the length it wanted, not what it stored. With room 10 and 25 wanted, 9
  // characters were stored, so used grows by 9.
  return written < 0 ? used : used + (written < room ? written : room - 1);
}

// Splits a format part "[digits -.]...[q]" off a field: false when it is malformed.
bool takeFieldFormat(const char *text, int length, FieldFormat *format, bool *quote) {
  char copy[kFormatLimit + 1];
  // The format is followed directly by the field's name or expression, so it is copied out to get
  // its own terminator. "-8.3q" then yields quote, width -8 and precision 3.
  strcopy(copy, text, length + 1);
  *quote = length && copy[length - 1] == 'q';
  if (*quote) copy[length - 1] = 0;
  return !strchr(copy, 'q') && parseFieldFormat(copy, format);
}

// Without blockSeparators each separator ends a column, so with a comma as separator "a,,b" gives
// a, an empty column and b. With it, runs count as one and leading separators are skipped, giving
// a and b. A separator at the very end adds no empty column.
void splitColumns(const char *line, bool blockSeparators, StringTable &columns) {
  const char *c = line;
  if (blockSeparators)
    while (*c && isSeparatorChar(*c)) c++;
  while (*c) {
    const char *end = c;
    while (*end && !isSeparatorChar(*end)) end++;
    char column[kFilterLineSize + 1];
    strcopy(column, c, static_cast<int>(end - c) + 1);
    columns.insert(column, -1);
    // Stops at the terminator; stepping to end + 1 from there would read past the line.
    if (!*end) break;
    c = end + 1;
    if (blockSeparators)
      while (*c && isSeparatorChar(*c)) c++;
  }
}

// Columns count from 1. A number outside the line gives null, which both callers treat as an empty
// contribution and not as an error.
const char *columnAt(StringTable &columns, long number) {
  return number >= 1 && number <= columns.size() ? columns.items[number - 1] : nullptr;
}

// The text of a slash escape of a form at c into *out; its length, 0 for none, -1 illegal.
int formEscape(const char *c, char *out) {
  if (!gOptions.slashPatterns || c[0] != '\\') return 0;
  if (c[1] == 'x') {
    int value = parseHexByte(c + 2);
    // A zero byte is refused along with bad hex digits, as it would end the output line early.
    // "\x41" stores one byte and returns 4, the characters consumed.
    if (value < 1) return -1;
    *out = static_cast<char>(value);
    return 4;
  }
  char escaped = c[1] ? slashPatternChar(c[1]) : 0;
  // An unknown escape or a lone backslash at the end returns 0, so the caller copies the backslash
  // as an ordinary character.
  if (!escaped) return 0;
  *out = escaped;
  return 2;
}

// One field of a form: its value into value; the text after it, or null after an error.
const char *fieldValue(const char *at, StringTable &columns, unsigned lineNumber, unsigned outputCount, char *value) {
  value[0] = 0;
  // This test must stay ahead of the plain "col" test, which would also accept this prefix. The
  // first column that begins with the given text wins; with no match the value stays empty.
  if (startsWith(at, "col(start:")) {
    const char *text = at + 10;
    const char *close = strchr(text, ')');
    // Without a closing parenthesis the rest of the form is the search text, and the returned
    // pointer then rests on the form's terminator.
    int length = close ? static_cast<int>(close - text) : static_cast<int>(strlen(text));
    for (int i = 0; i < columns.size(); i++) {
      if (!strnicmpOpt(columns.items[i], text, length, gOptions.caseSensitive)) {
        strcopy(value, columns.items[i], kFilterLineSize);
        break;
      }
    }
    return close ? close + 1 : text + length;
  }
  if (startsWith(at, "col")) {
    char *end = nullptr;
    // The digit test comes first because strtol would also accept blanks and a sign. A "col"
    // without a number gives an empty value and the form goes on right after it.
    long number = isdigit(static_cast<unsigned char>(at[3])) ? strtol(at + 3, &end, 10) : 0;
    if (const char *column = columnAt(columns, number)) strcopy(value, column, kFilterLineSize);
    return end ? end : at + 3;
  }
  if (startsWith(at, "line") || startsWith(at, "count")) {
    bool line = at[0] == 'l';
    snprintf(value, kFilterLineSize, "%u", line ? lineNumber : outputCount);
    return at + (line ? 4 : 5);
  }
  // startsField lets nothing but an opening parenthesis reach this point. The first closing one
  // ends the expression, so expressions cannot nest.
  const char *close = strchr(at + 1, ')');
  int rc = close ? evalFormExpression(at + 1, close, columns, lineNumber, outputCount, value) : 0;
  if (!close)
    printError("missing ')' on expression: %s", at);
  else if (rc)
    printError("cannot evaluate: %.*s (rc=%d)", static_cast<int>(close - at - 1), at + 1, rc);
  return close && !rc ? close + 1 : nullptr;
}

// Decides whether a marker and its optional format introduce a field; if not, formatLineByForm
// copies the marker as plain text.
bool startsField(const char *text) {
  return startsWith(text, "col") || startsWith(text, "line") || startsWith(text, "count") || *text == '(';
}

// Expression state: a running sum, the text, and whether numbers were met.
enum { kModeNone, kModeText, kModeNumber };

}  // namespace

// The test for zero is needed because strchr also finds the terminator and would report the line's
// end as a separator.
bool isSeparatorChar(char c) { return c && strchr(gSeparators, c); }

int stripPatternStars(char *destination, int size, const char *pattern, int *length, bool *fromLineStart,
                      bool *toLineEnd, bool *star) {
  *fromLineStart = *toLineEnd = *star = false;
  // On success length is updated to the stripped length. "*abc*" becomes abc with both flags set;
  // a single "*" sets only fromLineStart and leaves an empty pattern, which the caller must
  // refuse.
  const char *start = pattern;
  int count = *length;
  if (gOptions.wildcards && count > 0 && start[0] == '*') {
    *fromLineStart = *star = true;
    start++;
    count--;
  }
  if (gOptions.wildcards && count > 0 && start[count - 1] == '*') {
    // An odd number of backslashes before the last star escapes it, so it stays in the pattern. An
    // even number is escaped backslashes followed by a real wildcard.
    int backslashes = 0;
    while (gOptions.slashPatterns && backslashes < count - 1 && start[count - 2 - backslashes] == '\\') backslashes++;
    if (backslashes % 2 == 0) {
      *toLineEnd = *star = true;
      count--;
    }
  }
  if (count >= size) return printError("buffer overflow: pattern too large: \"%s\"\n", pattern) + 9;
  memcpy(destination, start, count);
  destination[count] = 0;
  *length = count;
  return 0;
}

// Edits gFilterLine and gFilterAttributes in place and adds one to changes per replacement. The
// pattern's first character is its delimiter: "/ab/xyz/" gives a source of 2 and a destination of
// 3 characters. No hit returns 0, like success, so only changes tells them apart.
int parseReplacePattern(const char *pattern, int *changes, bool atLineStart, bool atLineEnd) {
  char delimiter = pattern[0];
  const char *source = delimiter ? pattern + 1 : pattern;
  const char *second = delimiter ? strchr(source, delimiter) : nullptr;
  const char *third = second ? strchr(second + 1, delimiter) : nullptr;
  if (!third) return printError("illegal replacement string \"%s\"\n", pattern) + 9;
  if (third[1]) {
    printError("wrong replacement string syntax \"%s\"\n", pattern);
    return printNote("if \"%c\" is the delimiter then \"%s\" is unexpected.\n", delimiter, third + 1) + 9;
  }
  int sourceLength = static_cast<int>(second - source), destinationLength = static_cast<int>(third - second - 1);
  if (!sourceLength) return printError("source pattern is empty\n") + 9;
  if (sourceLength > kPatternLimit) return printError("source pattern too large \"%.*s\"\n", sourceLength, source) + 9;
  if (destinationLength > kPatternLimit)
    return printError("destination pattern too large \"%.*s\"\n", destinationLength, second + 1) + 9;
  if (gOptions.debug) printf("aprep: input src %.*s\n", sourceLength, source);
  char sourceText[kPatternLimit + 1], destination[kPatternLimit + 1];
  char raw[kPatternLimit + 1];
  strcopy(raw, source, sourceLength + 1);
  bool fromStart, toEnd, star;
  if (stripPatternStars(sourceText, sizeof sourceText, raw, &sourceLength, &fromStart, &toEnd, &star)) return 9;
  // Checked again after stripping, since a source made only of wildcards has no text left to
  // search for.
  if (!sourceLength) return printError("wrong source pattern. try \\%c or option -literal to replace %c\n", '*', '*') + 9;
  if (decodeFormatEscapes(destination, sizeof destination, second + 1, destinationLength, 0)) return 9;
  if (gOptions.debug) printf("aprep: fromleft %d toright %d szsrc %s\n", fromStart, toEnd, sourceText);
  int insert = static_cast<int>(strlen(destination));
  int flags = gOptions.caseSensitive ? kMatchCase : 0;
  // from is where the next search begins, and matchstr's offset is relative to it, not to the
  // line's start.
  for (int from = 0;;) {
    int offset = 0, length = 0;
    if (!matchstr(gFilterLine + from, sourceText, flags, &offset, &length)) return 0;
    int hit = from + offset;
    // The search runs left to right, so if this hit is not at column 0 no later one can be.
    if (atLineStart && hit) return 0;
    // A leading star stretches the hit back to from, not to column 0, so text already replaced
    // stays. In "xxabyy" the source "*ab" is found at 2 with length 2 and becomes hit 0, length 4.
    if (fromStart) {
      length += hit - from;
      hit = from;
    }
    int lineLength = static_cast<int>(strlen(gFilterLine));
    if (toEnd) length = lineLength - hit;
    // A hit that stops short of the line's end is passed over, by at least one character so that
    // an empty match cannot loop forever.
    if (atLineEnd && hit + length != lineLength) {
      from = hit + (length ? length : 1);
      if (from > lineLength) return 0;
      continue;
    }
    // Tested before anything moves, so on overflow this replacement leaves the line untouched;
    // earlier ones in the same call remain.
    if (lineLength - length + insert >= kFilterLineSize) {
      printError("buffer overflow during replace");
      printNote("input lines might be too long, or too many changes per line.\n");
      return printNote("if input is stream text, you may try filter -wrap +filter ...\n") + 9;
    }
    if (gOptions.debug) printf("rleft \"%.*s\" ifirst %d\nrmid  \"%s\"\nrrite \"%s\"\n", hit, gFilterLine, hit,
                               destination, gFilterLine + hit + length);
    // The tail moves with its terminator, by memmove as the ranges overlap. Replacing b in "abcd"
    // by "xyz" moves 3 bytes from index 2 to 4. The attributes shift identically to stay aligned
    // with their characters.
    memmove(gFilterLine + hit + insert, gFilterLine + hit + length, lineLength - hit - length + 1);
    memcpy(gFilterLine + hit, destination, insert);
    memmove(gFilterAttributes + hit + insert, gFilterAttributes + hit + length, lineLength - hit - length + 1);
    memset(gFilterAttributes + hit, 'a', insert);
    if (gOptions.debug) printf("rout: \"%s\"\n", gFilterLine);
    (*changes)++;
    if (atLineStart || atLineEnd) return 0;
    // Searching resumes behind the inserted text, so replacing a by aa ends. An empty match with
    // an empty destination needs the extra step to advance.
    from = hit + insert;
    if (!length && !insert) from++;
    if (from > static_cast<int>(strlen(gFilterLine))) return 0;
  }
}

int printPatternError(const char *kind, const char *pattern, const char *fileName, int lineNumber) {
  if (fileName)
    printError("%s: %s [within %s:%d]\n", kind, pattern, fileName, lineNumber);
  else
    printError("%s: %s\n", kind, pattern);
  // The kind text also selects this hint, so a caller's wording must match it exactly.
  if (!strcmp(kind, "unexpected command"))
    printNote(fileName ? "use :text or :binary followed by pattern lines\n" : "use -text ... or -binary ...\n");
  printNote("patterns must look like _src_dst_ or \"/from/ to /\"\n");
  printNote("if \"%s\" is a single filename, specify it as first parameter.\n", pattern);
  if (strchr(pattern, '"')) {
    printNote("surround your expression by two double quotes \"\n");
    printNote("escape inner quotes as \\\" or \\q (with -spat option)\n");
  }
  printNote("say -dir ... -file ... to specify multiple target files.\n");
  // Sets the walk's stop flag as well as returning the error code.
  gWalkStopped = 1;
  return 9;
}

int formatLineByForm(const char *form, bool blockSeparators, unsigned lineNumber, unsigned outputCount) {
  StringTable columns;
  // Columns are split from the old line before it is overwritten, so every field sees the original
  // text. An error return leaves gFilterLine as it was.
  splitColumns(gFilterLine, blockSeparators, columns);
  char out[kFilterLineSize];
  int used = 0;
  for (const char *c = form; *c && used < kFilterLineSize - 1;) {
    if (*c == gRunMarker) {
      const char *formatStart = c + 1;
      // The format stands between marker and field name: "10.4col2" prints column 2 cut to 4
      // characters, right-aligned in 10.
      int formatLength = static_cast<int>(strspn(formatStart, "0123456789-.q"));
      if (startsField(formatStart + formatLength)) {
        if (formatLength > kFormatLimit) break;
        FieldFormat format;
        bool quote = false;
        if (!takeFieldFormat(formatStart, formatLength, &format, &quote))
          return printError("wrong field format: %.*s\n", formatLength + 1, c) + 9;
        char value[kFilterLineSize + 1];
        const char *rest = fieldValue(formatStart + formatLength, columns, lineNumber, outputCount, value);
        if (!rest) return 9;
        used = appendField(out, used, sizeof out, value, format, quote);
        c = rest;
        continue;
      }
    }
    // The loop condition keeps a byte free here, so the escape may write straight into out.
    int escape = formEscape(c, &out[used]);
    if (escape < 0) return printError("wrong syntax or not supported: %s\n", c) + 9;
    if (!escape) out[used] = *c;
    used++;
    c += escape ? escape : 1;
  }
  out[used] = 0;
  strcopy(gFilterLine, out, kFilterLineSize);
  return 0;
}

// Returns 0 or a code that fieldValue prints: 6 unexpected text, 8 word too long, 10 text
// overflow, 11 bad format, 12 column not a number. The range is not terminated at end, so each
// scan is bounded by it.
int evalFormExpression(const char *start, const char *end, StringTable &columns, unsigned lineNumber,
                       unsigned outputCount, char *result) {
  const char *c = start;
  int formatLength = static_cast<int>(strspn(c, "0123456789.q"));
  if (*c == '-') formatLength = 1 + static_cast<int>(strspn(c + 1, "0123456789.q"));
  if (c + formatLength > end) formatLength = static_cast<int>(end - c);
  // Leading digits before a plus or minus are an operand, not a format: "5+line" adds 5, while
  // "5:line" prints the line number in width 5.
  bool formatted = formatLength > 0 && c[formatLength] != '+' && c[formatLength] != '-';
  FieldFormat format = {0, -1};
  bool quote = false;
  if (formatted) {
    if (formatLength > kFormatLimit) return printError("format overflow: %.*s", static_cast<int>(end - start), start) + 11;
    if (!takeFieldFormat(c, formatLength, &format, &quote)) return printError("wrong field format: %.*s\n", formatLength, c) + 11;
    c += formatLength;
    if (c < end && *c == ':') c++;
  }
  char text[kFilterLineSize + 1] = "";
  int mode = kModeNone;
  long long sum = 0;
  bool minus = false;
  while (c < end) {
    if (!isalnum(static_cast<unsigned char>(*c))) {
      if (*c != '+' && *c != '-') return printError("unexpected: %.*s", static_cast<int>(end - c), c) + 6;
      // The sign holds for the next word; of several signs in a row the last one counts.
      minus = *c++ == '-';
      continue;
    }
    int length = 0;
    while (c + length < end && isalnum(static_cast<unsigned char>(c[length]))) length++;
    if (length > kWordLimit) return 8;
    char word[kWordLimit + 1];
    strcopy(word, c, length + 1);
    c += length;
    long long value = 0;
    if (startsWith(word, "col") && isdigit(static_cast<unsigned char>(word[3]))) {
      const char *column = columnAt(columns, atol(word + 3));
      if (!column) continue;
      // Columns join as text until a number has been met. With columns 3 and 4, "col1+col2" gives
      // 34, while "0+col1+col2" gives 7.
      if (mode == kModeNumber) {
        // A column must begin with a digit, so empty or signed ones are refused. atoll reads just
        // the leading digits, so 12kb counts as 12.
        if (!isdigit(static_cast<unsigned char>(column[0]))) return printError("not a number: %s", column) + 12;
        value = atoll(column);
      } else {
        if (strlen(text) + strlen(column) >= sizeof text) return printError("string buffer overflow") + 10;
        strcat(text, column);
        mode = kModeText;
        continue;
      }
    } else if (!strcmp(word, "line") || !strcmp(word, "count")) {
      value = word[0] == 'l' ? lineNumber : outputCount;
      mode = kModeNumber;
    } else if (isdigit(static_cast<unsigned char>(word[0]))) {
      value = atoll(word);
      mode = kModeNumber;
    } else {
      return printError("unexpected: %s", word) + 6;
    }
    sum += minus ? -value : value;
  }
  if (mode == kModeNumber) snprintf(text, sizeof text, "%lld", sum);
  if (!formatted) {
    strcopy(result, text, kFilterLineSize);
    return 0;
  }
  result[0] = 0;
  appendField(result, 0, kFilterLineSize, text, format, quote);
  return 0;
}
