#pragma once
// The messages of the last bookmark import, set load and relocations, kept for the details
// box of the setup dialog until the next import empties them.
#include "core/tables.h"

extern StringTable *gBookmarkMessages;

// Both format into 4096 bytes and keep a copy; the first also logs it as a blue line. 0, or
// the out-of-memory report's result plus 9 when the list cannot be created or grown.
int addBookmarkMessage(const char *format, ...) __attribute__((format(gnu_printf, 1, 2)));
int recordBookmarkMessage(const char *format, ...) __attribute__((format(gnu_printf, 1, 2)));
bool hasBookmarkMessages();
void clearBookmarkMessages();
// At program end.
void freeBookmarkMessages();
