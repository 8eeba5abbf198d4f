// Composes full screens (60 text rows of 200 columns) of a C source as a view scrolling
// through it one line at a time does, with syntax colouring on and off, and prints the
// time with colouring as a ratio to the time without.
#include "app/config_file.h"
#include "app/config_table.h"
#include "app/text_set.h"
#include "bench/bench_clock.h"
#include "bench/bench_stream.h"
#include "view/syntax_keywords.h"
#include "view/view.h"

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

// Best time of scrolling through the whole text, one composed screen per line.
double timeScrolling(View *view, bool colour, int *screens) {
  gConfigFile.syntaxColoring = colour;
  int last = gTextSet.totalLines - kTextRows;
  double best = 1e30;
  for (int round = 0; round < kRounds; round++) {
    double t0 = nowMs();
    for (int top = 0; top < last; top++) {
      view->state.topLine = top;
      view->composeScreen(0);
    }
    double t = nowMs() - t0;
    if (t < best) best = t;
  }
  *screens = last;
  return best;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: syntax_colouring_bench <C source>\n");
    return 2;
  }
  gConfigTable.init();
  gConfigTable.apply();
  gConfigTable.setInt(kSettingAssist, 0);
  if (!loadSource(argv[1])) return 2;
  initKeywordSets();
  View *view = new View();
  view->attachTextSet(&gTextSet);
  view->setPrefixFlags(gTextSet.prefixInUse, gTextSet.nameOnPrefixLine);
  view->rows = kTextRows + 2;
  view->columns = 200;
  view->cellWidth = 8;
  view->cellHeight = 16;
  view->innerW = 1650;
  view->state.tabSize = 4;
  int screens = 0;
  double plainMs = timeScrolling(view, false, &screens);
  double colourMs = timeScrolling(view, true, &screens);
  if (screens <= 0 || plainMs <= 0) return 1;
  printf("syntax colouring: scrolling %d lines of C one line at a time, screens of %d x 200 cells (%d-bit build)\n",
         gTextSet.totalLines, kTextRows, (int)sizeof(void *) * 8);
  printf("compose a screen: %.1f us with colouring, %.1f us without\n", colourMs * 1000 / screens,
         plainMs * 1000 / screens);
  printf("compose with colouring: ratio to composing without %.2f\n", colourMs / plainMs);
  delete view;
  freeKeywordSets();
  return 0;
}
