// Composes full screens (60 text rows of 200 columns, with TABs, TAB marks, find hits and a
// word highlight) at random places of a 100 MB store, against copying the same rows' bytes
// into the screen lines.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "settings/config_table.h"
#include "store/text_set.h"
#include "bench/bench_build.h"
#include "bench/bench_clock.h"
#include "bench/bench_code_store.h"
#include "bench/bench_view.h"
#include "view/view.h"

namespace {

const int kTextRows = 60;
const int kScreens = 3000;
// The filling checks this only between files of 2000 lines, so the store can end up to one file
// larger.
const int64_t kStoreBytes = 100LL * 1000 * 1000;

}  // namespace

int main() {
  initBenchSettings();
  static TextSet set;
  fillCodeStore(set, kStoreBytes);
  View *view = newBenchView(&set, kTextRows);
  view->showTabMarks = 1;
  // "beta" and "gamma" are both in the generated vocabulary, each about one word in 14, so the
  // screens have hits and highlights to compose.
  strcpy(view->state.findMask(), "beta");
  view->wordHighlightList()->insert("Red gamma", -1);
  // A top line below this leaves kTextRows lines beneath it, so the copying loop stays inside the
  // store.
  int lastTop = set.totalLines - kTextRows;

  // Filling the store has advanced the generator; the same seed before each loop makes both draw
  // the same 3000 top lines.
  benchSeed() = 777;
  double t0 = nowMs();
  for (int i = 0; i < kScreens; i++) {
    view->state.topLine = (int)(nextRandom() % (uint32_t)lastTop);
    view->composeScreen(0);
  }
  double composeMs = nowMs() - t0;

  benchSeed() = 777;
  int64_t copied = 0;
  t0 = nowMs();
  for (int i = 0; i < kScreens; i++) {
    int top = (int)(nextRandom() % (uint32_t)lastTop);
    for (int row = 0; row < kTextRows; row++) {
      const char *text = set.line(top + row);
      // Cut at kScreenCells, since generated lines can pass 200 bytes.
      size_t length = strnlen(text, kScreenCells);
      memcpy(view->screen.textRows[row], text, length);
      view->screen.textRows[row][length] = 0;
      copied += (int64_t)length;
    }
  }
  double copyMs = nowMs() - t0;
  // copyMs divides the ratio below, so a zero time ends the run without figures.
  if (copied == 0 || copyMs <= 0) return 1;

  printf("compose: %d screens of %d rows from a %lld MB store (%d lines)\n", kScreens, kTextRows,
         (long long)(set.totalLength / 1000000), set.totalLines);
  // Total milliseconds to microseconds per screen: 600 ms over 3000 screens gives 200 us.
  printf("compose: %.1f us per screen, copying the same rows %.2f us per screen\n", composeMs * 1000 / kScreens,
         copyMs * 1000 / kScreens);
  printf("compose: ratio to copying the same bytes %.1f (%s)\n", composeMs / copyMs, benchBuild());
  delete view;
  return 0;
}
