/*
 * Holds 32-bit pictures in one of two storages, fixed at construction: a DIB section selected into
 * its own memory DC, which GDI can draw to and from, or a plain heap array. alloc has to succeed
 * before there are pixels to use; indexOf hides that the DIB keeps its rows bottom-up and the
 * array top-down. blit and the DIB path of stretchTo go through the shared gAlphaBlend, which
 * looks up its GDI function on first use, and fall back to a plain StretchBlt when it returns 0.
 */
#include "view/pixel_image.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/init_order.h"

AlphaBlendProvider gAlphaBlend;
TARN_APP_GLOBAL PixelImage gSpriteSheet(true);
TARN_APP_GLOBAL PixelImage gLogoImage(true);

typedef BOOL(WINAPI *AlphaBlendFunction)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);

// Returns 0 both when the function is not found and when the call itself fails. The lookup is
// tried once and its failure remembered, so later calls do not load the library again.
int AlphaBlendProvider::blend(HDC target, int x, int y, int w, int h, HDC source, int sx, int sy, int sw,
                              int sh, BLENDFUNCTION function) {
  if (!looked) {
    looked = 1;
    module = LoadLibraryA("gdi32.dll");
    if (module) entry = GetProcAddress(module, "GdiAlphaBlend");
  }
  if (!entry) return 0;
  AlphaBlendFunction call = (AlphaBlendFunction)(void (*)(void))entry;
  return call(target, x, y, w, h, source, sx, sy, sw, sh, function);
}

// Clearing looked as well lets a later blend repeat the lookup instead of failing for good.
void AlphaBlendProvider::release() {
  if (module) FreeLibrary(module);
  module = nullptr;
  entry = nullptr;
  looked = 0;
}

PixelImage::PixelImage(bool dib)
    : imageWidth(0), imageHeight(0), pixelCount(0), pixels(nullptr), isDib(dib ? 1 : 0), dc(nullptr),
      bitmap(nullptr), previousObject(nullptr) {}

PixelImage::~PixelImage() { release(); }

// The result is always opaque. Each product is cut down separately: a channel of 200 at alpha 128
// over 100 gives 200 * 128 / 256 = 100 plus 100 * 127 / 256 = 49, so 149.
uint32_t PixelImage::blendOver(uint32_t argb, uint32_t background) {
  uint32_t a = alpha(argb);
  if (a == 255) return argb;
  uint32_t mixed[3];
  for (int shift = 0, i = 0; i < 3; shift += 8, i++) {
    uint32_t c = (argb >> shift) & 0xFF, b = (background >> shift) & 0xFF;
    mixed[i] = c * a / 256 + b * (255 - a) / 256;
  }
  return packArgb(255, mixed[2], mixed[1], mixed[0]);
}

void PixelImage::logError(const char *text) { printf("error: %s\n", text); }

void PixelImage::releaseBitmap() {
  if (!bitmap) return;
  // GDI does not delete a bitmap that is still selected into a DC, so the previous object goes
  // back first. For the same reason release calls this before releaseDc.
  if (dc && previousObject) SelectObject(dc, previousObject);
  DeleteObject(bitmap);
  bitmap = nullptr;
  previousObject = nullptr;
}

void PixelImage::releaseDc() {
  if (dc) DeleteDC(dc);
  dc = nullptr;
}

// The pixels of a DIB belong to its bitmap and go with it; only the heap array is freed here. The
// sizes stay set, which is why isValidIndex also tests the pixel pointer.
void PixelImage::release() {
  if (isDib) {
    releaseBitmap();
    releaseDc();
  } else {
    free(pixels);
  }
  pixels = nullptr;
}

