/*
 * Checks PixelImage from PNG decoding through pixel access, saving, blitting and drawing to the
 * built-in sprite sheet. The constructor's flag picks the layout: true gives a bottom-up DIB with
 * premultiplied colour that can be blitted, false a top-down image with R, G, B, A bytes. Small
 * PNGs are built in memory, loaded, and read back with getPixel, which takes top-down coordinates
 * in both layouts. Calls return 0 on success; 9 is a refused load or blit and 10 a failed save. An
 * image needs a successful load or alloc before it is drawn on or saved.
 */
#include "view/pixel_image.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <string>

#include "tests/test_paths.h"
#include "tests/view/image_fixtures.h"
#include "view/embedded_images.h"

namespace {

// A one-row PNG of the given pixels.
std::string rowPng(int colorType, int bitDepth, std::vector<uint8_t> bytes, int width) {
  // The two empty lists are the palette and its alpha values. The bytes must fill one row exactly:
  // width times channels times bytes per sample.
  PngSpec spec = {width, 1, colorType, bitDepth, bytes, {}, {}};
  return makePng(spec);
}

// Each channel of two DIB words differs by at most tolerance.
void expectNear(uint32_t expected, uint32_t actual, int tolerance, const char *what) {
  // The loop stops after the low three bytes, so alpha is not compared here. A test that cares
  // about alpha checks the top byte itself.
  for (int shift = 0; shift < 24; shift += 8) {
    int e = (expected >> shift) & 0xFF, a = (actual >> shift) & 0xFF;
    EXPECT_NEAR(e, a, tolerance) << what << std::hex << " expected " << expected << " got " << actual;
  }
}

}  // namespace

TEST(PixelImage, PngPixelsInBothLayouts) {
  // The dib word reads 0xAARRGGBB, the plain word 0xAABBGGRR. For 200, 100, 50 at alpha 128 the
  // DIB holds 200 * 128 / 255 = 100 (0x64), then 50 (0x32) and 25 (0x19), while the plain word
  // keeps 0xC8, 0x64 and 0x32. The 16-bit samples come out as their high bytes: 0x1234 becomes
  // 0x12.
  struct Case {
    const char *name;
    int colorType, bitDepth;
    std::vector<uint8_t> bytes;
    uint32_t dib, plain;
  } cases[] = {
      {"opaque RGBA", PNG_COLOR_TYPE_RGBA, 8, {10, 20, 30, 255}, 0xFF0A141E, 0xFF1E140A},
      // DIB pixels are premultiplied: a clear pixel is all zero whatever its colour.
      {"clear RGBA", PNG_COLOR_TYPE_RGBA, 8, {200, 100, 50, 0}, 0x00000000, 0x003264C8},
      {"half RGBA", PNG_COLOR_TYPE_RGBA, 8, {200, 100, 50, 128}, 0x80643219, 0x803264C8},
      {"RGB", PNG_COLOR_TYPE_RGB, 8, {10, 20, 30}, 0xFF0A141E, 0xFF1E140A},
      {"grey", PNG_COLOR_TYPE_GRAY, 8, {77}, 0xFF4D4D4D, 0xFF4D4D4D},
      {"clear grey", PNG_COLOR_TYPE_GRAY_ALPHA, 8, {77, 0}, 0x00000000, 0x004D4D4D},
      {"16-bit RGB", PNG_COLOR_TYPE_RGB, 16, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}, 0xFF12569A, 0xFF9A5612},
  };
  for (const Case &c : cases) {
    std::string png = rowPng(c.colorType, c.bitDepth, c.bytes, 1);
    PixelImage dib(true), plain(false);
    ASSERT_EQ(0, dib.loadPng(png.data(), png.size())) << c.name;
    ASSERT_EQ(0, plain.loadPng(png.data(), png.size())) << c.name;
    EXPECT_EQ(1, dib.width());
    EXPECT_EQ(c.dib, dib.getPixel(0, 0)) << c.name;
    EXPECT_EQ(c.plain, plain.getPixel(0, 0)) << c.name;
  }

  // Two indexed pixels, red and blue. The alpha list has one entry, so colour 0 is clear and
  // colour 1, without an entry, is opaque.
  PngSpec palette = {2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1}, {255, 0, 0, 0, 0, 255}, {0}};
  std::string png = makePng(palette);
  PixelImage image(true);
  ASSERT_EQ(0, image.loadPng(png.data(), png.size()));
  EXPECT_EQ(0u, image.getPixel(0, 0));
  EXPECT_EQ(0xFF0000FFu, image.getPixel(1, 0));
}

