/*
 * Holds the default syntax colours and the text steps used when language blocks are read. A block
 * is stepped over without making a record, so languageForText answers null for every text.
 */
#include "view/syntax_languages.h"

#include <cstring>

#include "app/message_log.h"

const SyntaxColorRow gSyntaxColorTable[kSyntaxColors] = {
    {"shl-keys1", 1, 0x0000D0},   {"shl-keys2", 2, 0x0000D0},   {"shl-keys3", 3, 0x0000D0},
    {"shl-keys4", 4, 0x0000D0},   {"shl-keys5", 5, 0x0000D0},   {"shl-keys6", 6, 0xF06000},
    {"shl-remarks", 7, 0x008060}, {"shl-strings", 8, 0x707070}, {"group-match", 9, 0xCCFFCC},
    {"group-miss", 10, 0xFFCCCC}};

void LanguageTable::init() { memset(static_cast<void *>(this), 0, sizeof *this); }

// No language records are made until the configured colouring reads the blocks.
void LanguageTable::clear() { init(); }

// The cursor ends on the terminating zero, so a second call on the same cut text finds no tag and
// returns 1.
int parseLanguageBlock(LanguageTable *, char **cursor, const char **errorPosition) {
  char *start = strstr(*cursor, "<Language");
  if (!start) {
    *errorPosition = *cursor;
    return 1;
  }
  *cursor = start + strlen(start);
  return 0;
}

// No language records exist until the configured colouring is built.
Language *languageForText(TextBlock *) { return nullptr; }

// With length 10 and size 8, seven characters are copied, destination[7] becomes zero and the
// result is 3.
int copyBounded(const char *source, int length, char *destination, int size) {
  int n = length < size - 1 ? length : size - 1;
  memcpy(destination, source, n);
  destination[n] = 0;
  return length > size - 1 ? 3 : 0;
}

void logTextSnippet(const char *text, const char *prefix) {
  char snippet[81];
  int n = 0;
  for (const char *p = text; *p && n < 80; p++) {
    char c = (*p == '\t' || *p == '\r' || *p == '\n') ? ' ' : *p;
    // A run of white space keeps its first blank, also at the very start, where n is 0.
    if (c == ' ' && n && snippet[n - 1] == ' ') continue;
    snippet[n++] = c;
  }
  snippet[n] = 0;
  logMessage("%s%.40s", prefix, snippet);
}
