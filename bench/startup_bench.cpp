// The baseline of the start benchmark (startup_bench.sh): a folder tree loaded into the text
// store without a window, the best of three after a warm-up; prints the milliseconds.
#include <cstdio>
#include <string>

#include "bench/headless_load.h"

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: startup_bench <folder>\n");
    return 2;
  }
  std::string root = argv[1];
  timeHeadlessLoad(root);  // warms the file cache
  double best = 1e30;
  for (int round = 0; round < 3; round++) {
    double ms = timeHeadlessLoad(root);
    if (ms < best) best = ms;
  }
  printf("%.0f %d %d\n", best, gTextSet.fileCount(), gTextSet.totalLines);
  return 0;
}