TEST(PixelImage, DibRowsAreBottomUp) {
  // One column of two rows, red above blue, so a flipped row order would swap the colours.
  PngSpec spec = {1, 2, PNG_COLOR_TYPE_RGB, 8, {255, 0, 0, 0, 0, 255}, {}, {}};
  std::string png = makePng(spec);
  PixelImage dib(true), plain(false);
  ASSERT_EQ(0, dib.loadPng(png.data(), png.size()));
  ASSERT_EQ(0, plain.loadPng(png.data(), png.size()));
  EXPECT_EQ(0xFFFF0000u, dib.getPixel(0, 0));
  EXPECT_EQ(dib.pixels[1], dib.getPixel(0, 0));  // the top row is the last in memory
  EXPECT_EQ(0xFF0000FFu, plain.pixels[0]);       // R, G, B, A bytes
  // Coordinates outside the image read as 0 instead of touching memory beyond the pixels.
  EXPECT_EQ(0u, dib.getPixel(1, 0));
  EXPECT_EQ(0u, dib.getPixel(0, -1));
}

TEST(PixelImage, BrokenPngsAreRefused) {
  std::string png = rowPng(PNG_COLOR_TYPE_RGBA, 8, std::vector<uint8_t>(4 * 16, 90), 16);
  PixelImage image(true);
  // Unlike a cut JPEG, which still yields a picture, a PNG is refused at whatever length it is
  // cut, even when just its closing bytes are gone.
  for (size_t length = 0; length < png.size(); length++)
    EXPECT_EQ(9, image.loadPng(png.data(), (int64_t)length)) << "cut at " << length;
  std::string damaged = png;
  // The signature takes 8 bytes and the header chunk 25, so byte 40 lies behind both. The length
  // is unchanged, so the refusal must come from the content.
  damaged[40] ^= 0x55;
  EXPECT_EQ(9, image.loadPng(damaged.data(), damaged.size()));
  std::string garbage(300, 'x');
  EXPECT_EQ(9, image.loadPng(garbage.data(), garbage.size()));
  EXPECT_EQ(9, image.loadPng(nullptr, 0));
  // The same object has failed many times by now and must still accept a good picture.
  EXPECT_EQ(0, image.loadPng(png.data(), png.size()));
}

TEST(PixelImage, PicturesOverTheSizeLimitAreRefused) {
  // The limit is inclusive: a width of kMaxImageSide loads and one more pixel is refused. The row
  // is a single pixel high, so the width alone decides.
  for (int width : {kMaxImageSide, kMaxImageSide + 1}) {
    std::string png = rowPng(PNG_COLOR_TYPE_GRAY, 8, std::vector<uint8_t>(width, 7), width);
    PixelImage image(false);
    EXPECT_EQ(width > kMaxImageSide ? 9 : 0, image.loadPng(png.data(), png.size())) << width;
  }
}

