/*
 * Gives every byte value but the asterisk a class bit and turns a text into the set of classes it
 * uses. The constructor fills the table from the accent groups and then deals out the bytes they
 * left over; textClassMask ORs the entries of a text's bytes. Characters of one group share a bit,
 * so a mask does not tell case or accents apart.
 */
#include "app/code_pages.h"

#include "core/init_order.h"

#include <cstring>

// Accent groups of code page 1252: class number, base, upper-case form, members, 0. A caseless
// group (base equals upper) lists single bytes, any other group lower/upper pairs.
static const unsigned char kGroups1252[] = {
    0, 'a', 'A', 0xE0, 0xC0, 0xE1, 0xC1, 0xE2, 0xC2, 0xE3, 0xC3, 0xE4, 0xC4, 0xE5, 0xC5, 0xE6, 0xC6, 0,
    1, 'b', 'B', 0,
    1, 'z', 'Z', 0x9E, 0x8E, 0,
    2, 'c', 'C', 0xE7, 0xC7, 0,
    3, 'd', 'D', 0xF0, 0xD0, 0,
    4, 'e', 'E', 0xE8, 0xC8, 0xE9, 0xC9, 0xEA, 0xCA, 0xEB, 0xCB, 0,
    5, 'f', 'F', 0x83, 0x83, 0,
    6, 'g', 'G', 0,
    6, 'x', 'X', 0,
    7, 'h', 'H', 0,
    8, 'i', 'I', 0xEC, 0xCC, 0xED, 0xCD, 0xEE, 0xCE, 0xEF, 0xCF, 0,
    9, 'j', 'J', 0,
    9, 'k', 'K', 0,
    10, 'l', 'L', 0,
    11, 'm', 'M', 0,
    12, 'n', 'N', 0xF1, 0xD1, 0,
    13, 'o', 'O', 0xF2, 0xD2, 0xF3, 0xD3, 0xF4, 0xD4, 0xF5, 0xD5, 0xF6, 0xD6, 0xF8, 0xD8, 0,
    14, 'p', 'P', 0,
    15, 'q', 'Q', 0,
    15, 'v', 'V', 0,
    16, 'r', 'R', 0,
    17, 's', 'S', 0x9A, 0x8A, 0,
    18, 't', 'T', 0xFE, 0xDE, 0,
    19, 'u', 'U', 0xF9, 0xD9, 0xFA, 0xDA, 0xFB, 0xDB, 0xFC, 0xDC, 0,
    20, 'w', 'W', 0,
    21, 'y', 'Y', 0xFD, 0xDD, 0xFF, 0x9F, 0,
    22, '"', '"', 0x27, 0x60, 0x82, 0x84, 0x8B, 0x91, 0x92, 0x93, 0x94, 0x9B, 0xAB, 0xB4, 0xBB, 0,
    23, '/', '/', '\\', 0,
    23, '.', '.', ',', 0,
    0};

TARN_APP_GLOBAL CodePageTable gCodePageTable;

CodePageTable::CodePageTable() : codePage(1252) {
  memset(classWords, 0, sizeof classWords);
  const unsigned char *p = kGroups1252;
  // The test stands at the end because the first group's class number is 0, the value that ends
  // the table when it follows a group.
  do {
    // Classes 0 to 23 land in bits 8 to 31: the 'e' group, class 4, gets bit 12, 0x1000.
    uint32_t bit = 1u << (p[0] + 8);
    unsigned char base = p[1], upper = p[2];
    classWords[base] = classWords[upper] = bit;
    for (p += 3; *p; p++) classWords[*p] = bit;
    p++;
  } while (*p);
  // Bit 25 is class 17, so this byte counts as an 's'.
  classWords[223] = 1u << 25;
  int k = 17;
  for (int c = 0; c < 256; c++) {
    // The asterisk keeps an empty word and adds nothing to a mask; other bytes outside the groups
    // take the classes in turn, starting at 17 and going from 23 to 0.
    if (c == '*' || classWords[c]) continue;
    classWords[c] = 1u << (k + 8);
    k = (k + 1) % 24;
  }
}

uint32_t textClassMask(const char *text) {
  uint32_t mask = 0;
  for (const unsigned char *p = (const unsigned char *)text; *p; p++) mask |= gCodePageTable.classWords[*p];
  return mask;
}
