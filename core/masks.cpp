/*
 * Matches names and texts against patterns, in two separate ways. The mask tests wrap a name in
 * backslashes, run it through matchMask against the masks of the current row and combine
 * exclusions and positive hits into one verdict, folding through gMaskFold. The text commands go
 * through matchstr, which places the runs between stars with wildMatch or, with wildcards off,
 * searches for plain text; its caseless comparisons fold through gCaseFold. setFoldMaps replaces
 * both maps, so it changes the outcome of later comparisons everywhere.
 */
#include "core/masks.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/console.h"
#include "core/file_set.h"
#include "core/general_options.h"
#include "core/numbers.h"
#include "core/options.h"
#include "core/printers.h"
#include "core/status_line.h"
#include "core/strings.h"

const char *gNameNumberList = nullptr;

namespace {

const int kMaxPart = 498;       // a longer mask part never matches
const int kMaxCompared = 4086;  // the case-insensitive searches look at no more of a text
const int kNameSize = 4096;     // wrapped names are cut to this buffer
const int kTraceSelMasks = 2;   // gTraceSel bit 1

// Case-insensitive comparisons fold through a 256-entry map: ASCII letters until the host
// installs the folding of its code page. Masks fold accents as well.
struct FoldMap {
  uint8_t map[256];
};

constexpr FoldMap asciiFolding() {
  FoldMap folding{};
  // 'A' (65) maps to 97, which is 'a'; bytes from 128 up map to themselves.
  for (int c = 0; c < 256; c++) folding.map[c] = (uint8_t)(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return folding;
}

FoldMap gCaseFold = asciiFolding();
FoldMap gMaskFold = asciiFolding();

// The cast keeps bytes from 128 up from becoming negative indexes where char is signed.
inline int fold(const FoldMap &folding, char c) { return folding.map[(unsigned char)c]; }
inline int lower(char c) { return fold(gCaseFold, c); }

// The first n characters of the hay equal the pattern after folding; with wild, a '?'
// stands for any one character (but not for the hay's end).
bool equalsAtFolded(const char *hay, const char *pattern, int n, bool wild, const FoldMap &folding) {
  // The hay's end is tested before anything else in each step, so neither a '?' nor a large n
  // reads past the terminator.
  for (int i = 0; i < n; i++)
    if (!hay[i] || !((wild && pattern[i] == '?') || fold(folding, hay[i]) == fold(folding, pattern[i])))
      return false;
  return true;
}

bool equalsFolded(const char *a, const char *b, const FoldMap &folding) {
  int n = strlen(a);
  return (int)strlen(b) == n && equalsAtFolded(a, b, n, false, folding);
}

// Leftmost offset of the pattern in the hay after folding, -1 when absent.
int searchFolded(const char *hay, const char *pattern, bool wild, const FoldMap &folding) {
  // Both lengths are capped, so a hit must lie wholly within the first 4086 characters of the hay.
  // An empty pattern hits at offset 0.
  int hayLength = strnlen(hay, kMaxCompared);
  int patternLength = strnlen(pattern, kMaxCompared);
  for (int at = 0; at + patternLength <= hayLength; at++)
    if (equalsAtFolded(hay + at, pattern, patternLength, wild, folding)) return at;
  return -1;
}

// True when nothing but the part and the closing backslash of a wrapped name is left at
// hayPosition. Both ".txt" and ".txt\" accept a rest of ".txt\"; neither accepts ".txt" without
// the backslash.
bool endsAtNameEndFolded(const char *hayPosition, const char *part, const FoldMap &folding) {
  int partLength = strlen(part);
  if (partLength && part[partLength - 1] == '\\') return equalsFolded(hayPosition, part, folding);
  return (int)strlen(hayPosition) == partLength + 1 && equalsAtFolded(hayPosition, part, partLength, false, folding) &&
         hayPosition[partLength] == '\\';
}

// The name with a '\' in front and at the end unless it already has them.
void wrapName(const char *name, int length, char *hay) {
  // The length may stop short of the name's terminator, as it does when matchDirMasks passes only
  // the folder part. "a\b.txt" becomes "\a\b.txt\".
  int n = 0;
  if (name[0] != '\\') hay[n++] = '\\';
  // Leaves room for the closing backslash and the terminator: with a leading backslash added n is
  // 1, so at most 4093 characters are copied.
  if (length > kNameSize - 2 - n) length = kNameSize - 2 - n;
  memcpy(hay + n, name, length);
  n += length;
  // Testing the length first avoids reading name[-1] when nothing was copied.
  if (!length || name[length - 1] != '\\') hay[n++] = '\\';
  hay[n] = 0;
}

void traceDecision(bool exclude, const char *format, ...) __attribute__((format(gnu_printf, 2, 3)));
void traceDecision(bool exclude, const char *format, ...) {
  char text[390];
  va_list args;
  va_start(args, format);
  // A longer decision is cut to 389 characters and the terminator.
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  setTextColor(exclude ? gColorTraceExclude : gColorTraceInclude);
  // Goes through "%s" because the finished text may contain '%' characters from a name or mask.
  gStatusLine.printf("%s", text);
  setTextColor(-1);
}

bool tracingMasks() { return gTraceSel & kTraceSelMasks; }

// A part that must stand at the end of the name (".txt" or ".txt\").
bool endRuleHit(const char *hay, const char *cursor, const char *part, int partLength, int flags) {
  int hayLength = strlen(hay);
  bool exact = (flags & kMaskExactEnd) || part[partLength - 1] == '\\';
  // The extra 1 leaves room for the closing backslash of the hay. For "\a.txt\" (7 characters) and
  // ".txt" the part is tried at 7 - 4 - 1 = 2; for ".txt\" it is tried at 7 - 5 = 2 as well.
  int at = hayLength - partLength - (exact ? 0 : 1);
  // Rejects a part longer than the hay and one that would overlap characters already used by
  // earlier parts.
  if (at < cursor - hay) return false;
  return (flags & kMaskExactEnd) ? equalsFolded(hay + at, part, gMaskFold)
                                  : endsAtNameEndFolded(hay + at, part, gMaskFold);
}

// Hay characters of the pattern run at p, up to the next unescaped '*'; gives the run's end.
const char *runEnd(const char *p, int *chars) {
  int escape;
  *chars = 0;
  while (*p && !(peekPatternChar(p, &escape) == '*' && !escape)) {
    // An escape is several pattern characters but one hay character: with slash patterns on, "\*"
    // moves p by 2 and "\x41" by 4, and each counts once.
    p += 1 + escape;
    (*chars)++;
  }
  return p;
}

bool runMatches(const char *hay, const char *run, bool caseSensitive) {
  int escape;
  for (int i = 0; *run; i++) {
    char c = peekPatternChar(run, &escape);
    if (c == '*' && !escape) break;
    // The hay's end fails before charMatches is asked, since a '?' would accept the terminator. A
    // character from an escape is passed as literal, so an escaped '?' is no wildcard.
    if (!hay[i] || !charMatches(hay[i], c, caseSensitive, escape > 0)) return false;
    run += 1 + escape;
  }
  return true;
}

// Places the runs of a wildcard pattern leftmost, each behind the previous; a last run of a
// pattern anchored at the end is placed at the end, so that "a*b" finds "abxb".
bool wildMatch(const char *hay, int hayLength, const char *pattern, int flags, int *start, int *end) {
  bool caseSensitive = flags & kMatchCase;
  // Without kMatchAtStart the pattern behaves as if a '*' stood in front of it, so its first run
  // may land anywhere.
  bool star = !(flags & kMatchAtStart);
  int cursor = 0;
  *start = -1;
  *end = 0;
  for (const char *p = pattern;;) {
    while (*p == '*') {
      star = true;
      p++;
    }
    if (!*p) {
      // The pattern is used up. A trailing '*' stretches the match to the hay's end, and stars
      // alone match the whole hay. An empty pattern does the same without kMatchAtStart, but fails
      // with it because no start was ever set.
      if (star) {
        if (*start < 0) *start = cursor;
        *end = hayLength;
      }
      return *start >= 0;
    }
    int chars;
    const char *after = runEnd(p, &chars);
    int at = -1;
    // Only the first run of a pattern anchored at the start gets here, since every later run
    // follows a '*'.
    if (!star) {
      if (runMatches(hay + cursor, p, caseSensitive)) at = cursor;
    } else if (!*after && (flags & kMatchAtEnd)) {
      // For "a*b" on "abxb", 'a' lands at 0 and cursor becomes 1; 'b' is then tried at 4 - 1 = 3
      // rather than at 1. The test against cursor keeps the last run from overlapping the one
      // before, so "a*a" does not match "a".
      int last = hayLength - chars;
      if (last >= cursor && runMatches(hay + last, p, caseSensitive)) at = last;
    } else {
      // No backtracking is needed: the earliest place for a run leaves the most room for those
      // behind it.
      for (int from = cursor; at < 0 && from + chars <= hayLength; from++)
        if (runMatches(hay + from, p, caseSensitive)) at = from;
    }
    if (at < 0) return false;
    if (*start < 0) *start = at;
    cursor = at + chars;
    *end = cursor;
    p = after;
    star = false;
  }
}

}  // namespace

// Walks the parts between the stars along the hay, searching each one from where the previous hit
// ended. Text behind the last hit does not matter unless the end rule applies, so a mask may hit
// in the middle of a name. position and length are written only when the result is true and a part
// was found by searching; the end rule returns before that, and otherwise they keep their old
// values.
bool matchMask(const char *hay, const char *mask, bool *anyPartHit, int flags, int *position,
               int *length) {
  int verbose = (flags & kMaskQuiet) ? 0 : gOptions.verbose;
  if (verbose > 3) printConsole("\nmname %s %s\n", hay, mask);
  if (anyPartHit) *anyPartHit = false;
  bool matched = true, negated = false, emptySeen = false;
  int firstHit = -1, hitLength = 0;
  const char *cursor = hay;
  const char *m = mask;
  if (isNegationChar(*m)) {
    negated = true;
    m++;
  }
  while (*m) {
    const char *star = strchr(m, '*');
    int partLength = star ? (int)(star - m) : (int)strlen(m);
    const char *next = star ? star + 1 : m + partLength;
    // Arises from a leading '*' or from two stars in a row. A trailing '*' produces no empty part,
    // because the loop ends there.
    if (!partLength) {
      if (flags & kMaskEmptyPartFree) emptySeen = true;
      m = next;
      continue;
    }
    // Such a part would not fit the buffer below. It counts as a miss, which makes a negated mask
    // true.
    if (partLength > kMaxPart) {
      if (verbose >= 3) printConsole("0 = MATCH (msk %.100s, str %s) r2\n", mask, hay);
      return negated;
    }
    char part[kMaxPart + 1];
    memcpy(part, m, partLength);
    part[partLength] = 0;
    m = next;
    // The end rule concerns only a last part that begins with a dot. With kMaskEmptyPartFree,
    // ".txt" has to end the name, while "*.txt" has set emptySeen and is searched, so it also hits
    // "\a.txt.bak\".
    if (!star && !emptySeen && part[0] == '.') {
      bool hit = endRuleHit(hay, cursor, part, partLength, flags);
      if (verbose >= 3)
        printConsole("%d = MATCH (msk %s, str %s) %d^%d r3 %p\n", negated != hit, mask, hay,
                     negated, hit, (const void *)cursor);
      return negated != hit;
    }
    int at = -1;
    // Such a part is compared without its own backslash: "\ab" needs "ab" right at the cursor.
    if (part[0] == '\\' && !(flags & kMaskSearchSlashParts)) {
      // Anchored at the cursor, which does not move.
      if (!equalsAtFolded(cursor, part + 1, partLength - 1, true, gMaskFold)) matched = false;
      else if (anyPartHit) *anyPartHit = true;
    } else if ((at = searchFolded(cursor, part, true, gMaskFold)) >= 0) {
      if (anyPartHit) *anyPartHit = true;
      // Has to be computed before cursor moves. For "ab*d" on "\abcd\", "ab" hits at 1 and cursor
      // moves to 3; "d" is found 1 further on, at offset 4, and hitLength becomes 4 + 1 - 1 = 4,
      // the span of "abcd".
      int offset = cursor - hay + at;
      if (firstHit < 0) firstHit = offset;
      hitLength = offset + partLength - firstHit;
      cursor += at + partLength;
    } else {
      matched = false;
    }
    if (!matched && !negated) {
      if (verbose >= 3) printConsole("0 = MATCH (msk %s, str %s) r4\n", mask, hay);
      return false;
    }
  }
  bool result = matched != negated;
  if (verbose >= 3)
    printConsole("%d = MATCH (msk \"%s\", str \"%s\") %d^%d\n", result, mask, hay, matched, negated);
  if (result && hitLength > 0) {
    if (position) *position = firstHit;
    if (length) *length = hitLength;
  }
  return result;
}

// Reported decisions trace and print as the walk makes them.
static int fileMaskDecision(const char *name, bool report) {
  bool tracing = report && tracingMasks();
  // The 3 combines kMaskSearchSlashParts and kMaskEmptyPartFree.
  int verbose = report ? gOptions.verbose : 0, flags = report ? 3 : 3 | kMaskQuiet;
  char hay[kNameSize];
  wrapName(name, strlen(name), hay);
  NamedArray &masks = gFileSet.fileMasks;
  // The name is kept unless something speaks against it. One exclusion hit settles the matter at
  // once, even after positive hits; where positive masks exist, at least one has to hit.
  int result = 1, positives = 0, positiveHits = 0, negatives = 0;
  int count = masks.currentRowSize();
  for (int i = 0; i < count; i++) {
    const char *mask = masks.text(i);
    if (!mask) continue;
    if (isNegationChar(mask[0])) {
      negatives++;
      // The negation character is stripped, so true means that the rest of the mask hits the name.
      if (matchMask(hay, mask + 1, nullptr, flags, nullptr, nullptr)) {
        if (tracing) traceDecision(true, "file-exclud: %s due to \"%s\"\n", hay, mask);
        return 0;
      }
      if (verbose > 3) printConsole("1 = msbm (msk %s, str %s)\n", mask, hay);
      continue;
    }
    positives++;
    if (!matchMask(hay, mask, nullptr, flags, nullptr, nullptr)) {
      if (verbose > 3) printConsole("0 = mswm (msk %s, str %s)\n", mask, hay);
      continue;
    }
    positiveHits++;
    // A hit by a mask without wildcards counts as naming the file explicitly, and later wildcard
    // hits do not lower the 2 again.
    if (!strpbrk(mask, "*?")) result = 2;
    if (tracing) traceDecision(false, "file-wmatch: %s to \"%s\"\n", hay, mask);
  }
  if (positives && !positiveHits) result = 0;
  if (tracing)
    traceDecision(!result, result ? "file-keep  : %s (wmask=%d/%d bmask=0/%d)\n"
                                  : "file-exclud: %s (wmask=%d/%d bmask=0/%d)\n",
                  hay, positiveHits, positives, negatives);
  return result;
}

int matchFileMasks(const char *name) { return fileMaskDecision(name, true); }

int fileMasksVerdict(const char *name) { return fileMaskDecision(name, false); }

bool matchDirMasks(const char *path, bool wholePath, bool withPositive) {
  int length = strlen(path);
  // Without wholePath only the folder part is tested: "a\b.txt" gives length 1 and the hay "\a\".
  // A path without any backslash gives length 0 and a hay of two backslashes.
  if (!wholePath) {
    const char *slash = strrchr(path, '\\');
    length = slash ? (int)(slash - path) : 0;
  }
  char hay[kNameSize];
  wrapName(path, length, hay);
  NamedArray &masks = gFileSet.dirMasks;
  int positives = 0, positiveHits = 0, negatives = 0;
  int count = masks.currentRowSize();
  for (int i = 0; i < count; i++) {
    const char *mask = masks.text(i);
    if (!mask) continue;
    if (isNegationChar(mask[0])) {
      negatives++;
      if (matchMask(hay, mask + 1, nullptr, 3, nullptr, nullptr)) {
        if (tracingMasks()) traceDecision(true, "dir-exclude: %s due to \"%s\"\n", hay, mask);
        return false;
      }
    } else if (withPositive) {
      positives++;
      if (matchMask(hay, mask, nullptr, 3, nullptr, nullptr)) {
        positiveHits++;
        if (tracingMasks()) traceDecision(false, "dir-wmatch : %s to \"%s\"\n", hay, mask);
      }
    }
  }
  // With withPositive false, positives stays 0, so exclusions alone can reject the folder.
  bool keep = !positives || positiveHits;
  if (tracingMasks())
    traceDecision(!keep, keep ? "dir-keep   : %s (wmask=%d/%d bmask=0/%d)\n"
                              : "dir-exclude: %s (wmask=%d/%d bmask=0/%d)\n",
                  hay, positiveHits, positives, negatives);
  return keep;
}

// offset and length are written only on a match, so a caller must not read them after false.
bool matchstr(const char *hay, const char *pattern, int flags, int *offset, int *length) {
  if (gOptions.debug)
    printConsole("match: enter matchstr \"%s\" \"%s\" flags %u\n", hay, pattern, (unsigned)flags);
  bool caseSensitive = flags & kMatchCase;
  int hayLength = strlen(hay);
  int start, end;
  // With wildcards off, '*', '?' and backslashes in the pattern are ordinary characters.
  if (!gOptions.wildcards) {
    int patternLength = strlen(pattern);
    if (flags & kMatchAtEnd) {
      // Only one place can fit: "cd" on "abcd" is compared at 4 - 2 = 2. A pattern longer than the
      // hay gives a negative start and fails.
      start = hayLength - patternLength;
      if (start < 0 || strnicmpOpt(hay + start, pattern, patternLength, caseSensitive)) return false;
    } else if (!findText(hay, pattern, caseSensitive, &start) || ((flags & kMatchAtStart) && start)) {
      // findText reports the leftmost hit, so under kMatchAtStart a start above 0 proves that the
      // hay does not begin with the pattern.
      return false;
    }
    end = start + patternLength;
  } else if (!wildMatch(hay, hayLength, pattern, flags, &start, &end) ||
             ((flags & kMatchAtEnd) && end != hayLength)) {
    // The end is checked here as well because wildMatch accepts a run anchored at the start
    // without looking at what follows it.
    return false;
  }
  if (gOptions.debug) printConsole("match: hit at %d, length %d\n", start, end - start);
  if (offset) *offset = start;
  if (length) *length = end - start;
  return true;
}

bool charMatches(char hayChar, char patternChar, bool caseSensitive, bool literal) {
  if (patternChar == '?' && !literal) return true;
  return caseSensitive ? hayChar == patternChar : lower(hayChar) == lower(patternChar);
}

// Decodes one pattern character without moving; the caller steps on by 1 + escapeLength. A length
// of 0 is what tells a bare '*' from an escaped one. An unknown or unfinished escape yields the
// backslash itself with length 0, so the character behind it is read next on its own.
char peekPatternChar(const char *position, int *escapeLength) {
  *escapeLength = 0;
  if (position[0] != '\\' || !gOptions.slashPatterns) return position[0];
  char escaped = position[1];
  if (escaped == 'x') {
    int byte = parseHexByte(position + 2);
    if (byte < 0) return '\\';
    *escapeLength = 3;
    return (char)byte;
  }
  const char *from = strchr("*?\\qt", escaped);
  // strchr also finds the terminator of its set, so a backslash at the pattern's end gives a
  // non-null from and needs the separate test.
  if (!escaped || !from) return '\\';
  *escapeLength = 1;
  // The two strings run in parallel: 'q' is at index 3 and gives a double quote, 't' at index 4
  // gives a tab.
  return "*?\\\"\t"[from - "*?\\qt"];
}

// The cursor moves past the terminator too, so a caller has to stop once 0 comes back with an
// escapeLength of 0.
char nextPatternChar(const char **cursor, int *escapeLength) {
  char c = peekPatternChar(*cursor, escapeLength);
  *cursor += 1 + *escapeLength;
  return c;
}

// The caseless search sees only the first kMaxCompared characters of the hay, while the exact one
// sees all of it. Either way a miss sets offset to -1.
bool findText(const char *hay, const char *text, bool caseSensitive, int *offset) {
  if (!caseSensitive) return containsNoCase(hay, text, offset);
  const char *hit = strstr(hay, text);
  if (offset) *offset = hit ? (int)(hit - hay) : -1;
  return hit != nullptr;
}

bool equalsNoCase(const char *a, const char *b) { return !stricmpText(a, b); }

bool startsWithText(const char *text, const char *prefix) { return startsWith(text, prefix); }

bool startsWithNoCase(const char *text, const char *prefix) {
  return !strnicmpText(text, prefix, strlen(prefix));
}

bool endsWith(const char *text, const char *suffix) {
  int textLength = strlen(text), suffixLength = strlen(suffix);
  return textLength >= suffixLength && !strcmp(text + textLength - suffixLength, suffix);
}

// The comparison stops at the terminator, so INT_MAX serves as no limit.
int stricmpText(const char *a, const char *b) { return strnicmpText(a, b, INT_MAX); }

int strnicmpText(const char *a, const char *b, int n) {
  for (int i = 0; i < n; i++) {
    int difference = lower(a[i]) - lower(b[i]);
    // Testing a alone is enough: if only b ends here, the difference is already non-zero, provided
    // the map folds no other character to 0.
    if (difference || !a[i]) return difference;
  }
  return 0;
}

// Without case the result is 0 or 1 and gives no order. A text that ends before n counts as
// different even if both end together, so n should not exceed the length of the text sought.
int strnicmpOpt(const char *a, const char *b, int n, bool caseSensitive) {
  if (caseSensitive) return strncmp(a, b, n);
  for (int i = 0; i < n; i++)
    if (!a[i] || !b[i] || lower(a[i]) != lower(b[i])) return 1;
  return 0;
}

bool containsNoCase(const char *hay, const char *text, int *offset) {
  int at = searchFolded(hay, text, false, gCaseFold);
  if (offset) *offset = at;
  return at >= 0;
}

bool containsNoCaseWild(const char *hay, const char *pattern, int *offset) {
  int at = searchFolded(hay, pattern, true, gCaseFold);
  if (offset) *offset = at;
  return at >= 0;
}

bool endsAtNameEnd(const char *hayPosition, const char *part) {
  return endsAtNameEndFolded(hayPosition, part, gCaseFold);
}

// Both maps must hold 256 bytes; they are copied, so the caller keeps its own.
void setFoldMaps(const uint8_t *caseMap, const uint8_t *maskMap) {
  memcpy(gCaseFold.map, caseMap, 256);
  memcpy(gMaskFold.map, maskMap, 256);
}

int firstNonBlank(const char *text) {
  for (int i = 0; text[i]; i++)
    if (text[i] != ' ' && text[i] != '\t') return i;
  // The text is empty or holds only blanks.
  return -1;
}

// Without a list, with an empty name or with a name not found the result is 0.
int64_t lookupNumberByName(const char *name) {
  int length = strlen(name);
  if (!gNameNumberList || !length) return 0;
  for (const char *hit = strstr(gNameNumberList, name); hit; hit = strstr(hit + 1, name)) {
    // A name counts only at the end of its line, with a space before it and a carriage return
    // behind it; a hit inside a longer name is passed over. Ruling out the list's start first
    // keeps hit[-1] inside the list.
    if (hit == gNameNumberList || hit[-1] != ' ' || hit[length] != '\r') continue;
    // Goes back to the line's start, where the number stands: in "12 ab\r\n345 cd\r\n" the name
    // "cd" leads to "345".
    const char *line = hit;
    while (line > gNameNumberList && line[-1] != '\n') line--;
    return parseNum64(line);
  }
  return 0;
}

bool isSnapfileHeader(const char *text) {
  return startsWithText(text, ":snapfile pxk,") || startsWithText(text, ":cluster pxk,");
}

bool isInterleavedAttrText(const char *text) {
  return startsWithText(text, "<interleaved-attributes-text version=\"1.0\" prefix=\"\">");
}
