#include "archive/inflate.h"

#include <cstdlib>
#include <cstring>

#include "archive/engine_input.h"
#include "archive/engine_output.h"
#include "archive/extra_field.h"
#include "archive/window_copy.h"
#include "core/byte_order.h"

static const uint16_t kLengthBase[2][31] = {
    {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27, 31,
     35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258, 0,  0},
    {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19, 23, 27, 31,
     35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 3,  0,  0}};
static const uint8_t kLengthExtra[2][31] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0, 99, 99},
    {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 16, 99, 99}};
static const uint16_t kDistBase[32] = {
    1,    2,    3,    4,    5,    7,     9,     13,    17,    25,   33,
    49,   65,   97,   129,  193,  257,   385,   513,   769,   1025, 1537,
    2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
static const uint8_t kDistExtra[2][32] = {
    {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 99, 99},
    {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14}};
static const uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5,
                                             11, 4, 12, 3, 13, 2, 14, 1, 15};
static const uint32_t kMask[17] = {0,     1,     3,     7,     15,     31,    63,
                                   127,   255,   511,   1023,  2047,   4095,  8191,
                                   16383, 32767, 65535};

enum { kMaxCodeBits = 16, kMaxCodes = 288, kOpEnd = 31, kOpLiteral = 32, kOpInvalid = 99 };

// Bit input, least significant bit first. At the end of the data the missing high bits
// read as 0; a code that consumed bits beyond the end leaves `k` negative, and the next
// request fails.
#define NEED_BITS(n)                                                                         \
  while (k < (int)(n)) {                                                                     \
    int c_ = zipNextByte(state);                                                             \
    if (c_ < 0) {                                                                            \
      if (k < 0)                                                                             \
        return 1;                                                                            \
      break;                                                                                 \
    }                                                                                        \
    b |= (uint32_t)c_ << k;                                                                  \
    k += 8;                                                                                  \
  }
#define DUMP_BITS(n)                                                                         \
  do {                                                                                       \
    b >>= (n);                                                                               \
    k -= (n);                                                                                \
  } while (0)

void chooseWindow(UnzipState *state) {
  // An empty entry buffer cannot serve as window: its data would land outside it.
  if (state->memoryExtract && state->extractWindow) {
    state->window = state->extractWindow;
    state->windowSize = kSlideSize;
  } else if (state->directWindow && state->memoryOutput && !state->options.testOnly &&
             !state->memoryExtract && state->memBuffer && state->memSize) {
    state->window = state->memBuffer;
    state->windowSize = state->memSize;
  } else {
    state->window = state->slide;
    state->windowSize = kSlideSize;
  }
  state->windowPos = 0;
  state->bitBuffer = 0;
  state->bitCount = 0;
}

int flushWindow(UnzipState *state, uint32_t count) {
  if (state->memoryExtract)
    return zipUnpackSink(state, state->window, count);
  return zipFlushOutput(state, state->window, count, 0);
}

int freeHuffmanTable(HuffEntry *table) {
  while (table) {
    HuffEntry *cell = table - 1;
    table = cell->sub;
    free(cell);
  }
  return 0;
}

