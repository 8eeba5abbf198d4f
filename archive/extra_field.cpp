/*
 * Walks the extra field of an entry, a chain of blocks that each start with a two-byte id and a
 * two-byte data size, to collect times and owner ids or to test the packed blocks. Packed data
 * goes through zipUnpackBlock, which borrows the engine's inflate decoder by pointing its input
 * and output fields at memory and restoring them afterwards. zipUnpackSink receives the output and
 * keeps it within the target. VMS blocks have their own header and may use a simpler bit packing
 * instead.
 */
#include "archive/extra_field.h"

#include <cstdlib>
#include <cstring>

#include "archive/crc32.h"
#include "archive/disk_output.h"
#include "archive/engine_input.h"
#include "archive/inflate.h"
#include "archive/zip_engine.h"

// Midnight on 1 January 1980, the lowest valid DOS date: year 0, month 1, day 1. Negative Unix
// times are believed only with this value, since DOS time cannot express anything before 1980.
enum { kDosTime1980 = 0x00210000 };

// Returns flags for what was found, and writes only the times whose flags are set, so the others
// keep the caller's values. Without a times array just the owner flag is reported.
int zipScanExtraTime(const uint8_t *extraField, uint32_t length, int central, uint32_t dosTime,
                     int32_t *times, uint16_t *ownerIds) {
  if (!extraField || length == 0 || (!times && !ownerIds))
    return 0;
  int flags = 0;
  bool oldKindsIgnored = false;
  int32_t found[3] = {0, 0, 0};
  while (length >= 4) {
    uint16_t id = readLe16(extraField);
    uint32_t size = readLe16(extraField + 2);
    const uint8_t *data = extraField + 4;
    // A block that claims more than remains ends the walk, but values from earlier blocks still
    // count.
    if (size + 4 > length)
      break;
    // The first byte says which of three times are present, and they follow without gaps. With 3
    // there and a size of 9, modification is at offset 1 and access at 5; with a size of 5 only
    // modification is taken.
    if (id == 0x5455 && size >= 1) {
      int present = data[0];
      int got = 0;
      uint32_t at = 1;
      for (int i = 0; i < 3; i++) {
        if (!(present & (1 << i)))
          continue;
        // The central copy carries at most the modification time, even when its flag byte names
        // more.
        if (i > 0 && central)
          break;
        if (at + 4 > size)
          break;
        found[i] = (int32_t)readLe32(data + at);
        at += 4;
        got |= 1 << i;
      }
      // An implausible modification time discredits the block's other times too.
      if ((got & kExtraModTime) && found[0] < 0 && dosTime != kDosTime1980)
        got = 0;
      flags = (flags & ~7) | got;
      // From here on the older time blocks are skipped, whichever order the blocks stand in; one
      // that came earlier has its time flags replaced above.
      oldKindsIgnored = true;
    } else if ((id == 0x5855 || id == 0x000D) && size >= 8 && !oldKindsIgnored) {
      // The older blocks store access before modification, the reverse of the result array.
      int32_t access = (int32_t)readLe32(data);
      int32_t modified = (int32_t)readLe32(data + 4);
      int got = 0;
      if (modified >= 0 || dosTime == kDosTime1980) {
        found[0] = modified;
        got |= kExtraModTime;
        // A negative access time is accepted only beside a negative modification time.
        if (access >= 0 || modified < 0) {
          found[1] = access;
          got |= kExtraAccessTime;
        }
      }
      flags = (flags & ~7) | got;
      if (size >= 12 && ownerIds) {
        ownerIds[0] = readLe16(data + 8);
        ownerIds[1] = readLe16(data + 10);
        flags |= kExtraOwnerIds;
      }
    } else if (id == 0x7855 && size >= 4 && ownerIds) {
      ownerIds[0] = readLe16(data);
      ownerIds[1] = readLe16(data + 2);
      flags |= kExtraOwnerIds;
    }
    extraField += size + 4;
    length -= size + 4;
  }
  if (times)
    for (int i = 0; i < 3; i++)
      if (flags & (1 << i))
        times[i] = found[i];
  return times ? flags : flags & kExtraOwnerIds;
}

