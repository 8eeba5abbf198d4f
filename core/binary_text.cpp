#include "core/binary_text.h"

uint8_t gHighCharThreshold = 255;

bool isExtractWordChar(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return c > gHighCharThreshold && c != 0xFF;
}
