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

std::string windowsPath(const std::string &linuxPath) {
  std::string path = "Z:" + linuxPath;
  for (char &c : path)
    if (c == '/') c = '\\';
  return path;
}

bool fileExists(const std::string &path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool waitForScreenshot(const std::string &folder, const char *name) {
  std::string path = folder + "\\" + name;
  for (int i = 0; i < 1200 && !fileExists(path); i++) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    Sleep(50);
  }
  return fileExists(path);
}

int countPixels(const PixelImage &shot, const RECT &rect, uint32_t colour) {
  int count = 0;
  for (int y = rect.top; y < rect.bottom; y++)
    for (int x = rect.left; x < rect.right; x++) {
      uint32_t pixel = shot.getPixel(x, y) & 0xFFFFFF;
      bool ink = (pixel & 0xFF) < 0x80 || (pixel >> 8 & 0xFF) < 0x80 || (pixel >> 16) < 0x80;
      if (colour == kInk ? ink : pixel == colour) count++;
    }
  return count;
}
