// Paints a full view (60 rows of 200 columns with TABs, TAB marks, find hits, a word highlight
// and syntax colours) into a back buffer: every layer of a paint, and the text rows alone,
// drawn directly and through the display cache, on a still screen and while scrolling one
// line a frame. Figures are frames per second and the time of one frame against one BitBlt of
// the same area.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "settings/config_table.h"
#include "settings/fonts.h"
#include "store/text_set.h"
#include "bench/bench_build.h"
#include "bench/bench_clock.h"
#include "bench/bench_code_store.h"
#include "view/cell_rows.h"
#include "view/display_cache.h"
#include "view/embedded_images.h"
#include "view/paint_layers.h"
#include "view/pixel_image.h"
#include "view/syntax_keywords.h"
#include "view/view.h"
#include "view/view_paint.h"

namespace {

// Composes one view's screens ahead of time, then times how fast they are painted into an
// off-screen image. The cell metrics come first, because the image sizes and the view's dimensions
// are computed from them. A loop then stores 200 copies of the composed rows, each one line
// further down, so the timed loops hold drawing and no composing. The still runs redraw the first
// copy, the scrolling runs take copy i for frame i, and every time is divided by that of one
// BitBlt.
const int kRows = 62;  // 60 rows above the two mask lines
const int kColumns = 200;
const int kFrames = 200;
const int kBlits = 2000;
const int64_t kStoreBytes = 20LL * 1000 * 1000;

// The composed rows of one screen.
struct Screen {
  std::vector<char> text, attrs;
  int topLine;
};

// Copies the rows as one block, which relies on them lying back to back; the end pointer is the
// start of row 62, one past the last row copied. Row r then begins at r * kScreenRowSize.
Screen copyScreen(const View &view) {
  Screen screen;
  screen.text.assign(&view.screen.textRows[0][0], &view.screen.textRows[kRows][0]);
  screen.attrs.assign(&view.screen.attrRows[0][0], &view.screen.attrRows[kRows][0]);
  screen.topLine = view.state.topLine;
  return screen;
}

// Every row of a screen, drawn as the painter places them.
void drawRows(View *view, HDC dc, HDC cacheDc, const Screen &screen, bool direct) {
  HFONT font = rowFont();
  HGDIOBJ previous = SelectObject(dc, font);
  int top = view->textTop, height = view->cellHeight;
  for (int r = 0; r < kRows; r++) {
    // The gap stays in top, so both mask rows move down: row 60 lands at textTop + 4 + 60 * height
    // and row 61 one height below it.
    if (r == kRows - 2) top += 4;
    int type = r == 0 ? kHeaderRow : r == kRows - 2 ? kFindMaskRow : r == kRows - 1 ? kPathMaskRow : kTextRow;
    size_t at = (size_t)r * kScreenRowSize;
    // The line number passed is topLine + r, so after scrolling by one line the text of row 5
    // comes back as row 4 under the same number.
    view->drawCachedRow(dc, cacheDc, font, screen.topLine + r, view->textLeft, top + r * height, 0, height, kColumns,
                        -1, &screen.text[at], &screen.attrs[at], direct, type);
  }
  SelectObject(dc, previous);
}

double msPerFrame(int frames, const std::function<void(int)> &frame) {
  double t0 = nowMs();
  for (int i = 0; i < frames; i++) frame(i);
  // GDI may batch drawing calls, so the flush before the clock is read keeps queued work inside
  // the measured time.
  GdiFlush();
  return (nowMs() - t0) / frames;
}

void report(const char *what, double ms, double blitMs, const char *target = "") {
  printf("paint: %-44s %7.1f frames/s, %6.1f x one BitBlt (%s%s)\n", what, 1000 / ms, ms / blitMs, benchBuild(),
         target);
}

}  // namespace

int main() {
  gConfigTable.init();
  gConfigTable.apply();
  gConfigTable.setInt(kSettingAssist, 0);
  initKeywordSets();
  createFonts();
  gSpriteSheet.loadPng(gSpriteSheetPng.data, gSpriteSheetPng.size);
  static TextSet set;
  fillCodeStore(set, kStoreBytes);
  View *view = new View();
  view->attachTextSet(&set);
  PixelImage probe(true);
  probe.alloc(16, 16);
  // Must run before the sizes below, which use textLeft, textTop and the cell size; the small
  // probe image only lends its device context.
  view->updateCellMetrics(probe.dc, 0);
  int width = view->textLeft + kColumns * view->cellWidth + 25;
  // The 4 is the gap that drawRows puts above the mask rows.
  int height = view->textTop + kRows * view->cellHeight + 4 + view->cellHeight;
  view->innerW = view->winW = width;
  view->innerH = view->winH = height;
  view->rows = kRows;
  view->columns = kColumns;
  view->state.tabSize = 4;
  view->showTabMarks = 1;
  strcpy(view->state.findMask(), "beta");
  view->wordHighlightList()->insert("Red gamma", -1);

  PixelImage back(true), cache(true);
  back.alloc(width, height);
  cache.alloc(width, height + 800);
  view->cacheWidth = width;
  view->cacheHeight = height + 800;
  std::vector<Screen> screens;
  benchSeed() = 777;
  // The fixed seed gives the same start line on each run. Stopping 2000 lines short of the end
  // leaves room for 200 steps and 62 rows.
  view->state.topLine = (int)(nextRandom() % (uint32_t)(set.totalLines - 2000));
  for (int i = 0; i < kFrames; i++, view->state.topLine++) {
    view->composeScreen(0);
    screens.push_back(copyScreen(*view));
  }
  // The loop left topLine 200 lines further on, so the first screen is composed again for
  // paintLayers, which gets the view and not a stored copy.
  view->state.topLine = screens[0].topLine;
  view->composeScreen(0);

  double blitMs = msPerFrame(kBlits, [&](int) { BitBlt(back.dc, 0, 0, width, height, cache.dc, 0, 0, SRCCOPY); });
  PaintFrame frame = {};
  frame.dc = back.dc;
  frame.width = width;
  frame.height = height;
  frame.leftMargin = view->textLeft;
  frame.topMargin = view->textTop;
  double fullMs = msPerFrame(kFrames, [&](int) { paintLayers(view, frame); });
  double directMs = msPerFrame(kFrames, [&](int) { drawRows(view, back.dc, cache.dc, screens[0], true); });
  double cachedMs = msPerFrame(kFrames, [&](int) { drawRows(view, back.dc, cache.dc, screens[0], false); });
  double scrollDirectMs = msPerFrame(kFrames, [&](int i) { drawRows(view, back.dc, cache.dc, screens[i], true); });
  // Drops the rows kept from the still run, so that scrolling starts with an empty cache.
  view->displayCache->clear();
  double scrollCachedMs = msPerFrame(kFrames, [&](int i) { drawRows(view, back.dc, cache.dc, screens[i], false); });

  printf("paint: a view of %d x %d cells (%d x %d pixels), cells of %d x %d\n", kColumns, kRows, width, height,
         view->cellWidth, view->cellHeight);
  printf("paint: one BitBlt of the same area takes %.3f ms\n", blitMs);
  report("every layer, rows drawn directly", fullMs, blitMs, ", target >= 60 frames/s");
  report("text rows drawn directly", directMs, blitMs);
  report("text rows through the display cache", cachedMs, blitMs, ", target >= 2,000 frames/s");
  report("scrolling a line a frame, rows drawn directly", scrollDirectMs, blitMs);
  report("scrolling a line a frame, through the cache", scrollCachedMs, blitMs);
  delete view;
  return 0;
}
