#pragma once
// Shared by the paint tests: a memory canvas (a DIB image) to draw into and read back,
// and colour conversion between GDI's COLORREF and the canvas's pixels.
#include <windows.h>

#include <cstdint>
#include <string>

#include "view/pixel_image.h"

struct View;

struct Canvas {
  PixelImage image{true};
  HDC dc;
  int width, height;

  Canvas(int w, int h);
  void fill(uint32_t colour);
  // The pixel as a COLORREF.
  uint32_t at(int x, int y);
};

// COLORREF 0x00BBGGRR to and from a pixel 0x00RRGGBB.
uint32_t swapRedBlue(uint32_t colour);
// The fonts of the default settings and the sprite sheet, made once for the test program.
void loadPaintResources();
// A view with the cell metrics of the main font, measured on the given context.
void measureCells(View *view, HDC dc);
// Default settings without assistance, the paint resources, and an empty master frame at
// the given area.
void openPaintFrame(int x, int y, int w, int h);
// The folder paint_screenshot.sh names, as a Windows path; empty when the test runs alone.
std::string screenshotFolder();
// Lets the windows reach the display, tells paint_screenshot.sh so, waits for its screenshot
// (pumping messages, at most 60 s) and loads it; false when none came.
bool takeScreenshot(const std::string &folder, PixelImage *shot);
