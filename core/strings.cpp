/*
 * Supplies bounded copies, cursor scans, searches from the end and an in-place decoder for slash
 * escapes. Option matching ties them to shared state, since matchOption can switch on
 * gOptions.slashPatterns or change the marker globals as a side effect. decodeSlashPatterns reads
 * that switch later, so options have to be matched before text is decoded.
 */
#include "core/strings.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/options.h"
#include "core/printers.h"

char gNegationChar = '!';
char gRunMarker = '$';
bool gColonNegation = false;

// Size counts the terminator, so size 4 turns "abcdef" into "abc". Bytes past the terminator keep
// their old content.
char *strcopy(char *destination, const char *source, int size) {
  if (size <= 0) return destination;
  int n = 0;
  while (n < size - 1 && source[n]) n++;
  memcpy(destination, source, n);
  destination[n] = 0;
  return destination;
}

// Count includes the terminator: count 5 in a large enough buffer writes four characters and the
// zero.
char *strfill(char *buffer, char c, int count, int size) {
  if (size <= 0) return buffer;
  int n = (count < size ? count : size) - 1;
  if (n < 0) n = 0;
  memset(buffer, c, n);
  buffer[n] = 0;
  return buffer;
}

char *strndup(const char *text, int length) {
  if (length < 0) length = 0;
  char *copy = static_cast<char *>(malloc(static_cast<size_t>(length) + 2));
  if (!copy) return nullptr;
  memcpy(copy, text, length);
  copy[length] = 0;
  return copy;
}

void trimRight(char *text) {
  int n = static_cast<int>(strlen(text));
  while (n > 0 && text[n - 1] == ' ') n--;
  text[n] = 0;
}

bool startsWith(const char *text, const char *prefix) {
  return strncmp(text, prefix, strlen(prefix)) == 0;
}

const char *skipUntilChars(const char *cursor, const char *set) {
  return cursor + strcspn(cursor, set);
}

const char *skipChars(const char *cursor, const char *set) {
  return cursor + strspn(cursor, set);
}

static const char kWhite[] = " \t\r\n";

const char *skipToWhite(const char *cursor) { return skipUntilChars(cursor, kWhite); }

const char *skipWhite(const char *cursor) { return skipChars(cursor, kWhite); }

// Walks back from the last position where the pattern still fits, so the first match is the
// rightmost; an empty pattern matches at the terminator. The start is tested before p is lowered,
// which keeps p inside the text.
static const char *findLastWith(const char *text, const char *pattern,
                                int (*compare)(const char *, const char *, size_t)) {
  if (!text || !pattern) return nullptr;
  size_t textLength = strlen(text), patternLength = strlen(pattern);
  if (patternLength > textLength) return nullptr;
  for (const char *p = text + (textLength - patternLength);; p--) {
    if (compare(p, pattern, patternLength) == 0) return p;
    if (p == text) return nullptr;
  }
}

const char *findLast(const char *text, const char *pattern) { return findLastWith(text, pattern, strncmp); }

const char *findLastNoCase(const char *text, const char *pattern) {
  return findLastWith(text, pattern, _strnicmp);
}

// An empty text passes too.
bool isAllDigits(const char *text) {
  for (; *text; text++)
    if (*text < '0' || *text > '9') return false;
  return true;
}

bool isStarChar(char c) { return c == '*'; }

bool isStarMask(const char *text) { return text[0] == '*' && text[1] == 0; }

bool isNegationChar(char c) { return c == gNegationChar || (c == ':' && gColonNegation); }

void setColonNegation() { gColonNegation = true; }

void useUnixMarkers() {
  gNegationChar = ':';
  gRunMarker = '#';
}

// Tests whether the argument begins with the two-letter prefix and then the option name
// without its dash.
static bool matchesPrefixed(const char *argument, const char *prefix, const char *bareName) {
  return startsWith(argument, prefix) && startsWith(argument + 2, bareName);
}