int buildHuffmanTable(UnzipState *, const uint8_t *lengths, int count, int simpleCount,
                      const uint16_t *baseValues, const uint8_t *extraBits, HuffEntry **table,
                      int *rootBits) {
  unsigned counts[kMaxCodeBits + 1] = {0};
  for (int i = 0; i < count; i++) {
    if (lengths[i] > kMaxCodeBits)
      return 2;
    counts[lengths[i]]++;
  }
  *table = nullptr;
  if (counts[0] == (unsigned)count) {
    *rootBits = 0;
    return 0;
  }
  int shortest = 1;
  while (!counts[shortest])
    shortest++;
  int longest = kMaxCodeBits;
  while (!counts[longest])
    longest--;
  int root = *rootBits;
  if (root < shortest)
    root = shortest;
  if (root > longest)
    root = longest;

  int freeSlots = 1 << shortest;
  for (int len = shortest; len < longest; len++, freeSlots <<= 1)
    if ((freeSlots -= (int)counts[len]) < 0)
      return 2;
  if ((freeSlots -= (int)counts[longest]) < 0)
    return 2;
  counts[longest] += freeSlots;

  unsigned offsets[kMaxCodeBits + 2];
  offsets[1] = 0;
  for (int len = 1; len <= kMaxCodeBits; len++)
    offsets[len + 1] = offsets[len] + counts[len];
  unsigned sorted[kMaxCodes];
  for (int i = 0; i < count; i++)
    if (lengths[i])
      sorted[offsets[lengths[i]]++] = (unsigned)i;
  unsigned used = 0;
  for (int len = 1; len <= kMaxCodeBits; len++)
    used += counts[len];
  used -= freeSlots;

  // The end-of-block code ends a table exactly, so that its lookup needs no extra bits.
  unsigned eobLength = count > 256 ? lengths[256] : (unsigned)kMaxCodeBits;
  int levelBits[kMaxCodeBits + 1];
  unsigned levelCode[kMaxCodeBits + 1];
  HuffEntry *levelTable[kMaxCodeBits + 1];
  int level = -1;
  int decoded = 0; // bits decoded by the tables above the current one
  HuffEntry *current = nullptr;
  unsigned tableSize = 0;
  unsigned code = 0;
  unsigned next = 0;
  HuffEntry **chain = table;

  for (int len = shortest; len <= longest; len++) {
    for (unsigned left = counts[len]; left > 0; left--) {
      while (len > decoded + (level >= 0 ? levelBits[level] : 0)) {
        if (level >= 0)
          decoded += levelBits[level];
        level++;
        int limit = longest - decoded < root ? longest - decoded : root;
        int bits = len - decoded;
        unsigned fill = 1u << bits;
        if (fill > left) {
          fill -= left;
          unsigned *more = counts + len;
          while (++bits < limit) {
            if ((fill <<= 1) <= *++more)
              break;
            fill -= *more;
          }
        }
        if ((unsigned)(decoded + bits) > eobLength && (unsigned)decoded < eobLength)
          bits = (int)eobLength - decoded;
        tableSize = 1u << bits;
        levelBits[level] = bits;
        HuffEntry *cell = (HuffEntry *)calloc(tableSize + 1, sizeof(HuffEntry));
        if (!cell) {
          freeHuffmanTable(*table);
          *table = nullptr;
          return 3;
        }
        *chain = cell + 1;
        chain = &cell->sub;
        current = cell + 1;
        levelTable[level] = current;
        if (level > 0) {
          levelCode[level] = code;
          HuffEntry link;
          link.bits = (uint8_t)levelBits[level - 1];
          link.op = (uint8_t)(32 + bits);
          link.sub = current;
          unsigned slot = (code & ((1u << decoded) - 1)) >> (decoded - levelBits[level - 1]);
          levelTable[level - 1][slot] = link;
        } else {
          levelCode[0] = 0;
        }
      }
      HuffEntry entry;
      entry.bits = (uint8_t)(len - decoded);
      if (next >= used) {
        entry.op = kOpInvalid;
        entry.value = 0;
      } else if ((int)sorted[next] < simpleCount) {
        entry.op = sorted[next] < 256 ? kOpLiteral : kOpEnd;
        entry.value = (uint16_t)sorted[next++];
      } else {
        unsigned symbol = sorted[next++] - (unsigned)simpleCount;
        entry.op = extraBits[symbol];
        entry.value = baseValues[symbol];
      }
      unsigned step = 1u << (len - decoded);
      for (unsigned slot = code >> decoded; slot < tableSize; slot += step)
        current[slot] = entry;
      unsigned bit = 1u << (len - 1);
      while (code & bit) {
        code ^= bit;
        bit >>= 1;
      }
      code ^= bit;
      while ((code & ((1u << decoded) - 1)) != levelCode[level]) {
        level--;
        decoded -= levelBits[level];
        current = levelTable[level];
        tableSize = 1u << levelBits[level];
      }
    }
  }
  *rootBits = levelBits[0];
  return freeSlots != 0 && longest != 1;
}

