/*
 * Turns one accent group table into two kinds of lookup by byte: class bits, which textClassMask
 * gathers into a mask, and fold maps, which replace a byte by the form a search compares. fill()
 * chooses the table for the code page, assigns the class bits, then builds two fold maps and hands
 * them to setFoldMaps. buildFoldTable takes its groups from the global gCodePageTable, not from a
 * parameter, so the groups pointer has to be set before it runs. A map built earlier does not
 * follow when init() changes the code page.
 */
#include "settings/code_pages.h"

#include <cstdio>
#include <cstring>

#include "log/message_log.h"
#include "core/binary_text.h"
#include "core/init_order.h"
#include "core/masks.h"

// Accent groups: class number, base, upper-case form, members, 0; a 0 where the next group
// would begin ends the table. A caseless group (base equals upper) lists single bytes, any
// other group lower/upper pairs. The bytes are those of the code page.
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

// The class numbers agree with the 1252 table, so a class stands for the same base letters under
// both pages. The pairs are spelled out because the two forms have no fixed distance: 0xB9 and
// 0xA5 lie 20 apart, 0xE4 and 0xC4 lie 32.
static const unsigned char kGroups1250[] = {
    0, 'a', 'A', 0xB9, 0xA5, 0xE4, 0xC4, 0xE2, 0xC2, 0xE3, 0xC3, 0xE1, 0xC1, 0,
    1, 'b', 'B', 0,
    1, 'z', 'Z', 0xBF, 0xAF, 0x9E, 0x8E, 0x9F, 0x8F, 0,
    2, 'c', 'C', 0xE7, 0xC7, 0xE8, 0xC8, 0xE6, 0xC6, 0,
    3, 'd', 'D', 0xF0, 0xD0, 0xEF, 0xCF, 0,
    4, 'e', 'E', 0xEA, 0xCA, 0xEB, 0xCB, 0xEC, 0xCC, 0xE9, 0xC9, 0,
    5, 'f', 'F', 0,
    6, 'g', 'G', 0,
    6, 'x', 'X', 0,
    7, 'h', 'H', 0,
    8, 'i', 'I', 0xEE, 0xCE, 0xED, 0xCD, 0,
    9, 'j', 'J', 0,
    9, 'k', 'K', 0,
    10, 'l', 'L', 0xB3, 0xA3, 0xBE, 0xBC, 0xE5, 0xC5, 0,
    11, 'm', 'M', 0,
    12, 'n', 'N', 0xF2, 0xD2, 0xF1, 0xD1, 0,
    13, 'o', 'O', 0xF5, 0xD5, 0xF6, 0xD6, 0xF4, 0xD4, 0xF3, 0xD3, 0,
    14, 'p', 'P', 0,
    15, 'q', 'Q', 0,
    15, 'v', 'V', 0,
    16, 'r', 'R', 0xF8, 0xD8, 0xE0, 0xC0, 0,
    17, 's', 'S', 0xBA, 0xAA, 0x9A, 0x8A, 0x9C, 0x8C, 0,
    18, 't', 'T', 0xFE, 0xDE, 0x9D, 0x8D, 0,
    19, 'u', 'U', 0xF9, 0xD9, 0xFB, 0xDB, 0xFC, 0xDC, 0xFA, 0xDA, 0,
    20, 'w', 'W', 0,
    21, 'y', 'Y', 0xFD, 0xDD, 0,
    22, '"', '"', 0x27, 0x60, 0x82, 0x84, 0x8B, 0x91, 0x92, 0x93, 0x94, 0x9B, 0xAB, 0xB4, 0xBB, 0,
    23, '/', '/', '\\', 0,
    23, '.', '.', ',', 0,
    0};

// Calls visit(class number, base, upper, members, member count) for every group; members
// are single bytes of a caseless group or lower/upper pairs.
template <typename Visit>
static void forEachGroup(const unsigned char *p, Visit visit) {
  // The first group has class number 0, the same value that ends the table, so the end is tested
  // only after a visit. Class 0 can therefore stand nowhere but first.
  do {
    const unsigned char *members = p + 3;
    const unsigned char *end = members;
    while (*end) end++;
    visit(p[0], p[1], p[2], members, (int)(end - members));
    p = end + 1;
  } while (*p);
}

TARN_APP_GLOBAL CodePageTable gCodePageTable;

CodePageTable::CodePageTable() { fill(1252); }

