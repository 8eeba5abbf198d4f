/*
 * Computes an MD5 digest over data that may arrive in pieces of any size. update collects bytes in
 * block, and transform mixes each full block into the four state words. digest sends its padding
 * along the same path and so alters the state: all data must be fed before it, and later calls
 * return the stored result.
 */
#include "core/md5.h"

#include <cstdio>
#include <cstring>

uint8_t gOldMd5 = 0;

namespace {

// Per-step shift amounts and sine-derived constants of RFC 1321.
const uint8_t kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

const uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// n must lie within 1 to 31, since a shift by 32 is undefined; kShift stays within 4 to 23.
uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void addCount(PXKMD5 &md5, uint32_t bytes) {
  md5.countLow += bytes;
  // A sum below its addend has wrapped: 0xFFFFFFC0 + 64 gives 0 and carries.
  if (md5.countLow < bytes) md5.countHigh++;
}

} // namespace

PXKMD5::PXKMD5()
    : finished(0), countLow(0), countHigh(0), block(), digestBytes(), fillPos(0), a(0x67452301),
      b(0xefcdab89), c(0x98badcfe), d(0x10325476) {}

void PXKMD5::transform() {
  uint32_t x[16];
  // Assembling low byte first makes the result independent of the machine's byte order.
  for (int i = 0; i < 16; i++)
    x[i] = block[i * 4] | block[i * 4 + 1] << 8 | block[i * 4 + 2] << 16 | (uint32_t)block[i * 4 + 3] << 24;
  uint32_t wa = a, wb = b, wc = c, wd = d;
  auto step = [&](int i, uint32_t f, int g) {
    uint32_t next = wb + rotl(wa + f + kSine[i] + x[g], kShift[i]);
    wa = wd;
    wd = wc;
    wc = wb;
    wb = next;
  };
  for (int i = 0; i < 16; i++) step(i, (wb & wc) | (~wb & wd), i);
  // The word index wraps: step 16 reads word 81 % 16 = 1.
  for (int i = 16; i < 32; i++) step(i, (wd & wb) | (~wd & wc), (5 * i + 1) % 16);
  for (int i = 32; i < 48; i++) step(i, wb ^ wc ^ wd, (3 * i + 5) % 16);
  for (int i = 48; i < 64; i++) step(i, wc ^ (wb | ~wd), (7 * i) % 16);
  a += wa;
  b += wb;
  c += wc;
  d += wd;
}

void PXKMD5::addByte(uint8_t byte) {
  block[fillPos++] = byte;
  if (fillPos == kBlockSize) {
    transform();
    fillPos = 0;
  }
  addCount(*this, 1);
}

void PXKMD5::update(const void *bytes, int64_t length) {
  const uint8_t *p = static_cast<const uint8_t *>(bytes);
  const uint8_t *end = p + length;
  if (!gOldMd5) {
    while (fillPos && p < end) addByte(*p++);
    // block is empty here or the input is used up. With fillPos 60, 100 bytes split into 4, 64 and
    // 32.
    for (; end - p >= kBlockSize; p += kBlockSize) {
      memcpy(block, p, kBlockSize);
      transform();
      addCount(*this, kBlockSize);
    }
  }
  while (p < end) addByte(*p++);
}

const uint8_t *PXKMD5::digest() {
  if (finished) return digestBytes;
  // Taken before the padding, which addByte counts too.
  uint64_t bits = ((uint64_t)countHigh << 32 | countLow) * 8;
  // Zeros run up to position 56 so that the 8 length bytes complete a block. After 3 bytes that
  // takes 52 zeros; after 60 the padding spills into a second block.
  addByte(0x80);
  while (fillPos != 56) addByte(0);
  for (int i = 0; i < 8; i++) addByte((uint8_t)(bits >> (8 * i)));
  if (fillPos) fputs("ERROR: PXKMD5 internal #1\n", stderr);
  const uint32_t words[4] = {a, b, c, d};
  for (int i = 0; i < kDigestSize; i++) digestBytes[i] = (uint8_t)(words[i / 4] >> (8 * (i % 4)));
  finished = 1;
  return digestBytes;
}