// Input at hand that lets the fast loop decode a whole literal or match without end checks:
// one code pair takes at most 60 bits (Deflate64), read in two refills of at most 8 bytes.
enum { kFastInput = 16 };

// Hands a full window on and starts it again; 0, or the flush's result. The caller's copy of
// the window size spares a reload after every byte stored.
static int flushFullWindow(UnzipState *state, uint32_t windowSize, uint32_t *w) {
  if (*w != windowSize)
    return 0;
  state->windowPos = *w;
  int result = flushWindow(state, *w);
  if (!result)
    *w = 0;
  return result;
}

// Copies a match into the window piece by piece, flushing the window whenever it is full.
static int copyMatch(UnzipState *state, uint8_t *window, uint32_t windowSize, bool direct,
                     uint32_t source, uint32_t *windowPos, uint32_t length) {
  uint32_t w = *windowPos;  // a local: the window's byte stores cannot touch it
  uint32_t distance = w - source;
  if (distance <= w && length < windowSize - w) {
    // The whole match lies behind the output inside the window: copy it at once, eight
    // bytes a step where the source runs at least eight bytes behind.
    uint8_t *out = window + w;
    const uint8_t *from = out - distance;
    if (distance >= 8)
      for (; length >= 8; length -= 8, out += 8, from += 8)
        memcpy(out, from, 8);
    while (length--)
      *out++ = *from++;
    *windowPos = (uint32_t)(out - window);
    return 0;
  }
  do {
    if (!copyMatchPiece(window, windowSize, direct, false, source, w, length))
      return 1;
    if (int result = flushFullWindow(state, windowSize, &w))
      return result;
  } while (length);
  *windowPos = w;
  return 0;
}

// The hot loop of a block while plenty of input is at hand: the bits come from a 64-bit
// holder filled without end checks, and the input position stays in registers (the window
// stores could otherwise alias the state). It leaves when the input runs low, at the end of
// the block (*ended) or on an error, handing back what the 32-bit holder of the careful loop
// can take: whole unused bytes return to the input.
static int inflateFast(UnzipState *state, const HuffEntry *litTable, const HuffEntry *distTable,
                       int litBits, int distBits, uint32_t *bitBuffer, int *bitCount, uint32_t *windowPos,
                       bool *ended) {
  const uint8_t *in = state->inPtr;
  const uint8_t *const start = in;
  int32_t avail = state->inCount;
  uint64_t bits = *bitBuffer;
  int have = *bitCount;
  uint32_t w = *windowPos;
  uint8_t *const window = state->window;
  const uint32_t windowSize = state->windowSize;
  const bool direct = window == state->memBuffer;
  const uint64_t litMask = kMask[litBits];
  const uint64_t distMask = kMask[distBits];
  int result = 0;
  // Eight bytes are loaded at once and as many whole ones kept as fit; the bits loaded above
  // them are the bytes the next refill loads again at the same places.
  auto refill = [&]() {
    bits |= readLe64(in) << have;
    int take = (63 - have) >> 3;
    in += take;
    avail -= take;
    have += take * 8;
  };
  auto dump = [&](unsigned n) {
    bits >>= n;
    have -= (int)n;
  };
  while (avail >= kFastInput) {
    refill();
    const HuffEntry *t = litTable + (bits & litMask);
    unsigned op = t->op;
    while (op > kOpLiteral && op != kOpInvalid) {
      dump(t->bits);
      t = t->sub + (bits & kMask[op - 32]);
      op = t->op;
    }
    if (op == kOpInvalid) {
      result = 1;
      break;
    }
    dump(t->bits);
    if (op == kOpLiteral) {
      window[w++] = (uint8_t)t->value;
      if ((result = flushFullWindow(state, windowSize, &w)) != 0)
        break;
      continue;
    }
    if (op == kOpEnd) {
      *ended = true;
      break;
    }
    uint32_t length = t->value + (uint32_t)(bits & kMask[op]);
    dump(op);
    refill();
    t = distTable + (bits & distMask);
    op = t->op;
    while (op > kOpLiteral && op != kOpInvalid) {
      dump(t->bits);
      t = t->sub + (bits & kMask[op - 32]);
      op = t->op;
    }
    if (op > 16) {
      result = 1;
      break;
    }
    dump(t->bits);
    uint32_t source = w - t->value - (uint32_t)(bits & kMask[op]);
    dump(op);
    if ((result = copyMatch(state, window, windowSize, direct, source, &w, length)) != 0)
      break;
  }
  int back = have / 8 < in - start ? have / 8 : (int)(in - start);
  in -= back;
  avail += back;
  have -= 8 * back;
  state->inPtr = const_cast<uint8_t *>(in);
  state->inCount = avail;
  *bitBuffer = (uint32_t)(bits & (((uint64_t)1 << have) - 1));
  *bitCount = have;
  *windowPos = w;
  return result;
}

