// Feeds a snapfile stream line by line into the text store, as the loader's line sink does,
// and compares the time with a plain memcpy of the same bytes.
#include "store/text_set.h"
#include "bench/bench_build.h"
#include "bench/bench_clock.h"
#include "bench/bench_stream.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The store must take fresh memory for what it holds, so the baseline copies into fresh memory too.
double timeMemcpy(const char *data, size_t size) {
  double best = 1e30;
  for (int round = 0; round < 5; round++) {
    double t0 = nowMs();
    char *target = (char *)malloc(size);
    if (!target) return -1;
    memcpy(target, data, size);
    double t = nowMs() - t0;
    bool same = target[size / 2] == data[size / 2];
    free(target);
    if (!same) return -1;
    if (t < best) best = t;
  }
  return best;
}

double timeFeed(const std::vector<char *> &lines) {
  double best = 1e30;
  for (int round = 0; round < 3; round++) {
    gTextSet.clear();
    double t0 = nowMs();
    gTextSet.beginLoad();
    for (char *line : lines) gTextSet.addLine(line, true);
    gTextSet.finish();
    double t = nowMs() - t0;
    if (t < best) best = t;
  }
  return best;
}

// Text buffers, line tables with their attribute words, and block records.
double storeBytes(size_t pointerSize, size_t blockSize) {
  double blocks = (double)gTextSet.blockCount * (double)(blockSize + 2 * pointerSize);
  return (double)gTextSet.totalCapacity + (double)gTextSet.totalLineTableBytes + blocks;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: text_store_bench <snapfile stream>\n");
    return 2;
  }
  size_t size = 0;
  char *data = readStreamArgument(argv[1], &size);
  if (!data) return 2;
  double copyMs = timeMemcpy(data, size);
  std::vector<char *> lines = splitLines(data, size);
  double feedMs = timeFeed(lines);
  double perByte = storeBytes(sizeof(char *), sizeof(TextBlock)) / (double)size;
  printf("input: %.1f MB, %d files, %lld lines\n", size / 1e6, gTextSet.fileCount(), (long long)lines.size());
  printf("feed into text store: %.2f x memcpy (%s, target <= 3.0)\n", feedMs / copyMs, benchBuild());
  printf("store memory per byte of text: %.2f (%s, target <= 1.2)\n", perByte, benchBuild());
  if (sizeof(void *) == 8) {
    // The product (i686) lays the same store out the same way: the same text buffers and line
    // tables (offsets, not pointers), and block records counted here at their 64-bit size, an
    // upper bound for the 32-bit one.
    double perByte32 = storeBytes(4, sizeof(TextBlock)) / (double)size;
    printf("  the same store in the product (i686) build: at most %.2f (target <= 1.15)\n", perByte32);
  }
  return 0;
}
