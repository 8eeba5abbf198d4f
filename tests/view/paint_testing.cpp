#include "tests/view/paint_testing.h"

#include <cstdio>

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

static bool waitForScreenshot(const std::string &folder) {
  for (int i = 0; i < 1200 && !fileExists(folder + "\\shot.png"); i++) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    Sleep(50);
  }
  return fileExists(folder + "\\shot.png");
}

bool takeScreenshot(const std::string &folder, PixelImage *shot) {
  FILE *ready = fopen((folder + "\\ready").c_str(), "w");
  if (!ready) return false;
  fclose(ready);
  return waitForScreenshot(folder) && shot->loadPngFile((folder + "\\shot.png").c_str()) == 0;
}
