/*
 * Builds 16, 32 and 64-bit values from single bytes, lowest first, so neither the buffer's
 * alignment nor the host's byte order matters.
 */
#pragma once
// Little-endian numbers in byte buffers, as archive headers store them.
#include <cstdint>

inline uint16_t readLe16(const void *bytes) {
  const uint8_t *b = static_cast<const uint8_t *>(bytes);
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}

inline uint32_t readLe32(const void *bytes) {
  const uint8_t *b = static_cast<const uint8_t *>(bytes);
  // The casts come before the shifts: a byte of 0x80 or more shifted by 24 as an int would reach
  // the sign bit.
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
         static_cast<uint32_t>(b[3]) << 24;
}

inline uint64_t readLe64(const void *bytes) {
  const uint8_t *b = static_cast<const uint8_t *>(bytes);
  return static_cast<uint64_t>(readLe32(b)) | static_cast<uint64_t>(readLe32(b + 4)) << 32;
}