int inflateCodes(UnzipState *state, const HuffEntry *litTable, const HuffEntry *distTable,
                 int litBits, int distBits) {
  uint32_t b = state->bitBuffer;
  int k = state->bitCount;
  uint32_t w = state->windowPos;
  uint8_t *const window = state->window;
  const uint32_t windowSize = state->windowSize;
  const bool direct = window == state->memBuffer;
  const uint32_t litMask = kMask[litBits];
  const uint32_t distMask = kMask[distBits];

  for (;;) {
    if (state->inCount >= kFastInput && k >= 0) {
      bool ended = false;
      int result = inflateFast(state, litTable, distTable, litBits, distBits, &b, &k, &w, &ended);
      if (result)
        return result;
      if (ended)
        break;
      continue;
    }
    NEED_BITS(litBits);
    const HuffEntry *t = litTable + (b & litMask);
    unsigned op = t->op;
    while (op > kOpLiteral) {
      if (op == kOpInvalid)
        return 1;
      DUMP_BITS(t->bits);
      NEED_BITS(op - 32);
      t = t->sub + (b & kMask[op - 32]);
      op = t->op;
    }
    DUMP_BITS(t->bits);
    if (op == kOpLiteral) {
      window[w++] = (uint8_t)t->value;
      if (int result = flushFullWindow(state, windowSize, &w))
        return result;
      continue;
    }
    if (op == kOpEnd)
      break;
    NEED_BITS(op);
    uint32_t length = t->value + (b & kMask[op]);
    DUMP_BITS(op);

    NEED_BITS(distBits);
    t = distTable + (b & distMask);
    op = t->op;
    while (op > kOpLiteral) {
      if (op == kOpInvalid)
        return 1;
      DUMP_BITS(t->bits);
      NEED_BITS(op - 32);
      t = t->sub + (b & kMask[op - 32]);
      op = t->op;
    }
    if (op > 16)
      return 1;
    DUMP_BITS(t->bits);
    NEED_BITS(op);
    uint32_t source = w - t->value - (b & kMask[op]);
    DUMP_BITS(op);
    if (int result = copyMatch(state, window, windowSize, direct, source, &w, length))
      return result;
  }
  state->bitBuffer = b;
  state->bitCount = k;
  state->windowPos = w;
  return 0;
}

