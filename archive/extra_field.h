#pragma once
// The entry's extra field: time stamps, compressed blocks unpacked in memory, and the
// block checks of test mode.
#include <cstdint>

struct UnzipState;

enum { kExtraModTime = 1, kExtraAccessTime = 2, kExtraCreateTime = 4, kExtraOwnerIds = 0x100 };

typedef int (*ExtraBlockTest)(UnzipState *state, const uint8_t *data, uint32_t size);

int zipScanExtraTime(const uint8_t *extraField, uint32_t length, int central, uint32_t dosTime,
                     int32_t *times, uint16_t *ownerIds);
int zipUnpackBlock(UnzipState *state, uint8_t *target, uint32_t targetSize,
                   const uint8_t *source, uint32_t sourceSize);
int zipUnpackSink(UnzipState *state, const uint8_t *data, uint32_t length);
int zipTestCompressedBlock(UnzipState *state, const uint8_t *block, uint32_t size,
                           uint32_t dataOffset, ExtraBlockTest test);
int zipTestExtraField(UnzipState *state, const uint8_t *extraField, uint32_t length);
uint8_t *zipUnpackVmsBlock(UnzipState *state, const uint8_t *block, uint32_t size,
                           uint32_t *outLength, const uint8_t *initial, uint32_t initialLength);
void zipUnpackBits(uint8_t *target, uint32_t length, const uint8_t *source,
                   uint32_t sourceSize);
