/*
 * Tests a line of text against a search expression and reports whether it matches, which terms
 * were found and the span that the hits cover. matchLine copies the line through the fold map and
 * walks the terms, while a LineMatch holds the search start and the growing span; path masks take
 * the same way without asking for a span. Terms bound to a word start can lead on to the wildcard
 * search, which calls itself for each further segment between asterisks. The calls share only the
 * bits that stop a wildcard error from being logged again until they are reset.
 */
#include "interact/line_matcher.h"

#include <cstring>

#include "app/message_log.h"
#include "core/binary_text.h"

namespace {

const uint32_t kClassBits = 0xFFFFFF00u;
const int kMaxWildcardDepth = 20;
const int kMaxSegment = 90;
const uint8_t kDepthErrorLogged = 1;
const uint8_t kSegmentErrorLogged = 2;

uint8_t gWildcardErrorsLogged;

bool isWordByte(unsigned char c) { return isExtractWordChar(c) || c == '_'; }

uint8_t kindOf(uint8_t type) { return type & kTermKindBits; }

void logWildcardError(uint8_t which, const char *text) {
  if (gWildcardErrorsLogged & which) return;
  gWildcardErrorsLogged |= which;
  logError(0, "%s", text);
}

// Copies at most 4095 characters of the line through the fold map; a TAB becomes a blank
// unless some term holds one. Answers the copied length.
int foldLine(char *work, const char *line, const uint8_t *map, bool keepTabs) {
  // Read as unsigned, since a character above 127 would otherwise be a negative index into the
  // map.
  const unsigned char *source = (const unsigned char *)line;
  unsigned char *target = (unsigned char *)work;
  int n = 0;
  if (keepTabs) {
    for (; n < kSearchWorkSize - 1 && source[n]; n++) target[n] = map[source[n]];
  } else {
    for (; n < kSearchWorkSize - 1 && source[n]; n++) {
      unsigned char c = map[source[n]];
      target[n] = c == '\t' ? ' ' : c;
    }
  }
  target[n] = 0;
  return n;
}

// A line-start term must begin the line, a line-end term end it before the blank that the
// text store appends to every loaded line.
const char *findAnchored(const char *line, int length, uint8_t anchors, const char *term, bool fastLoad) {
  int n = (int)strlen(term);
  if (anchors == kAnchorLineStart) return strncmp(line, term, n) == 0 ? line : nullptr;
  if (anchors != kAnchorLineEnd) return nullptr;
  // For "abc " the length is 4 and the end 3, so the term "bc" is compared at offset 1. An empty
  // line gives -1, which the next test rejects before any memory is compared.
  int end = fastLoad ? length : length - 1;
  return end >= n && memcmp(line + end - n, term, n) == 0 ? line + end - n : nullptr;
}

// One call's view of the folded line: where the search starts and the span collected so far.
struct LineMatch {
  const SearchOptions *options;
  const char *line;
  int length;
  int start;
  const char *s;
  int seqPos;
  const char *first;
  // The hit that reaches farthest to the right, not the whole span; that runs from first to the
  // end of this hit.
  const char *spanStart;
  int spanLength;

  const char *locate(uint8_t kind, uint8_t anchors, const char *term, int *termLength) const;
  bool collect(const char *hit, int hitLength);
  void forgetSpan() {
    first = spanStart = nullptr;
    spanLength = 0;
  }
};

const char *LineMatch::locate(uint8_t kind, uint8_t anchors, const char *term, int *termLength) const {
  const char *hit;
  // Line anchors refer to the whole line, so they cannot hit once the search starts behind its
  // beginning.
  if (anchors & (kAnchorLineStart | kAnchorLineEnd))
    hit = start ? nullptr : findAnchored(line, length, anchors, term, options->fastLoad);
  else if (options->wordSequence && kind == kTermAnd)
    return findTerm(anchors, s + seqPos, term, termLength);
  else
    hit = strstr(s, term);
  *termLength = hit ? (int)strlen(term) : 0;
  return hit;
}

// Widens the span by a hit; false when the word sequence is broken by an overlap.
bool LineMatch::collect(const char *hit, int hitLength) {
  if (!first || hit < first) first = hit;
  if (options->wordSequence && spanStart && hit < spanStart + spanLength) return false;
  if (!spanStart || hit + hitLength > spanStart + spanLength) {
    spanStart = hit;
    spanLength = hitLength;
    seqPos = (int)(spanStart + spanLength - s);
  }
  return true;
}

}  // namespace

void resetWildcardErrors() { gWildcardErrorsLogged = 0; }

