// Runs the view's own search over a loaded text store, as timer 1 runs it after typing, on one
// thread and on every core, and prints each search's median time as a ratio to ripgrep over
// the same tree, on one thread and on its default threads, which search_bench.sh measures in
// the same run and passes in.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "settings/config_table.h"
#include "store/text_set.h"
#include "bench/bench_clock.h"
#include "bench/bench_stream.h"
#include "core/strings.h"
#include "interact/parallel_scan.h"
#include "view/view.h"

namespace {

struct Search {
  const char *mask;
  double rgSingleMs;
  double rgThreadsMs;
  long long rgLines;
};

// A view over the whole store with a screen of ordinary size; terms in any order, as the
// ripgrep patterns find them.
View *searchingView() {
  gConfigTable.init();
  gConfigTable.apply();
  View *view = new View();
  view->attachTextSet(&gTextSet);
  view->rows = 50;
  view->columns = 160;
  view->searchOptions.wordSequence = 0;
  view->autoFilter = 0;
  return view;
}

const int kRounds = 7;

// The median time of the search on at most `threads` threads (0: one per core).
double timeSearch(View *view, const char *mask, int threads, long long *hits) {
  strcopy(view->state.findMask(), mask, kFindMaskSize);
  gScanSpread.threads = threads;
  std::vector<double> times;
  for (int round = 0; round < kRounds; round++) {
    double t0 = nowMs();
    view->runSearch(true);
    times.push_back(nowMs() - t0);
  }
  *hits = view->state.hitCount;
  std::sort(times.begin(), times.end());
  return times[kRounds / 2];
}

#ifdef _WIN64
const char *const kBuild = "x86_64 (64-bit)";
#else
const char *const kBuild = "i686 (32-bit)";
#endif

}  // namespace

int main(int argc, char **argv) {
  if (argc < 6 || (argc - 3) % 4) {
    fprintf(stderr, "usage: search_bench <snapfile stream> <threads> {<mask> <rg -j1 ms> <rg ms> <rg lines>}...\n");
    return 2;
  }
  size_t size = 0;
  char *data = readStreamArgument(argv[1], &size);
  if (!data) return 2;
  std::vector<char *> lines = splitLines(data, size);
  for (char *line : lines) gTextSet.addLine(line, true);
  gTextSet.finish();
  printf("search of %.1f MB in %d files, %d lines, %s build on %d threads; medians of %d runs against ripgrep"
         " over the same tree\n",
         size / 1e6, gTextSet.fileCount(), gTextSet.totalLines, kBuild, scanThreadCount(), kRounds);
  View *view = searchingView();
  for (int a = 3; a + 3 < argc; a += 4) {
    Search search = {argv[a], atof(argv[a + 1]), atof(argv[a + 2]), atoll(argv[a + 3])};
    long long oneHits = 0, allHits = 0;
    double one = timeSearch(view, search.mask, 1, &oneHits);
    double all = timeSearch(view, search.mask, 0, &allHits);
    printf("  '%s': one thread %.1f ms = %.2f x rg -i -c -j1 (target at most 0.5); every core %.1f ms = %.2f x rg -i -c"
           " with its default %s threads (target below 1); %lld lines (one thread %lld, rg %lld)\n",
           search.mask, one, one / search.rgSingleMs, all, all / search.rgThreadsMs, argv[2], allHits, oneHits,
           search.rgLines);
  }
  return 0;
}
