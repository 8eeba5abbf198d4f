#pragma once
// Binary data as C or Java source text, written to the tool output.
#include <cstdint>

// Kinds of writeByteRow.
enum { kRowDecimal = 0, kRowHex = 1, kRowUtf16Escapes = 2 };

void writeByteRow(const uint8_t *bytes, int count, int kind);
// With pack the bytes are run-length packed and the source carries their unpacker.
int writeCSource(const uint8_t *bytes, int64_t length, bool pack, const char *blockName, bool hex);
int writeJavaSource(const uint8_t *bytes, int64_t length, const char *className, bool withMain, int bytesPerRow);
