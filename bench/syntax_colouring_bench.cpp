// Composes full screens (60 text rows of 200 columns) of a C source as a view scrolling
// through it one line at a time does, with syntax colouring on and off, and prints the
// time with colouring as a ratio to the time without.
#include "settings/config_file.h"
#include "bench/bench_build.h"
#include "bench/bench_clock.h"
#include "bench/bench_stream.h"
#include "bench/bench_view.h"
#include "view/syntax_keywords.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

const int kTextRows = 60;
const int kRounds = 30;

// The source as one file of a snapfile stream.
bool loadSource(const char *path) {
  size_t size = 0;
  char *data = readStreamArgument(path, &size);
  if (!data) return false;
  for (const char *header : {":snapfile pxk,1.0.7,lprefix=:file:,memory", "", ":file:", "bench.c"})
    gTextSet.addLine(header, true);
  for (const char *line : splitLines(data, size)) gTextSet.addLine(line, true);
  free(data);
  gTextSet.addLine("", true);
  return gTextSet.finish() == 0;
}

// The time of scrolling through the whole text, one composed screen per line.
double timeScrolling(View *view, bool colour, int screens) {
  gConfigFile.syntaxColoring = colour;
  double t0 = nowMs();
  for (int top = 0; top < screens; top++) {
    view->state.topLine = top;
    view->composeScreen(0);
  }
  return nowMs() - t0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: syntax_colouring_bench <C source>\n");
    return 2;
  }
  initBenchSettings();
  if (!loadSource(argv[1])) return 2;
  initKeywordSets();
  View *view = newBenchView(&gTextSet, kTextRows);
  view->setPrefixFlags(gTextSet.prefixInUse, gTextSet.nameOnPrefixLine);
  int screens = gTextSet.totalLines - kTextRows;
  if (screens <= 0) return 1;
  // Best of alternating rounds, so that a busy moment of the machine hits both alike.
  double plainMs = 1e30, colourMs = 1e30;
  for (int round = 0; round < kRounds; round++) {
    plainMs = std::min(plainMs, timeScrolling(view, false, screens));
    colourMs = std::min(colourMs, timeScrolling(view, true, screens));
  }
  printf("syntax colouring: scrolling %d lines of C one line at a time, screens of %d x 200 cells\n",
         gTextSet.totalLines, kTextRows);
  printf("compose a screen: %.1f us with colouring, %.1f us without\n", colourMs * 1000 / screens,
         plainMs * 1000 / screens);
  printf("compose with colouring: ratio to composing without %.2f (%s)\n", colourMs / plainMs, benchBuild());
  delete view;
  freeKeywordSets();
  return 0;
}
