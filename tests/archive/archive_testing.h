#pragma once
// Shared helpers of the archive tests: fixture paths, engine runs with collecting
// callbacks, and a small zip writer for hand-made entries.
#include <cstdint>
#include <string>
#include <vector>

#include "archive/zip_engine.h"

typedef std::vector<uint8_t> Bytes;

std::string fixturePath(const char *name);
Bytes readFixture(const char *name);
Bytes textToCrLf(const Bytes &text);

struct DeliveredEntry {
  std::string name;
  Bytes data;
  uint32_t size;
  bool terminated; // NUL at index size
  uint32_t time;
  uint32_t attr2;
};

struct RunResult {
  int result;
  std::vector<DeliveredEntry> entries;
  const DeliveredEntry *find(const char *name) const;
};

struct RunSetup {
  const Bytes *input = nullptr; // archive held in memory, or null for a file
  int textConversion = 0;
  ArchiveEntryCallback select = nullptr;
  int refuseDeliveryAt = -1; // deliver answers nonzero for this entry index
};

// Walks all entries (pattern "*") with a deliver callback.
RunResult walkArchive(const char *archiveName, const RunSetup &setup = RunSetup());
// Loads the entries that match the pattern into a single out-record.
int loadEntry(const char *archiveName, const char *pattern, const Bytes *input, Bytes *content,
              uint32_t *size = nullptr, int textConversion = 0);

struct ListedEntry {
  std::string name;
  uint32_t size;
  uint32_t time;
};
int listArchive(const char *archiveName, const Bytes *input, std::vector<ListedEntry> *entries);

// A zip built from raw entry data: the method's stream as given, sizes and CRC overridable.
struct ZipPart {
  std::string name;
  uint16_t method;
  Bytes packed;
  Bytes original; // gives CRC and uncompressed size
  uint16_t flags = 0;
  int64_t declaredSize = -1; // overrides the uncompressed size in both headers
};
Bytes makeZip(const std::vector<ZipPart> &parts);

// LSB-first bit writer for hand-made deflate streams.
struct BitSink {
  Bytes out;
  uint32_t acc = 0;
  int count = 0;
  void put(uint32_t value, int bits);
  // A fixed-code symbol (literal/length 0-287), written most significant bit first.
  void fixedSymbol(int symbol);
  Bytes finish();
};

uint32_t readU32(const Bytes &data, size_t at);
void writeU32(Bytes &data, size_t at, uint32_t value);
void writeU16(Bytes &data, size_t at, uint16_t value);
