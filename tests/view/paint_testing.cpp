#include "tests/view/paint_testing.h"

#include <cstdio>
#include <cstdlib>

#include "app/config_table.h"
#include "app/fonts.h"
#include "tests/view/view_testing.h"
#include "view/embedded_images.h"
#include "view/master_frame.h"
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

void openPaintFrame(int x, int y, int w, int h) {
  resetViewWorld();
  gConfigTable.setInt(kSettingAssist, 0);
  registerTestClasses();
  clearFrame();
  loadPaintResources();
  gStartMasterMode = 1;
  gMasterFrame.initArea();
  gMasterFrame.setArea(x, y, w, h, 20, false);
}

std::string screenshotFolder() {
  const char *folder = getenv("TARNWELL_SCREENSHOT_DIR");
  if (!folder) return "";
  std::string path = std::string("Z:") + folder;
  for (char &c : path)
    if (c == '/') c = '\\';
  return path;
}

static void pumpFor(int ms) {
  for (int i = 0; i < ms / 50; i++) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    Sleep(50);
  }
}

bool takeScreenshot(const std::string &folder, PixelImage *shot) {
  // Wine hands the painted windows to the X server while it handles messages.
  pumpFor(500);
  FILE *ready = fopen((folder + "\\ready").c_str(), "w");
  if (!ready) return false;
  fclose(ready);
  std::string path = folder + "\\shot.png";
  for (int i = 0; i < 1200 && GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES; i++) pumpFor(50);
  return shot->loadPngFile(path.c_str()) == 0;
}
