#pragma once
// JPEG pictures decoded into 8-bit RGB: three bytes per pixel, rows top-down, in a buffer the
// caller frees. Pictures over 5000 pixels wide or high and broken data are refused with a
// message; data that ends early gives the picture as far as it goes.
#include <cstdint>

uint8_t *decodeJpegMemory(const void *data, int64_t size, int32_t *outWidth, int32_t *outHeight);
uint8_t *loadJpegFile(const char *path, int32_t *outWidth, int32_t *outHeight);
