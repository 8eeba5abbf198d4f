/*
 * Decodes an imploded entry from the engine's input into its window and flushes the window as it
 * fills. explodeEntry picks the window, reads two or three code length lists, turns them into
 * lookup tables and hands these to one decoding loop. That loop takes a flag bit per item, then
 * either a literal or a distance and length that copy earlier output. Errors come back as nonzero
 * results, and the tables are freed on each path.
 */
#include "archive/explode.h"

#include <cstring>

#include "archive/engine_input.h"
#include "archive/engine_output.h"
#include "archive/inflate.h"
#include "archive/window_copy.h"

// With a literal tree the shortest match is 3 bytes, without one it is 2; the second table serves
// that case.
static const uint16_t kLengthBase3[64] = {
    3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
    25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46,
    47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66};
static const uint16_t kLengthBase2[64] = {
    2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
    24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45,
    46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65};
// Only the last length symbol takes an extra byte: with three trees it spans 66 to 66 + 255 = 321.
static const uint8_t kLengthExtra[64] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                         0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                         0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                         0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8};
static const uint8_t kNoExtra[64] = {0};

// A distance symbol gives the upper part of the distance and the raw low bits fill the step
// between bases. The largest are 1 + 64 * 63 + 63 = 4096 and 1 + 128 * 63 + 127 = 8192.
struct DistanceBases {
  uint16_t base4k[64];
  uint16_t base8k[64];
  constexpr DistanceBases() : base4k(), base8k() {
    for (int i = 0; i < 64; i++) {
      base4k[i] = (uint16_t)(1 + 64 * i);
      base8k[i] = (uint16_t)(1 + 128 * i);
    }
  }
};
static constexpr DistanceBases kDistanceBases{};

// Entry n keeps the low n bits.
static const uint32_t kMask[17] = {0,     1,     3,     7,     15,     31,    63,
                                   127,   255,   511,   1023,  2047,   4095,  8191,
                                   16383, 32767, 65535};

// Bit input without an end check: past the entry's data every fetch adds the end marker,
// whose bits are all ones; the final size check tells how far the stream overran.
#define NEED_BITS(n)                                                                         \
  while (k < (int)(n)) {                                                                     \
    b |= (uint32_t)zipNextByte(state) << k;                                                  \
    k += 8;                                                                                  \
  }
// The bits must have been fetched by NEED_BITS first, or the count k would go negative.
#define DUMP_BITS(n)                                                                         \
  do {                                                                                       \
    b >>= (n);                                                                               \
    k -= (n);                                                                                \
  } while (0)
// The trees are stored for inverted bits: the lookup complements the input.
#define DECODE(table, rootBits)                                                                  \
  do {                                                                                       \
    NEED_BITS(rootBits);                                                                     \
    t = (table) + (~b & kMask[rootBits]);                                                    \
    while (t->op > 32) {                                                                     \
      if (t->op == 99)                                                                       \
        return 1;                                                                            \
      unsigned more_ = t->op - 32u;                                                          \
      DUMP_BITS(t->bits);                                                                    \
      NEED_BITS(more_);                                                                      \
      t = t->sub + (~b & kMask[more_]);                                                      \
    }                                                                                        \
    DUMP_BITS(t->bits);                                                                      \
  } while (0)

// Expands run-length pairs into code lengths. The first byte holds the number of pairs less one;
// in each pair the low four bits hold the length less one and the high four the repeat less one,
// so 0x13 means length 4 twice. The lengths must fill the expected count exactly, otherwise the
// result is 4.
int readImplodeTree(UnzipState *state, uint8_t *lengths, int expected) {
  int pairs = zipNextByte(state) + 1;
  int filled = 0;
  for (; pairs > 0; pairs--) {
    int byte = zipNextByte(state) & 0xFF;
    int length = (byte & 0x0F) + 1;
    int repeat = (byte >> 4) + 1;
    // Checked before the run is written, so that the caller's array cannot be overrun.
    if (filled + repeat > expected)
      return 4;
    while (repeat--)
      lengths[filled++] = (uint8_t)length;
  }
  return filled == expected ? 0 : 4;
}

