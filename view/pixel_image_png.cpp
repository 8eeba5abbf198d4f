// PNG reading and writing of pixel images through libpng, from and to memory.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/file_helpers.h"
#include "view/pixel_image.h"

namespace {

// A cursor over a buffer the caller owns, used for reading and writing alike. Both callbacks check
// before they advance, so position stays at or below size and size - position cannot wrap around.
struct MemoryStream {
  uint8_t *data;
  size_t size;
  size_t position;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t count) {
  MemoryStream *stream = (MemoryStream *)png_get_io_ptr(png);
  // png_error does not return: it jumps back to the setjmp in loadPng, so a truncated picture
  // never reaches the memcpy.
  if (count > stream->size - stream->position) png_error(png, "Read Error: Buffer Underflow");
  memcpy(out, stream->data + stream->position, count);
  stream->position += count;
}

void writeToMemory(png_structp png, png_bytep data, png_size_t count) {
  MemoryStream *stream = (MemoryStream *)png_get_io_ptr(png);
  // A write must leave more than 10 bytes free: with 1000 bytes left, 989 are accepted and 990 are
  // refused.
  if (stream->size - stream->position <= count + 10) png_error(png, "Write Error: Buffer Overflow");
  memcpy(stream->data + stream->position, data, count);
  stream->position += count;
}

// Memory needs no flush, but with a null function libpng would fall back to its stdio flush and
// take the stream pointer for a FILE.
void flushNothing(png_structp) {}

// libpng requires that an error handler does not return, hence the jump to the setjmp in
// encodePng.
void encodeError(png_structp png, png_const_charp text) {
  printf("PNGError: %s\n", text);
  png_longjmp(png, 1);
}

void encodeWarning(png_structp, png_const_charp text) { printf("PNGWarn: %s\n", text); }

// Encodes width x height pixels of bytesPerPixel bytes (RGBA, else RGB) into out; the bytes
// written, or 0 after a library error.
size_t encodePng(const uint8_t *pixels, int width, int height, int bytesPerPixel, uint8_t *out, size_t room) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, encodeError, encodeWarning);
  if (!png) return 0;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return 0;
  }
  MemoryStream stream = {out, room, 0};
  // Allocated before setjmp and not reassigned afterwards, so the pointer still holds its value
  // after a jump and can be freed.
  png_bytep *rows = (png_bytep *)malloc(sizeof(png_bytep) * height);
  if (!rows || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    free(rows);
    return 0;
  }
  png_set_write_fn(png, &stream, writeToMemory, flushNothing);
  png_set_IHDR(png, info, width, height, 8, bytesPerPixel == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 1);
  png_color_8 significant = {8, 8, 8, 8, 8};
  png_set_sBIT(png, info, &significant);
  // The rows point into the caller's pixels, which must be packed top-down without padding and
  // outlive the write.
  for (int y = 0; y < height; y++) rows[y] = (png_bytep)pixels + (size_t)y * width * bytesPerPixel;
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  free(rows);
  return stream.position;
}

}  // namespace

int PixelImage::loadPng(const void *data, int64_t size) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return 9;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return 9;
  }
  // A negative size becomes an empty stream, so the first read fails instead of running past the
  // data.
  MemoryStream stream = {(uint8_t *)data, size > 0 ? (size_t)size : 0, 0};
  // Nothing is stored in the image until the whole picture has been read, so a decoding error
  // leaves the earlier pixels in place.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return 9;
  }
  // Set before reading, so an oversized header is refused before memory for its rows is allocated.
  png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
  png_set_read_fn(png, &stream, readFromMemory);
  // Palette, grey and 16-bit pictures arrive as 8-bit RGB or RGBA like every other one.
  png_read_png(png, info, PNG_TRANSFORM_EXPAND | PNG_TRANSFORM_STRIP_16 | PNG_TRANSFORM_GRAY_TO_RGB, nullptr);
  png_bytepp rows = png_get_rows(png, info);
  int width = (int)png_get_image_width(png, info), height = (int)png_get_image_height(png, info);
  int channels = png_get_channels(png, info);
  int rc = (channels == 3 || channels == 4) ? 0 : 9;
  if (rc == 0 && (width != imageWidth || height != imageHeight || !pixels)) rc = alloc(width, height);
  for (int y = 0; rc == 0 && y < height; y++) {
    const uint8_t *source = rows[y];
    for (int x = 0; x < width; x++, source += channels) {
      uint32_t r = source[0], g = source[1], b = source[2], a = channels == 4 ? source[3] : 255;
      // Adding 127 rounds the premultiplied colour to the nearest value: red 200 at alpha 128
      // gives (25600 + 127) / 255 = 100.
      if (isDib) {
        // Premultiplied, as the per-pixel alpha blit expects, so clear areas stay clear.
        setPixel(x, y, packArgb(a, (r * a + 127) / 255, (g * a + 127) / 255, (b * a + 127) / 255));
      } else {
        // On a little-endian machine the lowest byte comes first: R 1, G 2, B 3, A 255 makes
        // 0xFF030201, stored as 01 02 03 FF.
        setPixel(x, y, a << 24 | b << 16 | g << 8 | r);
      }
    }
  }
  // The rows belong to the png structure, so it may go only after the copy loop.
  png_destroy_read_struct(&png, &info, nullptr);
  return rc;
}

int PixelImage::loadPngFile(const char *path) {
  int64_t size = 0;
  char *data = loadFileWithSize(path, &size);
  if (!data) return 9;
  int rc = loadPng(data, size);
  free(data);
  return rc;
}

// The caller frees the answer with free; on failure it is null and the size stays 0.
uint8_t *PixelImage::toPngBuffer(int64_t *outSize) const {
  *outSize = 0;
  // Twice the raw RGBA size plus 1000 bytes, which also covers the slack writeToMemory demands: 10
  // x 10 pixels get 1800 bytes for 400 raw ones.
  size_t room = (size_t)8 * imageWidth * imageHeight + 1000;
  uint8_t *rgba = (uint8_t *)malloc((size_t)imageWidth * imageHeight * 4 + 1);
  uint8_t *out = (uint8_t *)malloc(room);
  if (!rgba || !out || !pixels) {
    printf("out of memory\n");
    free(rgba);
    free(out);
    return nullptr;
  }
  toRgba(rgba, (int64_t)imageWidth * imageHeight * 4);
  size_t written = encodePng(rgba, imageWidth, imageHeight, 4, out, room);
  free(rgba);
  if (!written) {
    free(out);
    return nullptr;
  }
  *outSize = (int64_t)written;
  return out;
}

// Answers 9 when there is nothing to encode, 10 when the file cannot be opened and 11 after a
// short write, which leaves the partial file on disk.
int PixelImage::savePng(const char *path) const {
  int64_t size = 0;
  uint8_t *buffer = toPngBuffer(&size);
  if (!buffer) return 9;
  FILE *file = fopen(path, "wb");
  if (!file) {
    printf("cannot write: %s\n", path);
    free(buffer);
    return 10;
  }
  size_t written = fwrite(buffer, 1, (size_t)size, file);
  // Buffered bytes may reach the disk only here, so a full disk can show up first in the result of
  // fclose.
  int closed = fclose(file);
  free(buffer);
  if (written != (size_t)size || closed != 0) {
    printf("cannot full write: %s (disk full?)\n", path);
    return 11;
  }
  return 0;
}
