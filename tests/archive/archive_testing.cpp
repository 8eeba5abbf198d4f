/*
 * Runs the zip engine for the tests and turns what it calls back with into plain vectors that can
 * be compared. Each run starts from makeInit, which chooses between an archive in memory and a
 * file, then adds its own callback and user pointer; the static callbacks fill the caller's result
 * through that pointer. Loading a single entry uses an out-record instead of a callback. The rest
 * builds archives by hand: makeZip writes headers around given data, BitSink writes deflate bits,
 * and the readers and writers patch little-endian fields in place.
 */
#include "archive_testing.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "archive/crc32.h"
#include "tests/test_paths.h"

std::string fixturePath(const char *name) {
  return testTempPath("fixtures\\") + name;
}

// A file that cannot be opened gives the same empty result as an empty file, so callers should
// check for empty before they use the data.
Bytes readFixture(const char *name) {
  Bytes data;
  FILE *file = fopen(fixturePath(name).c_str(), "rb");
  if (!file)
    return data;
  uint8_t chunk[65536];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, file)) > 0)
    data.insert(data.end(), chunk, chunk + n);
  fclose(file);
  return data;
}

// "a\nb" becomes "a\r\nb". A CR already present is not recognised: "\r\n" becomes "\r\r\n".
Bytes textToCrLf(const Bytes &text) {
  Bytes out;
  for (uint8_t c : text) {
    if (c == '\n')
      out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

// Gives the first entry of that name. The pointer leads into the entries vector and is void once
// the vector changes or the result is gone.
const DeliveredEntry *RunResult::find(const char *name) const {
  for (const DeliveredEntry &entry : entries)
    if (entry.name == name)
      return &entry;
  return nullptr;
}

static int silentMessage(UnzipState *, const char *, uint32_t, int) { return 0; }

struct WalkContext {
  RunResult *run;
  int refuseAt;
};

// Receives ownership of the buffer: the data is copied and the buffer freed here. Returns 0 to
// accept the entry and 1 to refuse it.
static int collectEntry(void *user, const char *name, uint32_t flags, uint32_t sizeLow,
                        uint32_t sizeHigh, uint32_t timeLow, uint32_t, uint32_t,
                        uint32_t attr2, uint8_t *buffer) {
  WalkContext *context = (WalkContext *)user;
  DeliveredEntry entry;
  entry.name = name;
  entry.size = sizeLow;
  // Reads the byte just after the data, so the buffer must hold sizeLow + 1 bytes. A null buffer
  // counts as not terminated.
  entry.terminated = buffer && buffer[sizeLow] == 0;
  entry.time = timeLow;
  entry.attr2 = attr2;
  if (buffer)
    entry.data.assign(buffer, buffer + sizeLow);
  free(buffer);
  // The count is taken before the entry is added, so it equals the entry's index. With refuseAt 1
  // the second entry is refused but still recorded; the default -1 matches none.
  bool refuse = (int)context->run->entries.size() == context->refuseAt;
  context->run->entries.push_back(entry);
  return (flags == 0x80000000u && sizeHigh == 0 && !refuse) ? 0 : 1;
}

static UnzipInit makeInit(const Bytes *input) {
  UnzipInit init = {};
  init.recordLength = sizeof(UnzipInit);
  init.messageFn = silentMessage;
  if (input) {
    // The engine gets a pointer to the caller's bytes, so the vector must stay alive and unchanged
    // during the run. Without input the pointer stays null and the archive name is read as a file.
    init.inputBuffer = input->data();
    init.inputSize = (int32_t)input->size();
  }
  return init;
}

RunResult walkArchive(const char *archiveName, const RunSetup &setup) {
  RunResult run;
  WalkContext context = {&run, setup.refuseDeliveryAt};
  UnzipOptions options = {};
  options.textConversion = setup.textConversion;
  UnzipInit init = makeInit(setup.input);
  init.userItem = &context;
  init.selectCallback = setup.select;
  init.deliverCallback = collectEntry;
  run.result = runUnzipExtract(archiveName, "*", &options, &init, nullptr);
  return run;
}

int loadEntry(const char *archiveName, const char *pattern, const Bytes *input, Bytes *content,
              uint32_t *size, int textConversion) {
  UnzipOptions options = {};
  options.textConversion = textConversion;
  UnzipInit init = makeInit(input);
  MemFileOut out = {};
  int result = runUnzipExtract(archiveName, pattern, &options, &init, &out);
  content->clear();
  // The content is copied before releaseMemFileOut frees it. The buffer must hold one NUL after
  // out.size bytes.
  if (out.buffer) {
    content->assign(out.buffer, out.buffer + out.size);
    if (out.buffer[out.size] != 0)
      result = -1; // not terminated: the test fails on the result
  }
  if (size)
    *size = out.size;
  releaseMemFileOut(&out);
  return result;
}

static int collectListed(void *user, const char *name, uint32_t, uint32_t sizeLow, uint32_t,
                         uint32_t timeLow, uint32_t, uint32_t, uint32_t) {
  ((std::vector<ListedEntry> *)user)->push_back({name, sizeLow, timeLow});
  return 0;
}

// Appends to the caller's vector without clearing it first.
int listArchive(const char *archiveName, const Bytes *input, std::vector<ListedEntry> *entries) {
  UnzipOptions options = {};
  UnzipInit init = makeInit(input);
  init.listCallback = collectListed;
  init.userItem = entries;
  return runUnzipList(archiveName, &options, &init);
}

// Low byte first: 0x1234 is written as 34 12. Higher bits are dropped.
static void put16(Bytes &out, uint32_t value) {
  out.push_back((uint8_t)value);
  out.push_back((uint8_t)(value >> 8));
}

static void put32(Bytes &out, uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

// One pass fills both the local part and the central directory. As the local part comes first in
// the archive, its current size is the offset of the next entry.
Bytes makeZip(const std::vector<ZipPart> &parts) {
  Bytes local, central;
  for (const ZipPart &part : parts) {
    uint32_t crc = crc32Update(0, part.original.data(), part.original.size());
    // An empty vector may have a null data pointer; the CRC of no data is 0 in any case.
    if (part.original.empty())
      crc = 0;
    // Only negative values mean "not set": a declaredSize of 0 is written as it is.
    uint32_t size = part.declaredSize >= 0 ? (uint32_t)part.declaredSize
                                           : (uint32_t)part.original.size();
    uint32_t offset = (uint32_t)local.size();
    local.insert(local.end(), {'P', 'K', 3, 4});
    put16(local, 20);
    put16(local, part.flags);
    put16(local, part.method);
    put32(local, 0x5A210000);
    put32(local, crc);
    put32(local, (uint32_t)part.packed.size());
    put32(local, size);
    put16(local, (uint32_t)part.name.size());
    put16(local, 0);
    local.insert(local.end(), part.name.begin(), part.name.end());
    local.insert(local.end(), part.packed.begin(), part.packed.end());
    central.insert(central.end(), {'P', 'K', 1, 2});
    put16(central, 20);
    put16(central, 20);
    put16(central, part.flags);
    put16(central, part.method);
    put32(central, 0x5A210000);
    put32(central, crc);
    put32(central, (uint32_t)part.packed.size());
    put32(central, size);
    put16(central, (uint32_t)part.name.size());
    put32(central, 0);      // extra and comment lengths
    put32(central, 0);      // start disk, internal attributes
    put32(central, 0x20);   // external attributes
    put32(central, offset);
    central.insert(central.end(), part.name.begin(), part.name.end());
  }
  Bytes zip = local;
  zip.insert(zip.end(), central.begin(), central.end());
  zip.insert(zip.end(), {'P', 'K', 5, 6});
  put32(zip, 0);
  put16(zip, (uint32_t)parts.size());
  put16(zip, (uint32_t)parts.size());
  put32(zip, (uint32_t)central.size());
  put32(zip, (uint32_t)local.size());
  put16(zip, 0);
  return zip;
}

// The lowest bit goes first and fills each byte from its low end: put(5, 3) and then put(1, 1)
// leave 1101 in acc, with count 4. A full byte moves to out at once.
void BitSink::put(uint32_t value, int bits) {
  for (int i = 0; i < bits; i++) {
    acc |= ((value >> i) & 1u) << count;
    if (++count == 8) {
      out.push_back((uint8_t)acc);
      acc = 0;
      count = 0;
    }
  }
}

// Deflate stores Huffman codes from their highest bit, unlike other fields, hence the bit-by-bit
// loop at the end. Symbol 65 is 0x30 + 65 = 0x71 in 8 bits; symbol 256, the end of a block, is
// seven zero bits.
void BitSink::fixedSymbol(int symbol) {
  uint32_t code;
  int bits;
  if (symbol < 144) {
    code = 0x30 + symbol;
    bits = 8;
  } else if (symbol < 256) {
    code = 0x190 + symbol - 144;
    bits = 9;
  } else if (symbol < 280) {
    code = symbol - 256;
    bits = 7;
  } else {
    code = 0xC0 + symbol - 280;
    bits = 8;
  }
  for (int i = bits - 1; i >= 0; i--)
    put((code >> i) & 1, 1);
}

Bytes BitSink::finish() {
  // A started byte is padded with zero bits; on a byte boundary nothing is added.
  if (count)
    out.push_back((uint8_t)acc);
  acc = 0;
  count = 0;
  return out;
}

uint32_t readU32(const Bytes &data, size_t at) {
  // The top byte is cast before the shift, because as a signed int a value of 0x80 or more would
  // run into the sign bit. The caller must ensure that four bytes exist at the offset.
  return data[at] | data[at + 1] << 8 | data[at + 2] << 16 | (uint32_t)data[at + 3] << 24;
}

void writeU32(Bytes &data, size_t at, uint32_t value) {
  for (int i = 0; i < 4; i++)
    data[at + i] = (uint8_t)(value >> (8 * i));
}

void writeU16(Bytes &data, size_t at, uint16_t value) {
  data[at] = (uint8_t)value;
  data[at + 1] = (uint8_t)(value >> 8);
}