int zipUnpackSink(UnzipState *state, const uint8_t *data, uint32_t length) {
  // Subtracting from the size avoids an overflow that adding the length could cause; used never
  // exceeds the size.
  if (length > state->unpackSize - state->unpackUsed)
    return 50;
  memcpy(state->unpackTarget + state->unpackUsed, data, length);
  state->unpackUsed += length;
  return 0;
}

// The decoder fields that an unpack in the middle of an entry must leave as they were.
struct DecoderFields {
  uint8_t *inPtr;
  int32_t inCount;
  int32_t csize;
  int32_t memoryExtract;
  uint8_t *window;
  uint32_t windowSize;
  uint32_t windowPos;
  uint32_t bitBuffer;
  int32_t bitCount;
  const uint16_t *lengthBase;
  const uint8_t *lengthExtra;
  const uint8_t *distExtra;
  HuffEntry *fixedLitTable;
  HuffEntry *fixedDistTable;
  int32_t fixedLitBits;
  int32_t fixedDistBits;
  uint8_t *unpackTarget;
  uint32_t unpackSize;
  uint32_t unpackUsed;
  uint8_t *extractWindow;
};

// Must cover each field that restoreDecoder writes back, so a new decoder field has to be added to
// the struct and to both functions.
static void saveDecoder(const UnzipState *s, DecoderFields *f) {
  *f = {s->inPtr,          s->inCount,        s->csize,         s->memoryExtract,
        s->window,         s->windowSize,     s->windowPos,     s->bitBuffer,
        s->bitCount,       s->lengthBase,     s->lengthExtra,   s->distExtra,
        s->fixedLitTable,  s->fixedDistTable, s->fixedLitBits,  s->fixedDistBits,
        s->unpackTarget,   s->unpackSize,     s->unpackUsed,    s->extractWindow};
}

static void restoreDecoder(UnzipState *s, const DecoderFields *f) {
  s->inPtr = f->inPtr;
  s->inCount = f->inCount;
  s->csize = f->csize;
  s->memoryExtract = f->memoryExtract;
  s->window = f->window;
  s->windowSize = f->windowSize;
  s->windowPos = f->windowPos;
  s->bitBuffer = f->bitBuffer;
  s->bitCount = f->bitCount;
  s->lengthBase = f->lengthBase;
  s->lengthExtra = f->lengthExtra;
  s->distExtra = f->distExtra;
  s->fixedLitTable = f->fixedLitTable;
  s->fixedDistTable = f->fixedDistTable;
  s->fixedLitBits = f->fixedLitBits;
  s->fixedDistBits = f->fixedDistBits;
  s->unpackTarget = f->unpackTarget;
  s->unpackSize = f->unpackSize;
  s->unpackUsed = f->unpackUsed;
  s->extractWindow = f->extractWindow;
}

