#include "archive/crc32.h"

#include "core/byte_order.h"

// Table k gives the CRC of a byte followed by k zero bytes, so that eight bytes are folded
// in with eight lookups and no dependency between them.
static uint32_t gCrcTables[8][256];
static bool gCrcTableEmpty = true;

void makeCrcTable() {
  for (uint32_t n = 0; n < 256; n++) {
    uint32_t c = n;
    for (int k = 0; k < 8; k++)
      c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    gCrcTables[0][n] = c;
  }
  for (uint32_t n = 0; n < 256; n++)
    for (int k = 1; k < 8; k++)
      gCrcTables[k][n] = (gCrcTables[k - 1][n] >> 8) ^ gCrcTables[0][gCrcTables[k - 1][n] & 0xFF];
  gCrcTableEmpty = false;
}

const uint32_t *getCrcTable() {
  if (gCrcTableEmpty)
    makeCrcTable();
  return gCrcTables[0];
}

uint32_t crc32Update(uint32_t crc, const uint8_t *bytes, size_t count) {
  if (!bytes)
    return 0;
  const uint32_t *table = getCrcTable();
  const uint32_t(*t)[256] = gCrcTables;
  crc = ~crc;
  for (; count >= 8; count -= 8, bytes += 8) {
    uint32_t low = readLe32(bytes) ^ crc, high = readLe32(bytes + 4);
    crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
          t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
  }
  while (count--)
    crc = table[(crc ^ *bytes++) & 0xFF] ^ (crc >> 8);
  return ~crc;
}
