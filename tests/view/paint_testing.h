#pragma once
// Shared by the paint tests: a memory canvas (a DIB image) to draw into and read back,
// and colour conversion between GDI's COLORREF and the canvas's pixels.
#include <windows.h>

#include <cstdint>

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
