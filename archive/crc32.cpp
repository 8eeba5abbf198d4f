#include "archive/crc32.h"

static uint32_t gCrcTable[256];
static bool gCrcTableEmpty = true;

void makeCrcTable() {
  for (uint32_t n = 0; n < 256; n++) {
    uint32_t c = n;
    for (int k = 0; k < 8; k++)
      c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    gCrcTable[n] = c;
  }
  gCrcTableEmpty = false;
}

const uint32_t *getCrcTable() {
  if (gCrcTableEmpty)
    makeCrcTable();
  return gCrcTable;
}

uint32_t crc32Update(uint32_t crc, const uint8_t *bytes, size_t count) {
  if (!bytes)
    return 0;
  const uint32_t *table = getCrcTable();
  crc = ~crc;
  for (; count >= 8; count -= 8)
    for (int i = 0; i < 8; i++)
      crc = table[(crc ^ *bytes++) & 0xFF] ^ (crc >> 8);
  while (count--)
    crc = table[(crc ^ *bytes++) & 0xFF] ^ (crc >> 8);
  return ~crc;
}
