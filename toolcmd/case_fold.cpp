#include "toolcmd/case_fold.h"

#include "core/library_startup.h"

void foldTextInPlace(const uint8_t *table, char *text) {
  for (; *text; text++) *text = static_cast<char>(table[static_cast<uint8_t>(*text)]);
}

uint8_t foldChar(uint8_t c) { return gCaseFoldTable[c]; }

const char *findBytesFold(const char *pattern, int64_t patternLength, const char *buffer, int64_t bufferLength) {
  if (patternLength <= 0 || patternLength > bufferLength) return nullptr;
  const char *last = buffer + (bufferLength - patternLength);
  uint8_t first = foldChar(static_cast<uint8_t>(pattern[0]));
  for (const char *start = buffer; start <= last; start++) {
    if (foldChar(static_cast<uint8_t>(*start)) != first) continue;
    int64_t i = 1;
    while (i < patternLength &&
           foldChar(static_cast<uint8_t>(start[i])) == foldChar(static_cast<uint8_t>(pattern[i])))
      i++;
    if (i == patternLength) return start;
  }
  return nullptr;
}
