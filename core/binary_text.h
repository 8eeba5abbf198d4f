#pragma once
// Character tests of binary-text extraction, built on the high-character threshold.
#include <cstdint>

// Bytes above this value (other than 0xFF) count as letters; 255 in the library.
extern uint8_t gHighCharThreshold;

bool isExtractWordChar(unsigned char c);
