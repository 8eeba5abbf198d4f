// The baseline of the start benchmark (startup_bench.sh): a folder tree loaded into the text
// store the way the program loads it (tree walk, snapfile writer, line sink) but without a
// window, the best of three after a warm-up; prints the milliseconds, files and lines.
#include <cstdio>
#include <string>

#include "store/load_callbacks.h"
#include "store/text_set.h"
#include "bench/bench_clock.h"
#include "core/host_callbacks.h"
#include "core/param_parser.h"
#include "core/snapfile_writer.h"
#include "core/tree_walker.h"

namespace {

double timeHeadlessLoad(const std::string &root) {
  gTextSet.clear();
  double t0 = nowMs();
  resetFileSet();
  addSingleDirRoot(root.c_str());
  gWalkStopped = 0;
  beginLoadInto(&gTextSet);
  int files = 0, dirs = 0;
  int64_t bytes = 0;
  walkAllTreesWithProgress(2, &files, &dirs, &bytes);
  gTextSet.finish();
  return nowMs() - t0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: startup_bench <folder>\n");
    return 2;
  }
  setSnapAttributes(0xffff);  // as the program sets them at start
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
