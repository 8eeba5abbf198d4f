#pragma once
// Run-length packing: a command byte n below 64 is followed by n literal bytes; a command
// byte of 64 or more by n / 64 unit bytes that stand repeated n % 64 times.
#include <cstdint>

// New buffers the caller frees; null when memory is short.
uint8_t *packRunLength(const uint8_t *bytes, int64_t length, int64_t *packedLength);
uint8_t *unpackRunLength(const uint8_t *packed, int64_t length, int64_t *unpackedLength);
