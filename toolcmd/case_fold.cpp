/*
 * Finds byte patterns regardless of case by folding both sides through gCaseFoldTable, which must
 * be filled beforehand. The FoldSearch constructor picks the rarest letter as anchor; find jumps
 * with memchr to either form of it and compares the whole pattern only there. Cached places are
 * reused between calls, so start must not move backward, or matches are missed.
 */
#include "toolcmd/case_fold.h"

#include <cstring>

#include "core/library_startup.h"

void foldTextInPlace(const uint8_t *table, char *text) {
  for (; *text; text++) *text = static_cast<char>(table[static_cast<uint8_t>(*text)]);
}

uint8_t foldChar(uint8_t c) { return gCaseFoldTable[c]; }

namespace {

// Letters from the most to the least frequent in text; other bytes count as rarer still.
const char kLetterFrequency[] = "etaoinshrdlcumwfgypbvkjxqz";

// Blanks rank below every letter, and anything else above. In "the box" the x wins with 23, so the
// anchor is offset 6.
int rarity(uint8_t c) {
  const char *at = c ? strchr(kLetterFrequency, foldChar(c)) : nullptr;
  return at ? static_cast<int>(at - kLetterFrequency) : (c == ' ' ? -1 : 26);
}

}  // namespace

// A folded letter is the fold of itself and of the capital 32 below it.
FoldSearch::FoldSearch(const char *text, int64_t textLength, const char *bufferEnd)
    : pattern(text), length(textLength), end(bufferEnd), anchor(0), bytes{0, 0}, count(0), next{nullptr, nullptr} {
  if (length <= 0) return;
  for (int64_t i = 1; i < length; i++)
    if (rarity(static_cast<uint8_t>(pattern[i])) > rarity(static_cast<uint8_t>(pattern[anchor]))) anchor = i;
  uint8_t folded = foldChar(static_cast<uint8_t>(pattern[anchor]));
  bytes[count++] = folded;
  // For 'x' (120) this adds 'X' (88); a byte without such a partner is searched alone.
  if (folded >= 32 && foldChar(static_cast<uint8_t>(folded - 32)) == folded) bytes[count++] = static_cast<uint8_t>(folded - 32);
}

const char *FoldSearch::find(const char *start) {
  if (length <= 0 || end - start < length) return nullptr;
  const char *last = end - length;
  for (;;) {
    const char *anchorAt = end, *from = start + anchor;
    for (int i = 0; i < count; i++) {
      if (!next[i] || next[i] < from) {
        next[i] = static_cast<const char *>(memchr(from, bytes[i], end - from));
        if (!next[i]) next[i] = end;
      }
      if (next[i] < anchorAt) anchorAt = next[i];
    }
    const char *candidate = anchorAt - anchor;
    // When neither form is left, anchorAt is end. As the anchor is smaller than the length, the
    // candidate then lies beyond last.
    if (candidate > last) return nullptr;
    int64_t i = 0;
    while (i < length && foldChar(static_cast<uint8_t>(candidate[i])) == foldChar(static_cast<uint8_t>(pattern[i]))) i++;
    if (i == length) return candidate;
    start = candidate + 1;
  }
}

const char *findBytesFold(const char *pattern, int64_t patternLength, const char *buffer, int64_t bufferLength) {
  FoldSearch search(pattern, patternLength, buffer + bufferLength);
  return search.find(buffer);
}
