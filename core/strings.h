#pragma once
// Bounded strings and small text helpers of the library.
#include <cstddef>

// Mask marker characters; the browser's Linux mode and the unix markers change them.
extern char gNegationChar;
extern char gRunMarker;
extern bool gColonNegation;

char *strcopy(char *destination, const char *source, int size);
char *strfill(char *buffer, char c, int count, int size);
char *strndup(const char *text, int length);
void trimRight(char *text);
bool startsWith(const char *text, const char *prefix);

// Cursor helpers answer the advanced cursor.
const char *skipUntilChars(const char *cursor, const char *set);
const char *skipChars(const char *cursor, const char *set);
const char *skipToWhite(const char *cursor);
const char *skipWhite(const char *cursor);
inline char *skipUntilChars(char *cursor, const char *set) {
  return const_cast<char *>(skipUntilChars(const_cast<const char *>(cursor), set));
}
inline char *skipChars(char *cursor, const char *set) {
  return const_cast<char *>(skipChars(const_cast<const char *>(cursor), set));
}
inline char *skipToWhite(char *cursor) { return const_cast<char *>(skipToWhite(const_cast<const char *>(cursor))); }
inline char *skipWhite(char *cursor) { return const_cast<char *>(skipWhite(const_cast<const char *>(cursor))); }

const char *findLast(const char *text, const char *pattern);
const char *findLastNoCase(const char *text, const char *pattern);
bool isAllDigits(const char *text);
bool isStarChar(char c);
bool isStarMask(const char *text);
bool isNegationChar(char c);
void setColonNegation();
void useUnixMarkers();
bool matchOption(const char *argument, const char *optionName);
bool isHexDigit(char c);
int parseHexByte(const char *text);
char *padCopy(int count, const char *source, int available, char *destination, int size);
// The character of a slash escape ("\\", "\t", "\q", "\n", "\r") by its letter, or 0.
char slashPatternChar(char c);
int decodeSlashPatterns(char *text, int *length);

// Cuts the text at its first LF, then at its first CR.
void cutLineEnd(char *text);
char *strcatf(char *buffer, int size, const char *format, ...) __attribute__((format(gnu_printf, 3, 4)));
void changeCase(char *text, int mode);