// The shared decoding loop; `litTable` null means literals are sent as plain bytes.
static int explodeRun(UnzipState *state, const HuffEntry *litTable, const HuffEntry *lenTable,
                      const HuffEntry *distTable, int litBits, int lenBits, int distBits,
                      int lowBits) {
  uint32_t b = 0;
  int k = 0;
  uint32_t w = 0;
  // Stays true until the window has been flushed once; copyMatchPiece needs it to tell whether the
  // part ahead of w already holds earlier output.
  bool unflushed = true;
  uint8_t *const window = state->window;
  const uint32_t windowSize = state->windowSize;
  // The window may be the memory target itself, which copyMatchPiece has to know when it copies.
  const bool direct = window == state->memBuffer;
  uint32_t remaining = state->localHeader.uncompressedSize;
  const HuffEntry *t;

  while (remaining > 0) {
    // The bit fetch pads past the end of the data: a stream that ran out is broken, not long.
    if (state->csize < -8)
      return 1;
    NEED_BITS(1);
    int literal = b & 1;
    DUMP_BITS(1);
    if (literal) {
      if (litTable) {
        DECODE(litTable, litBits);
        window[w++] = (uint8_t)t->value;
      } else {
        NEED_BITS(8);
        window[w++] = (uint8_t)b;
        DUMP_BITS(8);
      }
      remaining--;
      if (w == windowSize) {
        int result = zipFlushOutput(state, window, w, 0);
        if (result)
          return result;
        w = 0;
        unflushed = false;
      }
      continue;
    }
    NEED_BITS(lowBits);
    uint32_t distance = b & kMask[lowBits];
    DUMP_BITS(lowBits);
    DECODE(distTable, distBits);
    // Low bits 5 and symbol base 65 make a distance of 70, so at w = 100 the copy starts at 30. If
    // the match reaches back before the window start, the unsigned value wraps and copyMatchPiece
    // gets it in that form.
    uint32_t source = w - distance - t->value;
    DECODE(lenTable, lenBits);
    uint32_t length = t->value;
    // A nonzero op marks the length symbol that is followed by an extra byte; 10 after base 66
    // makes 76.
    if (t->op) {
      NEED_BITS(8);
      length += b & 0xFF;
      DUMP_BITS(8);
    }
    // A match longer than what is left sets the count to zero, as an unsigned subtraction would
    // wrap and keep the loop running.
    remaining = remaining > length ? remaining - length : 0;
    // A match can cross the window end, so it is copied in pieces, with a flush and a return to
    // position 0 whenever the window fills. The loop relies on copyMatchPiece to move source, w
    // and length.
    do {
      if (!copyMatchPiece(window, windowSize, direct, unflushed, source, w, length))
        return 1;
      if (w == windowSize) {
        int result = zipFlushOutput(state, window, w, 0);
        if (result)
          return result;
        w = 0;
        unflushed = false;
      }
    } while (length);
  }
  int result = zipFlushOutput(state, window, w, 0);
  if (result)
    return result;
  // Counts input left unread, including whole bytes that were fetched into the bit buffer but not
  // used. Anything but zero gives 5 and records the real size: with 1000 compressed bytes and 3
  // left over, 997; a negative count means the stream overran.
  int32_t unused = state->csize + state->inCount + (k >> 3);
  if (unused != 0) {
    state->usedCsize = (int32_t)state->localHeader.compressedSize - unused;
    return 5;
  }
  return 0;
}

int explodeLiterals(UnzipState *state, const HuffEntry *litTable, const HuffEntry *lenTable,
                    const HuffEntry *distTable, int litBits, int lenBits, int distBits,
                    int lowBits) {
  return explodeRun(state, litTable, lenTable, distTable, litBits, lenBits, distBits, lowBits);
}

// The null literal table selects plain 8-bit literals, so the literal bit count of 0 is not used.
int explodeNoLiterals(UnzipState *state, const HuffEntry *lenTable, const HuffEntry *distTable,
                      int lenBits, int distBits, int lowBits) {
  return explodeRun(state, nullptr, lenTable, distTable, 0, lenBits, distBits, lowBits);
}

// Reads one tree description and builds its table; 0, or the error result.
static int readTree(UnzipState *state, int count, int simpleCount, const uint16_t *bases,
                    const uint8_t *extra, HuffEntry **table, int *bits) {
  // Sized for the literal tree, the largest; the other two fill 64 places.
  uint8_t lengths[256];
  int result = readImplodeTree(state, lengths, count);
  if (result)
    return result;
  result = buildHuffmanTable(state, lengths, count, simpleCount, bases, extra, table, bits);
  if (result) {
    // Whatever a failed build left is freed here and the pointer cleared, so that explodeEntry
    // does not free it again.
    freeHuffmanTable(*table);
    *table = nullptr;
  }
  return result;
}

int explodeEntry(UnzipState *state) {
  chooseWindow(state);
  state->usedCsize = 0;
  // Flag bit 1 selects the 8 KB dictionary and flag bit 2 the extra literal tree.
  bool bigDictionary = state->localHeader.flags & 2;
  bool threeTrees = state->localHeader.flags & 4;
  // These are starting lookup widths; they go to the table builder by pointer, and decoding uses
  // the values it leaves. Distances get a wider lookup when more than 200000 bytes of input
  // remain.
  int litBits = 9;
  int lenBits = 7;
  int distBits = state->csize + state->inCount > 200000 ? 8 : 7;
  HuffEntry *litTable = nullptr;
  HuffEntry *lenTable = nullptr;
  HuffEntry *distTable = nullptr;
  int result = 0;
  // The trees follow one another in the input as literal, length and distance, so this order is
  // fixed and each is read only if the one before succeeded.
  if (threeTrees)
    result = readTree(state, 256, 256, nullptr, nullptr, &litTable, &litBits);
  if (!result)
    result = readTree(state, 64, 0, threeTrees ? kLengthBase3 : kLengthBase2, kLengthExtra,
                      &lenTable, &lenBits);
  if (!result)
    result = readTree(state, 64, 0,
                      bigDictionary ? kDistanceBases.base8k : kDistanceBases.base4k, kNoExtra,
                      &distTable, &distBits);
  if (!result) {
    // Must agree with the distance bases: a step of 128 needs 7 raw bits, a step of 64 needs 6.
    int lowBits = bigDictionary ? 7 : 6;
    result = threeTrees ? explodeLiterals(state, litTable, lenTable, distTable, litBits,
                                          lenBits, distBits, lowBits)
                        : explodeNoLiterals(state, lenTable, distTable, lenBits, distBits,
                                            lowBits);
  }
  freeHuffmanTable(litTable);
  freeHuffmanTable(lenTable);
  freeHuffmanTable(distTable);
  return result;
}