// The source starts with a two-byte method and a four-byte CRC of the unpacked bytes, then the
// data. Returns 0 on success; other results tell memory shortage, bad data and, in test mode, an
// unknown method apart.
int zipUnpackBlock(UnzipState *state, uint8_t *target, uint32_t targetSize,
                   const uint8_t *source, uint32_t sourceSize) {
  if (sourceSize < 6)
    return 2;
  uint16_t method = readLe16(source);
  uint32_t storedCrc = readLe32(source + 2);
  DecoderFields saved;
  saveDecoder(state, &saved);
  // The unpack may run while an entry's window is being flushed: it gets a window of its own.
  state->extractWindow = (uint8_t *)malloc(kSlideSize);
  if (!state->extractWindow) {
    // The failed allocation has already overwritten the window pointer, so the fields are restored
    // on this path as well.
    restoreDecoder(state, &saved);
    return 6;
  }
  // The decoder now reads from memory: all input is declared present and none is left to fetch.
  state->inPtr = (uint8_t *)source + 6;
  state->inCount = (int32_t)(sourceSize - 6);
  state->csize = 0;
  state->memoryExtract = 1;
  state->unpackTarget = target;
  state->unpackSize = targetSize;
  state->unpackUsed = 0;
  int result = 0;
  if (method == 0) {
    // Stored data also passes through the sink, which checks it against the target size.
    result = zipUnpackSink(state, source + 6, sourceSize - 6);
  } else if (method == 8 || method == 9) {
    result = inflateEntry(state, method == 9);
    // Result 3 from inflate means memory ran short; 6 is this file's code for that, as
    // blockFailureText shows.
    if (result == 3)
      result = 6;
    else if (result) {
      if (!state->options.testOnly)
        zipMessage(state, 1, "error:  invalid compressed data to inflate %s\n",
                   state->filename);
      result = 2;
    }
  } else {
    if (!state->options.testOnly)
      zipMessage(state, 1,
                 "\nerror:  unsupported extra-field compression type (%u)--skipping\n",
                 (unsigned)method);
    // Test mode packs the method into the result: method 12 gives 12 * 256 + 2 = 3074.
    result = state->options.testOnly ? method * 256 + 2 : 2;
  }
  // Read before restoreDecoder puts the old count back; likewise the temporary window is freed
  // before its pointer is replaced.
  uint32_t used = state->unpackUsed;
  free(state->extractWindow);
  restoreDecoder(state, &saved);
  if (result)
    return result;
  uint32_t crc = crc32Update(0, target, used);
  if (crc != storedCrc) {
    // 2050 is 8 * 256 + 2, which cannot be mistaken for an unknown method because method 8 is
    // handled above.
    if (state->options.testOnly)
      return 2050;
    zipMessage(state, 1, "error [%s]:  bad extra-field CRC %08lx (should be %08lx)\n",
               state->zipName, (unsigned long)crc, (unsigned long)storedCrc);
    return 2;
  }
  return 0;
}

int zipTestCompressedBlock(UnzipState *state, const uint8_t *block, uint32_t size,
                           uint32_t dataOffset, ExtraBlockTest test) {
  if (dataOffset < 4)
    return 0;
  // The size word and the data must lie inside the block.
  if (size < 8 || dataOffset > size)
    return 79;
  uint32_t unpackedSize = readLe32(block + 4);
  // A size of zero still asks for one byte, as a null from malloc would be reported as a memory
  // failure.
  uint8_t *target = (uint8_t *)malloc(unpackedSize ? unpackedSize : 1);
  if (!target)
    return 7;
  int result = zipUnpackBlock(state, target, unpackedSize, block + dataOffset, size - dataOffset);
  // The content test runs only on data that unpacked with a matching CRC, and its result becomes
  // the block's result.
  if (!result && test)
    result = test(state, target, unpackedSize);
  free(target);
  return result;
}

static const char *blockFailureText(int result) {
  switch (result) {
  case 6:
  case 7:
    return " out of memory while inflating EAs";
  case 2050:
    return " EAs fail security check";
  default:
    return " invalid compressed data for EAs";
  }
}