// Matching is by prefix, so a longer argument passes too. For "-text", the spellings "-texts" and
// "-stext" also turn on slash patterns, and "-utext" switches the markers. The plain name is tried
// first, so an option that itself begins with "-s" or "-u" is not taken for a prefixed one.
bool matchOption(const char *argument, const char *optionName) {
  size_t nameLength = strlen(optionName);
  if (optionName[0] != '-' || nameLength >= 91) return false;
  if (startsWith(argument, optionName)) {
    if (argument[nameLength] == 's') gOptions.slashPatterns = 1;
    return true;
  }
  if (matchesPrefixed(argument, "-s", optionName + 1)) {
    gOptions.slashPatterns = 1;
    return true;
  }
  if (matchesPrefixed(argument, "-u", optionName + 1)) {
    useUnixMarkers();
    return true;
  }
  return false;
}

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

static int hexValue(char c) {
  if (c <= '9') return c - '0';
  // Setting bit 0x20 folds upper case to lower: 'F' becomes 'f' and gives 15.
  return (c | 0x20) - 'a' + 10;
}

int parseHexByte(const char *text) {
  if (!isHexDigit(text[0]) || !isHexDigit(text[1])) return -1;
  return hexValue(text[0]) * 16 + hexValue(text[1]);
}

// Count 5 with "ab" gives "ab" and three blanks, if size allows. Available bounds the read, so
// source needs no terminator.
char *padCopy(int count, const char *source, int available, char *destination, int size) {
  if (size <= 0) return destination;
  if (count > size - 1) count = size - 1;
  int n = 0;
  for (; n < count && n < available && source[n]; n++) destination[n] = source[n];
  for (; n < count; n++) destination[n] = ' ';
  destination[n < 0 ? 0 : n] = 0;
  return destination;
}

char slashPatternChar(char c) {
  switch (c) {
    case '\\': return '\\';
    case 't': return '\t';
    case 'q': return '"';
    case 'n': return '\n';
    case 'r': return '\r';
    default: return 0;
  }
}

// Decoding in place works because out never passes in: no escape grows. The four characters a\tb
// become three, and *length goes from 4 to 3. On an error *length stays as it was, though the
// front of text may already be decoded.
int decodeSlashPatterns(char *text, int *length) {
  if (!gOptions.slashPatterns) return 0;
  int in = 0, out = 0, n = *length;
  char excerpt[20];
  while (in < n) {
    char c = text[in];
    if (c != '\\' || in + 1 >= n) {
      text[out++] = text[in++];
      continue;
    }
    char next = text[in + 1];
    if (next == 'x') {
      int value = in + 3 < n ? parseHexByte(text + in + 2) : -1;
      if (value < 0) {
        padCopy(16, text + in, n - in, excerpt, sizeof excerpt);
        return printError("wrong hex slash pattern: %.4s   (use \\%.4s instead?)\n", excerpt, excerpt) + kReported;
      }
      text[out++] = static_cast<char>(value);
      in += 4;
    } else if (char decoded = slashPatternChar(next)) {
      text[out++] = decoded;
      in += 2;
    } else if (gOptions.slashPatterns >= 2) {
      padCopy(16, text + in, n - in, excerpt, sizeof excerpt);
      return printError("undefined slash pattern: %.2s   (use \\%.2s instead)\n", excerpt, excerpt) + kReported;
    } else {
      // Below level 2 an unknown escape such as "\d" stays as written, backslash included.
      text[out++] = text[in++];
      text[out++] = text[in++];
    }
  }
  if (out < n) text[out] = 0;
  *length = out;
  return kOk;
}

void cutLineEnd(char *text) {
  char *end = strchr(text, '\n');
  if (end) *end = 0;
  end = strchr(text, '\r');
  if (end) *end = 0;
}

// The formatted part is cut at 4096 characters. A size of zero or below counts as 4096, so the
// buffer must then be that large.
char *strcatf(char *buffer, int size, const char *format, ...) {
  char formatted[4097];
  va_list args;
  va_start(args, format);
  vsnprintf(formatted, sizeof formatted, format, args);
  va_end(args);
  if (size <= 0) size = 4096;
  int used = static_cast<int>(strnlen(buffer, size - 1));
  strcopy(buffer + used, formatted, size - used);
  return buffer;
}

void changeCase(char *text, int mode) {
  if (mode != 1 && mode != 2) return;
  for (; *text; text++) {
    // toupper and tolower are undefined for most negative values, which a plain char above 127 can
    // be.
    unsigned char c = static_cast<unsigned char>(*text);
    *text = static_cast<char>(mode == 1 ? toupper(c) : tolower(c));
  }
}
