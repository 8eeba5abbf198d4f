#pragma once
// Finds an archive's end-of-central-directory record, checks it against the archive's
// layout, and reads the central and local entry headers.
#include <cstdint>

#include "archive/zip_engine.h"

extern const uint8_t kCentralSignature[4];
extern const uint8_t kLocalSignature[4];
extern const uint8_t kEndSignature[4];
// A 32-bit size or offset field that stands for a zip64 value.
const uint32_t kSaturated = 0xFFFFFFFFu;

int zipProcessSeekable(UnzipState *state, int lastChance);
int zipFindEndRecord(UnzipState *state, int32_t searchLength);
int zipShowComment(UnzipState *state);
int zipReadCentralHeader(UnzipState *state);
int zipGetCentralEntry(UnzipState *state);
int zipReadLocalHeader(UnzipState *state);
// Whether `headers` central headers are all the end record announces: its 16-bit count holds
// the number modulo 65,536, or 0xFFFF for any number from there on.
bool zipAllEntriesRead(const UnzipState *state, uint32_t headers);
// Says once per run that the archive's zip64 data are not read; 0.
int zipRefuseZip64(UnzipState *state);
// Local sizes of 0xFFFFFFFF are taken from the entry's zip64 extra field; false when they
// are missing there or need more than 32 bits.
bool zipLocalZip64Sizes(UnzipState *state);
