/*
 * Builds a desktop-sized background bitmap from a picture. setBackgroundPicture stores the pixels,
 * createBackgroundImage lays them out in raw, lightens them into pale and loads pale into the
 * bitmap. raw is kept so that applyBackgroundPaleness can redo the last two steps without the
 * picture. All of it works on gBackgroundImage, whose ready and failed fields hold the outcome.
 */
#include "view/background_image.h"

#include <cstdlib>
#include <cstring>

BackgroundImage gBackgroundImage;

namespace {

// Moves a source index one step; when it leaves [0, count) it restarts at start, reflects
// (the step changes sign and the index moves one step back inside) or ends the run (false).
bool stepIndex(int32_t *index, int32_t *step, int32_t start, int32_t count, const BackgroundOptions &options) {
  *index += *step;
  if (*index >= 0 && *index < count) return true;
  if (!options.repeat) return false;
  // Reflecting shows the edge twice: with count 3 the indexes run 0, 1, 2, 2, 1, 0, 0, 1.
  if (options.reflect) {
    *step = -*step;
    *index += *step;
  } else {
    *index = start;
  }
  return *index >= 0 && *index < count;
}

bool loadIntoBitmap(HDC dc) {
  BackgroundImage &b = gBackgroundImage;
  return SetDIBits(dc, b.bitmap, 0, b.desktopHeight, b.pale, &b.info, DIB_RGB_COLORS) != 0;
}

}  // namespace

// Fills from the bottom right corner, as buffer row 0 is the bottom of the bitmap and columns run
// from right to left. With repeat and no reflect or flip, a picture 3 wide on 5 columns gives
// columns 4 to 0 the source columns 2, 1, 0, 2, 1. Pixels not reached keep their old content.
void composeBackground(uint8_t *buffer, int32_t width, int32_t height, size_t stride, const uint8_t *picture,
                       int32_t pictureWidth, int32_t pictureHeight, const BackgroundOptions &options) {
  if (!picture || pictureWidth <= 0 || pictureHeight <= 0) return;
  // With flip the picture's first column lands at the right edge, which mirrors it.
  int32_t columnStart = options.flip ? 0 : pictureWidth - 1;
  int32_t s = 0, rowStep = 1;
  for (int32_t d = 0; d < height; d++) {
    if (d > 0 && !stepIndex(&s, &rowStep, 0, pictureHeight, options)) break;
    const uint8_t *row = picture + (size_t)(pictureHeight - 1 - s) * pictureWidth * 3;
    uint8_t *out = buffer + (size_t)d * stride;
    int32_t c = columnStart, columnStep = options.flip ? 1 : -1;
    for (int32_t column = width - 1; column >= 0; column--) {
      if (column < width - 1 && !stepIndex(&c, &columnStep, columnStart, pictureWidth, options)) break;
      const uint8_t *pixel = row + (size_t)c * 3;
      uint8_t *target = out + (size_t)column * 3;
      // Swaps red and blue, as a 24-bit DIB stores blue first.
      target[0] = pixel[2];
      target[1] = pixel[1];
      target[2] = pixel[0];
    }
  }
}

void paleBytes(const uint8_t *raw, uint8_t *pale, size_t size, int paleness) {
  // This also keeps 0 out of the division below.
  if (paleness <= 1) {
    memcpy(pale, raw, size);
    return;
  }
  // Divides the distance to white: 55 with paleness 4 gives 255 - 200 / 4 = 205, and 255 stays
  // 255.
  for (size_t i = 0; i < size; i++) pale[i] = (uint8_t)(255 - (255 - raw[i]) / paleness);
}

// Takes over the pixels, which must come from malloc. Passing the pointer already held would leave
// a freed picture in place.
void setBackgroundPicture(uint8_t *pixels, int32_t width, int32_t height) {
  BackgroundImage &b = gBackgroundImage;
  free(b.picture);
  b.picture = pixels;
  b.pictureWidth = pixels ? width : 0;
  b.pictureHeight = pixels ? height : 0;
}

void freeBackgroundImage() {
  BackgroundImage &b = gBackgroundImage;
  // The picture is left alone, so createBackgroundImage can clear the old image first and still
  // compose the new one.
  b.ready = 0;
  if (b.bitmap) DeleteObject(b.bitmap);
  b.bitmap = nullptr;
  free(b.raw);
  free(b.pale);
  b.raw = b.pale = nullptr;
}

void createBackgroundImage(const BackgroundOptions &options) {
  BackgroundImage &b = gBackgroundImage;
  freeBackgroundImage();
  b.failed = 0;
  HWND desktopWindow = GetDesktopWindow();
  HDC desktop = GetDC(desktopWindow);
  HDC dc = desktop ? CreateCompatibleDC(desktop) : nullptr;
  bool done = false;
  if (dc) {
    b.desktopWidth = GetDeviceCaps(desktop, HORZRES);
    b.desktopHeight = GetDeviceCaps(desktop, VERTRES);
    b.bitmap = CreateCompatibleBitmap(desktop, b.desktopWidth, b.desktopHeight);
    if (!b.bitmap) b.desktopWidth = b.desktopHeight = 0;
  }
  if (b.bitmap) {
    memset(&b.info, 0, sizeof b.info);
    BITMAPINFOHEADER &h = b.info.bmiHeader;
    h.biSize = sizeof h;
    h.biWidth = b.desktopWidth;
    h.biHeight = b.desktopHeight;
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biCompression = BI_RGB;
    // Without a pixel buffer this call only fills in the header, including the image size.
    GetDIBits(dc, b.bitmap, 0, b.desktopHeight, nullptr, &b.info, DIB_RGB_COLORS);
    // DIB rows are padded to 4 bytes: 1366 pixels take 4098 bytes, so the stride is 4100.
    size_t stride = ((size_t)b.desktopWidth * 3 + 3) & ~(size_t)3;
    if (h.biSizeImage == 0) h.biSizeImage = (DWORD)(stride * b.desktopHeight);
    b.raw = (uint8_t *)malloc(h.biSizeImage);
    b.pale = (uint8_t *)malloc(h.biSizeImage);
    if (b.raw && b.pale) {
      // White shows wherever the picture does not reach.
      memset(b.raw, 0xFF, h.biSizeImage);
      composeBackground(b.raw, b.desktopWidth, b.desktopHeight, stride, b.picture, b.pictureWidth, b.pictureHeight,
                        options);
      // The picture is used up here; another create without a new one gives a plain white
      // background.
      setBackgroundPicture(nullptr, 0, 0);
      paleBytes(b.raw, b.pale, h.biSizeImage, options.pale);
      done = loadIntoBitmap(dc);
    }
  }
  if (dc) DeleteDC(dc);
  if (desktop) ReleaseDC(desktopWindow, desktop);
  if (done) {
    b.ready = 1;
  } else {
    freeBackgroundImage();
    b.desktopWidth = 0;
    b.failed = 1;
  }
}

void applyBackgroundPaleness(int pale) {
  BackgroundImage &b = gBackgroundImage;
  if (!b.ready || !b.raw || !b.pale) return;
  // Starts from raw each time, so repeated changes do not add up.
  paleBytes(b.raw, b.pale, b.info.bmiHeader.biSizeImage, pale);
  HWND desktopWindow = GetDesktopWindow();
  HDC desktop = GetDC(desktopWindow);
  HDC dc = desktop ? CreateCompatibleDC(desktop) : nullptr;
  if (!dc || !loadIntoBitmap(dc)) b.failed = 1;
  if (dc) DeleteDC(dc);
  if (desktop) ReleaseDC(desktopWindow, desktop);
}