// Returns 0, or 9 on failure. The old picture is given up before the new one is made, so a failure
// past the size check leaves the image without pixels; a DIB's DC is kept and reused.
int PixelImage::alloc(int width, int height) {
  // The product is taken in 64 bits, and the limit keeps the byte count, four per pixel, within an
  // int.
  if (width <= 0 || height <= 0 || (int64_t)width * height > INT32_MAX / 4) {
    logError("bad image size");
    return 9;
  }
  if (isDib) {
    releaseBitmap();
    pixels = nullptr;
    if (!dc) {
      HDC desktop = GetDC(GetDesktopWindow());
      dc = CreateCompatibleDC(desktop);
      ReleaseDC(GetDesktopWindow(), desktop);
      if (!dc) {
        logError("cannot alloc DC");
        return 9;
      }
    }
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A positive height makes the DIB bottom-up, which indexOf relies on.
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = width * height * 4;
    void *bits = nullptr;
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
      if (bitmap) DeleteObject(bitmap);
      bitmap = nullptr;
      logError("cannot alloc bitmap");
      return 9;
    }
    pixels = (uint32_t *)bits;
    previousObject = SelectObject(dc, bitmap);
    if (!previousObject) logError("selectobject failed");
  } else {
    free(pixels);
    pixels = (uint32_t *)malloc((size_t)width * height * 4 + 12);
    if (!pixels) return 9;
    // A new heap image starts as opaque white.
    memset(pixels, 0xFF, (size_t)width * height * 4);
  }
  imageWidth = width;
  imageHeight = height;
  pixelCount = width * height;
  return 0;
}

bool PixelImage::isValidIndex(int x, int y) const {
  return pixels && x >= 0 && y >= 0 && x < imageWidth && y < imageHeight;
}

int PixelImage::indexOf(int x, int y) const {
  // In a DIB 4 wide and 10 high, the top row y = 0 is stored last and starts at index 36.
  return isDib ? (imageHeight - 1 - y) * imageWidth + x : y * imageWidth + x;
}

void PixelImage::setPixel(int x, int y, uint32_t argb) {
  if (isValidIndex(x, y)) pixels[indexOf(x, y)] = argb;
}

uint32_t PixelImage::getPixel(int x, int y) const { return isValidIndex(x, y) ? pixels[indexOf(x, y)] : 0; }

// Works for DIB images only, else returns 9. A negative sw or sh takes the target size, so nothing
// is scaled. Transparency 0 draws the picture at full strength and 255 leaves the target
// unchanged; the StretchBlt fallback ignores it and the pixels' alpha.
int PixelImage::blit(HDC target, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                     int transparency) const {
  if (!isDib || !dc) return 9;
  if (sw < 0) sw = w;
  if (sh < 0) sh = h;
  if (transparency < 0) transparency = 0;
  if (transparency > 255) transparency = 255;
  BLENDFUNCTION function = {AC_SRC_OVER, 0, (BYTE)(255 - transparency), AC_SRC_ALPHA};
  if (!gAlphaBlend.blend(target, x, y, w, h, dc, sx, sy, sw, sh, function))
    StretchBlt(target, x, y, w, h, dc, sx, sy, sw, sh, SRCCOPY);
  return 0;
}

// Between two DIBs the source is blended over what is there. Any other pairing is resampled here
// and overwrites the target, alpha included, by weighting the four nearest source pixels.
int PixelImage::stretchTo(const PixelImage &source, int x, int y, int w, int h, int sx, int sy, int sw, int sh) {
  if (isDib && source.isDib && dc && source.dc) {
    BLENDFUNCTION function = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    if (!gAlphaBlend.blend(dc, x, y, w, h, source.dc, sx, sy, sw, sh, function))
      StretchBlt(dc, x, y, w, h, source.dc, sx, sy, sw, sh, SRCCOPY);
    // GDI may queue its drawing; the flush completes it before the pixels are accessed directly.
    GdiFlush();
    return 0;
  }
  if (w <= 0 || h <= 0) return 0;
  for (int i = 0; i < h; i++) {
    double fy = sy + (double)i * sh / h;
    for (int j = 0; j < w; j++) {
      double fx = sx + (double)j * sw / w;
      int x0 = (int)fx, y0 = (int)fy;
      // The sign is tested before the cast result is trusted, since -0.5 becomes column 0.
      if (fx < 0 || fy < 0 || x0 >= source.imageWidth || y0 >= source.imageHeight) break;
      if (!isValidIndex(x + j, y + i)) break;
      // At the last column the pixel is its own neighbour. Stretching 2 pixels to 4 gives
      // positions 0, 0.5, 1 and 1.5: the second is an even mix, the last two both repeat source
      // pixel 1.
      int x1 = x0 + 1 < source.imageWidth ? x0 + 1 : x0;
      int y1 = y0 + 1 < source.imageHeight ? y0 + 1 : y0;
      double ax = fx - x0, ay = fy - y0;
      uint32_t p00 = source.getPixel(x0, y0), p10 = source.getPixel(x1, y0);
      uint32_t p01 = source.getPixel(x0, y1), p11 = source.getPixel(x1, y1);
      uint32_t channels[4];
      for (int c = 0, shift = 0; c < 4; c++, shift += 8) {
        double top = ((p00 >> shift) & 0xFF) * (1 - ax) + ((p10 >> shift) & 0xFF) * ax;
        double bottom = ((p01 >> shift) & 0xFF) * (1 - ax) + ((p11 >> shift) & 0xFF) * ax;
        channels[c] = (uint32_t)lround(top * (1 - ay) + bottom * ay);
      }
      setPixel(x + j, y + i, packArgb(channels[3], channels[2], channels[1], channels[0]));
    }
  }
  return 0;
}

