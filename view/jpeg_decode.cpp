/*
 * Decodes a JPEG from memory or a file into RGB pixels, three bytes each, with no padding between
 * rows. Both entry points fill a job and hand it to one decoder; a fatal libjpeg error jumps back
 * into that decoder, which cleans up and returns null. The caller owns the returned block and
 * releases it with free. The width and height are written only once all rows are read.
 */
#include "view/jpeg_decode.h"

#include <windows.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "log/message_log.h"
#include "view/pixel_image.h"

namespace {

// Lives on the heap so that the pixel pointer, set after setjmp, still has a reliable value after
// the jump; a changed local variable would not.
struct JpegJob {
  jpeg_decompress_struct info;
  jpeg_error_mgr errors;
  jmp_buf escape;
  const void *data;
  unsigned long size;
  FILE *file;
  uint8_t *pixels;
};

// libjpeg requires that this handler does not return, hence the jump.
void decodeFailed(j_common_ptr info) {
  char text[JMSG_LENGTH_MAX];
  (*info->err->format_message)(info, text);
  logError(0, "cannot decode picture: %s", text);
  longjmp(((JpegJob *)info->client_data)->escape, 1);
}

// Returns normally, so decoding goes on after a warning.
void decodeWarning(j_common_ptr info) {
  char text[JMSG_LENGTH_MAX];
  (*info->err->format_message)(info, text);
  logMessage("[note] picture: %s", text);
}

// Decodes from the job's file or, without one, from its memory block. libjpeg's memory
// source ends data that stops early with an end-of-image marker, so a cut picture ends.
uint8_t *decodeJob(JpegJob *job, int32_t *outWidth, int32_t *outHeight) {
  jpeg_decompress_struct *info = &job->info;
  info->err = jpeg_std_error(&job->errors);
  job->errors.error_exit = decodeFailed;
  job->errors.output_message = decodeWarning;
  info->client_data = job;
  // Set before the first libjpeg call that can fail. If the error comes before the allocation,
  // pixels is still null and free does nothing.
  if (setjmp(job->escape)) {
    jpeg_destroy_decompress(info);
    free(job->pixels);
    return nullptr;
  }
  jpeg_create_decompress(info);
  if (job->file)
    jpeg_stdio_src(info, job->file);
  else
    jpeg_mem_src(info, (const unsigned char *)job->data, job->size);
  jpeg_read_header(info, TRUE);
  // Checked on the header alone, before memory is taken for the pixels.
  if (info->image_width > (unsigned)kMaxImageSide || info->image_height > (unsigned)kMaxImageSide) {
    logError(0, "picture too large: %u x %u pixels, at most %d x %d", info->image_width, info->image_height,
             kMaxImageSide, kMaxImageSide);
    jpeg_destroy_decompress(info);
    return nullptr;
  }
  // Grey-scale pictures come out as RGB like all others.
  info->out_color_space = JCS_RGB;
  jpeg_start_decompress(info);
  // A picture 1400 wide takes 4200 bytes a row.
  size_t rowSize = (size_t)info->output_width * info->output_components;
  job->pixels = (uint8_t *)malloc(rowSize * info->output_height + 1);
  if (!job->pixels) {
    logError(0, "out of memory for a picture of %u x %u", info->output_width, info->output_height);
    jpeg_destroy_decompress(info);
    return nullptr;
  }
  // libjpeg advances output_scanline with each row read, which moves the target row and ends the
  // loop.
  while (info->output_scanline < info->output_height) {
    JSAMPROW row = job->pixels + rowSize * info->output_scanline;
    jpeg_read_scanlines(info, &row, 1);
  }
  *outWidth = (int32_t)info->output_width;
  *outHeight = (int32_t)info->output_height;
  jpeg_finish_decompress(info);
  jpeg_destroy_decompress(info);
  return job->pixels;
}

}  // namespace

uint8_t *decodeJpegMemory(const void *data, int64_t size, int32_t *outWidth, int32_t *outHeight) {
  // The limit keeps the size within unsigned long, which has 32 bits on Windows.
  if (!data || size <= 0 || size > (int64_t)0x7FFFFFFF) return nullptr;
  JpegJob *job = (JpegJob *)calloc(1, sizeof(JpegJob));
  if (!job) return nullptr;
  job->data = data;
  job->size = (unsigned long)size;
  uint8_t *pixels = decodeJob(job, outWidth, outHeight);
  free(job);
  return pixels;
}

uint8_t *loadJpegFile(const char *path, int32_t *outWidth, int32_t *outHeight) {
  FILE *file = fopen(path, "rb");
  if (!file) return nullptr;
  JpegJob *job = (JpegJob *)calloc(1, sizeof(JpegJob));
  uint8_t *pixels = nullptr;
  if (job) {
    job->file = file;
    pixels = decodeJob(job, outWidth, outHeight);
    free(job);
  }
  // The job does not own the file, so it is closed here whether or not decoding succeeded.
  fclose(file);
  return pixels;
}