TEST(PixelImage, PngFileRoundTrip) {
  std::string png = rowPng(PNG_COLOR_TYPE_RGBA, 8, {10, 20, 30, 255, 200, 100, 50, 128, 1, 2, 3, 0}, 3);
  for (bool dib : {false, true}) {
    PixelImage image(dib), copy(dib);
    ASSERT_EQ(0, image.loadPng(png.data(), png.size()));
    std::string path = testTempPath(dib ? "round_dib.png" : "round_plain.png");
    ASSERT_EQ(0, image.savePng(path.c_str()));
    ASSERT_EQ(0, copy.loadPngFile(path.c_str()));
    ASSERT_EQ(3, copy.width());
    // A PNG stores colour that is not premultiplied, so a DIB is divided by alpha on saving and
    // multiplied again on loading. That rounding can move a channel by one.
    for (int x = 0; x < 3; x++) expectNear(image.getPixel(x, 0), copy.getPixel(x, 0), 1, dib ? "dib" : "plain");
    // Pixel 1 is the half-transparent one. Its alpha must survive exactly, and expectNear does not
    // look at it.
    EXPECT_EQ(image.getPixel(1, 0) >> 24, copy.getPixel(1, 0) >> 24);
  }
  PixelImage image(false);
  EXPECT_EQ(9, image.loadPngFile(testTempPath("missing.png").c_str()));
  // The image holds a valid picture first, so the save below fails because of its path and not for
  // want of pixels.
  ASSERT_EQ(0, image.loadPng(png.data(), png.size()));
  EXPECT_EQ(10, image.savePng(testTempPath("no such folder\\x.png").c_str()));
}

// A sprite with a clear, a half and an opaque pixel, blitted onto a coloured DIB.
TEST(PixelImage, AlphaBlitsKeepClearAreasOnEveryBackground) {
  // The clear pixel is white on purpose: if its colour leaked into the blend, the background would
  // turn brighter.
  std::string png = rowPng(PNG_COLOR_TYPE_RGBA, 8, {255, 255, 255, 0, 255, 0, 0, 128, 0, 255, 0, 255}, 3);
  PixelImage sprite(true);
  ASSERT_EQ(0, sprite.loadPng(png.data(), png.size()));
  const uint32_t background = 0x336699;  // RGB 0x99, 0x66, 0x33 as a COLORREF
  // Transparency weakens the sprite on top of its own alpha. At 0 the half red gives 128 + 153 *
  // 127 / 255 = 204 (0xCC). At 128 about half of the sprite remains, so the opaque green gives 255
  // / 2 + 102 / 2 = 178 (0xB2), and the red of the background drops from 0x99 to 0x4C.
  struct Case {
    int transparency;
    uint32_t clear, half, opaque;
  } cases[] = {
      {0, 0x996633, 0xCC3219, 0x00FF00},
      {128, 0x996633, 0xB24C26, 0x4CB219},
  };
  for (const Case &c : cases) {
    PixelImage target(true);
    ASSERT_EQ(0, target.alloc(8, 2));
    ASSERT_EQ(0, target.drawRect(0, 0, 8, 2, background, true));
    // A source size of -1, -1 means the target size, so sprite pixels 0 to 2 land unscaled on
    // target pixels 1 to 3 of row 0.
    ASSERT_EQ(0, sprite.blit(target.dc, 1, 0, 3, 1, 0, 0, -1, -1, c.transparency));
    // GDI may batch its drawing, so it has to be flushed before getPixel reads the bitmap's memory
    // directly.
    GdiFlush();
    expectNear(0x996633, target.getPixel(0, 0), 0, "left of the blit");
    expectNear(c.clear, target.getPixel(1, 0), 0, "clear pixel");
    expectNear(c.half, target.getPixel(2, 0), 3, "half pixel");
    expectNear(c.opaque, target.getPixel(3, 0), 3, "opaque pixel");
    expectNear(0x996633, target.getPixel(3, 1), 0, "below the blit");
  }

  PixelImage target(true);
  ASSERT_EQ(0, target.alloc(8, 2));
  ASSERT_EQ(0, target.drawRect(0, 0, 8, 2, background, true));
  // Sprite pixel 0 covers target columns 0 and 1, pixel 2 covers columns 4 and 5, and both rows
  // are filled. Column 6 lies just outside.
  ASSERT_EQ(0, sprite.blit(target.dc, 0, 0, 6, 2, 0, 0, 3, 1, 0));  // stretched twice as large
  GdiFlush();
  expectNear(0x996633, target.getPixel(0, 1), 0, "stretched clear pixel");
  expectNear(0x00FF00, target.getPixel(5, 1), 3, "stretched opaque pixel");
  expectNear(0x996633, target.getPixel(6, 1), 0, "right of the stretched blit");

  PixelImage plain(false);
  ASSERT_EQ(0, plain.loadPng(png.data(), png.size()));
  // Only the layout differs from the sprite above: the same PNG loads as a plain image, but that
  // cannot be blitted.
  EXPECT_EQ(9, plain.blit(target.dc, 0, 0, 3, 1, 0, 0, -1, -1, 0));
}

