// The search operators in a shown mask text, marked in its attribute cells so the mask
// lines show which words act as operators.
#include <cstring>

#include "core/strings.h"
#include "view/status_lines.h"

static const char *const kInfixOperators[] = {" AND ", " OR ", " NOT ", " TAB "};

static void markRange(char *attributes, int at, int length, char code, int n) {
  if (at + length <= n) memset(attributes + at, code, length);
}

// Every occurrence of the operator, and of its escaped form (a backslash before its word),
// from the left, each search going on behind the previous occurrence.
static void markInfixOperator(const char *mask, char *attributes, int n, const char *op) {
  int length = (int)strlen(op);
  for (const char *p = strstr(mask, op); p; p = strstr(p + length, op)) markRange(attributes, (int)(p - mask), length, '1', n);
  char escaped[8] = " \\";
  strcat(escaped, op + 1);
  for (const char *p = strstr(mask, escaped); p; p = strstr(p + length + 1, escaped))
    markRange(attributes, (int)(p - mask), 2, 'g', n);
}

void highlightSearchOperators(const char *mask, char *attributes, int n) {
  if (startsWith(mask, "NOT ") || startsWith(mask, "TAB "))
    markRange(attributes, 0, 4, '1', n);
  else if (mask[0] == '\\' && (startsWith(mask + 1, "NOT ") || startsWith(mask + 1, "TAB ")) && n > 0)
    attributes[0] = 'g';
  for (const char *op : kInfixOperators) markInfixOperator(mask, attributes, n, op);
  for (int i = 0; i < n && mask[i]; i++) {
    if (mask[i] != '*') continue;
    if (mask[i + 1] == '*') {
      attributes[i++] = 'g';
    } else {
      attributes[i] = '1';
    }
  }
}

bool maskUsesOperators(const char *text) {
  if (startsWith(text, "NOT ") || startsWith(text, "TAB ") || startsWith(text, "LS ")) return true;
  for (const char *op : kInfixOperators)
    if (strstr(text, op)) return true;
  return strchr(text, '*') != nullptr;
}
