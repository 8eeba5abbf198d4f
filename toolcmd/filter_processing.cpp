/*
 * Runs the processing entries over the global current line one after another, so an entry sees the
 * text that the entries before it left. PatternHits walks the hits of a pattern for -within,
 * -where and the highlights, while replacements and forms go to parseReplacePattern and
 * formatLineByForm. The attribute line must stay as long as the text, so the steps here that
 * change the length rebuild or refill it.
 */
#include "toolcmd/filter_processing.h"

#include <cstdio>
#include <cstring>

#include "core/console.h"
#include "core/masks.h"
#include "core/options.h"
#include "core/printers.h"
#include "core/strings.h"
#include "toolcmd/codecs.h"
#include "toolcmd/filter_entries.h"
#include "toolcmd/filter_line.h"
#include "toolcmd/replace_patterns.h"

namespace {

const int kLineKeep = kFilterLineSize - 10;

// The hits of a prepared pattern along the line: anchored, and widened by its stars.
struct PatternHits {
  char pattern[kFilterLineSize + 1];
  bool fromStart, toEnd, atStart, atEnd;
  // The position where the next search starts; applyWithin moves it after changing the line.
  int from;

  // 0 ready, 9 after a reported error.
  int prepare(const char *text, bool lineStart, bool lineEnd) {
    int length = static_cast<int>(strlen(text));
    bool star;
    atStart = lineStart;
    atEnd = lineEnd;
    from = 0;
    return stripPatternStars(pattern, sizeof pattern, text, &length, &fromStart, &toEnd, &star);
  }
  // The next qualifying hit; false at the end.
  bool next(int *offset, int *length) {
    int lineLength = static_cast<int>(strlen(gFilterLine));
    // A start equal to the length is still tried, so an empty hit can lie at the line's end.
    while (from <= lineLength) {
      int hitOffset, hitLength;
      if (!pattern[0]) {
        hitOffset = from;
        hitLength = 0;
      } else if (!matchstr(gFilterLine + from, pattern, gOptions.caseSensitive ? kMatchCase : 0, &hitOffset, &hitLength)) {
        return false;
      }
      hitOffset += from;
      // A hit widened to the left reaches back to the search start, not to the line start: with
      // "=" on "x=12;y=3" the first hit is "x=", and the second, searched from 2, is "12;y="
      // (offset 6 becomes 2, length 1 becomes 5).
      if (fromStart) {
        hitLength += hitOffset - from;
        hitOffset = from;
      }
      if (toEnd) hitLength = lineLength - hitOffset;
      // An empty hit still moves on by one, or the same place would be found for ever.
      from = hitOffset + (hitLength ? hitLength : 1);
      // Later hits lie further right, so none of them could be at the line start.
      if (atStart && hitOffset) return false;
      if (atEnd && hitOffset + hitLength != lineLength) continue;
      *offset = hitOffset;
      *length = hitLength;
      return true;
    }
    return false;
  }
};

int missing(const char *format, const char *option) { return printError(format, option) + 9; }

// -within: the replacement applied to each hit of the pattern alone.
int applyWithin(char **arguments, int at, int *changes) {
  const char *option = arguments[at];
  PatternHits hits;
  bool lineStart = matchOption(option, "-lswithin"), lineEnd = matchOption(option, "-lewithin");
  if (hits.prepare(arguments[at + 1], lineStart, lineEnd)) return 9;
  const char *replacement = arguments[at + 3];
  int offset, length;
  while (hits.next(&offset, &length)) {
    char line[kFilterLineSize + 100], attributes[kFilterLineSize + 100];
    strcpy(line, gFilterLine);
    strcpy(attributes, gFilterAttributes);
    // The span alone becomes the current line, so parseReplacePattern, which edits that global,
    // cannot touch the text around it.
    strcopy(gFilterLine, line + offset, length + 1);
    fillAttrLine('t');
    // The global holds just the span at this point, so an error has to put the full line back
    // before leaving.
    if (parseReplacePattern(replacement, changes, false, false)) {
      strcpy(gFilterLine, line);
      strcpy(gFilterAttributes, attributes);
      return 9;
    }
    int changed = static_cast<int>(strlen(gFilterLine));
    // The new length is the old one less the span plus its replacement: a line of 4000 with a span
    // of 10 grown to 96 gives 4086, which still fits.
    if (static_cast<int>(strlen(line)) - length + changed > kLineKeep) {
      strcpy(gFilterLine, line);
      strcpy(gFilterAttributes, attributes);
      return printError("buffer overflow on %s ...", option) + 9;
    }
    char rebuilt[kFilterLineSize + 100], rebuiltAttributes[kFilterLineSize + 100];
    snprintf(rebuilt, sizeof rebuilt, "%.*s%s%s", offset, line, gFilterLine, line + offset + length);
    snprintf(rebuiltAttributes, sizeof rebuiltAttributes, "%.*s%s%s", offset, attributes, gFilterAttributes,
             attributes + offset + length);
    strcpy(gFilterLine, rebuilt);
    strcpy(gFilterAttributes, rebuiltAttributes);
    // Resuming behind the inserted text keeps a replacement that contains the pattern from being
    // replaced again: a span at 5 that became 8 characters long continues at 13.
    hits.from = offset + (changed ? changed : 1);
  }
  return 0;
}

// -where: without a qualifying hit the later line edits of this line do nothing.
int applyWhere(const char *option, const char *pattern, bool *whereFailed) {
  PatternHits hits;
  if (hits.prepare(pattern, !strcmp(option, "-lswhere"), !strcmp(option, "-lewhere"))) return 9;
  bool show = !strstr(option, "-noshow"), found = false;
  int offset, length;
  while (hits.next(&offset, &length)) {
    found = true;
    if (show) markAttributes(offset, length, 'i');
  }
  *whereFailed = !found;
  return 0;
}

int applyHighlight(const char *option, const char *color, const char *pattern) {
  PatternHits hits;
  if (hits.prepare(pattern, matchOption(option, "-lshigh"), matchOption(option, "-lehigh"))) return 9;
  char code = colorNameToCode(color, 'i');
  int offset, length;
  while (hits.next(&offset, &length)) markAttributes(offset, length, code);
  return 0;
}

// The separator set from the option's characters, with slash escapes.
int setSeparators(const char *text) {
  int used = 0;
  for (const char *c = text; *c && used < kMaxSeparators;) {
    char value = *c;
    int step = 1;
    if (gOptions.slashPatterns && c[0] == '\\' && c[1] == 'x') {
      int byte = parseHexByte(c + 2);
      // Zero is refused because it would end the separator string early.
      if (byte < 1) return printError("illegal value for \\xnn in -sep. use 01 to FF, e.g. \\x09\n") + 9;
      value = static_cast<char>(byte);
      // Backslash, x and two digits: "\x09;" yields a tab and then the semicolon.
      step = 4;
    } else if (gOptions.slashPatterns && c[0] == '\\' && c[1] && c[1] != 'n' && c[1] != 'r' &&
               slashPatternChar(c[1])) {
      value = slashPatternChar(c[1]);
      step = 2;
    }
    gSeparators[used++] = value;
    c += step;
  }
  gSeparators[used] = 0;
  return 0;
}

// The plain line conversions; true when the option is one of them (*rc set), false for an
// unknown "-encode-" or "-decode-" kind, which changes nothing.
bool applyConversion(const char *option, int *rc) {
  *rc = 0;
  if (!strcmp(option, "-encode-perc")) {
    char encoded[kFilterLineSize];
    *rc = encodeUrl(gFilterLine, encoded, sizeof encoded);
    if (!*rc) strcopy(gFilterLine, encoded, kFilterLineSize);
  } else if (!strcmp(option, "-decode-perc")) {
    decodeUrl(gFilterLine);
  } else if (!strcmp(option, "-ansitodos") || !strcmp(option, "-todos")) {
    ansiToDos(gFilterLine);
  } else if (!strcmp(option, "-dostoansi")) {
    dosToAnsi(gFilterLine);
  } else if (!strcmp(option, "-toupper") || !strcmp(option, "-tolower")) {
    changeCase(gFilterLine, option[3] == 'u' ? 1 : 2);
  } else {
    return false;
  }
  // Percent coding can change the length, after which the old marks no longer line up; a
  // conversion of equal length keeps them.
  if (strlen(gFilterAttributes) != strlen(gFilterLine)) fillAttrLine(' ');
  return true;
}

}  // namespace

