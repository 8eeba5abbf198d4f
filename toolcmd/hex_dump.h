#pragma once
// The hex dump (code 17) of a file or a buffer in five layouts, the side-by-side comparison
// of two buffers that the replace commands show, and a zero-filled file.
#include <cstdint>

// 0, or 1 after a warning.
int hexDumpFile(const char *name, const char *memory, int64_t memoryLength);
int hexCompareLines(const uint8_t *first, const uint8_t *second, int64_t length, int64_t offset);
// 0, or 9 for an illegal size or a file that cannot be written.
int writeZeroFile(const char *name, int64_t size);
