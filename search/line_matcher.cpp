#include "search/line_matcher.h"

#include <cstring>

#include "log/message_log.h"
#include "settings/code_pages.h"

namespace {

const uint32_t kClassBits = 0xFFFFFF00u;
const int kMaxWildcardDepth = 20;
const int kMaxSegment = 90;
const uint8_t kDepthErrorLogged = 1;
const uint8_t kSegmentErrorLogged = 2;

uint8_t gWildcardErrorsLogged;
// The GUI thread's work space; one this large on the stack would cost a page probe on every call.
MatchScratch gScratch;

uint8_t kindOf(uint8_t type) { return type & kTermKindBits; }

void logWildcardError(uint8_t which) {
  if (gWildcardErrorsLogged & which) return;
  gWildcardErrorsLogged |= which;
  logError(0, "%s", which == kDepthErrorLogged ? "too many elements in search expression" : "int. #219191851\n");
}

void noteWildcardError(WildcardErrors *kept, uint8_t which) {
  if (!kept) {
    logWildcardError(which);
    return;
  }
  for (int i = 0; i < kept->count; i++)
    if (kept->kinds[i] == which) return;
  kept->kinds[kept->count++] = which;
}

// Whether some alternative can be found whole in a line that holds these classes.
bool alternativeFits(const SearchExpr *expr, uint32_t lineClasses) {
  uint32_t count = expr->termCount;
  for (uint32_t i = 0; i < count;) {
    uint8_t kind = kindOf(expr->termTypes[i]);
    uint32_t needed = expr->termClasses[i];
    uint32_t j = i + 1;
    for (; j < count && kindOf(expr->termTypes[j]) == kTermAnd; j++) needed |= expr->termClasses[j];
    if (kind != kTermNot && !(needed & ~lineClasses)) return true;
    i = j;
  }
  return false;
}

// Word-at-a-time scanning: a machine word holds several bytes of text.
typedef uintptr_t ScanWord;
const ScanWord kLowBits = (ScanWord)-1 / 0xFF;
const ScanWord kHighBits = kLowBits * 0x80;

// The high bit of every zero byte of the word is set; the lowest set one is exact, those above
// it may also stand on a byte of 1.
ScanWord zeroBytes(ScanWord w) { return (w - kLowBits) & ~w & kHighBits; }

// The same without the stray bits: exactly the zero bytes.
ScanWord exactZeroBytes(ScanWord w) { return ~(((w & ~kHighBits) + ~kHighBits) | w | ~kHighBits); }

int lowestByte(ScanWord bits) { return __builtin_ctzll((unsigned long long)bits) / 8; }

// Bytes looked for a word at a time: a byte and its case partner, which differ only in bit
// 0x20, share one pattern, compared with that bit set.
struct BytePatterns {
  int count;
  ScanWord values[kMaxScanBytes];
  ScanWord caseBits[kMaxScanBytes];
};

void setBytePatterns(BytePatterns *patterns, const uint8_t *bytes, int count) {
  patterns->count = 0;
  for (int k = 0; k < count; k++) {
    bool paired = false;
    for (int m = 0; m < count; m++) paired = paired || bytes[m] == (bytes[k] ^ 0x20);
    if (paired && !(bytes[k] & 0x20)) continue;  // its partner with the bit set stands for both
    patterns->values[patterns->count] = kLowBits * bytes[k];
    patterns->caseBits[patterns->count] = paired ? kLowBits * 0x20 : 0;
    patterns->count++;
  }
}

// Marks the bytes of the word that match one of the first N patterns, as zeroBytes does; N is
// fixed for the compiler, which then keeps the patterns in registers.
template <int N>
ScanWord patternBytes(const BytePatterns &patterns, ScanWord w) {
  ScanWord found = 0;
  for (int k = 0; k < N; k++) found |= zeroBytes((w | patterns.caseBits[k]) ^ patterns.values[k]);
  return found;
}

// The line's length up to 4095. Words are read only at aligned addresses, which never reach
// into the page after the one that holds the terminator.
int boundedLength(const char *line) {
  const int limit = kSearchWorkSize - 1;
  const char *p = line;
  while (((uintptr_t)p & (sizeof(ScanWord) - 1)) && *p) p++;
  while (*p && p - line < limit) {
    ScanWord w;
    memcpy(&w, p, sizeof w);
    ScanWord zeros = zeroBytes(w);
    if (zeros) {
      p += lowestByte(zeros);
      break;
    }
    p += sizeof w;
  }
  int n = (int)(p - line);
  return n < limit ? n : limit;
}

// Copies the line through the fold map; a TAB becomes a blank unless some term holds one.
void foldLine(char *work, const char *line, int length, const uint8_t *map, bool keepTabs) {
  const unsigned char *source = (const unsigned char *)line;
  unsigned char *target = (unsigned char *)work;
  if (keepTabs) {
    for (int n = 0; n < length; n++) target[n] = map[source[n]];
  } else {
    for (int n = 0; n < length; n++) {
      unsigned char c = map[source[n]];
      target[n] = c == '\t' ? ' ' : c;
    }
  }
  target[length] = 0;
}

bool termStandsAt(const unsigned char *at, const unsigned char *term) {
  int n = 0;
  while (term[n] && at[n] == term[n]) n++;
  return !term[n];
}

// The first occurrence of a term in a text, as strstr finds it, without a call into the runtime.
const char *findText(const char *text, const char *term) {
  const unsigned char *t = (const unsigned char *)term;
  if (!t[0]) return text;
  for (const unsigned char *p = (const unsigned char *)text; *p; p++)
    if (*p == t[0] && termStandsAt(p, t)) return (const char *)p;
  return nullptr;
}

// Whether the term stands at the raw text once that is folded as the line is; the folded
// terminator ends the comparison, as it matches no character of a term.
bool foldedTermAt(const unsigned char *raw, const unsigned char *term, const uint8_t *map, bool keepTabs) {
  for (; *term; raw++, term++) {
    unsigned char c = map[*raw];
    if (c == '\t' && !keepTabs) c = ' ';
    if (c != *term) return false;
  }
  return true;
}

// A line-start term must begin the line, a line-end term end it before the blank that the
// text store appends to every loaded line.
const char *findAnchored(const char *line, int length, uint8_t anchors, const char *term, bool fastLoad) {
  int n = (int)strlen(term);
  if (anchors == kAnchorLineStart) return strncmp(line, term, n) == 0 ? line : nullptr;
  if (anchors != kAnchorLineEnd) return nullptr;
  int end = fastLoad ? length : length - 1;
  return end >= n && memcmp(line + end - n, term, n) == 0 ? line + end - n : nullptr;
}

// The first occurrence of term i, whose scan character stands `offset` into it, such that the
// character lies at or after target; the loop of scanRawLine for N patterns.
template <int N>
int scanWords(const char *raw, const char *target, int offset, const SearchExpr *expr, int i, const uint8_t *map,
              const BytePatterns &patterns) {
  const unsigned char *term = (const unsigned char *)expr->terms[i];
  const char *p = (const char *)((uintptr_t)target & ~(uintptr_t)(sizeof(ScanWord) - 1));
  for (ScanWord keep = ~(ScanWord)0 << ((target - p) * 8);; p += sizeof(ScanWord), keep = ~(ScanWord)0) {
    ScanWord w;
    memcpy(&w, p, sizeof w);
    ScanWord ends = exactZeroBytes(w) & keep;
    ScanWord candidates = patternBytes<N>(patterns, w) & keep & (ends ? (ends & (~ends + 1)) - 1 : ~(ScanWord)0);
    for (; candidates; candidates &= candidates - 1) {
      int at = (int)(p - raw) + lowestByte(candidates) - offset;
      // Only near the end of the 4095 characters is the term's length worth measuring.
      if (at > kSearchWorkSize - 1 - kSearchTermSize && at + (int)strlen(expr->terms[i]) > kSearchWorkSize - 1)
        return -1;
      if (foldedTermAt((const unsigned char *)raw + at, term, map, expr->hasTabTerm)) return at;
    }
    if (ends) return -1;
  }
}

// The first occurrence, at or after index `from`, of term i in the raw line (among its first
// 4095 characters), compared as the folded line would be: the scan looks word by word for the
// bytes that fold into the term's rarest character and for the terminator, and checks the
// whole term around each candidate. -1 when none.
int scanRawLine(const char *raw, int from, const SearchExpr *expr, int i, const uint8_t *map) {
  int offset = expr->scanOffsets[i], count = expr->scanCounts[i];
  if (!count) return -1;  // no byte of a line folds into that character
  for (int k = 0; k < offset; k++)
    if (!raw[from + k]) return -1;
  BytePatterns patterns;
  setBytePatterns(&patterns, expr->scanBytes[i], count);
  const char *target = raw + from + offset;
  switch (patterns.count) {
    case 1:
      return scanWords<1>(raw, target, offset, expr, i, map, patterns);
    case 2:
      return scanWords<2>(raw, target, offset, expr, i, map, patterns);
    case 3:
      return scanWords<3>(raw, target, offset, expr, i, map, patterns);
    default:
      return scanWords<4>(raw, target, offset, expr, i, map, patterns);
  }
}

// The first segment must stand at the text; a later one is looked for within the same word.
// Succeeds when the pattern ends where a word ends.
const char *matchWildcard(const char *text, const char *pattern, const char **farthest, int depth,
                          WildcardErrors *kept) {
  if (depth > kMaxWildcardDepth) {
    noteWildcardError(kept, kDepthErrorLogged);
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
    at = findText(text, segment);
    for (const char *p = text; at && p < at; p++)
      if (!isWordChar(*p)) at = nullptr;
  }
  if (!at) return nullptr;
  const char *end = at + n;
  if (end > *farthest) *farthest = end;
  const char *rest = pattern + n;
  if (!*rest) return isWordChar(*end) ? nullptr : at;
  if (*rest == '*') return matchWildcard(end, rest + 1, farthest, depth + 1, kept) ? text : nullptr;
  noteWildcardError(kept, kSegmentErrorLogged);
  return nullptr;
}

const char *findWildcardAtWordStart(const char *text, const char *pattern, int *length, WildcardErrors *kept) {
  *length = 0;
  for (const char *p = text; *p; p++) {
    if (!isWordChar(*p) || (p > text && isWordChar(p[-1]))) continue;
    const char *farthest = p;
    if (matchWildcard(p, pattern, &farthest, 0, kept)) {
      *length = (int)(farthest - p);
      return p;
    }
  }
  return nullptr;
}

// A term in a text: with the word flag a word that the term, wildcards and all, matches.
const char *findTerm(uint8_t anchors, const char *text, const char *term, int *length, WildcardErrors *kept) {
  *length = 0;
  if (anchors & kAnchorWord)
    return strchr(term, '*') || findText(text, term) ? findWildcardAtWordStart(text, term, length, kept) : nullptr;
  const char *hit = findText(text, term);
  if (hit) *length = (int)strlen(term);
  return hit;
}

// One call's view of the line: its raw text, the folded copy made when first needed, where the
// search starts and the span collected so far. Positions point into the folded copy.
struct LineMatch {
  const SearchOptions *options;
  const SearchExpr *expr;
  const uint8_t *map;
  WildcardErrors *kept;
  uint32_t lineClasses;  // 0 when the line has none: then every term is looked for
  const char *raw;
  char *line;
  bool folded;
  int length;  // -1 until needed
  int start;
  const char *s;
  int seqPos;
  const char *first;
  const char *spanStart;
  int spanLength;

