#pragma once
// The five buffered-file operations of the archive readers, served from the archive held in
// memory when the engine state carries one, otherwise passed to the C runtime.
#include <cstdint>
#include <cstdio>

struct UnzipState;

extern FILE gMemInputHandle;
extern const char *gZipreadName;
extern int32_t gZipreadTrace;

FILE *zipreadOpen(UnzipState *state, const char *name, const char *mode);
int32_t zipreadRead(UnzipState *state, void *destination, size_t elementSize, size_t count,
                    FILE *handle);
int zipreadSeek(UnzipState *state, FILE *handle, int32_t offset, int origin);
int32_t zipreadTell(UnzipState *state, FILE *handle);
int zipreadClose(UnzipState *state, FILE *handle);
int zipreadError(UnzipState *state, FILE *handle);
int zipreadAtEnd(UnzipState *state, FILE *handle);