int inflateStored(UnzipState *state) {
  uint32_t b = state->bitBuffer;
  int k = state->bitCount;
  uint32_t w = state->windowPos;
  int drop = k & 7;
  DUMP_BITS(drop);
  NEED_BITS(16);
  uint32_t length = b & 0xFFFF;
  DUMP_BITS(16);
  NEED_BITS(16);
  if (length != (~b & 0xFFFF))
    return 1;
  DUMP_BITS(16);
  while (length--) {
    NEED_BITS(8);
    state->window[w++] = (uint8_t)b;
    DUMP_BITS(8);
    if (int result = flushFullWindow(state, state->windowSize, &w))
      return result;
  }
  state->bitBuffer = b;
  state->bitCount = k;
  state->windowPos = w;
  return 0;
}

int inflateFixed(UnzipState *state) {
  if (!state->fixedLitTable) {
    uint8_t lengths[288];
    memset(lengths, 8, 144);
    memset(lengths + 144, 9, 112);
    memset(lengths + 256, 7, 24);
    memset(lengths + 280, 8, 8);
    int litBits = 7;
    HuffEntry *lit = nullptr;
    int result = buildHuffmanTable(state, lengths, 288, 257, state->lengthBase,
                                   state->lengthExtra, &lit, &litBits);
    if (result) {
      freeHuffmanTable(lit);
      return result;
    }
    memset(lengths, 5, 32);
    int distBits = 5;
    HuffEntry *dist = nullptr;
    result = buildHuffmanTable(state, lengths, 32, 0, state->distBase, state->distExtra, &dist,
                               &distBits);
    if (result > 1) {
      freeHuffmanTable(lit);
      freeHuffmanTable(dist);
      return result;
    }
    state->fixedLitTable = lit;
    state->fixedLitBits = litBits;
    state->fixedDistTable = dist;
    state->fixedDistBits = distBits;
  }
  return inflateCodes(state, state->fixedLitTable, state->fixedDistTable, state->fixedLitBits,
                      state->fixedDistBits);
}

// Reads the code lengths of a dynamic block; 0, or the block's error result.
static int readCodeLengths(UnzipState *state, uint8_t *lengths, int total) {
  uint32_t b = state->bitBuffer;
  int k = state->bitCount;
  NEED_BITS(4);
  int codeLengthCount = (int)(b & 15) + 4;
  DUMP_BITS(4);
  uint8_t codeLengths[19] = {0};
  for (int i = 0; i < codeLengthCount; i++) {
    NEED_BITS(3);
    codeLengths[kCodeLengthOrder[i]] = (uint8_t)(b & 7);
    DUMP_BITS(3);
  }
  HuffEntry *table = nullptr;
  int bits = 7;
  int result = buildHuffmanTable(state, codeLengths, 19, 19, nullptr, nullptr, &table, &bits);
  if (result || bits == 0) {
    freeHuffmanTable(table);
    return result > 1 ? result : 1;
  }
  int last = 0;
  for (int i = 0; i < total;) {
    NEED_BITS(bits);
    const HuffEntry *t = table + (b & kMask[bits]);
    DUMP_BITS(t->bits);
    int symbol = t->value;
    if (t->op == kOpInvalid) {
      freeHuffmanTable(table);
      return 1;
    }
    if (symbol < 16) {
      lengths[i++] = (uint8_t)(last = symbol);
      continue;
    }
    int repeat, value = 0;
    int extra = symbol == 16 ? 2 : symbol == 17 ? 3 : 7;
    NEED_BITS(extra);
    repeat = (int)(b & kMask[extra]) + (symbol == 16 ? 3 : symbol == 17 ? 3 : 11);
    DUMP_BITS(extra);
    if (symbol == 16)
      value = last;
    else
      last = 0;
    if (i + repeat > total) {
      freeHuffmanTable(table);
      return 1;
    }
    while (repeat--)
      lengths[i++] = (uint8_t)value;
  }
  freeHuffmanTable(table);
  state->bitBuffer = b;
  state->bitCount = k;
  return 0;
}

