// Inflates a 50 MB deflated text entry with the zip engine (from an archive held in memory,
// CRC check included) and with zlib's own inflate, which is linked into this benchmark only.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "archive/crc32.h"
#include "archive/zip_reader.h"
#include "bench/bench_build.h"
#include "bench/bench_clock.h"
#include "bench/bench_stream.h"

namespace {

const size_t kEntrySize = 50000000;

void put16(std::vector<uint8_t> &out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void put32(std::vector<uint8_t> &out, uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

// A raw deflate stream at zlib's default level, the level zip tools use.
std::vector<uint8_t> deflateRaw(const uint8_t *data, size_t size) {
  z_stream stream = {};
  deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::vector<uint8_t> packed(deflateBound(&stream, static_cast<uLong>(size)));
  stream.next_in = const_cast<uint8_t *>(data);
  stream.avail_in = static_cast<uInt>(size);
  stream.next_out = packed.data();
  stream.avail_out = static_cast<uInt>(packed.size());
  deflate(&stream, Z_FINISH);
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  return packed;
}

// A zip of one deflated entry named "text.txt".
std::vector<uint8_t> oneEntryZip(const std::vector<uint8_t> &packed, uint32_t crc, uint32_t size) {
  std::vector<uint8_t> common;
  put16(common, 0);  // flags
  put16(common, 8);  // deflate
  put32(common, 0x5A210000);
  put32(common, crc);
  put32(common, static_cast<uint32_t>(packed.size()));
  put32(common, size);
  put16(common, 8);  // name length
  put16(common, 0);  // extra length
  std::vector<uint8_t> zip = {'P', 'K', 3, 4};
  put16(zip, 20);
  zip.insert(zip.end(), common.begin(), common.end());
  zip.insert(zip.end(), {'t', 'e', 'x', 't', '.', 't', 'x', 't'});
  zip.insert(zip.end(), packed.begin(), packed.end());
  size_t central = zip.size();
  zip.insert(zip.end(), {'P', 'K', 1, 2});
  put16(zip, 20);
  put16(zip, 20);
  zip.insert(zip.end(), common.begin(), common.end());
  for (int i = 0; i < 3; i++) put16(zip, 0);  // comment length, start disk, internal attributes
  put32(zip, 0x20);
  put32(zip, 0);  // local header offset
  zip.insert(zip.end(), {'t', 'e', 'x', 't', '.', 't', 'x', 't'});
  size_t centralSize = zip.size() - central;
  zip.insert(zip.end(), {'P', 'K', 5, 6});
  put32(zip, 0);
  put16(zip, 1);
  put16(zip, 1);
  put32(zip, static_cast<uint32_t>(centralSize));
  put32(zip, static_cast<uint32_t>(central));
  put16(zip, 0);
  return zip;
}

// The engine's extraction of the entry; false when it failed or gave other bytes.
bool engineInflate(const std::vector<uint8_t> &zip, const uint8_t *original, double *ms) {
  double t0 = nowMs();
  ZipReader reader;
  reader.setInput(zip.data(), static_cast<int64_t>(zip.size()), 0);
  reader.opensub("bench.zip", "text.txt");
  uint8_t *bytes = nullptr;
  uint32_t size = 0;
  int64_t time = 0;
  int rc = reader.loadEntry(&bytes, &size, &time);
  *ms = nowMs() - t0;
  bool same = rc == 0 && bytes && size == kEntrySize && !memcmp(bytes, original, kEntrySize);
  free(bytes);
  return same;
}

// zlib's inflate into a fresh buffer, with its CRC-32 of the output when asked: the same
// work as the engine's, which checks every entry's CRC.
bool zlibInflate(const std::vector<uint8_t> &packed, const uint8_t *original, bool withCrc, double *ms) {
  double t0 = nowMs();
  uint8_t *out = static_cast<uint8_t *>(malloc(kEntrySize + 1));
  z_stream stream = {};
  inflateInit2(&stream, -15);
  stream.next_in = const_cast<uint8_t *>(packed.data());
  stream.avail_in = static_cast<uInt>(packed.size());
  stream.next_out = out;
  stream.avail_out = static_cast<uInt>(kEntrySize + 1);
  int rc = inflate(&stream, Z_FINISH);
  inflateEnd(&stream);
  uLong crc = withCrc ? crc32(0, out, static_cast<uInt>(stream.total_out)) : 0;
  *ms = nowMs() - t0;
  bool same = rc == Z_STREAM_END && stream.total_out == kEntrySize && !memcmp(out, original, kEntrySize) &&
              (!withCrc || crc == crc32(0, original, static_cast<uInt>(kEntrySize)));
  free(out);
  return same;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: inflate_bench <text file of at least 50 MB>\n");
    return 2;
  }
  size_t size = 0;
  uint8_t *text = reinterpret_cast<uint8_t *>(readStreamArgument(argv[1], &size));
  if (!text) return 2;
  if (size < kEntrySize) {
    fprintf(stderr, "%s holds less than 50 MB\n", argv[1]);
    return 2;
  }
  std::vector<uint8_t> packed = deflateRaw(text, kEntrySize);
  std::vector<uint8_t> zip = oneEntryZip(packed, crc32Update(0, text, kEntrySize), kEntrySize);
  double engineMs = 1e30, zlibMs = 1e30, zlibCrcMs = 1e30;
  for (int round = 0; round < 9; round++) {
    double engine, plain, checked;
    if (!engineInflate(zip, text, &engine) || !zlibInflate(packed, text, false, &plain) ||
        !zlibInflate(packed, text, true, &checked)) {
      fprintf(stderr, "inflate gave other bytes than the original\n");
      return 1;
    }
    if (engine < engineMs) engineMs = engine;
    if (plain < zlibMs) zlibMs = plain;
    if (checked < zlibCrcMs) zlibCrcMs = checked;
  }
  printf("inflate: 50.0 MB of text from %.1f MB deflated\n", packed.size() / 1e6);
  printf("inflate speed: %.2f x zlib's inflate with its crc32 (%s, target >= 0.95), %.2f x its inflate alone\n",
         zlibCrcMs / engineMs, benchBuild(), zlibMs / engineMs);
  return 0;
}
