// Runs the view's own search over a loaded text store, as timer 1 runs it after typing, and
// prints each search's time as a ratio to ripgrep over the same tree, which search_bench.sh
// measures in the same run and passes in.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/config_table.h"
#include "app/text_set.h"
#include "bench/bench_clock.h"
#include "bench/bench_stream.h"
#include "core/strings.h"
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

double timeSearch(View *view, const char *mask, long long *hits) {
  strcopy(view->state.findMask(), mask, kFindMaskSize);
  double best = 1e30;
  for (int round = 0; round < 5; round++) {
    double t0 = nowMs();
    view->runSearch(true);
    double t = nowMs() - t0;
    if (t < best) best = t;
  }
  *hits = view->state.hitCount;
  return best;
}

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
  printf("search of %.1f MB in %d files, %d lines (%d-bit build) against ripgrep over the same tree\n", size / 1e6,
         gTextSet.fileCount(), gTextSet.totalLines, (int)sizeof(void *) * 8);
  View *view = searchingView();
  for (int a = 3; a + 3 < argc; a += 4) {
    Search search = {argv[a], atof(argv[a + 1]), atof(argv[a + 2]), atoll(argv[a + 3])};
    long long hits = 0;
    double ms = timeSearch(view, search.mask, &hits);
    printf("  '%s': %.2f x rg -i -c -j1 (target below 1), %.2f x rg with its default %s threads;"
           " %lld lines (rg %lld)\n",
           search.mask, ms / search.rgSingleMs, ms / search.rgThreadsMs, argv[2], hits, search.rgLines);
  }
  return 0;
}
