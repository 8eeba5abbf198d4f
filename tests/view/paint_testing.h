#pragma once
// Shared by the paint tests: a memory canvas (a DIB image) to draw into and read back,
// colour conversion between GDI's COLORREF and the canvas's pixels, a frame window to paint
// real views in, and screenshots of the display taken by paint_screenshot.sh.
#include <windows.h>

#include <cstdint>
#include <string>

#include "view/paint_layers.h"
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
  // Within the rectangle (cut to the canvas): the darkest pixel, white when all are; the
  // leftmost and rightmost column of a pixel not of the background, -1 when there is none.
  uint32_t darkest(RECT rect);
  int inkLeft(RECT rect, uint32_t background = 0xFFFFFF);
  int inkRight(RECT rect, uint32_t background = 0xFFFFFF);
};

// COLORREF 0x00BBGGRR to and from a pixel 0x00RRGGBB.
uint32_t swapRedBlue(uint32_t colour);
// The fonts of the default settings, the sprite sheet and the logo, made once for the test
// program.
void loadPaintResources();
// A view with the cell metrics of the main font, measured on the given context.
void measureCells(View *view, HDC dc);
// The view measured on the canvas, and a paint frame over the whole canvas with the view's
// text margins.
PaintFrame canvasFrame(View *view, Canvas &canvas);
// The last ink column of the text drawn unclipped in the font from x = 0: a font drawn with a
// forced width can reach past its measured width.
int drawnTextRight(HFONT font, const char *text);
// Settings and log at their defaults and an empty master frame (900 x 600 at (40, 40) unless given),
// ready to paint views in.
void openPaintFrame(int x = 40, int y = 40, int w = 900, int h = 600);

// The folder paint_screenshot.sh takes screenshots into, or null when it did not start the
// tests.
const char *screenshotFolder();
// Lets Wine show what was painted, asks paint_screenshot.sh for a screenshot of the display
// and loads it; it stays in the folder as <name>.png. False when none came within 60 s.
bool takeScreenshot(const char *name, PixelImage *shot);
// Asks paint_screenshot.sh for a click of the left mouse button at the screen point.
bool clickOnScreen(int x, int y);
// xdotool commands, one a line, that paint_screenshot.sh plays on the display before it takes
// the next screenshot; false when they could not be written.
bool writeScreenshotSteps(const std::string &steps);
// Asks paint_screenshot.sh to run xdotool with the arguments (real input through the X
// server), handling messages meanwhile and for a moment after; false when it was not run.
bool sendXdotool(const char *arguments);
// Pixels of a rectangle of a screenshot with exactly the colour, or (kInk) pixels of text:
// one channel at least below half, which no background or band colour has.
const uint32_t kInk = 1;
int countPixels(const PixelImage &shot, const RECT &rect, uint32_t colour);
