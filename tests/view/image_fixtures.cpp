/*
 * Builds small PNG and JPEG images in memory and returns their encoded bytes as strings, without
 * touching a file. The PNG path passes header fields, tables and ready-made rows to libpng, which
 * writes through callbacks into the string. The JPEG path asks a callback for every sample and
 * lets libjpeg fill a buffer, which is then copied. A libpng error yields an empty string, while a
 * fatal libjpeg error ends the process through the default handler.
 */
#include "tests/view/image_fixtures.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
#include <png.h>

namespace {

void appendToString(png_structp png, png_bytep data, png_size_t count) {
  ((std::string *)png_get_io_ptr(png))->append((const char *)data, count);
}

// A null flush callback would make libpng use its default, which treats the string pointer as a
// FILE.
void flushNothing(png_structp) {}

}  // namespace

std::string makePng(const PngSpec &spec) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return std::string();
  }
  png_set_write_fn(png, &out, appendToString, flushNothing);
  png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colorType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!spec.palette.empty())
    png_set_PLTE(png, info, (png_colorp)spec.palette.data(), (int)spec.palette.size() / 3);
  if (!spec.transparency.empty())
    png_set_tRNS(png, info, spec.transparency.data(), (int)spec.transparency.size(), nullptr);
  png_write_info(png, info);
  // The rows must be packed without padding: a 10 pixel row at one bit per pixel takes 2 bytes.
  size_t rowBytes = png_get_rowbytes(png, info);
  for (int y = 0; y < spec.height; y++) png_write_row(png, spec.rows.data() + rowBytes * y);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::string makeJpeg(int width, int height, int components, const std::function<uint8_t(int x, int y, int c)> &sample,
                     int quality) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char *buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = components;
  info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  // The defaults depend on the input colour space, so that is set before, and the quality after,
  // or it would be overwritten.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row((size_t)width * components);
  while (info.next_scanline < info.image_height) {
    int y = (int)info.next_scanline;
    for (int x = 0; x < width; x++)
      for (int c = 0; c < components; c++) row[(size_t)x * components + c] = sample(x, y, c);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // The buffer and size are final only after jpeg_finish_compress. Destroying the compressor does
  // not release the buffer, hence the free.
  std::string out((const char *)buffer, size);
  free(buffer);
  return out;
}
