#pragma once
// Small PNG and JPEG files made in memory by the tests, through the same libraries.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct PngSpec {
  int width;
  int height;
  int colorType;  // PNG_COLOR_TYPE_*
  int bitDepth;
  std::vector<uint8_t> rows;  // packed rows, top row first
  std::vector<uint8_t> palette;  // R, G, B per entry
  std::vector<uint8_t> transparency;  // alpha per palette entry
};

std::string makePng(const PngSpec &spec);
// A JPEG of 1 (grey) or 3 (RGB) components; sample gives each component of each pixel.
std::string makeJpeg(int width, int height, int components, const std::function<uint8_t(int x, int y, int c)> &sample,
                     int quality = 95);
