/*
 * Takes each chunk of decoded bytes, updates checksum and size, and passes it raw or with
 * converted line ends to the chosen output. zipFlushOutput is the entry point; it selects
 * streamConvert or recordConvert, and both hand their filled buffer to writeOut. Conversion state
 * is kept between calls because a chunk can end inside a line end or a record. A nonzero result
 * tells the caller to stop.
 */
#include "archive/engine_output.h"

#include <cstdlib>

#include "archive/crc32.h"
#include "archive/engine_input.h"
#include "archive/extra_field.h"
#include "archive/memory_output.h"
#include "archive/zip_engine.h"

int zipDiskError(UnzipState *state) {
  zipMessage(state, 0x4A1, "%s:  write error (disk full?).  Continue? (y/n/^C) ",
             state->filename);
  // The engine never reads the console here: no answer means stop.
  state->answer[0] = 0;
  // While this is set, later flushes return 50 before they write.
  state->diskFull = 2;
  return 50;
}

// Writes converted or raw bytes to the entry's output; 2 when memory output clipped them
// in text mode, 50 when a file write failed.
static int writeOut(UnzipState *state, const uint8_t *bytes, uint32_t count, bool text) {
  if (count == 0)
    return 0;
  if (state->memoryOutput) {
    int cut = writeMemFile(state, bytes, count);
    // Raw output is not reported as cut, because zipFlushOutput has already refused more bytes
    // than the header declares. Converted text can grow beyond that size.
    return text && cut ? 2 : 0;
  }
  if (state->options.toStdout) {
    state->messageFn(state, (const char *)bytes, count, 0);
    return 0;
  }
  if (fwrite(bytes, 1, count, state->outFile) != count)
    return zipDiskError(state);
  return 0;
}

// Turns CR, LF and CRLF each into CRLF: a CR b LF c becomes a CRLF b CRLF c.
static int streamConvert(UnzipState *state, const uint8_t *bytes, uint32_t count,
                         uint8_t *buffer, uint32_t bufferSize) {
  uint32_t used = 0;
  uint32_t i = 0;
  // The previous chunk ended in CR and its CRLF is already written, so this LF is the second half
  // of the same line end.
  if (state->lastWasCr && count && bytes[0] == '\n')
    i = 1;
  state->lastWasCr = 0;
  for (; i < count; i++) {
    // One step adds at most two bytes, so room for two is enough.
    if (used + 2 > bufferSize) {
      int result = writeOut(state, buffer, used, true);
      if (result)
        return result;
      used = 0;
    }
    uint8_t c = bytes[i];
    if (c == '\r' || c == '\n') {
      buffer[used++] = '\r';
      buffer[used++] = '\n';
      if (c == '\r') {
        if (i + 1 == count)
          state->lastWasCr = 1;
        else if (bytes[i + 1] == '\n')
          i++;
      }
    } else {
      buffer[used++] = c;
    }
  }
  return writeOut(state, buffer, used, true);
}

// VMS variable-length records: a 16-bit length, the record, a pad byte after odd lengths.
static int recordConvert(UnzipState *state, const uint8_t *bytes, uint32_t count,
                         uint8_t *buffer, uint32_t bufferSize) {
  // States: 0 and 1 read the low and high length byte, 2 copies the record, 3 writes the line end
  // and 4 skips the pad byte. The bytes 03 00 a b c 00 give abc and CRLF, and the last 00 is
  // dropped as padding.
  uint32_t used = 0;
  for (uint32_t i = 0; i < count;) {
    if (used + 2 > bufferSize) {
      int result = writeOut(state, buffer, used, true);
      if (result)
        return result;
      used = 0;
    }
    switch (state->recordState) {
    case 0:
      state->recordLength = bytes[i++];
      // The length is split between two chunks; state 1 fetches its high byte from the next one.
      if (i == count) {
        state->recordState = 1;
        break;
      }
      state->recordLength |= (uint32_t)bytes[i++] << 8;
      state->recordPad = state->recordLength & 1;
      state->recordState = 2;
      break;
    case 1:
      state->recordLength |= (uint32_t)bytes[i++] << 8;
      state->recordPad = state->recordLength & 1;
      state->recordState = 2;
      break;
    case 2:
      if (state->recordLength == 0) {
        state->recordState = 3;
        break;
      }
      buffer[used++] = bytes[i++];
      state->recordLength--;
      break;
    case 3:
      buffer[used++] = '\r';
      buffer[used++] = '\n';
      state->recordState = state->recordPad ? 4 : 0;
      break;
    default:
      i++;
      state->recordState = 0;
      break;
    }
  }
  // The loop stops when the input is used up, before state 3 can run. A record that ends with the
  // chunk gets its line end here; otherwise the entry's last line would lack one.
  if (state->recordState == 2 && state->recordLength == 0) {
    if (used + 2 > bufferSize) {
      int result = writeOut(state, buffer, used, true);
      if (result)
        return result;
      used = 0;
    }
    buffer[used++] = '\r';
    buffer[used++] = '\n';
    state->recordState = state->recordPad ? 4 : 0;
  }
  return writeOut(state, buffer, used, true);
}