// Stops at the first bad block with a message and 2; unknown ids pass untested, and a tail shorter
// than a block header is ignored.
int zipTestExtraField(UnzipState *state, const uint8_t *extraField, uint32_t length) {
  while (length >= 4) {
    uint16_t id = readLe16(extraField);
    uint32_t size = readLe16(extraField + 2);
    const uint8_t *data = extraField + 4;
    if (size > length - 4) {
      zipMessage(state, 0,
                 "bad extra-field entry:\n      EF block length (%u bytes) exceeds remaining "
                 "EF data (%u bytes)\n",
                 (unsigned)size, (unsigned)(length - 4));
      return 2;
    }
    int result = 0;
    switch (id) {
    case 0x000C:
      // The first four bytes hold the CRC of the rest. The size test comes first so that size - 4
      // cannot wrap.
      if (size < 4 || crc32Update(0, data + 4, size - 4) != readLe32(data)) {
        zipMessage(state, 0, " bad CRC for extended attributes");
        return 2;
      }
      break;
    case 0x0009:
    case 0x4C41:
    case 0x334D:
    case 0x6542:
    case 0x7441:
      // Ten bytes are the data offset of 4 plus the 6 bytes of method and CRC that zipUnpackBlock
      // demands; the next case needs 11 for its offset of 5.
      if (size < 10) {
        zipMessage(state, 0, " compressed EA data missing (%d bytes)%s", (int)size, "");
        return 2;
      }
      result = zipTestCompressedBlock(state, data, size, id == 0x334D ? 14 : 4, nullptr);
      break;
    case 0x4453:
      if (size < 11) {
        zipMessage(state, 0, " compressed WinNT security data missing (%d bytes)%s", (int)size,
                   "");
        return 2;
      }
      if (data[4] != 0) {
        zipMessage(state, 0, " unsupported NTSD EAs version %d", data[4]);
        return 2;
      }
      result = zipTestCompressedBlock(state, data, size, 5, testNtSecurity);
      break;
    default:
      break;
    }
    if (result) {
      zipMessage(state, 0, "%s", blockFailureText(result));
      return 2;
    }
    extraField += size + 4;
    length -= size + 4;
  }
  if (!state->options.quiet)
    zipMessage(state, 0, " OK");
  return 0;
}

// Bits are taken from the low end of each byte. A 0 bit stands for a zero byte, a 1 bit is
// followed by the eight bits of a byte: source 83 00 in hex gives 41, then a zero byte. Past the
// end of the source bits read as 0, so the target is always filled.
void zipUnpackBits(uint8_t *target, uint32_t length, const uint8_t *source,
                   uint32_t sourceSize) {
  uint32_t bitPos = 0;
  uint32_t bitEnd = sourceSize * 8;
  auto nextBits = [&](int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; i++, bitPos++)
      if (bitPos < bitEnd && (source[bitPos >> 3] >> (bitPos & 7) & 1))
        value |= 1u << i;
    return value;
  };
  for (uint32_t i = 0; i < length; i++)
    target[i] = nextBits(1) ? (uint8_t)nextBits(8) : 0;
}

// Returns a malloc buffer that the caller must free, or null for a short block, an unknown method,
// failed unpacking or lack of memory; the length is set only on success.
uint8_t *zipUnpackVmsBlock(UnzipState *state, const uint8_t *block, uint32_t size,
                           uint32_t *outLength, const uint8_t *initial, uint32_t initialLength) {
  enum { kHeaderLength = 12 };
  if (size < kHeaderLength)
    return nullptr;
  int method = readLe16(block + 4) & 7;
  // Stored data is as long as what follows the header; the other methods take the length from the
  // header.
  uint32_t unpacked = method == 0 ? size - kHeaderLength : readLe16(block + 6);
  uint32_t allocated = unpacked > initialLength ? unpacked : initialLength;
  uint8_t *buffer = (uint8_t *)malloc(allocated ? allocated : 1);
  if (!buffer)
    return nullptr;
  // When the defaults are longer than the data they are laid down first, so the part beyond the
  // unpacked bytes keeps them: 20 unpacked over 32 initial bytes leaves the last 12 as given.
  if (initial && initialLength > unpacked)
    memcpy(buffer, initial, initialLength);
  const uint8_t *data = block + kHeaderLength;
  uint32_t dataSize = size - kHeaderLength;
  switch (method) {
  case 0:
    memcpy(buffer, data, unpacked);
    break;
  case 1:
    zipUnpackBits(buffer, unpacked, data, dataSize);
    break;
  case 2:
    if (zipUnpackBlock(state, buffer, unpacked, data, dataSize)) {
      free(buffer);
      return nullptr;
    }
    break;
  default:
    free(buffer);
    return nullptr;
  }
  *outLength = allocated;
  return buffer;
}
