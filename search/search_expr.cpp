#include "search/search_expr.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "settings/code_pages.h"
#include "log/message_log.h"
#include "core/strings.h"
#include "search/line_matcher.h"

namespace {

const uint8_t kPlusStar = 1;  // a single "*" behind the operator goes with it
const uint8_t kSetsNot = 2;
const uint8_t kSetsAlt = 4;
const uint8_t kOrInPath = 8;  // in a path mask the operator opens an alternative

struct OperatorWord {
  const char *word;
  uint8_t nextType;
  uint8_t flags;
  const char *afterNotError;
};

// " AND NOT " and " OR NOT " stand before " AND " and " OR ", which they begin with.
const OperatorWord kOperatorWords[] = {
    {" AND NOT ", kTermNot, kSetsNot | kPlusStar, nullptr},
    {" OR NOT ", kTermNot, kSetsNot | kPlusStar, nullptr},
    {" AND ", kTermAnd, kOrInPath, "AND after NOT is not allowed in search"},
    {" OR ", kTermOr, kPlusStar, "OR after NOT is not allowed in search"},
    {" ALT ", kTermOr, kPlusStar | kSetsAlt, "ALT after NOT is not allowed in search"},
    {" NOT ", kTermNot, kSetsNot | kPlusStar, nullptr},
};
const OperatorWord kNear = {" NEAR", kTermOr, 0, "NEAR after NOT is not allowed in search"};
const OperatorWord kStartNot = {"NOT ", kTermNot, kSetsNot, nullptr};

const char *const kEscapableWords[] = {"AND", "OR", "NOT", "TAB"};

struct AnchorWord {
  const char *word;
  uint8_t flag;
};

const AnchorWord kAnchorWords[] = {
    {"LSTART ", kAnchorLineStart}, {"LS ", kAnchorLineStart}, {"LEND ", kAnchorLineEnd}, {"WORD ", kAnchorWord}};

// An operator found in the mask: the characters it takes and what the next term becomes.
struct Operator {
  int skip;
  uint8_t nextType;
  const char *error;
};

void reportSearchError(const char *message, const char *rest) {
  logError(0, "%s", message);
  logMessage("[error] ignoring: \"%s\"", rest);
}

// Replaces each occurrence of a pattern by a text no longer than it, going on behind the
// replacement; answers whether anything was replaced.
bool replaceInPlace(char *text, const char *pattern, const char *replacement) {
  size_t patternLength = strlen(pattern), replacementLength = strlen(replacement);
  bool replaced = false;
  for (char *p = strstr(text, pattern); p; p = strstr(p + replacementLength, pattern)) {
    memmove(p + replacementLength, p + patternLength, strlen(p + patternLength) + 1);
    memcpy(p, replacement, replacementLength);
    replaced = true;
  }
  return replaced;
}

// The length of the anchor word at the text, 0 when none stands there.
int anchorWordAt(const char *text, uint8_t *flag) {
  for (const AnchorWord &anchor : kAnchorWords)
    if (startsWith(text, anchor.word)) {
      *flag = anchor.flag;
      return (int)strlen(anchor.word);
    }
  return 0;
}

// " NEAR", up to ten digits and a blank; the distance is clamped, a long number never wraps.
int nearOperatorAt(const char *p, int32_t *distance) {
  if (!startsWith(p, kNear.word)) return 0;
  const char *digits = p + strlen(kNear.word);
  int count = 0;
  int64_t value = 0;
  while (digits[count] >= '0' && digits[count] <= '9') {
    if (count < 10) value = value * 10 + (digits[count] - '0');
    count++;
  }
  if (count > 10 || digits[count] != ' ') return 0;
  *distance = count == 0 ? 100 : (int32_t)(value > INT32_MAX ? INT32_MAX : value);
  return 6 + count;
}

struct MaskParser {
  const SearchOptions *options;
  SearchExpr *expr;
  const uint8_t *map;
  bool pathMask;
  bool star;  // "*" separates terms
  bool afterNot;
  char work[kSearchWorkSize];

