/*
 * Checks JPEG decoding from memory and from disk, then the global table of built-in pictures and
 * the spare bitmap. Most JPEG cases build their input with makeJpeg and hand it to
 * decodeJpegMemory, which returns a malloc'd RGB buffer and writes the size through pointers. The
 * built-in picture tests share gBuiltinPictures and its count, so they free the table before
 * decoding and again at the end. Failures are told apart by the text left in the message log,
 * which is cleared before such a case.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "log/message_log.h"
#include "tests/test_paths.h"
#include "tests/view/image_fixtures.h"
#include "view/builtin_pictures.h"
#include "view/jpeg_decode.h"
#include "view/pixel_image.h"

namespace {

// Red is constant, green steps from 40 to 140 at row 8, and blue rises by one per column.
uint8_t colourSample(int x, int y, int c) { return (uint8_t)(c == 0 ? 200 : c == 1 ? 40 + (y < 8 ? 0 : 100) : 90 + x); }

// Owns the buffer from the decoder and frees it at scope end, also when an ASSERT leaves the test
// early. A failed decode leaves pixels null, which free accepts.
struct Decoded {
  uint8_t *pixels = nullptr;
  int32_t width = 0, height = 0;
  explicit Decoded(const std::string &jpeg) { pixels = decodeJpegMemory(jpeg.data(), jpeg.size(), &width, &height); }
  ~Decoded() { free(pixels); }
};

bool logHas(const char *text) {
  for (int i = 0; i < kMessageLogLines; i++)
    if (strstr(gMessageLog.lines[i], text)) return true;
  return false;
}

}  // namespace

TEST(JpegDecode, ColourAndGreyPicturesComeOutAsRgb) {
  Decoded colour(makeJpeg(16, 16, 3, colourSample));
  ASSERT_NE(nullptr, colour.pixels);
  EXPECT_EQ(16, colour.width);
  EXPECT_EQ(16, colour.height);
  // Three bytes per pixel without row padding: top is pixel (4, 0) at byte 12, bottom is pixel (4,
  // 12) at byte 588. The tolerances below allow for lossy compression.
  const uint8_t *top = colour.pixels + 3 * 4, *bottom = colour.pixels + (12 * 16 + 4) * 3;
  EXPECT_NEAR(200, top[0], 6);
  EXPECT_NEAR(40, top[1], 6);
  EXPECT_NEAR(94, top[2], 8);
  EXPECT_NEAR(140, bottom[1], 6);

  // Neither 9 nor 5 is a multiple of the 8-pixel JPEG block, so column 8 comes from a partly
  // filled block.
  Decoded grey(makeJpeg(9, 5, 1, [](int x, int, int) { return (uint8_t)(x < 4 ? 30 : 220); }));
  ASSERT_NE(nullptr, grey.pixels);
  EXPECT_EQ(9, grey.width);
  for (int x : {0, 8}) {
    const uint8_t *p = grey.pixels + 3 * x;
    EXPECT_EQ(p[0], p[1]);
    EXPECT_EQ(p[1], p[2]);
    EXPECT_NEAR(x < 4 ? 30 : 220, p[0], 6);
  }
}

TEST(JpegDecode, SizeLimit) {
  // JPEG subtracts 128 from samples before the transform, so this flat grey has only zero
  // coefficients and can be compared exactly below.
  auto flat = [](int, int, int) { return (uint8_t)128; };
  struct Case {
    int width, height;
    bool decodes;
  } cases[] = {{kMaxImageSide, kMaxImageSide, true}, {kMaxImageSide + 1, 10, false}, {10, kMaxImageSide + 1, false}};
  for (const Case &c : cases) {
    clearMessageLog();
    Decoded picture(makeJpeg(c.width, c.height, 1, flat, 50));
    EXPECT_EQ(c.decodes, picture.pixels != nullptr) << c.width << " x " << c.height;
    if (c.decodes) {
      EXPECT_EQ(c.width, picture.width);
      // The last byte of the buffer shows that the picture was filled to its end. The cast makes
      // the product size_t before it can overflow an int.
      EXPECT_EQ(128, picture.pixels[(size_t)c.width * c.height * 3 - 1]);
    } else {
      EXPECT_TRUE(logHas("picture too large")) << c.width << " x " << c.height;
    }
  }
}

// Data that stops early ends the picture where it stops; nothing hangs or reads past the data.
TEST(JpegDecode, TruncatedAndBrokenData) {
  std::string jpeg = makeJpeg(96, 96, 3, colourSample);
  int decoded = 0;
  for (size_t length = 0; length < jpeg.size(); length++) {
    // A separate heap copy keeps the rest of the picture out of the decoder's reach. The extra
    // byte avoids malloc(0), which may return null.
    char *copy = (char *)malloc(length + 1);
    memcpy(copy, jpeg.data(), length);
    int32_t width = 0, height = 0;
    uint8_t *pixels = decodeJpegMemory(copy, (int64_t)length, &width, &height);
    if (pixels) {
      decoded++;
      EXPECT_EQ(96, width);
      EXPECT_EQ(96, height);
    }
    free(pixels);
    free(copy);
  }
  EXPECT_GT(decoded, (int)jpeg.size() / 2);  // every cut after the headers still shows a picture

  clearMessageLog();
  std::string garbage(500, '\x5A');
  Decoded broken(garbage);
  EXPECT_EQ(nullptr, broken.pixels);
  EXPECT_TRUE(logHas("cannot decode picture"));
  std::string damaged = jpeg;
  // Bytes 0 and 1, the start-of-image marker, stay intact, so the data still begins like a JPEG
  // but has lost its headers.
  for (size_t i = 2; i < 200; i++) damaged[i] = (char)0xFF;
  Decoded headerless(damaged);
  EXPECT_EQ(nullptr, headerless.pixels);
}

TEST(JpegDecode, FromFile) {
  std::string jpeg = makeJpeg(7, 3, 3, colourSample);
  std::string path = testTempPath("picture.jpg");
  // Binary mode matters: text mode on Windows would insert a byte before each 0x0A in the JPEG
  // data.
  FILE *file = fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, file);
  fwrite(jpeg.data(), 1, jpeg.size(), file);
  fclose(file);
  int32_t width = 0, height = 0;
  uint8_t *pixels = loadJpegFile(path.c_str(), &width, &height);
  ASSERT_NE(nullptr, pixels);
  EXPECT_EQ(7, width);
  EXPECT_EQ(3, height);
  free(pixels);
  EXPECT_EQ(nullptr, loadJpegFile(testTempPath("missing.jpg").c_str(), &width, &height));
}

TEST(BuiltinPictures, DecodeOnceAtTheirSizes) {
  struct Expected {
    const char *name;
    int width, height;
  } expected[] = {{"basekeys", 300, 200},  {"bmindent", 256, 93}, {"bmseq", 256, 100},
                  {"bookmarks", 336, 256}, {"dragex", 272, 133},  {"dragicon", 368, 168},
                  {"htile", 300, 264},     {"log", 336, 267},     {"logo", 300, 150}};
  // An earlier test may have left the table decoded, and decoding would then keep those buffers.
  freeBuiltinPictures();
  EXPECT_EQ(0, gBuiltinPictureCount);
  EXPECT_TRUE(decodeBuiltinPicture());
  ASSERT_EQ(9, gBuiltinPictureCount);
  for (int i = 0; i < 9; i++) {
    const BuiltinPicture &picture = gBuiltinPictures[i];
    EXPECT_STREQ(expected[i].name, picture.name);
    EXPECT_EQ(expected[i].width, picture.width) << picture.name;
    EXPECT_EQ(expected[i].height, picture.height) << picture.name;
    ASSERT_NE(nullptr, picture.pixels) << picture.name;
    // Stored blue, green, red: the decoder's first and third byte swapped.
    Decoded rgb(std::string((const char *)picture.data, picture.size));
    // Offset of the last pixel's first byte, for 300 x 200: 180000 - 3 = 179997.
    size_t last = (size_t)picture.width * picture.height * 3 - 3;
    EXPECT_EQ(rgb.pixels[last], picture.pixels[last + 2]) << picture.name;
    EXPECT_EQ(rgb.pixels[last + 2], picture.pixels[last]) << picture.name;
  }
  // The entry after the nine pictures has null data and ends the table.
  EXPECT_EQ(nullptr, gBuiltinPictures[9].data);
  uint8_t *first = gBuiltinPictures[0].pixels;
  EXPECT_TRUE(decodeBuiltinPicture());
  // An unchanged pointer shows that the second call did not decode again.
  EXPECT_EQ(first, gBuiltinPictures[0].pixels);
  freeBuiltinPictures();
  EXPECT_EQ(0, gBuiltinPictureCount);
  EXPECT_EQ(nullptr, gBuiltinPictures[0].pixels);
}

TEST(BuiltinPictures, AFailedPictureDoesNotStopTheOthers) {
  BuiltinPicture saved[2] = {gBuiltinPictures[1], gBuiltinPictures[2]};
  static const unsigned char kNotJpeg[] = "not a picture";
  // Two different failures: a size of 0 is reported as not available, data that is no JPEG as
  // failed to load. Both entries still count towards the nine.
  gBuiltinPictures[1].size = 0;
  gBuiltinPictures[2].data = kNotJpeg;
  gBuiltinPictures[2].size = sizeof kNotJpeg;
  freeBuiltinPictures();
  clearMessageLog();
  EXPECT_TRUE(decodeBuiltinPicture());
  EXPECT_EQ(9, gBuiltinPictureCount);
  EXPECT_TRUE(logHas("pic bmindent not available"));
  EXPECT_TRUE(logHas("pic bmseq failed to load"));
  EXPECT_EQ(nullptr, gBuiltinPictures[1].pixels);
  EXPECT_EQ(nullptr, gBuiltinPictures[2].pixels);
  EXPECT_NE(nullptr, gBuiltinPictures[3].pixels);
  freeBuiltinPictures();
  // The table is global, so later tests need the original data and sizes back.
  gBuiltinPictures[1] = saved[0];
  gBuiltinPictures[2] = saved[1];
}

TEST(BuiltinPictures, SpareBitmap) {
  createSpareBitmap();
  ASSERT_TRUE(gSpareBitmap.created);
  HBITMAP bitmap = gSpareBitmap.bitmap;
  BITMAP info = {};
  ASSERT_NE(0, GetObjectA(bitmap, sizeof info, &info));
  EXPECT_EQ(800, info.bmWidth);
  EXPECT_EQ(600, info.bmHeight);
  createSpareBitmap();
  // A second create keeps the existing handle instead of making another GDI bitmap.
  EXPECT_EQ(bitmap, gSpareBitmap.bitmap);
  deleteSpareBitmap();
  EXPECT_FALSE(gSpareBitmap.created);
  EXPECT_EQ(nullptr, gSpareBitmap.bitmap);
}
