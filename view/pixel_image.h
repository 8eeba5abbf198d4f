#pragma once
// Small 32-bit raster images: either a DIB section selected into the image's own memory
// device context, which GDI blits with per-pixel alpha, or a plain top-down buffer.
// DIB pixels are alpha << 24 | red << 16 | green << 8 | blue, bottom-up, with the colour
// premultiplied by alpha; plain pixels hold the bytes R, G, B, A in memory.
#include <windows.h>

#include <cstdint>

// Neither decoder takes a picture wider or higher than this.
const int kMaxImageSide = 5000;

// GdiAlphaBlend, looked up in gdi32 on the first blit.
struct AlphaBlendProvider {
  HMODULE module;
  FARPROC entry;
  uint8_t looked;

  // The entry's answer, or 0 when there is no entry.
  int blend(HDC target, int x, int y, int w, int h, HDC source, int sx, int sy, int sw, int sh,
            BLENDFUNCTION function);
  void release();
};

struct PixelImage {
  int32_t imageWidth;
  int32_t imageHeight;
  int32_t pixelCount;
  uint32_t *pixels;
  uint8_t isDib;
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ previousObject;

  explicit PixelImage(bool dib);
  ~PixelImage();
  PixelImage(const PixelImage &) = delete;
  PixelImage &operator=(const PixelImage &) = delete;

  int width() const { return imageWidth; }
  int height() const { return imageHeight; }
  static int bytesPerPixel() { return 4; }
  int rowBytes() const { return imageWidth * 4; }
  static uint32_t red(uint32_t argb) { return (argb >> 16) & 0xFF; }
  static uint32_t green(uint32_t argb) { return (argb >> 8) & 0xFF; }
  static uint32_t blue(uint32_t argb) { return argb & 0xFF; }
  static uint32_t alpha(uint32_t argb) { return argb >> 24; }
  static uint32_t packArgb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
  }
  // The pixel mixed over an RGB background, opaque; an opaque pixel stays as it is.
  static uint32_t blendOver(uint32_t argb, uint32_t background);
  // Prints "error: <text>" on standard output; these messages never reach the views.
  static void logError(const char *text);

  void release();
  void releaseBitmap();
  void releaseDc();
  int alloc(int width, int height);

  bool isValidIndex(int x, int y) const;
  int indexOf(int x, int y) const;
  void setPixel(int x, int y, uint32_t argb);
  void storePixel(int x, int y, uint32_t argb) { setPixel(x, y, argb); }
  uint32_t getPixel(int x, int y) const;

  int loadPng(const void *data, int64_t size);
  int loadPngFile(const char *path);
  int toRgba(uint8_t *out, int64_t size) const;
  uint8_t *toPngBuffer(int64_t *outSize) const;
  int savePng(const char *path) const;

  // Copies (sx, sy, sw, sh) of this DIB image to (x, y, w, h) of dc through its alpha;
  // sw or sh below 0 take w or h. 9 for a plain image.
  int blit(HDC target, int x, int y, int w, int h, int sx, int sy, int sw, int sh, int transparency) const;
  int stretchTo(const PixelImage &source, int x, int y, int w, int h, int sx, int sy, int sw, int sh);
  int stretchFromWhole(const PixelImage &source);
  int drawRect(int x, int y, int w, int h, uint32_t colour, bool filled);
  int drawText5x7(int x, int y, const char *text, uint32_t colour, int scaleX, int scaleY);
  // The 35-character dot pattern of a character: 7 rows of 5, '.' lit, blank dark.
  static const char *glyph5x7(unsigned char code);
};

extern AlphaBlendProvider gAlphaBlend;
// Every drawn button, icon, frame edge and scroll-bar piece of the views (800 x 800).
extern PixelImage gSpriteSheet;
// The picture of the loading screen (1400 x 400).
extern PixelImage gLogoImage;
