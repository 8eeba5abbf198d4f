#pragma once
// Case-folded byte search of the replace commands, through the library's case-fold table.
#include <cstdint>

void foldTextInPlace(const uint8_t *table, char *text);
uint8_t foldChar(uint8_t c);
// The first place where the pattern matches after folding both sides, or null.
const char *findBytesFold(const char *pattern, int64_t patternLength, const char *buffer, int64_t bufferLength);
