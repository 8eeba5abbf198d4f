#include "toolcmd/run_length.h"

#include <cstdlib>
#include <cstring>

namespace {

const int kMaxRun = 60;

// Collects the output, or only measures it while out is null.
struct Emitter {
  uint8_t *out;
  int64_t used;
  void put(uint8_t byte) {
    if (out) out[used] = byte;
    used++;
  }
  void put(const uint8_t *bytes, int64_t count) {
    if (out) memcpy(out + used, bytes, static_cast<size_t>(count));
    used += count;
  }
};

// How often the j-byte unit at p repeats back to back, itself included; a repetition
// counts only when it ends before the end of the input.
int repeats(const uint8_t *bytes, int64_t length, int64_t p, int j) {
  int count = 1;
  while (count < kMaxRun && p + (count + 1) * j < length && !memcmp(bytes + p, bytes + p + count * j, j)) count++;
  return count;
}

void flushLiteral(Emitter &e, const uint8_t *bytes, int64_t start, int64_t end) {
  if (end <= start) return;
  e.put(static_cast<uint8_t>(end - start));
  e.put(bytes + start, end - start);
}

void pack(Emitter &e, const uint8_t *bytes, int64_t length) {
  int64_t q = 0, p = 0;
  while (p < length) {
    int bestUnit = 0, bestCount = 0, bestSaving = 2;
    for (int j = 1; j <= 3; j++) {
      int count = repeats(bytes, length, p, j);
      int saving = j * (count - 1);
      if (saving > bestSaving) {
        bestSaving = saving;
        bestUnit = j;
        bestCount = count;
      }
    }
    if (!bestUnit && p - q < kMaxRun) {
      p++;
      continue;
    }
    flushLiteral(e, bytes, q, p);
    if (bestUnit) {
      e.put(static_cast<uint8_t>(bestCount + 64 * bestUnit));
      e.put(bytes + p, bestUnit);
      p += static_cast<int64_t>(bestUnit) * bestCount;
    }
    q = p;
  }
  flushLiteral(e, bytes, q, p);
}

// Never reads past the input: a command whose bytes run past its end ends the data.
void unpack(Emitter &e, const uint8_t *packed, int64_t length) {
  for (int64_t i = 0; i < length;) {
    int n = packed[i++];
    if (n < 64) {
      int64_t count = n < length - i ? n : length - i;
      e.put(packed + i, count);
      i += count;
      continue;
    }
    int unit = n / 64;
    if (unit > length - i) return;
    for (int k = 0; k < n % 64; k++) e.put(packed + i, unit);
    i += unit;
  }
}

template <typename Pass>
uint8_t *twoPasses(Pass pass, int64_t *outLength) {
  Emitter measure = {nullptr, 0};
  pass(measure);
  Emitter write = {static_cast<uint8_t *>(malloc(static_cast<size_t>(measure.used) + 1)), 0};
  if (!write.out) return nullptr;
  pass(write);
  *outLength = write.used;
  return write.out;
}

}  // namespace

uint8_t *packRunLength(const uint8_t *bytes, int64_t length, int64_t *packedLength) {
  return twoPasses([&](Emitter &e) { pack(e, bytes, length); }, packedLength);
}

uint8_t *unpackRunLength(const uint8_t *packed, int64_t length, int64_t *unpackedLength) {
  return twoPasses([&](Emitter &e) { unpack(e, packed, length); }, unpackedLength);
}