void CodePageTable::fill(int systemCodePage) {
  codePage = systemCodePage;
  groups = systemCodePage == 1250 ? kGroups1250 : kGroups1252;
  description = systemCodePage == 1250 ? "central europe" : systemCodePage == 1252 ? "western europe" : "";
  memset(classWords, 0, sizeof classWords);
  // Class 0 lands in bit 8 and class 23 in bit 31. Letters may share a class: 'b' and 'z' both set
  // bit 9, so a mask cannot tell them apart.
  forEachGroup(groups, [this](int number, unsigned char base, unsigned char upper, const unsigned char *members,
                              int count) {
    uint32_t bit = 1u << (number + 8);
    classWords[base] = classWords[upper] = bit;
    for (int i = 0; i < count; i++) classWords[members[i]] = bit;
  });
  // Byte 223 is in no group. It gets the bit of 's' (17 + 8 = 25), in step with buildFoldTable,
  // which folds it to 's' when accents are dropped.
  classWords[223] = 1u << 25;
  int k = 17;
  // Characters outside the groups share the 24 bits in turn: byte 0 gets bit 25, byte 6 bit 31,
  // byte 7 wraps to bit 8. '*' keeps an empty word and so adds nothing to a mask.
  for (int c = 0; c < 256; c++) {
    if (c == '*' || classWords[c]) continue;
    classWords[c] = 1u << (k + 8);
    k = (k + 1) % 24;
  }
  uint8_t caseMap[kFoldTableSize], maskMap[kFoldTableSize];
  buildFoldTable(caseMap, false, true, true);
  buildFoldTable(maskMap, false, false, true);
  setFoldMaps(caseMap, maskMap);
}

void CodePageTable::init(int systemCodePage) {
  fill(systemCodePage);
  if (description[0]) {
    logMessage("using codepage %d (%s)", codePage, description);
  } else {
    logMessage("accent insensitive search may not work");
    logMessage("because codepage %d is not supported.", codePage);
  }
}

// groups is null only before fill() has run; the fallback keeps the result non-null even then.
const unsigned char *CodePageTable::groupTable() {
  if (groups) return groups;
  logMessage("internal #2183101");
  return kGroups1252;
}

// An empty text gives 0. "be" and "BE" both give 0x1200: bit 9 for the class of 'b', bit 12 for
// that of 'e'.
uint32_t textClassMask(const char *text) {
  uint32_t mask = 0;
  for (const unsigned char *p = (const unsigned char *)text; *p; p++) mask |= gCodePageTable.classWords[*p];
  return mask;
}

void buildFoldTable(uint8_t *table, bool keepCase, bool keepAccents, bool keepPunctuation) {
  memset(table, 0, kFoldTableSize);
  forEachGroup(gCodePageTable.groupTable(), [&](int, unsigned char base, unsigned char upper,
                                                const unsigned char *members, int count) {
    table[base] = base;
    if (base == upper) {
      for (int i = 0; i < count; i++) table[members[i]] = keepPunctuation ? members[i] : base;
      return;
    }
    table[upper] = keepCase ? upper : base;
    for (int i = 0; i + 1 < count; i += 2) {
      unsigned char lowerForm = members[i], upperForm = members[i + 1];
      table[lowerForm] = keepAccents ? lowerForm : base;
      // For 0xC9, whose lower form is 0xE9: accents and case kept give 0xC9, accents alone 0xE9,
      // case alone 'E', neither 'e'.
      table[upperForm] = keepAccents ? (keepCase ? upperForm : lowerForm) : (keepCase ? upper : base);
    }
  });
  if (!keepAccents) table[223] = 's';
  // Zero marks a byte no group has claimed, which then maps to itself. Only entry 0 stays zero, so
  // mapChars cannot shorten a text.
  for (int c = 0; c < 256; c++)
    if (!table[c]) table[c] = (uint8_t)c;
}

void FoldTable::init() { buildFoldTable(map, false, true, true); }

void mapChars(const uint8_t *table, char *text) {
  for (unsigned char *p = (unsigned char *)text; *p; p++) *p = table[*p];
}

bool isWordChar(unsigned char c) { return isExtractWordChar(c) || c == '_'; }

bool isSelectWordChar(unsigned char c) { return isWordChar(c); }

// The result lives in one static buffer, so the next call overwrites it. A long text is cut at 189
// characters and can push out the code page line.
const char *showCodePageInfo(const char *text) {
  static char info[190];
  if (gCodePageTable.description[0])
    snprintf(info, sizeof info, "%s\nusing codepage %d (%s)", text, gCodePageTable.codePage,
             gCodePageTable.description);
  else
    snprintf(info, sizeof info, "%s\nnot supported with your codepage (%d)", text, gCodePageTable.codePage);
  return info;
}
