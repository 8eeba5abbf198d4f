#pragma once
// The match copy that inflate and explode share: one piece of a match inside the sliding
// window, never past the window's end.
#include <cstdint>
#include <cstring>

// Copies up to the window's end and advances source, w and length. In direct mode the window
// is the entry's own buffer, so a source outside it is a broken stream: answers false then.
// zeroFill gives zeros for a source not yet written (explode's start before any output).
inline bool copyMatchPiece(uint8_t *window, uint32_t windowSize, bool direct, bool zeroFill, uint32_t &source,
                           uint32_t &w, uint32_t &length) {
  if (direct) {
    if (source >= windowSize)
      return false;
  } else {
    source &= windowSize - 1;
  }
  uint32_t piece = windowSize - (source > w ? source : w);
  if (piece > length)
    piece = length;
  length -= piece;
  if (zeroFill && w <= source) {
    memset(window + w, 0, piece);
    w += piece;
    source += piece;
  } else if (w - source >= piece && piece >= 32) {
    // Apart: one block copy; most matches are shorter and cheaper copied in the loop below.
    memcpy(window + w, window + source, piece);
    w += piece;
    source += piece;
  } else {
    do
      window[w++] = window[source++];
    while (--piece);
  }
  return true;
}
