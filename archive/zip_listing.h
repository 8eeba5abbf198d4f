#pragma once
// The engine's list mode: every central directory entry goes to the host's list callback.
#include <cstdint>

#include "archive/zip_engine.h"

int zipListEntries(UnzipState *state);
int zipGetTimeStamp(UnzipState *state, int32_t *newestTime, uint32_t *count);
int zipEntryIsDir(UnzipState *state);
char *zipFilterName(const char *name, char *buffer);
