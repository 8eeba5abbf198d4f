#include "tests/view/paint_testing.h"

#include "app/fonts.h"
#include "view/embedded_images.h"
#include "view/pixel_image.h"
#include "view/view.h"

Canvas::Canvas(int w, int h) : width(w), height(h) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void *pixels = nullptr;
  bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  bits = static_cast<uint32_t *>(pixels);
  dc = CreateCompatibleDC(nullptr);
  previous = SelectObject(dc, bitmap);
}

Canvas::~Canvas() {
  SelectObject(dc, previous);
  DeleteDC(dc);
  DeleteObject(bitmap);
}

void Canvas::fill(uint32_t colour) { View::fillRect(dc, 0, 0, width, height, colour); }

uint32_t Canvas::at(int x, int y) {
  GdiFlush();
  return swapRedBlue(bits[y * width + x] & 0xFFFFFF);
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
