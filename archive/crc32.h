#pragma once
// The reflected CRC-32 of zip files (polynomial 0xEDB88320), one table for the process.
#include <cstddef>
#include <cstdint>

uint32_t crc32Update(uint32_t crc, const uint8_t *bytes, size_t count);
const uint32_t *getCrcTable();
void makeCrcTable();