int inflateDynamic(UnzipState *state) {
  uint32_t b = state->bitBuffer;
  int k = state->bitCount;
  NEED_BITS(10);
  int litCount = (int)(b & 31) + 257;
  DUMP_BITS(5);
  int distCount = (int)(b & 31) + 1;
  DUMP_BITS(5);
  if (litCount > 288 || distCount > 32)
    return 1;
  state->bitBuffer = b;
  state->bitCount = k;
  uint8_t lengths[288 + 32];
  int result = readCodeLengths(state, lengths, litCount + distCount);
  if (result)
    return result;

  // Wide first-level tables: most codes decode in one lookup.
  HuffEntry *lit = nullptr;
  int litBits = 10;
  result = buildHuffmanTable(state, lengths, litCount, 257, state->lengthBase,
                             state->lengthExtra, &lit, &litBits);
  if (litBits == 0)
    result = 1;
  if (result) {
    if (result == 1) {
      if (!state->options.quiet)
        state->messageFn(state, "(incomplete l-tree)  ", 21, 1);
      freeHuffmanTable(lit);
    }
    return result;
  }
  HuffEntry *dist = nullptr;
  int distBits = 9;
  result = buildHuffmanTable(state, lengths + litCount, distCount, 0, state->distBase,
                             state->distExtra, &dist, &distBits);
  if (result == 1)
    result = 0;
  if (distBits == 0 && litCount > 257)
    result = 1;
  if (result) {
    if (result == 1 && !state->options.quiet)
      state->messageFn(state, "(incomplete d-tree)  ", 21, 1);
    freeHuffmanTable(dist);
    freeHuffmanTable(lit);
    return result;
  }
  // Without distance codes any length code is invalid: give it a table that says so.
  static const HuffEntry noDistance = {kOpInvalid, 0, {0}};
  result = inflateCodes(state, lit, dist ? dist : &noDistance, litBits, dist ? distBits : 0);
  freeHuffmanTable(lit);
  freeHuffmanTable(dist);
  return result;
}

int inflateBlock(UnzipState *state, int *lastBlock) {
  uint32_t b = state->bitBuffer;
  int k = state->bitCount;
  NEED_BITS(3);
  *lastBlock = (int)(b & 1);
  unsigned type = (b >> 1) & 3;
  DUMP_BITS(3);
  state->bitBuffer = b;
  state->bitCount = k;
  switch (type) {
  case 0:
    return inflateStored(state);
  case 1:
    return inflateFixed(state);
  case 2:
    return inflateDynamic(state);
  default:
    return 2;
  }
}

int inflateEntry(UnzipState *state, int deflate64) {
  int kind = deflate64 ? 1 : 0;
  chooseWindow(state);
  state->lengthBase = kLengthBase[kind];
  state->lengthExtra = kLengthExtra[kind];
  state->distBase = kDistBase;
  state->distExtra = kDistExtra[kind];
  state->fixedLitTable = state->fixedSets[kind][0];
  state->fixedDistTable = state->fixedSets[kind][1];
  state->fixedLitBits = state->fixedSetBits[kind][0];
  state->fixedDistBits = state->fixedSetBits[kind][1];
  int result = 0;
  int last = 0;
  while (!last && result == 0)
    result = inflateBlock(state, &last);
  state->fixedSets[kind][0] = state->fixedLitTable;
  state->fixedSets[kind][1] = state->fixedDistTable;
  state->fixedSetBits[kind][0] = state->fixedLitBits;
  state->fixedSetBits[kind][1] = state->fixedDistBits;
  state->fixedLitTable = state->fixedDistTable = nullptr;
  if (result)
    return result;
  // The last code needed bits that the data did not hold.
  if (state->bitCount < 0)
    return 1;
  return flushWindow(state, state->windowPos);
}

int freeFixedTables(UnzipState *state) {
  for (int kind = 0; kind < 2; kind++)
    for (int i = 0; i < 2; i++) {
      freeHuffmanTable(state->fixedSets[kind][i]);
      state->fixedSets[kind][i] = nullptr;
      state->fixedSetBits[kind][i] = 0;
    }
  return 0;
}