// Checksum and size cover the decoded bytes before text conversion, as the archive records them.
// Returns 0, 2 for too much or cut output, 50 for a disk error and 80 when the status callback
// asks to stop.
int zipFlushOutput(UnzipState *state, const uint8_t *bytes, uint32_t count, int unshrink) {
  state->crc = crc32Update(state->crc, bytes, count);
  state->decodedCount += count;
  // More output than the entry declares can only be a broken or hostile stream: stop decoding.
  if (state->memoryOutput && state->decodedCount > state->localHeader.uncompressedSize) {
    failEntry(state, "size differs from its header");
    return 2;
  }
  if (state->statusFn && state->statusFn(state, 2, state->zipName, state->filename, nullptr))
    return 80;
  // Test mode ends here, with checksum and size updated but nothing written.
  if (state->options.testOnly || count == 0)
    return 0;
  if (state->diskFull)
    return 50;
  if (!state->currentInfo->textMode)
    return writeOut(state, bytes, count, false);
  // The first text chunk of an entry clears what the previous entry left in the conversion state
  // and decides once whether it holds records.
  if (state->newFile) {
    state->recordState = 0;
    state->recordLength = 0;
    state->recordPad = 0;
    state->lastWasCr = 0;
    state->newFile = 0;
    state->recordMode = state->currentInfo->hostSystem == 2 && state->extraField &&
                        isVmsVarLenText(state, state->extraField, state->extraLength);
  }
  // Unshrinking uses the second buffer, twice as large, when there is one.
  uint8_t *buffer = unshrink && state->outBuffer2 ? state->outBuffer2 : state->outBuffer;
  uint32_t size = unshrink && state->outBuffer2 ? 2 * kOutBufferSize : kOutBufferSize;
  if (state->recordMode)
    return recordConvert(state, bytes, count, buffer, size);
  return streamConvert(state, bytes, count, buffer, size);
}

bool isVmsVarLenText(UnzipState *state, const uint8_t *extraField, uint32_t length) {
  int recordType = 0;
  while (length >= 4) {
    uint16_t id = readLe16(extraField);
    uint32_t blockLength = readLe16(extraField + 2);
    // A block that claims more than is left ends the walk; a record type found before it still
    // counts.
    if (blockLength + 4 > length)
      break;
    const uint8_t *data = extraField + 4;
    if (id == 0x000C && blockLength >= 4) {
      // The block's first four bytes are the CRC-32 of the rest, so its attributes start at offset
      // 4.
      if (crc32Update(0, data + 4, blockLength - 4) != readLe32(data)) {
        zipMessage(state, 1, "[Warning: CRC error, discarding PKWARE extra field]\n");
      } else {
        for (uint32_t at = 4; at + 4 <= blockLength;) {
          uint16_t type = readLe16(data + at);
          uint32_t size = readLe16(data + at + 2);
          if (at + 4 + size > blockLength)
            break;
          if (type == 4 && size >= 1)
            recordType = data[at + 4] & 0x0F;
          at += 4 + size;
        }
      }
    } else if (id == 0x4D49 && blockLength >= 4 && readLe32(data) == 0x42414656) {
      uint32_t unpacked = 0;
      uint8_t *block = zipUnpackVmsBlock(state, data, blockLength, &unpacked, nullptr, 0);
      // The record type is read from byte 31, so at least 32 unpacked bytes are needed. The
      // unpacked block belongs to this function and is freed below.
      if (block && unpacked >= 32)
        recordType = block[31] & 0x0F;
      free(block);
    }
    extraField += blockLength + 4;
    length -= blockLength + 4;
  }
  return recordType == 2;
}
