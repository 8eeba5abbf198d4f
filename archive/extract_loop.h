#pragma once
// Walks the central directory in blocks of up to 64 chosen entries and extracts each one:
// local header checks, decoding by method, CRC-32 comparison.
#include <cstdint>

#include "archive/zip_engine.h"

int zipExtractEntries(UnzipState *state);
int zipCheckEntry(UnzipState *state);
int zipExtractEntryList(UnzipState *state, uint32_t count, uint32_t *attempted,
                        int64_t *savedExtraBytes);
int zipExtractMember(UnzipState *state);