  int lineLength();
  const char *foldedLine();
  bool lacks(uint32_t termClasses) const { return lineClasses && (termClasses & ~lineClasses); }
  const char *findPlain(uint32_t i, const char *from);
  const char *find(uint32_t i, uint8_t anchors, const char *from, int *termLength);
  const char *locate(uint32_t i, uint8_t kind, uint8_t anchors, int *termLength);
  bool collect(const char *hit, int hitLength);
  void forgetSpan() {
    first = spanStart = nullptr;
    spanLength = 0;
  }
};

int LineMatch::lineLength() {
  if (length < 0) length = boundedLength(raw);
  return length;
}

const char *LineMatch::foldedLine() {
  if (!folded) foldLine(line, raw, lineLength(), map, expr->hasTabTerm);
  folded = true;
  return line;
}

// The first plain occurrence of term i at or after `from`.
const char *LineMatch::findPlain(uint32_t i, const char *from) {
  if (expr->scanCounts[i] == kScanFolded) return findText(foldedLine() + (from - line), expr->terms[i]);
  int at = scanRawLine(raw, (int)(from - line), expr, (int)i, map);
  return at < 0 ? nullptr : line + at;
}

// findTerm within the line.
const char *LineMatch::find(uint32_t i, uint8_t anchors, const char *from, int *termLength) {
  if (anchors & kAnchorWord) return findTerm(anchors, foldedLine() + (from - line), expr->terms[i], termLength, kept);
  const char *hit = findPlain(i, from);
  *termLength = hit ? (int)strlen(expr->terms[i]) : 0;
  return hit;
}

const char *LineMatch::locate(uint32_t i, uint8_t kind, uint8_t anchors, int *termLength) {
  bool lineAnchor = anchors & (kAnchorLineStart | kAnchorLineEnd);
  if (options->wordSequence && kind == kTermAnd && !lineAnchor) return find(i, anchors, s + seqPos, termLength);
  const char *hit;
  if (lineAnchor)
    hit = start ? nullptr : findAnchored(foldedLine(), lineLength(), anchors, expr->terms[i], options->fastLoad);
  else
    hit = findPlain(i, s);
  *termLength = hit ? (int)strlen(expr->terms[i]) : 0;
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

void logWildcardErrors(const WildcardErrors &errors) {
  for (int i = 0; i < errors.count; i++) logWildcardError(errors.kinds[i]);
}

bool matchLine(const SearchOptions *options, const char *line, uint32_t attr, const SearchExpr *expr,
               const uint8_t *map, int *spanOffset, int *spanLength, int start, uint64_t *hits,
               MatchScratch *scratch) {
  uint32_t lineClasses = attr & kClassBits;
  if (expr->quickFilter && lineClasses && (expr->classMask & ~attr)) return false;
  uint32_t count = expr->termCount;
  bool startsWithNot = count && kindOf(expr->termTypes[0]) == kTermNot;
  // A term whose classes the line lacks is not in it: an expression none of whose alternatives
  // fits is rejected unread, and such terms are never looked for.
  if (lineClasses && !startsWithNot && !alternativeFits(expr, lineClasses)) return false;
  if (!scratch) scratch = &gScratch;
  char *work = scratch->folded;
  LineMatch m = {};
  m.options = options;
  m.expr = expr;
  m.map = map;
  m.kept = scratch->kept;
  m.lineClasses = lineClasses;
  m.raw = line;
  m.line = work;
  m.length = -1;
  if (start < 0 || (start > 0 && start > m.lineLength())) return false;
  m.start = start;
  m.s = work + start;
  bool matched = startsWithNot, inExclusion = false, near = expr->nearDistance > 0;
  uint64_t found = 0;
  for (uint32_t i = 0; i < count; i++) {
    uint8_t kind = kindOf(expr->termTypes[i]), anchors = expr->termTypes[i] & ~kTermKindBits;
    int termLength = 0;
    if (matched && kind == kTermOr) {
      if (near && !m.lacks(expr->termClasses[i]) && m.find(i, anchors, m.s, &termLength) && i < 64)
        found |= 1ull << i;
      continue;
    }
    if (kind == 0 || kind > kTermNot) {
      logMessage("int. error #950, %lu @%lu", (unsigned long)kind, (unsigned long)i);
      return false;
    }
    const char *hit = m.lacks(expr->termClasses[i]) ? nullptr : m.locate(i, kind, anchors, &termLength);
    if (hit && i < 64) found |= 1ull << i;
    if (kind == kTermNot) inExclusion = true;
    if (!hit) {
      if (!matched) m.forgetSpan();
      if (!(expr->typeMask & ((1u << kTermOr) | (1u << kTermNot)))) return false;
      while (i + 1 < count && kindOf(expr->termTypes[i + 1]) == kTermAnd) i++;
      continue;
    }
    bool prevMatched = matched;
    if (i + 1 == count || kindOf(expr->termTypes[i + 1]) != kTermAnd) {
      matched = true;
      if (inExclusion) return false;
    }
    if (!near && (prevMatched || kind == kTermNot)) {
      if (hit >= m.s) m.seqPos = (int)(hit + termLength - m.s);
      continue;
    }
    if (!m.collect(hit, termLength)) return false;
  }
  if (hits) *hits = found;
  int span = m.first && m.spanStart ? (int)(m.spanStart + m.spanLength - m.first) : 0;
  if (span <= 0) return matched && startsWithNot;
  if (spanOffset) *spanOffset = (int)(m.first - work);
  if (spanLength) *spanLength = span;
  return matched;
}

bool matchPathMask(const SearchOptions *options, const SearchExpr *path, const char *name) {
  return !path->termCount || matchLine(options, name, 0, path, options->pathMap, nullptr, nullptr, 0, nullptr);
}
