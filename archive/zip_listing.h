#pragma once
// The engine's list mode: every central directory entry goes to the host's list callback,
// under the very name that selection and extraction match. Also the time-stamp mode and the
// display form of names.
#include <cstdint>

#include "archive/zip_engine.h"

int zipListEntries(UnzipState *state);
int zipGetTimeStamp(UnzipState *state, int32_t *newestTime, uint32_t *count);
int zipEntryIsDir(UnzipState *state);
// Compression in per mille; negative when the data grew.
int zipRatio(uint32_t uncompressed, uint32_t compressed);
// Control characters as '^' and the character plus 64, then in the console's code page.
char *zipFilterName(const char *name, char *buffer);
void zipPrintFilteredName(UnzipState *state);