TEST(PixelImage, BlendOverBackground) {
  // The pixel's colour is not premultiplied here. The partly clear results fit weights of alpha
  // and 255 - alpha, each product divided by 256 and cut on its own: 255 * 128 / 256 = 127 and 255
  // * 127 / 256 = 126 add up to 0xFD. A clear pixel over white therefore gives 0xFE, while an
  // opaque one passes unchanged.
  struct Case {
    uint32_t pixel, background, mixed;
  } cases[] = {
      {0xFF123456, 0xFFFFFF, 0xFF123456},
      {0x00000000, 0xFFFFFF, 0xFFFEFEFE},
      {0x80FF0000, 0xFFFFFF, 0xFFFD7E7E},
      {0x80FF0000, 0x000000, 0xFF7F0000},
  };
  for (const Case &c : cases) EXPECT_EQ(c.mixed, PixelImage::blendOver(c.pixel, c.background)) << std::hex << c.pixel;
}

TEST(PixelImage, RectanglesTextAndScaling) {
  PixelImage image(false);
  ASSERT_EQ(0, image.alloc(6, 5));
  // A fresh image starts out opaque white, which the outline check below relies on.
  EXPECT_EQ(0xFFFFFFFFu, image.getPixel(3, 2));
  // The colour is a COLORREF with red in its low byte, the same place as in a plain pixel, so
  // 0x0000FF reads back as 0xFF0000FF.
  ASSERT_EQ(0, image.drawRect(1, 1, 4, 3, 0x0000FF, false));
  const char *outline[] = {"......", ".####.", ".#..#.", ".####.", "......"};
  for (int y = 0; y < 5; y++)
    for (int x = 0; x < 6; x++)
      EXPECT_EQ(outline[y][x] == '#' ? 0xFF0000FFu : 0xFFFFFFFFu, image.getPixel(x, y)) << x << "," << y;
  ASSERT_EQ(0, image.drawRect(-2, 3, 20, 9, 0x00FF00, true));  // clipped at the image's edges
  EXPECT_EQ(0xFF00FF00u, image.getPixel(0, 4));
  EXPECT_EQ(0xFF00FF00u, image.getPixel(5, 3));
  // The green rectangle starts at row 3, so the left side of the red outline survives in row 2.
  EXPECT_EQ(0xFF0000FFu, image.getPixel(1, 2));

  // A glyph is a string of 5 columns by 7 rows, row after row, with '.' for a dot and a space for
  // none.
  EXPECT_EQ(35u, strlen(PixelImage::glyph5x7('I')));
  EXPECT_STREQ(" ...   .    .    .    .    .   ... ", PixelImage::glyph5x7('I'));
  // A code without a glyph of its own draws as a blank.
  EXPECT_STREQ(PixelImage::glyph5x7(' '), PixelImage::glyph5x7(0x7F));
  PixelImage text(false);
  ASSERT_EQ(0, text.alloc(40, 21));
  ASSERT_EQ(0, text.drawText5x7(0, 0, "II", 0xFF000000, 3, 3));
  // Dots of 2 x 2 on a 3-pixel grid, characters 19 pixels apart.
  for (int k = 0; k < 2; k++) {
    // The top row of 'I' has dots in columns 1 to 3, so its first dot covers x 3 and 4, y 0 and 1,
    // and x 5 and y 2 are gaps. The next row has one dot, in column 2, which starts at x 6, y 3.
    int left = 19 * k;
    EXPECT_EQ(0xFF000000u, text.getPixel(left + 3, 0)) << k;
    EXPECT_EQ(0xFF000000u, text.getPixel(left + 4, 1)) << k;
    EXPECT_EQ(0xFFFFFFFFu, text.getPixel(left + 5, 0)) << k;
    EXPECT_EQ(0xFFFFFFFFu, text.getPixel(left + 3, 2)) << k;
    EXPECT_EQ(0xFFFFFFFFu, text.getPixel(left + 0, 3)) << k;
    EXPECT_EQ(0xFF000000u, text.getPixel(left + 6, 3)) << k;
  }

  PixelImage source(false), wide(false);
  ASSERT_EQ(0, source.alloc(2, 1));
  source.setPixel(0, 0, 0xFF000000);
  ASSERT_EQ(0, wide.alloc(4, 1));
  ASSERT_EQ(0, wide.stretchFromWhole(source));
  // Target column x samples the source at x / 2. Column 1 falls halfway between black and white
  // and gives 0x80; column 3 falls past the last source pixel and repeats it.
  const uint32_t expected[] = {0xFF000000, 0xFF808080, 0xFFFFFFFF, 0xFFFFFFFF};
  for (int x = 0; x < 4; x++) EXPECT_EQ(expected[x], wide.getPixel(x, 0)) << x;
}

