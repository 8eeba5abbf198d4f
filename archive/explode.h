#pragma once
// The decoder of imploded entries (method 6): 4 or 8 KB dictionary, two or three
// Shannon-Fano trees sent at the start of the entry.
#include <cstdint>

#include "archive/zip_engine.h"

int explodeEntry(UnzipState *state);
int readImplodeTree(UnzipState *state, uint8_t *lengths, int expected);
int explodeLiterals(UnzipState *state, const HuffEntry *litTable, const HuffEntry *lenTable,
                    const HuffEntry *distTable, int litBits, int lenBits, int distBits,
                    int lowBits);
int explodeNoLiterals(UnzipState *state, const HuffEntry *lenTable, const HuffEntry *distTable,
                      int lenBits, int distBits, int lowBits);
