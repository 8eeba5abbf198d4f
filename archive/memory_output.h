#pragma once
// Each extracted entry becomes a buffer of its size plus one byte, NUL at index size.
#include <cstdint>

struct UnzipState;

int openMemFile(UnzipState *state);
int writeMemFile(UnzipState *state, const uint8_t *data, uint32_t length);
int closeMemFile(UnzipState *state);
// Hands the held buffer to the deliver callback: 0 taken, nonzero refused.
int deliverMemFile(UnzipState *state);
// Drops the held buffer of an entry that failed, so it is never delivered as content.
void discardMemFile(UnzipState *state);
