#pragma once
// The engine's own deflate (method 8) and Deflate64 (method 9) decoder, and the table
// builder that the explode decoder shares.
#include <cstdint>

#include "archive/zip_engine.h"

int inflateEntry(UnzipState *state, int deflate64);
int inflateBlock(UnzipState *state, int *lastBlock);
int inflateStored(UnzipState *state);
int inflateFixed(UnzipState *state);
int inflateDynamic(UnzipState *state);
int inflateCodes(UnzipState *state, const HuffEntry *litTable, const HuffEntry *distTable,
                 int litBits, int distBits);
int buildHuffmanTable(UnzipState *state, const uint8_t *lengths, int count, int simpleCount,
                      const uint16_t *baseValues, const uint8_t *extraBits, HuffEntry **table,
                      int *rootBits);
int freeHuffmanTable(HuffEntry *table);
int freeFixedTables(UnzipState *state);

// Points the decoder window at the entry buffer (direct) or at the slide area.
void chooseWindow(UnzipState *state);
// Hands the window's first count bytes on: to the unpack sink or to the output flush.
int flushWindow(UnzipState *state, uint32_t count);