bool matchLine(const SearchOptions *options, const char *line, uint32_t attr, const SearchExpr *expr,
               const uint8_t *map, int *spanOffset, int *spanLength, int start, uint64_t *hits) {
  // A class mask of 0x300 rejects a line with attribute 0x100, which lacks 0x200. A line without
  // any class bits goes on to the text test.
  if (expr->quickFilter && (attr & kClassBits) && (expr->classMask & ~attr)) return false;
  char work[kSearchWorkSize];
  LineMatch m = {};
  m.options = options;
  m.line = work;
  m.length = foldLine(work, line, map, expr->hasTabTerm);
  if (start < 0 || start > m.length) return false;
  m.start = start;
  m.s = work + start;
  uint32_t count = expr->termCount;
  // An expression that begins with NOT counts as matched until an excluded group is found.
  bool startsWithNot = count && kindOf(expr->termTypes[0]) == kTermNot;
  bool matched = startsWithNot, inExclusion = false, near = expr->nearDistance > 0;
  uint64_t found = 0;
  for (uint32_t i = 0; i < count; i++) {
    uint8_t kind = kindOf(expr->termTypes[i]), anchors = expr->termTypes[i] & ~kTermKindBits;
    const char *term = expr->terms[i];
    int length = 0;
    if (matched && kind == kTermOr) {
      if (near && findTerm(anchors, m.s, term, &length) && i < 64) found |= 1ull << i;
      continue;
    }
    if (kind == 0 || kind > kTermNot) {
      logMessage("int. error #950, %lu @%lu", (unsigned long)kind, (unsigned long)i);
      return false;
    }
    const char *hit = m.locate(kind, anchors, term, &length);
    if (hit && i < 64) found |= 1ull << i;
    if (kind == kTermNot) inExclusion = true;
    if (!hit) {
      // The hits of a failed group must not widen the span of the next one: in "a b OR c" with b
      // missing, the hit of a is forgotten.
      if (!matched) m.forgetSpan();
      // With AND terms alone the first miss decides. Otherwise the rest of this AND group is
      // skipped and the next group is tried.
      if (!(expr->typeMask & ((1u << kTermOr) | (1u << kTermNot)))) return false;
      while (i + 1 < count && kindOf(expr->termTypes[i + 1]) == kTermAnd) i++;
      continue;
    }
    bool prevMatched = matched;
    // A group is complete at its last AND term, and a complete group after a NOT rejects the line.
    if (i + 1 == count || kindOf(expr->termTypes[i + 1]) != kTermAnd) {
      matched = true;
      if (inExclusion) return false;
    }
    // Unless nearness counts, hits behind the first complete group only move the place where a
    // word sequence goes on.
    if (!near && (prevMatched || kind == kTermNot)) {
      if (hit >= m.s) m.seqPos = (int)(hit + length - m.s);
      continue;
    }
    if (!m.collect(hit, length)) return false;
  }
  if (hits) *hits = found;
  // With hits at 10 of length 3 and at 4 of length 2, first is 4 and the span is 10 + 3 - 4 = 9.
  int span = m.first && m.spanStart ? (int)(m.spanStart + m.spanLength - m.first) : 0;
  // Without a span only an expression that begins with NOT can match; the span outputs are then
  // left unwritten.
  if (span <= 0) return matched && startsWithNot;
  if (spanOffset) *spanOffset = (int)(m.first - work);
  if (spanLength) *spanLength = span;
  return matched;
}

bool matchPathMask(const SearchOptions *options, const SearchExpr *path, const char *name) {
  return !path->termCount || matchLine(options, name, 0, path, options->pathMap, nullptr, nullptr, 0, nullptr);
}

const char *findTerm(uint8_t anchors, const char *text, const char *term, int *length) {
  *length = 0;
  // A term without an asterisk must occur literally, so the plain search spares most lines the
  // walk from word to word.
  if (anchors & kAnchorWord)
    return strchr(term, '*') || strstr(text, term) ? findWildcardAtWordStart(text, term, length) : nullptr;
  const char *hit = strstr(text, term);
  if (hit) *length = (int)strlen(term);
  return hit;
}

const char *findWildcardAtWordStart(const char *text, const char *pattern, int *length) {
  *length = 0;
  for (const char *p = text; *p; p++) {
    // The start of the text counts as a word start; the character before it is not looked at.
    if (!isWordByte(*p) || (p > text && isWordByte(p[-1]))) continue;
    const char *farthest = p;
    if (matchWildcard(p, pattern, &farthest, 0)) {
      *length = (int)(farthest - p);
      return p;
    }
  }
  return nullptr;
}

// The first segment must stand at the text; a later one is looked for within the same word.
// Succeeds when the pattern ends where a word ends.
const char *matchWildcard(const char *text, const char *pattern, const char **farthest, int depth) {
  if (depth > kMaxWildcardDepth) {
    logWildcardError(kDepthErrorLogged, "too many elements in search expression");
    return nullptr;
  }
  char segment[kMaxSegment + 1];
  int n = 0;
  for (; n < kMaxSegment && pattern[n] && pattern[n] != '*'; n++) segment[n] = pattern[n];
  segment[n] = 0;
  const char *at;
  if (depth == 0) {
    at = strncmp(text, segment, n) == 0 ? text : nullptr;
  } else {
    // For "pre*ed" on "prefixed" the second call finds "ed" behind "fix", all word characters, and
    // the match has length 8.
    at = strstr(text, segment);
    for (const char *p = text; at && p < at; p++)
      if (!isWordByte(*p)) at = nullptr;
  }
  if (!at) return nullptr;
  const char *end = at + n;
  if (end > *farthest) *farthest = end;
  const char *rest = pattern + n;
  if (!*rest) return isWordByte(*end) ? nullptr : at;
  if (*rest == '*') return matchWildcard(end, rest + 1, farthest, depth + 1) ? text : nullptr;
  // Reached when 90 characters were copied and the pattern goes on without an asterisk; the term
  // then does not match.
  logWildcardError(kSegmentErrorLogged, "int. #219191851\n");
  return nullptr;
}
