#include "tests/view/paint_testing.h"

#include "app/fonts.h"
#include "view/embedded_images.h"
#include "view/view.h"

Canvas::Canvas(int w, int h) : width(w), height(h) {
  image.alloc(w, h);
  dc = image.dc;
}

void Canvas::fill(uint32_t colour) { View::fillRect(dc, 0, 0, width, height, colour); }

uint32_t Canvas::at(int x, int y) {
  GdiFlush();
  return swapRedBlue(image.getPixel(x, y) & 0xFFFFFF);
}

uint32_t swapRedBlue(uint32_t colour) { return (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF); }

void loadPaintResources() {
  if (gSpriteSheet.dc) return;
  createFonts();
  gSpriteSheet.loadPng(gSpriteSheetPng.data, gSpriteSheetPng.size);
}

void measureCells(View *view, HDC dc) {
  loadPaintResources();
  view->updateCellMetrics(dc, 0);
}