  bool operatorAt(char *p, Operator *op);
  char *scan(char *p, Operator *op);
  void applyOperatorWord(const OperatorWord &word, char *p, Operator *op);
  void followingAnchor(char *p, Operator *op);
  void storeTerm(char *term, uint8_t type);
  int parse(const char *mask, const char **statusText);
};

void MaskParser::applyOperatorWord(const OperatorWord &word, char *p, Operator *op) {
  if (afterNot && word.afterNotError) {
    op->error = word.afterNotError;
    return;
  }
  op->nextType = pathMask && (word.flags & kOrInPath) ? kTermOr : word.nextType;
  if (word.flags & kSetsNot) afterNot = true;
  if (word.flags & kSetsAlt) expr->usesAlt = 1;
  if ((word.flags & kPlusStar) && p[op->skip] == '*' && p[op->skip + 1] != '*') op->skip++;
}

// An anchor word right behind an operator flags the next term.
void MaskParser::followingAnchor(char *p, Operator *op) {
  uint8_t flag = 0;
  int length = options->anchorWords ? anchorWordAt(p + op->skip, &flag) : 0;
  if (!length) return;
  op->nextType |= flag;
  op->skip += length;
  if (flag == kAnchorWord) star = false;
}

bool MaskParser::operatorAt(char *p, Operator *op) {
  *op = Operator();
  uint8_t flag = 0;
  int32_t distance = 0;
  const OperatorWord *word = nullptr;
  for (const OperatorWord &candidate : kOperatorWords)
    if (startsWith(p, candidate.word)) {
      word = &candidate;
      break;
    }
  if (star && *p == '*') {
    op->skip = 1;
    op->nextType = kTermAnd;
  } else if (word) {
    op->skip = (int)strlen(word->word);
    applyOperatorWord(*word, p, op);
  } else if ((op->skip = nearOperatorAt(p, &distance))) {
    applyOperatorWord(kNear, p, op);
    if (!op->error) expr->nearDistance = distance;
  } else if (p == work && options->anchorWords && (op->skip = anchorWordAt(p, &flag))) {
    op->nextType = kTermAnd | flag;
  } else if (p == work && startsWith(p, kStartNot.word)) {
    op->skip = (int)strlen(kStartNot.word);
    applyOperatorWord(kStartNot, p, op);
  } else {
    return false;
  }
  if (op->error) return true;
  star = options->operatorsOn && flag != kAnchorWord;
  if (!flag) followingAnchor(p, op);
  return true;
}

// The position of the next operator from p on, or the end of the text (skip 0).
char *MaskParser::scan(char *p, Operator *op) {
  *op = Operator();
  if (!options->operatorsOn) return p + strlen(p);
  for (; *p; p++) {
    if (star && p[0] == '*' && p[1] == '*') {
      p++;
      continue;
    }
    if (operatorAt(p, op)) return p;
  }
  return p;
}

// The escapable word behind a backslash at p, when a blank follows it.
const char *escapedWordAt(const char *p) {
  for (const char *word : kEscapableWords) {
    size_t length = strlen(word);
    if (!strncmp(p, word, length) && p[length] == ' ') return word;
  }
  return nullptr;
}

// " \AND ", " \OR ", " \NOT " and " \TAB " lose their backslash; the blank behind one escape
// is the blank in front of the next. The places of escaped TAB words are marked literal.
void removeEscapes(char *text, bool *literalTab) {
  char *out = text;
  for (const char *in = text; *in;) {
    const char *word = in[0] == ' ' && in[1] == '\\' ? escapedWordAt(in + 2) : nullptr;
    if (word) {
      literalTab[out - text] = !strcmp(word, "TAB");
      *out++ = ' ';
      in += 2;
      continue;
    }
    *out++ = *in++;
  }
  *out = 0;
}

// "TAB " at the start and each " TAB " become one TAB character, except where written escaped;
// answers whether any did.
bool convertTabWords(char *text, const bool *literalTab, bool escapedStart) {
  bool converted = false;
  char *out = text;
  const char *in = text;
  if (!escapedStart && startsWith(in, "TAB ")) {
    *out++ = '\t';
    in += 4;
    converted = true;
  }
  while (*in) {
    if (!literalTab[in - text] && startsWith(in, " TAB ")) {
      *out++ = '\t';
      in += 5;
      converted = true;
      continue;
    }
    *out++ = *in++;
  }
  *out = 0;
  return converted;
}

void MaskParser::storeTerm(char *term, uint8_t type) {
  bool escapedStart = false;
  if (options->operatorsOn && term == work && term[0] == '\\' &&
      (startsWith(term + 1, "NOT ") || startsWith(term + 1, "TAB ") || startsWith(term + 1, "LS "))) {
    term++;
    escapedStart = true;
  }
  char *slot = expr->terms[expr->termCount];
  strcopy(slot, term, kSearchTermCopy);
  if (options->operatorsOn) {
    // Escapes go before TAB words, so that an escaped TAB word stays the literal word.
    bool literalTab[kSearchTermSize] = {};
    removeEscapes(slot, literalTab);
    if (convertTabWords(slot, literalTab, escapedStart)) expr->hasTabTerm = 1;
    replaceInPlace(slot, "**", "*");
  }
  mapChars(map, slot);
  expr->termTypes[expr->termCount] = type;
  expr->termCount++;
  expr->typeMask |= 1u << (type & kTermKindBits);
}

int MaskParser::parse(const char *mask, const char **statusText) {
  strcopy(work, mask, sizeof work);
  star = options->operatorsOn;
  afterNot = false;
  char *termStart = work;
  uint8_t termType = kTermAnd;
  while (*termStart) {
    if (expr->termCount >= (uint32_t)kMaxSearchTerms) {
      reportSearchError("too many operators in search expression", termStart);
      return 5;
    }
    Operator op;
    char *at = scan(termStart, &op);
    if (op.error) {
      reportSearchError(op.error, at);
      if (statusText) *statusText = op.error;
      return 5;
    }
    char *next = at + op.skip;
    *at = 0;
    if (*termStart) storeTerm(termStart, termType);
    termStart = next;
    termType = op.nextType;
  }
  return 0;
}

// How the matcher folds a line: through the map, and a TAB into a blank unless a term holds one.
struct LineFolding {
  uint8_t folded[256];
  uint8_t sources[256];  // how many bytes fold into each value (at most 255)
  bool mixedClasses[256];  // bytes of another class fold into the value
};

void describeLineFolding(const SearchExpr *expr, const uint8_t *map, LineFolding *folding) {
  const uint32_t *classes = gCodePageTable.classWords;
  memset(folding, 0, sizeof *folding);
  for (int c = 1; c < 256; c++) {
    uint8_t value = map[c] == '\t' && !expr->hasTabTerm ? ' ' : map[c];
    folding->folded[c] = value;
    if (folding->sources[value] < 255) folding->sources[value]++;
    if (classes[value] != classes[c]) folding->mixedClasses[value] = true;
  }
}

// The class bits that every line holding a term must have. A character of the folded term
// counts only when every byte that the line's folding turns into it shares its class; so ß,
// folded to s, keeps the class of s, and a blank, which a TAB of the line also becomes, none.
uint32_t termClassesOf(const unsigned char *term, const LineFolding &folding) {
  uint32_t mask = 0;
  for (const unsigned char *p = term; *p; p++)
    if (!folding.mixedClasses[*p]) mask |= gCodePageTable.classWords[*p];
  return mask;
}

// The term's character that the fewest line bytes fold into, and those bytes.
void chooseScanCharacter(SearchExpr *expr, int i, const LineFolding &folding) {
  const unsigned char *term = (const unsigned char *)expr->terms[i];
  int best = 0;
  for (int j = 1; term[j]; j++)
    if (folding.sources[term[j]] < folding.sources[term[best]]) best = j;
  expr->scanOffsets[i] = (uint16_t)best;
  if (folding.sources[term[best]] > kMaxScanBytes) {
    expr->scanCounts[i] = kScanFolded;
    return;
  }
  int count = 0;
  for (int c = 1; c < 256; c++)
    if (folding.folded[c] == term[best]) expr->scanBytes[i][count++] = (uint8_t)c;
  expr->scanCounts[i] = (uint8_t)count;
}

void prepareTerms(SearchExpr *expr, const uint8_t *map) {
  LineFolding folding;
  describeLineFolding(expr, map, &folding);
  for (uint32_t i = 0; i < expr->termCount; i++) {
    expr->termClasses[i] = termClassesOf((const unsigned char *)expr->terms[i], folding);
    chooseScanCharacter(expr, (int)i, folding);
  }
}

// The classes of the AND terms in front of the first exclusion: every matching line has them.
uint32_t requiredClasses(const SearchExpr *expr) {
  uint32_t mask = 0;
  for (uint32_t i = 0; i < expr->termCount; i++) {
    uint8_t kind = expr->termTypes[i] & kTermKindBits;
    if (kind == kTermNot) break;
    if (kind == kTermAnd) mask |= expr->termClasses[i];
  }
  return mask;
}

void logTermListing(const SearchExpr *expr) {
  static const char *const kKindWords[] = {"", "AND", "OR", "NOT"};
  char listing[500] = "";
  for (uint32_t i = 0; i < expr->termCount; i++) {
    if ((int)(sizeof listing - strlen(listing)) < 10) break;
    uint8_t type = expr->termTypes[i];
    strcatf(listing, sizeof listing, "%s %s\"%s\" ", type <= kTermNot ? kKindWords[type] : "", "", expr->terms[i]);
  }
  logMessage("[blue] using: %s", listing);
}

}  // namespace