int PixelImage::stretchFromWhole(const PixelImage &source) {
  return stretchTo(source, 0, 0, imageWidth, imageHeight, 0, 0, source.imageWidth, source.imageHeight);
}

int PixelImage::drawRect(int x, int y, int w, int h, uint32_t colour, bool filled) {
  if (isDib) {
    if (!dc) return 9;
    if (filled) {
      HBRUSH brush = CreateSolidBrush(colour);
      if (!brush) {
        logError("createbrush failed");
        return 9;
      }
      RECT area = {x, y, x + w, y + h};
      FillRect(dc, &area, brush);
      DeleteObject(brush);
    } else {
      HPEN pen = CreatePen(PS_SOLID, 1, colour);
      HGDIOBJ previous = SelectObject(dc, pen);
      MoveToEx(dc, x, y, nullptr);
      LineTo(dc, x + w - 1, y);
      // FillRect leaves out the right and bottom edges but these lines include their corners,
      // hence the - 1: outline and filled area cover the same w by h pixels.
      LineTo(dc, x + w - 1, y + h - 1);
      LineTo(dc, x, y + h - 1);
      LineTo(dc, x, y);
      SelectObject(dc, previous);
      DeleteObject(pen);
    }
    GdiFlush();
    return 0;
  }
  if (!pixels) return 0;
  if (filled && x == 0 && y == 0 && w > 400 && h > 250) printf("!# big DrawRect call, screen blanked\n");
  int left = x < 0 ? 0 : x, right = x + w > imageWidth ? imageWidth : x + w;
  uint32_t value = colour | 0xFF000000;
  for (int row = y; row < y + h; row++) {
    if (row < 0 || row >= imageHeight) break;
    uint32_t *line = pixels + (size_t)row * imageWidth;
    if (filled || row == y || row == y + h - 1) {
      // White has the same value in all four bytes, so memset can write it. The width test keeps a
      // negative width from turning into a huge size.
      if (value == 0xFFFFFFFF && right > left)
        memset(line + left, 0xFF, (size_t)(right - left) * 4);
      else
        for (int col = left; col < right; col++) line[col] = value;
    } else {
      setPixel(x, row, value);
      setPixel(x + w - 1, row, value);
    }
  }
  return 0;
}

// Writes the rows from the top down for both storages and stops before a pixel that would not fit
// whole into size bytes. Heap pixels go out byte for byte as they lie in memory.
int PixelImage::toRgba(uint8_t *out, int64_t size) const {
  if (!pixels) return 0;
  int64_t written = 0;
  for (int y = 0; y < imageHeight; y++) {
    for (int x = 0; x < imageWidth; x++) {
      if (written + 4 > size) return 0;
      uint32_t p = pixels[indexOf(x, y)];
      uint8_t *o = out + written;
      if (!isDib) {
        memcpy(o, &p, 4);
      } else {
        // Undo the premultiplication so that the written picture keeps its colours.
        uint32_t a = alpha(p);
        uint32_t rgb[3] = {red(p), green(p), blue(p)};
        // Half of alpha is added to round to nearest: 64 at alpha 128 gives (16320 + 64) / 128 =
        // 128. Alpha 0 is caught first, as it would divide by zero.
        for (int c = 0; c < 3; c++) o[c] = (uint8_t)(a == 0 ? 0 : a == 255 ? rgb[c] : (rgb[c] * 255 + a / 2) / a);
        o[3] = (uint8_t)a;
      }
      written += 4;
    }
  }
  return 0;
}