int parseFilterOptions(char **arguments, int start, int count, int *changes, unsigned lineNumber,
                       unsigned outputCount) {
  // The separators and the -where result start afresh with each call, so they act only on entries
  // that follow them in the list.
  gSeparators[0] = 0;
  gBlockSeparators = false;
  bool whereFailed = false;
  int end = start + count;
  for (int i = start; i < end; i++) {
    const char *option = arguments[i];
    FilterEntry entry = classifyFilterEntry(option);
    // Selection entries are stepped over with their parameters, so a pattern that looks like an
    // option is not executed.
    if (entry.kind != kFilterProcessing && entry.kind != kFilterHighlight) {
      i += entry.parameters;
      continue;
    }
    if (entry.kind == kFilterProcessing && entry.parameters == 0) {
      int rc = 0;
      if (applyConversion(option, &rc) && rc) return 9;
      continue;
    }
    bool hasParameter = i + 1 < end;
    const char *parameter = hasParameter ? arguments[i + 1] : nullptr;
    if (matchOption(option, "-within") || matchOption(option, "-lswithin") || matchOption(option, "-lewithin")) {
      // The option, its pattern, -rep and the replacement make four arguments.
      if (end - i < 4) return missing("missing arguments after %s\n", option);
      if (!startsWith(arguments[i + 2], "-rep")) return missing("missing -replace after %s\n", option);
      if (applyWithin(arguments, i, changes)) return 9;
      // Stepping over -rep as well keeps it from running again on the whole line.
      i += 3;
    } else if (matchOption(option, "-where") || matchOption(option, "-lswhere") || matchOption(option, "-lewhere")) {
      if (!hasParameter) return missing("missing argument after %s\n", option);
      // This runs even after a failed -where, so a later one that finds a hit turns the following
      // edits back on.
      if (applyWhere(option, parameter, &whereFailed)) return 9;
      i++;
    } else if (entry.kind == kFilterHighlight) {
      if (end - i < 3) return missing("missing argument after %s\n", option);
      if (!whereFailed && applyHighlight(option, parameter, arguments[i + 2])) return 9;
      i += 2;
    } else if (matchOption(option, "-noop")) {
      if (!hasParameter) return printError("-noop must be followed by a parameter (which is ignored)\n") + 9;
      i++;
    } else if (matchOption(option, "-sep") || matchOption(option, "-blocksep")) {
      if (!hasParameter) return printError("-sep must be followed by separators, e.g. -sep ;\n") + 9;
      // After a failed -where the separators stay as they were, but the parameter must still be
      // passed over.
      if (!whereFailed) {
        if (setSeparators(parameter)) return 9;
        gBlockSeparators = gBlockSeparators || matchOption(option, "-blocksep");
      }
      i++;
    } else if (matchOption(option, "-form") || matchOption(option, "-tabform")) {
      if (!hasParameter)
        return printError("-form must be followed by %ccol1 etc., e.g. -form \"%ccol2 %ccol5\"\n", gRunMarker, gRunMarker,
                          gRunMarker) +
               9;
      // The tab replaces separators set earlier and stays for later -form entries until another
      // entry sets them.
      if (matchOption(option, "-tabform")) strcpy(gSeparators, "\t");
      if (!whereFailed) {
        if (formatLineByForm(parameter, gBlockSeparators, lineNumber, outputCount)) return 9;
        (*changes)++;
        // The line was built anew from its columns, so earlier marks would colour the wrong
        // characters.
        fillAttrLine(' ');
      }
      i++;
    } else {
      if (!hasParameter) return printError("-rep must be followed by a pattern\n") + 9;
      bool lineStart = matchOption(option, "-lsrep"), lineEnd = matchOption(option, "-lerep");
      if (!whereFailed && parseReplacePattern(parameter, changes, lineStart, lineEnd)) return 9;
      i++;
    }
  }
  return 0;
}
