#pragma once
// Case-folded byte search of the replace commands, through the library's case-fold table.
#include <cstdint>

void foldTextInPlace(const uint8_t *table, char *text);
uint8_t foldChar(uint8_t c);

// One pattern searched case-folded through one buffer, from place to place onward. It looks
// for the pattern's rarest letter (by the letter frequencies of text) first, and remembers the
// next places of that letter's two forms, so that searching on after each hit stays linear
// in the buffer. The bytes ahead of the search must not change meanwhile.
struct FoldSearch {
  const char *pattern;
  int64_t length;
  const char *end;  // the end of the buffer
  int64_t anchor;   // the offset in the pattern of the byte looked for first
  uint8_t bytes[2];
  int count;
  const char *next[2];  // the next place of each byte, end when none; null until searched

  FoldSearch(const char *pattern, int64_t length, const char *end);
  // The first match at or after start, or null.
  const char *find(const char *start);
};

// The first place where the pattern matches after folding both sides, or null.
const char *findBytesFold(const char *pattern, int64_t patternLength, const char *buffer, int64_t bufferLength);
