#pragma once
// The largest archive entry (bytes) that any archive reader loads into memory. Every reader
// compares an entry's 64-bit size with it before it allocates the entry's buffer.
#include <cstdint>

extern int64_t gMaxLoadSize;
// Takes the limit as its low and high 32-bit words; answers the low word.
uint32_t setMaxLoadSize(uint32_t low, uint32_t high);
