#pragma once
// The nine pictures of the help texts: their built-in JPEG data, decoded once on the first
// help display into 24-bit DIB rows (blue, green, red; top-down), and the spare bitmap that
// the painter loads them into band by band.
#include <windows.h>

#include <cstdint>

struct BuiltinPicture {
  const unsigned char *data;  // null ends the table
  uint32_t size;
  const char *name;
  uint8_t *pixels;
  int32_t width;
  int32_t height;
};

struct SpareBitmap {
  HBITMAP bitmap;
  uint8_t created;
  uint8_t failed;  // a failed creation is not tried again
};

const int kSpareBitmapWidth = 800;
const int kSpareBitmapHeight = 600;

// basekeys, bmindent, bmseq, bookmarks, dragex, dragicon, htile, log, logo.
extern BuiltinPicture gBuiltinPictures[];
// The rows of the table once decoded; 0 before.
extern int gBuiltinPictureCount;
extern SpareBitmap gSpareBitmap;

bool decodeBuiltinPicture();
void freeBuiltinPictures();
void createSpareBitmap();
void deleteSpareBitmap();
