/*
 * Fills two tables indexed by character code; 0 is set in neither, and '_' is always set in
 * gWordCharTable.
 */
#include "settings/word_chars.h"

#include "core/binary_text.h"

uint8_t gNonWordCharTable[256 + 10];
uint8_t gWordCharTable[256 + 10];

void fillWordCharTables() {
  gNonWordCharTable[0] = 0;
  gWordCharTable[0] = 0;
  for (int c = 1; c < 256; c++) {
    bool word = isExtractWordChar((unsigned char)c);
    gNonWordCharTable[c] = !word;
    gWordCharTable[c] = word || c == '_';
  }
}
