#pragma once
// Plain tar archives, from a file or held in memory, through the same entry callbacks as the
// zip engine. Compressed tar names are recognised and refused (9): there is no decoder.
// Results: 0 success (also when an entry to load was not found), 1 broken archive or stopped
// by the select callback, 9 not readable.
#include <cstdint>

#include "archive/archive_callbacks.h"

struct UnzipState;

enum TarMode { kTarExtract = 0, kTarList = 1 };

// Mode kTarList: `first` is the list callback; kTarExtract: the select callback (or null).
// With an entry path, that one entry is loaded into the outputs (written only on result 0;
// a null buffer when it was not found or refused). A loaded buffer holds the size plus 1,000
// bytes, the content in the first size bytes.
int readTar(const char *archiveName, int mode, ArchiveEntryCallback first,
            ArchiveDeliverCallback deliver, void *userItem, const uint8_t *inputBuffer,
            uint32_t inputSize, uint32_t timeLow, uint32_t timeHigh, const char *entryPath,
            uint8_t **outBuffer, uint32_t *outSize, int64_t *outTime);
int tarReadLoop(const char *archiveName, int mode, UnzipState *state, const char *entryPath,
                uint8_t **outBuffer, uint32_t *outSize, int64_t *outTime);
// An octal header field: blanks skipped, a NUL ends it; -1 for any other character.
int64_t parseOctal(const char *text, int width);
// A size or time field: octal, or base 256 when its first byte has the high bit set (values
// beyond the octal digits); -1 for a negative or unreadable one.
int64_t parseNumber(const char *text, int width);
// 0, or -1 when the file's status cannot be read; the times are the modification and the
// creation time.
int getArchiveFileStat(const char *name, bool *folder, bool *readable, bool *writable,
                       int64_t *modTime, int64_t *secondTime);
