#pragma once
// A folder tree loaded into the text store the way the browser loads it (tree walk, snapfile
// writer, line sink), without a window: the baseline of the load benchmarks.
#include <string>

#include "app/load_callbacks.h"
#include "app/load_stats.h"
#include "app/text_set.h"
#include "bench/bench_clock.h"
#include "core/host_callbacks.h"
#include "core/param_parser.h"
#include "core/tree_walker.h"

// Milliseconds for one load of the tree into gTextSet, which keeps it.
inline double timeHeadlessLoad(const std::string &root) {
  gTextSet.clear();
  double t0 = nowMs();
  resetFileSet();
  addSingleDirRoot(root.c_str());
  gLoadTarget = &gTextSet;
  gLoadState = kLoadInsertHeader;
  gLineSink = loadLineCallback;
  gProgressCallback = loadProgressCallback;
  setLoadThrottles();
  gLoadStats.begin(0);
  gWalkStopped = 0;
  int files = 0, dirs = 0;
  int64_t bytes = 0;
  walkAllTreesWithProgress(2, &files, &dirs, &bytes);
  gTextSet.finish();
  return nowMs() - t0;
}
