#pragma once
// File reads and writes in bounded chunks (progress, digest, the user's stop request) and
// the conversions between seconds since 1970 and FILETIME values.
#include <windows.h>

#include <cstdint>
#include <cstdio>

struct PXKMD5;

// Answer the bytes transferred; a short count means end of file, a failure or a stop request.
int64_t readChunked(void *buffer, int64_t length, FILE *file, int64_t progressMaximum, int64_t progressBase,
                    PXKMD5 *digest);
int64_t writeChunked(const void *buffer, int64_t length, FILE *file, int64_t progressMaximum,
                     int64_t progressBase, PXKMD5 *digest);
int64_t readBlock(void *buffer, int64_t length, FILE *file);
int64_t writeBlock(const void *buffer, int64_t length, FILE *file);

void timeToFileTime(int64_t seconds, FILETIME *fileTime);
int64_t fileTimeToTime(uint32_t low, uint32_t high);
int64_t fileTimeToTime64(const FILETIME &fileTime);
