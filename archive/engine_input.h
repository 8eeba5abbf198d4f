#pragma once
// The engine's 8 KB read buffer over the memory-file layer: block-aligned reads and seeks,
// a byte fetch limited to the current entry's compressed data, and counted strings.
#include <cstdint>

#include "archive/zip_engine.h"
#include "core/byte_order.h"

enum ZipStringOption {
  kStringSkip = 0,
  kStringShow = 1,
  kStringFileName = 2,
  kStringExtraField = 3,
  kStringShowConverted = 5,
  kStringLocalFileName = 6
};

int zipOpenInput(UnzipState *state);
int zipOpenOutput(UnzipState *state);
int32_t zipReadBuffer(UnzipState *state, uint8_t *destination, int32_t count);
int zipReadByte(UnzipState *state);
void deferLeftoverInput(UnzipState *state);
void undeferInput(UnzipState *state);
int zipSeek(UnzipState *state, int32_t offset);
// A name longer than 259 bytes is cut (the result 1); the cut name goes to the log once.
int zipReadString(UnzipState *state, uint32_t length, int option);
void zipReportCutName(const UnzipState *state);
const char *lastCharPtr(const char *text, int count);

// The decoders' byte fetch: the next buffered byte, or -1 past the entry's data.
inline int zipNextByte(UnzipState *state) {
  if (--state->inCount >= 0)
    return *state->inPtr++;
  return zipReadByte(state);
}

// Two-line hint after structure errors.
extern const char *const kBinaryTransferHint;
