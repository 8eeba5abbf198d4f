#pragma once
// The engine's list mode: every central directory entry goes to the host's list callback,
// under the very name that selection and extraction match. Also the time-stamp mode and the
// display form of names.
#include <cstdint>

#include "archive/zip_engine.h"

int zipListEntries(UnzipState *state);
// Reads the central directory from the input's position: `visit` gets each entry chosen (its
// header, name and extra field read) and reads or skips its comment. The result of the reading.
int zipScanCentral(UnzipState *state, int (*visit)(UnzipState *state, void *user), void *user);
int zipGetTimeStamp(UnzipState *state, int32_t *newestTime, uint32_t *count);
int zipEntryIsDir(UnzipState *state);
// Compression in per mille; negative when the data grew.
int zipRatio(uint32_t uncompressed, uint32_t compressed);
// Control characters as '^' and the character plus 64, then in the console's code page.
char *zipFilterName(const char *name, char *buffer);
void zipPrintFilteredName(UnzipState *state);
