// Colours full screens (60 rows of 200 cells) of a C source taken from the text store, as a
// view scrolling through it would, and compares the time with filling the same rows plainly.
#include "app/text_set.h"
#include "bench/bench_clock.h"
#include "bench/bench_stream.h"
#include "view/syntax_builtin.h"
#include "view/syntax_keywords.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

const int kRows = 60;
const int kColumns = 200;

struct Screen {
  char text[kRows][kColumns + 1];
  char attrs[kRows][kColumns + 1];
  char codes[kSyntaxLineSize];
};

// The source as one file of a snapfile stream, TABs expanded as composition shows them.
bool loadSource(const char *path) {
  size_t size = 0;
  char *data = readStreamArgument(path, &size);
  if (!data) return false;
  for (const char *header : {":snapfile pxk,1.0.7,lprefix=:file:,memory", "", ":file:", "bench.c"})
    gTextSet.addLine(header, true);
  for (const char *raw : splitLines(data, size)) {
    std::string line;
    for (const char *p = raw; *p; p++)
      if (*p == '\t')
        line.append(4 - line.size() % 4, ' ');
      else
        line += *p;
    gTextSet.addLine(line.c_str(), true);
  }
  free(data);
  gTextSet.addLine("", true);
  return gTextSet.finish() == 0;
}

// One screen from line top: each row's cells copied and its attributes set blank, then coloured.
void composeScreen(Screen *screen, int top, bool colour) {
  for (int r = 0; r < kRows; r++) {
    int line = top + r;
    const char *text = line < gTextSet.totalLines ? gTextSet.line(line) : "";
    size_t length = strnlen(text, kColumns);
    memcpy(screen->text[r], text, length);
    screen->text[r][length] = 0;
    memset(screen->attrs[r], ' ', kColumns);
    screen->attrs[r][kColumns] = 0;
    if (!colour || line >= gTextSet.totalLines) continue;
    int end = highlightSyntaxLine(text, *gTextSet.lineAttr(line) & 0xFF, nullptr, 0, screen->attrs[r], kColumns,
                                  screen->codes);
    carrySyntaxState(&gTextSet, line, end);
  }
}

// Best time of a pass over every screen of the source, and the number of screens.
double timeScreens(Screen *screen, bool colour, int *screens) {
  double best = 1e30;
  for (int round = 0; round < 20; round++) {
    *screens = 0;
    double t0 = nowMs();
    for (int repeat = 0; repeat < 20; repeat++)
      for (int top = 0; top < gTextSet.totalLines; top += kRows, ++*screens) composeScreen(screen, top, colour);
    double t = nowMs() - t0;
    if (t < best) best = t;
  }
  return best;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: syntax_colouring_bench <C source>\n");
    return 2;
  }
  if (!loadSource(argv[1])) return 2;
  initKeywordSets();
  static Screen screen;
  int screens = 0;
  double plainMs = timeScreens(&screen, false, &screens);
  double colourMs = timeScreens(&screen, true, &screens);
  printf("syntax colouring: %d lines, screens of %d x %d cells (%d-bit build)\n", gTextSet.totalLines, kRows,
         kColumns, (int)sizeof(void *) * 8);
  printf("colour a screen: %.2f x filling it plainly, %.1f us a screen\n", colourMs / plainMs,
         colourMs * 1000.0 / screens);
  freeKeywordSets();
  return 0;
}
