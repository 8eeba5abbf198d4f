#pragma once
// The archive readers' log sink: lines go to the host's callback (kind 7 note, 8 warning, 9 error).
#include <cstdint>

typedef void (*ZipLogCallback)(int kind, const char *text);

extern ZipLogCallback gZipLogCallback;
void setZipLogCallback(ZipLogCallback callback);
int zipLog(int level, const char *format, ...) __attribute__((format(gnu_printf, 2, 3)));

// Entries that archive walks passed over since the count was last reset (each load resets it).
extern int64_t gSkippedEntries;
// Reports an entry that a walk passes over in one line, "<reason>, skipping: <entry> within
// <archive>", at the level given, and counts it. Answers 0.
int zipSkipEntry(int level, const char *entry, const char *archive, const char *reasonFormat, ...)
    __attribute__((format(gnu_printf, 4, 5)));
// Reports an entry that is not read in the one line given (a warning), and counts it. Answers 0.
int zipEntryNotRead(const char *format, ...) __attribute__((format(gnu_printf, 1, 2)));
