/*
 * Decodes the embedded JPEG table into pixel buffers held in the table itself, and manages one
 * screen-compatible bitmap beside it. The row count doubles as the decoded flag: decoding does
 * nothing while it is nonzero, and freeing resets it so that a later call decodes again. The
 * bitmap has its own flags and lifetime, independent of the pixels.
 */
#include "view/builtin_pictures.h"

#include <cstdlib>

#include "log/message_log.h"
#include "core/init_order.h"
#include "view/embedded_images.h"
#include "view/jpeg_decode.h"

// Both loops below stop at the row with null data, so a new picture goes before it.
TARN_APP_GLOBAL BuiltinPicture gBuiltinPictures[] = {
    {gBasekeysJpg.data, gBasekeysJpg.size, "basekeys", nullptr, 0, 0},
    {gBmindentJpg.data, gBmindentJpg.size, "bmindent", nullptr, 0, 0},
    {gBmseqJpg.data, gBmseqJpg.size, "bmseq", nullptr, 0, 0},
    {gBookmarksJpg.data, gBookmarksJpg.size, "bookmarks", nullptr, 0, 0},
    {gDragexJpg.data, gDragexJpg.size, "dragex", nullptr, 0, 0},
    {gDragiconJpg.data, gDragiconJpg.size, "dragicon", nullptr, 0, 0},
    {gHtileJpg.data, gHtileJpg.size, "htile", nullptr, 0, 0},
    {gLogJpg.data, gLogJpg.size, "log", nullptr, 0, 0},
    {gLogoJpg.data, gLogoJpg.size, "logo", nullptr, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0},
};
int gBuiltinPictureCount;
SpareBitmap gSpareBitmap;

bool decodeBuiltinPicture() {
  if (gBuiltinPictureCount != 0) return true;
  int rows = 0;
  for (BuiltinPicture *picture = gBuiltinPictures; picture->data; picture++, rows++) {
    // A picture that is empty or fails to decode keeps null pixels and zero sizes, and the loop
    // goes on with the rest.
    if (picture->size == 0) {
      logError(0, "pic %s not available", picture->name);
      continue;
    }
    int32_t width = 0, height = 0;
    uint8_t *pixels = decodeJpegMemory(picture->data, picture->size, &width, &height);
    if (!pixels) {
      logError(0, "pic %s failed to load", picture->name);
      continue;
    }
    // Windows' 24-bit DIB rows hold blue, green, red.
    for (uint8_t *p = pixels, *end = pixels + (size_t)width * height * 3; p < end; p += 3) {
      uint8_t red = p[0];
      p[0] = p[2];
      p[2] = red;
    }
    picture->pixels = pixels;
    picture->width = width;
    picture->height = height;
  }
  // Failed rows count too: with one of nine failing this is still 9, so the failure is not retried
  // until the pictures are freed.
  gBuiltinPictureCount = rows;
  return true;
}

void freeBuiltinPictures() {
  if (gBuiltinPictureCount == 0) return;
  for (BuiltinPicture *picture = gBuiltinPictures; picture->data; picture++) {
    free(picture->pixels);
    picture->pixels = nullptr;
    picture->width = picture->height = 0;
  }
  gBuiltinPictureCount = 0;
}

void createSpareBitmap() {
  if (gSpareBitmap.created || gSpareBitmap.failed) return;
  HDC desktop = GetDC(GetDesktopWindow());
  // Made from the desktop's DC to get the screen's colour format; the bitmap outlives the release
  // of that DC.
  gSpareBitmap.bitmap = desktop ? CreateCompatibleBitmap(desktop, kSpareBitmapWidth, kSpareBitmapHeight) : nullptr;
  if (desktop) ReleaseDC(GetDesktopWindow(), desktop);
  if (gSpareBitmap.bitmap)
    gSpareBitmap.created = 1;
  else
    gSpareBitmap.failed = 1;
}

// Leaves the failed flag alone, so a creation that failed once stays refused even after this.
void deleteSpareBitmap() {
  if (gSpareBitmap.bitmap) DeleteObject(gSpareBitmap.bitmap);
  gSpareBitmap.bitmap = nullptr;
  gSpareBitmap.created = 0;
}
