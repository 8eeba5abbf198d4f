#pragma once
// The one output flush of the decoders: CRC-32, status callback, text conversion, and the
// write to memory, to a file or to the message function.
#include <cstdint>

struct UnzipState;

int zipFlushOutput(UnzipState *state, const uint8_t *bytes, uint32_t count, int unshrink);
bool isVmsVarLenText(UnzipState *state, const uint8_t *extraField, uint32_t length);
int zipDiskError(UnzipState *state);
