/*
 * Gives tests two ways to see what was painted: a memory canvas read pixel by pixel, and pictures
 * of the display taken by a script outside Wine. The two sides talk through files in a shared
 * folder: a new file is a request, and a picture that appears or a request that disappears is the
 * answer. Meanwhile messages are handled, so that the windows go on painting and receiving input.
 * Fonts and images are global and shared by the tests.
 */
#include "tests/view/paint_testing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "settings/config_keywords.h"
#include "settings/config_table.h"
#include "settings/fonts.h"
#include "tests/view/view_testing.h"
#include "view/embedded_images.h"
#include "view/master_frame.h"
#include "view/view.h"

// The device context belongs to the image; the copy in dc is valid for as long as the canvas.
Canvas::Canvas(int w, int h) : width(w), height(h) {
  image.alloc(w, h);
  dc = image.dc;
}

// The scratch canvas is 1200 pixels wide, so the answer is at most 1199, and -1 for text that
// leaves no ink. DT_NOPREFIX draws an ampersand as it is. The old font is selected back because a
// font still in use by a context cannot be deleted.
int drawnTextRight(HFONT font, const char *text) {
  Canvas scratch(1200, 80);
  scratch.fill(0xFFFFFF);
  HGDIOBJ previous = SelectObject(scratch.dc, font);
  SetBkMode(scratch.dc, TRANSPARENT);
  SetTextColor(scratch.dc, 0);
  RECT box = {0, 0, 1200, 80};
  DrawTextA(scratch.dc, text, -1, &box, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
  SelectObject(scratch.dc, previous);
  return scratch.inkRight(box);
}

void Canvas::fill(uint32_t colour) { View::fillRect(dc, 0, 0, width, height, colour); }

uint32_t Canvas::at(int x, int y) {
  // GDI may hold drawing calls back in a batch; the image's memory is current only after a flush.
  GdiFlush();
  return swapRedBlue(image.getPixel(x, y) & 0xFFFFFF);
}

namespace {

// A rectangle wholly outside comes out with its edges crossed, so the loops over it do not run at
// all.
RECT cutTo(RECT rect, int width, int height) {
  return {std::max(0L, rect.left), std::max(0L, rect.top), std::min((LONG)width, rect.right),
          std::min((LONG)height, rect.bottom)};
}

int brightness(uint32_t colour) { return (colour & 0xFF) + (colour >> 8 & 0xFF) + (colour >> 16 & 0xFF); }

}  // namespace

// Brightness is the plain sum of the channels, and among equally dark pixels the first found is
// kept.
uint32_t Canvas::darkest(RECT rect) {
  rect = cutTo(rect, width, height);
  uint32_t result = 0xFFFFFF;
  for (int y = rect.top; y < rect.bottom; y++)
    for (int x = rect.left; x < rect.right; x++) {
      uint32_t colour = at(x, y);
      if (brightness(colour) < brightness(result)) result = colour;
    }
  return result;
}

// Goes column by column, so the first hit is the leftmost whatever its row; inkRight does the same
// from the other side.
int Canvas::inkLeft(RECT rect, uint32_t background) {
  rect = cutTo(rect, width, height);
  for (int x = rect.left; x < rect.right; x++)
    for (int y = rect.top; y < rect.bottom; y++)
      if (at(x, y) != background) return x;
  return -1;
}

int Canvas::inkRight(RECT rect, uint32_t background) {
  rect = cutTo(rect, width, height);
  for (int x = rect.right - 1; x >= rect.left; x--)
    for (int y = rect.top; y < rect.bottom; y++)
      if (at(x, y) != background) return x;
  return -1;
}

// Its own inverse, and it drops the top byte: 0xFF8040 becomes 0x4080FF and back.
uint32_t swapRedBlue(uint32_t colour) { return (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF); }

void loadPaintResources() {
  // The sprite sheet stands for all the resources: once a test releases it, the next call makes
  // the fonts and the logo anew too.
  if (gSpriteSheet.dc) return;
  createFonts();
  gSpriteSheet.loadPng(gSpriteSheetPng.data, gSpriteSheetPng.size);
  gLogoImage.loadPng(gLogoPng.data, gLogoPng.size);
}

void measureCells(View *view, HDC dc) {
  loadPaintResources();
  view->updateCellMetrics(dc, 0);
}

PaintFrame canvasFrame(View *view, Canvas &canvas) {
  measureCells(view, canvas.dc);
  PaintFrame frame = {};
  frame.dc = canvas.dc;
  frame.width = canvas.width;
  frame.height = canvas.height;
  frame.leftMargin = view->textLeft;
  frame.topMargin = view->textTop;
  frame.filterIcon = 50;  // the filter icon's picture as View::paint gives it
  return frame;
}

void openPaintFrame(int x, int y, int w, int h) {
  resetViewWorld();
  gConfigTable.setInt(kSettingAssist, 0);
  registerTestClasses();
  // Views left by an earlier test go before the area is set up again.
  clearFrame();
  loadPaintResources();
  gStartMasterMode = 1;
  gMasterFrame.initArea();
  gMasterFrame.setArea(x, y, w, h, 20, false);
}

namespace {

// The Linux folder of the screenshots, seen through drive Z:.
std::string windowsPath(const std::string &linuxPath) {
  // For example /tmp/shots becomes Z:\tmp\shots.
  std::string path = "Z:" + linuxPath;
  for (char &c : path)
    if (c == '/') c = '\\';
  return path;
}

bool fileExists(const std::string &path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Empties the queue, then sleeps, in rounds of 50 ms; 60 ms therefore takes two rounds, plus the
// time the handlers need.
void pumpFor(int ms) {
  for (int waited = 0; waited < ms; waited += 50) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    Sleep(50);
  }
}

}  // namespace

const char *screenshotFolder() { return getenv("TARNWELL_SCREENSHOT_DIR"); }

bool takeScreenshot(const char *name, PixelImage *shot) {
  if (!screenshotFolder()) return false;
  std::string folder = windowsPath(screenshotFolder());
  std::string taken = folder + "\\shot.png", kept = folder + "\\" + name + ".png";
  // Wine hands the painted window to the X server while it handles messages.
  pumpFor(500);
  FILE *ready = fopen((folder + "\\ready").c_str(), "w");
  if (!ready) return false;
  fclose(ready);
  for (int i = 0; i < 1200 && !fileExists(taken); i++) pumpFor(50);
  // The picture is moved away under its own name, or the next call would find it at once and take
  // it for the new one.
  if (!fileExists(taken) || !MoveFileExA(taken.c_str(), kept.c_str(), MOVEFILE_REPLACE_EXISTING)) return false;
  return shot->loadPngFile(kept.c_str()) == 0;
}

// A request file for paint_screenshot.sh, written whole before the script can see it.
static bool writeRequest(const std::string &request, const char *text) {
  FILE *file = fopen((request + ".part").c_str(), "w");
  if (!file) return false;
  fputs(text, file);
  fclose(file);
  return MoveFileExA((request + ".part").c_str(), request.c_str(), MOVEFILE_REPLACE_EXISTING);
}

// Returns as soon as the request is written, without waiting for the click.
bool clickOnScreen(int x, int y) {
  if (!screenshotFolder()) return false;
  char point[40];
  snprintf(point, sizeof point, "%d %d\n", x, y);
  return writeRequest(windowsPath(screenshotFolder()) + "\\click", point);
}

bool sendXdotool(const char *arguments) {
  if (!screenshotFolder()) return false;
  std::string request = windowsPath(screenshotFolder()) + "\\xdotool";
  if (!writeRequest(request, arguments)) return false;
  // The script removes the request once it has run it. The wait lasts up to 1200 rounds of 50 ms,
  // and the extra 300 ms lets the input arrive as messages.
  for (int i = 0; i < 1200 && fileExists(request); i++) pumpFor(50);
  pumpFor(300);
  return !fileExists(request);
}

bool writeScreenshotSteps(const std::string &steps) {
  if (!screenshotFolder()) return false;
  // Binary mode keeps the line ends as a bare \n for the script to read.
  FILE *file = fopen((windowsPath(screenshotFolder()) + "\\steps").c_str(), "wb");
  if (!file) return false;
  bool written = fputs(steps.c_str(), file) >= 0;
  // The close comes first in the condition, so the file is closed even when writing failed, and a
  // failed flush counts as well.
  return fclose(file) == 0 && written;
}

// Pixels of a loaded picture are compared as they come, without a swap. Unlike the canvas
// functions this does not cut the rectangle to the picture.
int countPixels(const PixelImage &shot, const RECT &rect, uint32_t colour) {
  int count = 0;
  for (int y = rect.top; y < rect.bottom; y++)
    for (int x = rect.left; x < rect.right; x++) {
      uint32_t pixel = shot.getPixel(x, y) & 0xFFFFFF;
      // Grey 0x777777 counts as ink, 0x909090 does not, and neither does the yellow 0xA0FFFF,
      // whose lowest channel is still above half.
      bool ink = (pixel & 0xFF) < 0x80 || (pixel >> 8 & 0xFF) < 0x80 || (pixel >> 16) < 0x80;
      if (colour == kInk ? ink : pixel == colour) count++;
    }
  return count;
}
