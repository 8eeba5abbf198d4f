// The load road on a folder tree: loaded into the text store the way the browser does it
// (tree walk, snapfile writer, line sink) against reading its files; walked with command
// code 3 and an empty hook against a FindFirstFile/FindNextFile recursion; and a zip and a
// tar of the same tree loaded against the folder.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "store/load_callbacks.h"
#include "store/load_stats.h"
#include "store/text_set.h"
#include "bench/bench_build.h"
#include "bench/bench_clock.h"
#include "bench/bench_tree.h"
#include "core/file_set.h"
#include "core/host_callbacks.h"
#include "core/options.h"
#include "core/param_parser.h"
#include "core/snapfile_writer.h"
#include "core/tree_walker.h"

namespace {

// The baselines: the folder search that finds every file, and with each file read whole.
double timeRead(const std::string &root, bool readFiles, long long *bytes) {
  static std::vector<char> buffer(1 << 20);
  double t0 = nowMs();
  std::vector<std::string> files;
  listFiles(root, &files);
  *bytes = 0;
  for (size_t i = 0; readFiles && i < files.size(); i++) {
    FILE *f = fopen(files[i].c_str(), "rb");
    if (!f) continue;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), f)) > 0) *bytes += n;
    fclose(f);
  }
  return nowMs() - t0;
}

int emptyHook(Coi *) { return 0; }

void selectRoot(const std::string &root) {
  resetFileSet();
  addSingleDirRoot(root.c_str());
  gWalkStopped = 0;
}

double timeWalk(const std::string &root) {
  double t0 = nowMs();
  selectRoot(root);
  gItemHook = emptyHook;
  int files = 0, dirs = 0;
  int64_t bytes = 0;
  walkAllTrees(3, &files, &dirs, &bytes);
  return nowMs() - t0;
}

// A folder or an archive loaded into the store; the counts of the load go to *counts.
double timeLoad(const std::string &root, std::string *counts) {
  gTextSet.clear();
  double t0 = nowMs();
  selectRoot(root);
  beginLoadInto(&gTextSet);
  int files = 0, dirs = 0;
  int64_t bytes = 0;
  walkAllTreesWithProgress(2, &files, &dirs, &bytes);
  gTextSet.finish();
  double ms = nowMs() - t0;
  char text[100];
  snprintf(text, sizeof text, "%d files, %d lines", gTextSet.fileCount(), gTextSet.totalLines);
  *counts = text;
  return ms;
}

struct Best {
  double ms = 1e30;
  std::string counts;
  void take(double t, const std::string &text) {
    if (t < ms) ms = t;
    counts = text;
  }
};

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2 && argc != 4) {
    fprintf(stderr, "usage: folder_load_bench <folder> [<zip of it> <tar of it>]\n");
    return 2;
  }
  std::string root = argv[1];
  setSnapAttributes(7);  // as the browser does: header lines carry each file's time and size
  setArchiveSupport(1);
  setArchiveMode(1, 1);
  long long bytes = 0;
  timeRead(root, true, &bytes);  // warms the file cache for all
  Best find, read, walk, folder, zip, tar;
  // The best of five rounds: the other programs of a shared machine only ever add time.
  for (int round = 0; round < 5; round++) {
    find.take(timeRead(root, false, &bytes), "");
    read.take(timeRead(root, true, &bytes), "");
    walk.take(timeWalk(root), "");
    std::string counts;
    folder.take(timeLoad(root, &counts), counts);
    if (argc < 4) continue;
    zip.take(timeLoad(argv[2], &counts), counts);
    tar.take(timeLoad(argv[3], &counts), counts);
  }
  printf("folder: %.1f MB read, %s loaded\n", bytes / 1e6, folder.counts.c_str());
  printf("walk with command code 3 and an empty hook: %.2f x a FindFirstFile/FindNextFile recursion (%s, target <= 1.2)\n",
         walk.ms / find.ms, benchBuild());
  printf("load into text store: %.2f x reading the files (%s, target <= 1.3)\n", folder.ms / read.ms, benchBuild());
  if (argc < 4) return 0;
  printf("zip of the tree: %.2f x the folder load (%s, target <= 2.0), %s\n", zip.ms / folder.ms, benchBuild(),
         zip.counts.c_str());
  printf("tar of the tree: %.2f x the folder load (%s, target <= 2.0), %s\n", tar.ms / folder.ms, benchBuild(),
         tar.counts.c_str());
  return 0;
}
