/*
 * Matches names against wildcard patterns by walking pattern and name together, stepping with
 * CharNextA so that a double-byte character counts as one. A '*' tries the rest of the pattern at
 * each later position by recursion, and a three-way result lets a hopeless search end early. The
 * outer functions reduce that result to yes or no, or tell whether a text holds an unescaped
 * wildcard.
 */
#include "archive/zip_match.h"

#include <windows.h>

#include <cctype>

static unsigned fold(unsigned char c, int caseInsensitive) {
  return caseInsensitive ? (unsigned)toupper(c) : c;
}

// Length of the (possibly multi-byte) character at p.
static int charLength(const char *p) {
  // CharNextA stays put at the terminating zero; answering 1 then keeps a caller moving.
  const char *next = CharNextA(p);
  return next > p ? (int)(next - p) : 1;
}

static bool sameChar(const char *a, const char *b, int length, int caseInsensitive) {
  for (int i = 0; i < length; i++)
    if (fold((unsigned char)a[i], caseInsensitive) != fold((unsigned char)b[i], caseInsensitive))
      return false;
  return true;
}

// Matches one bracket expression at `pattern` (after '[') against the name character c;
// the pattern position after ']' through `rest`, or null when the expression is not closed.
static bool bracketMatch(const char *pattern, unsigned c, int caseInsensitive, const char **rest) {
  bool negated = *pattern == '!' || *pattern == '^';
  if (negated)
    pattern++;
  bool hit = false;
  unsigned previous = 0;
  for (; *pattern && *pattern != ']'; pattern++) {
    if (*pattern == '\\' && pattern[1])
      pattern++;
    unsigned p = fold((unsigned char)*pattern, caseInsensitive);
    // `previous` is 0 at the start and right after a range, so a '-' there stands for itself, as
    // does one before ']'. In "[a-c-e]" the range a to c is used up, and the second '-' and the
    // 'e' are plain characters.
    if (*pattern == '-' && previous && pattern[1] && pattern[1] != ']') {
      const char *high = pattern + 1;
      if (*high == '\\' && high[1])
        high++;
      unsigned top = fold((unsigned char)*high, caseInsensitive);
      if (c >= previous && c <= top)
        hit = true;
      pattern = high;
      previous = 0;
      continue;
    }
    if (c == p)
      hit = true;
    previous = p;
  }
  if (*pattern != ']') {
    *rest = nullptr;
    return false;
  }
  *rest = pattern + 1;
  return hit != negated;
}

int zipWildMatch(const char *pattern, const char *name, int caseInsensitive) {
  for (; *pattern; ) {
    switch (*pattern) {
    case '*':
      if (!*++pattern)
        return 1;
      for (; *name; name += charLength(name)) {
        int result = zipWildMatch(pattern, name, caseInsensitive);
        if (result)
          return result;
      }
      // 2 means the name ran out while a '*' still looked for the rest of the pattern. An outer
      // '*' passes it straight up, since a later start leaves even less name: "*a*b" on "axa"
      // gives up after the outer star's first try.
      return 2;
    case '?':
      if (!*name)
        return 0;
      pattern++;
      name += charLength(name);
      continue;
    case '[': {
      if (!*name)
        return 0;
      const char *rest;
      bool hit = bracketMatch(pattern + 1, fold((unsigned char)*name, caseInsensitive),
                              caseInsensitive, &rest);
      if (!rest || !hit)
        return 0;
      pattern = rest;
      name += charLength(name);
      continue;
    }
    case '\\':
      if (!*++pattern)
        return 0;
      [[fallthrough]];
    default: {
      int length = charLength(pattern);
      if (!*name || !sameChar(pattern, name, length, caseInsensitive))
        return 0;
      pattern += length;
      name += length;
    }
    }
  }
  return *name == 0;
}

int zipMatchName(const char *name, const char *pattern, int caseInsensitive) {
  // 2 is a failure as well, so the result is compared with 1 and not tested for being nonzero.
  return zipWildMatch(pattern, name, caseInsensitive) == 1;
}

int zipIsWild(const char *text) {
  for (; *text; text++) {
    if (*text == '\\') {
      if (!*++text)
        return 0;
    } else if (*text == '?' || *text == '*' || *text == '[') {
      return 1;
    }
  }
  return 0;
}
