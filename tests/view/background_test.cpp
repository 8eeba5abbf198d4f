/*
 * Places a small numbered picture behind the text and reads the result back, first from a plain
 * memory buffer and then from a real bitmap of the desktop's size; the last test cuts help text
 * down to one platform's lines. The composition cases turn the buffer into a string, so a
 * misplaced pixel shows up as a wrong number. The desktop test works on the global
 * gBackgroundImage in a fixed order: set the picture, create, change the paleness, free.
 */
#include "view/background_image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "view/platform_lines.h"

namespace {

// A picture whose pixel (x, y) is R = 10 y + x + 1, G = 100, B = 200.
uint8_t *markedPicture(int width, int height) {
  // malloc matches the free in screenText; DesktopBitmap hands its picture to setBackgroundPicture
  // and does not free it.
  uint8_t *pixels = (uint8_t *)malloc((size_t)width * height * 3);
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      uint8_t *p = pixels + ((size_t)y * width + x) * 3;
      p[0] = (uint8_t)(10 * y + x + 1);
      p[1] = 100;
      p[2] = 200;
    }
  return pixels;
}

// The screen as text, top row first: each pixel is the picture's R value, or '.' for white.
std::string screenText(int width, int height, const BackgroundOptions &options, int pictureWidth, int pictureHeight) {
  // Bitmap rows are padded to a multiple of 4 bytes: 7 pixels take 21 bytes and a stride of 24.
  size_t stride = ((size_t)width * 3 + 3) & ~(size_t)3;
  std::vector<uint8_t> buffer(stride * height, 0xFF);
  uint8_t *picture = markedPicture(pictureWidth, pictureHeight);
  composeBackground(buffer.data(), width, height, stride, picture, pictureWidth, pictureHeight, options);
  free(picture);
  std::string text;
  for (int row = height - 1; row >= 0; row--) {
    for (int x = 0; x < width; x++) {
      const uint8_t *p = buffer.data() + row * stride + x * 3;
      // The bytes lie in the order B, G, R, so this tests blue: 200 in a picture pixel at paleness
      // 1, 0xFF where nothing was drawn.
      if (p[0] == 0xFF) {
        text += '.';
        continue;
      }
      EXPECT_EQ(200, p[0]);
      EXPECT_EQ(100, p[1]);
      text += std::to_string(p[2]) + ",";
    }
    text += "/";
  }
  return text;
}

}  // namespace

// Tiling starts at the bottom right corner. With 7 columns and a picture of 3, the repeated case
// reads 3,2,1,3,2,1,3 from the right, and the reflected one 3,2,1,1,2,3,3.
TEST(BackgroundImage, Composition) {
  struct Case {
    const char *name;
    int width, height;
    BackgroundOptions options;
    int pictureWidth, pictureHeight;
    const char *screen;
  } cases[] = {
      {"bottom right on white", 4, 3, {0, 0, 0, 1}, 2, 2, "..../..1,2,/..11,12,/"},
      {"mirrored", 4, 2, {1, 0, 0, 1}, 2, 2, "..2,1,/..12,11,/"},
      {"repeated columns", 7, 1, {0, 1, 0, 1}, 3, 1, "3,1,2,3,1,2,3,/"},
      {"repeated mirrored columns", 7, 1, {1, 1, 0, 1}, 3, 1, "1,3,2,1,3,2,1,/"},
      {"reflected columns", 7, 1, {0, 1, 1, 1}, 3, 1, "3,3,2,1,1,2,3,/"},
      {"repeated rows", 1, 7, {0, 1, 0, 1}, 1, 3, "21,/1,/11,/21,/1,/11,/21,/"},
      // From the bottom: picture rows 2, 1, 0, then 0, 1, 2, then 2 again.
      {"reflected rows", 1, 7, {0, 1, 1, 1}, 1, 3, "21,/21,/11,/1,/1,/11,/21,/"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.screen, screenText(c.width, c.height, c.options, c.pictureWidth, c.pictureHeight)) << c.name;
}

TEST(BackgroundImage, Paleness) {
  const uint8_t raw[] = {0, 100, 200, 255};
  struct Case {
    int paleness;
    uint8_t pale[4];
  } cases[] = {{2, {128, 178, 228, 255}}, {1, {0, 100, 200, 255}}, {0, {0, 100, 200, 255}}, {30, {247, 250, 254, 255}}};
  for (const Case &c : cases) {
    uint8_t pale[4];
    // The distance to white is divided by the paleness, rounding down: 100 at paleness 2 gives 255
    // - 155 / 2 = 178. Paleness 0 leaves the bytes as they are, like 1.
    paleBytes(raw, pale, 4, c.paleness);
    EXPECT_EQ(0, memcmp(c.pale, pale, 4)) << c.paleness;
  }
}

// The bitmap has the desktop's size; the picture's bottom right pixel lands in its corner.
TEST(BackgroundImage, DesktopBitmap) {
  setBackgroundPicture(markedPicture(2, 2), 2, 2);
  createBackgroundImage({0, 0, 0, 2});
  BackgroundImage &b = gBackgroundImage;
  ASSERT_TRUE(b.ready);
  EXPECT_EQ(nullptr, b.picture);
  HDC desktop = GetDC(GetDesktopWindow());
  EXPECT_EQ(GetDeviceCaps(desktop, HORZRES), b.desktopWidth);
  EXPECT_EQ(GetDeviceCaps(desktop, VERTRES), b.desktopHeight);
  auto cornerPixel = [&]() {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = b.desktopWidth;
    info.bmiHeader.biHeight = b.desktopHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> row(b.desktopWidth);
    EXPECT_EQ(1, GetDIBits(desktop, b.bitmap, 0, 1, row.data(), &info, DIB_RGB_COLORS));
    return row[b.desktopWidth - 1] & 0xFFFFFF;
  };
  // The picture's pixel (1, 1): R 12, G 100, B 200; paleness 2 gives 134, 178, 228.
  EXPECT_EQ(0x86B2E4u, cornerPixel());
  // Paling rounds, so the exact 12, 100, 200 can come back only if the unpaled bytes were kept.
  applyBackgroundPaleness(1);
  EXPECT_EQ(0x0C64C8u, cornerPixel());
  ReleaseDC(GetDesktopWindow(), desktop);
  freeBackgroundImage();
  EXPECT_FALSE(b.ready);
  EXPECT_EQ(nullptr, b.bitmap);
  EXPECT_EQ(nullptr, b.raw);
}

TEST(PlatformLines, HelpLinesOfEachPlatform) {
  struct Case {
    const char *text;
    bool linuxMode;
    const char *rest;
  } cases[] = {
      {"w:windows\nx:both", false, "windows\nx:both"},
      {"w:windows\nu:linux\nplain", true, "linux\nplain"},
      {"u:linux\nb:never\nw:windows", false, "windows"},
      {"b:never\nplain", true, "plain"},
      {"x:both", true, "both"},
      {"u:only linux", false, ""},
      {"plain\nw:later", false, "plain\nw:later"},
  };
  // Leading lines for the other platform are dropped, and the first line that stays loses its
  // prefix. Later lines are left alone, as "x:both" and "w:later" show, and the result is empty
  // when no line fits.
  for (const Case &c : cases) EXPECT_STREQ(c.rest, skipUserCommandLines(c.text, c.linuxMode)) << c.text;
}