int parseSearchExpr(const SearchOptions *options, const char *mask, bool pathMask, SearchExpr *expr,
                    const uint8_t *map, const char **statusText) {
  expr->hasTabTerm = 0;
  expr->usesAlt = 0;
  expr->termCount = 0;
  expr->typeMask = 0;
  expr->nearDistance = 0;
  memset(expr->terms, 0, sizeof expr->terms);
  memset(expr->termTypes, 0, sizeof expr->termTypes);
  memset(expr->termClasses, 0, sizeof expr->termClasses);
  memset(expr->scanOffsets, 0, sizeof expr->scanOffsets);
  memset(expr->scanCounts, 0, sizeof expr->scanCounts);
  memset(expr->scanBytes, 0, sizeof expr->scanBytes);
  MaskParser parser;
  parser.options = options;
  parser.expr = expr;
  parser.map = map;
  parser.pathMask = pathMask;
  int rc = parser.parse(mask, statusText);
  prepareTerms(expr, map);
  expr->quickFilter = (expr->typeMask & ~((1u << kTermAnd) | (1u << kTermNot))) == 0;
  expr->classMask = expr->quickFilter ? requiredClasses(expr) : 0;
  return rc;
}

int parseMasks(SearchOptions *options, SearchExpr *find, const char *pathMask, SearchExpr *path, bool verbose,
               const char **statusText) {
  const char *findStatus = nullptr, *pathStatus = nullptr;
  buildFoldTable(options->findMap, find->caseSensitive, options->accentSensitive, options->punctSensitive);
  buildFoldTable(options->pathMap, false, options->accentSensitive, options->punctSensitive);
  resetWildcardErrors();
  int rc = parseSearchExpr(options, find->text, false, find, options->findMap, &findStatus);
  memset(path, 0, sizeof *path);
  if (*pathMask) {
    int pathRc = parseSearchExpr(options, pathMask, true, path, options->pathMap, &pathStatus);
    if (pathRc > rc) rc = pathRc;
  }
  if (verbose && gVerbose.trace) logTermListing(find);
  if (statusText) *statusText = findStatus ? findStatus : pathStatus;
  return rc;
}
