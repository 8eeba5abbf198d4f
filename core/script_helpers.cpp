/*
 * Splits script text into tokens and fills numbered parameters into it. The two scanning functions
 * share the caller's cursor and last character, so their calls alternate: skip blanks, then pass
 * one token, each starting where the other stopped. Substitution works on a stack copy and moves
 * the cursor only once the result is stored in the string table.
 */
#include "core/script_helpers.h"

#include <cstdio>
#include <cstring>

#include "core/options.h"
#include "core/printers.h"
#include "core/strings.h"
#include "core/tables.h"

static const int kScriptBufferSize = 4096;

void skipScriptBlanks(char **cursor, char *lastChar, bool *passedLineEnd) {
  *passedLineEnd = false;
  char *p = *cursor;
  for (;; p++) {
    char c = *p;
    if (c == '\n') *passedLineEnd = true;
    // A '#' counts as blank only while *lastChar is a LF, so the caller's initial value decides
    // about one at the very start. The terminating zero is no blank and ends the loop.
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && !(c == '#' && *lastChar == '\n')) break;
    *lastChar = c;
  }
  *cursor = p;
}

void scanScriptToken(char **cursor, char *lastChar) {
  char *p = *cursor;
  bool quoted = false;
  for (; *p; p++) {
    // The token's first character is tested by position, as p[-1] could lie before the text.
    if (*p == '"' && (p == *cursor || p[-1] != '\\')) quoted = !quoted;
    if (!quoted && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) break;
    *lastChar = *p;
  }
  *cursor = p;
}

// Replaces every occurrence of the placeholder in the text, within the buffer's size.
static bool replaceAll(char *text, int size, const char *placeholder, const char *value) {
  bool replaced = false;
  int placeholderLength = static_cast<int>(strlen(placeholder));
  int valueLength = static_cast<int>(strlen(value));
  for (char *hit = strstr(text, placeholder); hit; hit = strstr(hit, placeholder)) {
    int tail = static_cast<int>(strlen(hit + placeholderLength));
    // With size 4096 and a hit at offset 4090, room is 5: an 8-character value is cut to 5, no
    // tail is kept and the zero lands on the last byte, 4095.
    int room = size - 1 - static_cast<int>(hit - text);
    int kept = valueLength < room ? valueLength : room;
    int movedTail = tail < room - kept ? tail : room - kept;
    memmove(hit + kept, hit + placeholderLength, movedTail);
    memcpy(hit, value, kept);
    hit[kept + movedTail] = 0;
    // Going on behind the value keeps a value that contains its own placeholder from being
    // replaced without end.
    hit += kept;
    replaced = true;
  }
  return replaced;
}

int substituteScriptParams(char **cursor, StringTable *table, char **parameters, int first, int count) {
  const char *source = *cursor;
  int length = static_cast<int>(strlen(source));
  if (source[0] == '"') {
    if (length < 2 || source[length - 1] != '"') return 9;
    source++;
    length -= 2;
  }
  char work[kScriptBufferSize];
  int used = 0;
  for (int i = 0; i < length && used < kScriptBufferSize - 1; i++) {
    if (source[i] == '\\' && i + 1 < length && source[i + 1] == '"') i++;
    work[used++] = source[i];
  }
  work[used] = 0;
  bool replaced = false;
  for (int i = 1; i <= 9; i++) {
    // Placeholders beyond count become empty text.
    const char *value = i - 1 < count ? parameters[first + i - 1] : "";
    char placeholder[40];
    if (gOptions.scriptParamPrefix[0]) {
      snprintf(placeholder, sizeof placeholder, "%.20s%d", gOptions.scriptParamPrefix, i);
      replaced |= replaceAll(work, sizeof work, placeholder, value);
    } else {
      snprintf(placeholder, sizeof placeholder, "$%d", i);
      replaced |= replaceAll(work, sizeof work, placeholder, value);
      snprintf(placeholder, sizeof placeholder, "%%%d", i);
      replaced |= replaceAll(work, sizeof work, placeholder, value);
    }
  }
  if (!replaced) return 0;
  if (!work[0]) return 1;
  char *stored = nullptr;
  if (table->insert(work, -1, &stored)) return printError("outofmem") + 9;
  if (!stored) return printError("internal #2310271958") + 9;
  *cursor = stored;
  return 0;
}
