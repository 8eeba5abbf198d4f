// Searches every line of a loaded text store with the line matcher, as the view's search run
// does, and prints each search's time as a ratio to ripgrep over the same tree, which
// search_bench.sh measures in the same run and passes in.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/text_set.h"
#include "bench/bench_clock.h"
#include "bench/bench_stream.h"
#include "interact/line_matcher.h"

namespace {

struct Search {
  const char *mask;
  double rgSingleMs;
  double rgThreadsMs;
  long long rgLines;
};

long long searchStore(SearchOptions *options, SearchExpr *find, SearchExpr *path) {
  const char *status = nullptr;
  parseMasks(options, find, "", path, false, &status);
  long long hits = 0;
  for (int b = 0; b < gTextSet.blockCount; b++) {
    const TextBlock *block = gTextSet.blocks[b];
    for (int i = 0; i < block->lineCount; i++)
      hits += matchLine(options, block->lineStarts[i], block->attrWords[i], find, options->findMap, nullptr, nullptr,
                        0, nullptr);
  }
  return hits;
}

double timeSearch(const char *mask, long long *hits) {
  static SearchOptions options;
  static SearchExpr find, path;
  options.operatorsOn = 1;
  snprintf(find.text, sizeof find.text, "%s", mask);
  double best = 1e30;
  for (int round = 0; round < 5; round++) {
    double t0 = nowMs();
    *hits = searchStore(&options, &find, &path);
    double t = nowMs() - t0;
    if (t < best) best = t;
  }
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
  for (int a = 3; a + 3 < argc; a += 4) {
    Search search = {argv[a], atof(argv[a + 1]), atof(argv[a + 2]), atoll(argv[a + 3])};
    long long hits = 0;
    double ms = timeSearch(search.mask, &hits);
    printf("  '%s': %.2f x rg -i -c -j1 (target below 1), %.2f x rg with its default %s threads;"
           " %lld lines (rg %lld)\n",
           search.mask, ms / search.rgSingleMs, ms / search.rgThreadsMs, argv[2], hits, search.rgLines);
  }
  return 0;
}
