#pragma once
// Finds an archive's end-of-central-directory record, checks it against the archive's
// layout, and reads the central and local entry headers.
#include <cstdint>

#include "archive/zip_engine.h"

extern const uint8_t kCentralSignature[4];
extern const uint8_t kLocalSignature[4];
extern const uint8_t kEndSignature[4];

int zipProcessSeekable(UnzipState *state, int lastChance);
int zipFindEndRecord(UnzipState *state, int32_t searchLength);
int zipShowComment(UnzipState *state);
int zipReadCentralHeader(UnzipState *state);
int zipGetCentralEntry(UnzipState *state);
int zipReadLocalHeader(UnzipState *state);