// Every place the views cut from the sprite sheet holds a picture, and the two built-in
// images decode at their sizes.
TEST(PixelImage, BuiltinSheetHoldsEveryPiece) {
  PixelImage sheet(true), logo(true);
  ASSERT_EQ(0, sheet.loadPng(gSpriteSheetPng.data, gSpriteSheetPng.size));
  ASSERT_EQ(0, logo.loadPng(gLogoPng.data, gLogoPng.size));
  EXPECT_EQ(800, sheet.width());
  EXPECT_EQ(800, sheet.height());
  EXPECT_EQ(1400, logo.width());
  EXPECT_EQ(400, logo.height());

  struct Region {
    const char *name;
    int x, y, w, h;
  } regions[] = {
      {"inactive top edge", 210, 200, 380, 6},   {"inactive side edge", 594, 210, 6, 380},
      {"active top edge", 231, 221, 320, 6},     {"active side edge", 221, 231, 6, 320},
      {"inactive corner", 594, 594, 6, 6},       {"active corner", 573, 573, 6, 6},
      {"intro card", 280, 5, 280, 150},          {"digit 0", 219, 172, 8, 14},
      {"digit -", 339, 172, 8, 14},              {"close", 486, 509, 16, 14},
      {"minimize all", 459, 509, 16, 14},        {"maximize", 433, 509, 16, 14},
      {"maximize stacked", 355, 509, 16, 14},    {"tiling", 404, 509, 16, 14},
      {"tiling stacked", 378, 509, 16, 14},      {"new view", 332, 509, 16, 14},
      {"fit", 305, 509, 16, 17},                 {"cycle", 252, 509, 15, 14},
      {"cycle stacked", 278, 509, 15, 14},       {"log button", 424, 444, 17, 17},
      {"log pinned", 444, 444, 17, 17},          {"log history", 464, 444, 17, 17},
      {"scroll top", 27, 266, 26, 20},           {"scroll middle", 27, 286, 26, 90},
      {"scroll bottom", 27, 513, 26, 20},        {"thumb", 27, 390, 26, 20},
      {"dragged thumb", 27, 420, 26, 20},        {"hint", 22, 560, 44, 50},
      {"compact case", 253, 612, 33, 15},        {"compact case pressed", 253, 636, 33, 15},
      {"compact one-click", 211, 612, 33, 15},   {"compact noseq", 379, 636, 33, 15},
      {"filled segment", 313, 668, 25, 25},      {"empty segment", 462, 700, 25, 25},
      {"stop button", 284, 754, 452, 35},        {"files changed", 614, 119, 34, 35},
      {"file changed", 683, 105, 26, 29},        {"reload", 650, 152, 27, 31},
      {"editor", 685, 152, 33, 31},              {"auto-reload", 660, 205, 39, 34},
      {"net2", 507, 281, 40, 15},                {"hid1", 294, 427, 40, 15},
  };
  // One pixel that is not fully clear is enough. Points outside the sheet read as 0, so a
  // rectangle lying wholly beyond it counts as empty.
  auto holdsPicture = [&](int x, int y, int w, int h) {
    for (int py = y; py < y + h; py++)
      for (int px = x; px < x + w; px++)
        if (PixelImage::alpha(sheet.getPixel(px, py)) > 0) return true;
    return false;
  };
  for (const Region &r : regions) EXPECT_TRUE(holdsPicture(r.x, r.y, r.w, r.h)) << r.name;
  for (int row = 0; row < 5; row++)
    for (int column = 0; column < 6; column++) {
      // The rows are 36 or 37 pixels apart, so they are listed instead of computed. The pressed
      // form sits 18 pixels below the normal one: row 4, column 5 is at (463, 390) and pressed at
      // (463, 408).
      const int ys[] = {245, 281, 318, 354, 390};
      EXPECT_TRUE(holdsPicture(263 + 40 * column, ys[row], 40, 15)) << "named " << row << "," << column;
      EXPECT_TRUE(holdsPicture(263 + 40 * column, ys[row] + 18, 40, 15)) << "pressed " << row << "," << column;
    }
  for (int k = 0; k < 4; k++) EXPECT_TRUE(holdsPicture(145, 428 + 32 * k, 35, 24)) << "filter " << k;
  // These are left, top, right, bottom, unlike the regions above. The first, 672, 529, 712, 567,
  // is 40 x 38 pixels.
  const int sprites[][4] = {
      {672, 529, 712, 567}, {626, 576, 674, 600}, {706, 575, 754, 602}, {556, 612, 580, 650},
      {585, 612, 605, 650}, {629, 615, 659, 650}, {679, 615, 704, 652}, {722, 615, 753, 650},
      {622, 670, 680, 710}, {530, 663, 570, 703}, {571, 663, 615, 703}, {499, 610, 549, 661},
      {552, 708, 581, 744}, {73, 117, 140, 152},  {46, 118, 113, 153},  {73, 117, 114, 176},
      {77, 91, 113, 154},   {63, 653, 96, 685},   {103, 653, 135, 685}, {63, 692, 96, 723},
      {103, 692, 135, 723}, {147, 118, 172, 139}, {147, 141, 172, 160}, {650, 152, 678, 184},
      {30, 192, 51, 216},   {68, 192, 88, 216},   {107, 192, 131, 216}, {148, 192, 172, 216},
      {30, 224, 51, 248},   {148, 224, 172, 248}, {23, 728, 42, 753},   {61, 728, 81, 753},
      {100, 728, 124, 753}, {140, 728, 165, 753}, {174, 728, 227, 753}, {238, 728, 291, 753},
      {23, 760, 42, 785},   {140, 760, 165, 785}, {238, 760, 291, 785}, {146, 558, 176, 583},
      {146, 590, 176, 615}, {22, 653, 49, 685},   {22, 692, 49, 723},
  };
  for (const auto &s : sprites)
    EXPECT_TRUE(holdsPicture(s[0], s[1], s[2] - s[0], s[3] - s[1])) << "sprite at " << s[0] << "," << s[1];
}
