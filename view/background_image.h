#pragma once
// The background picture: a desktop-sized bitmap composed from the decoded background file,
// placed at the bottom right on white, optionally mirrored, repeated or reflected, and made
// paler. The settings that steer it are passed in by the caller.
#include <windows.h>

#include <cstddef>
#include <cstdint>

struct BackgroundOptions {
  uint8_t flip;     // mirror the picture
  uint8_t repeat;   // fill the screen with copies
  uint8_t reflect;  // repeat by reflection
  int32_t pale;     // 1 (none) to 30
};

struct BackgroundImage {
  // The decoded file (R, G, B, rows top-down), owned until the next composition consumes it.
  uint8_t *picture;
  int32_t pictureWidth;
  int32_t pictureHeight;
  HBITMAP bitmap;
  BITMAPINFO info;  // 24 bits, bottom-up, desktop size
  int32_t desktopWidth;
  int32_t desktopHeight;
  uint8_t *raw;   // the composed picture
  uint8_t *pale;  // the raw picture after paleness, as loaded into the bitmap
  uint8_t ready;
  uint8_t failed;
};

extern BackgroundImage gBackgroundImage;

// Hands a decoded picture to the next composition (a previous one is freed).
void setBackgroundPicture(uint8_t *pixels, int32_t width, int32_t height);
void createBackgroundImage(const BackgroundOptions &options);
void freeBackgroundImage();
void applyBackgroundPaleness(int pale);

// Copies the picture into a bottom-up 24-bit buffer of width x height (rows of stride bytes),
// bottom right first, the way the options say; the buffer's other bytes stay as they are.
void composeBackground(uint8_t *buffer, int32_t width, int32_t height, size_t stride, const uint8_t *picture,
                       int32_t pictureWidth, int32_t pictureHeight, const BackgroundOptions &options);
// Each byte c becomes 255 - (255 - c) / pale; a paleness of 1 or less copies.
void paleBytes(const uint8_t *raw, uint8_t *pale, size_t size, int paleness);
