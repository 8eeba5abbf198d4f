/*
 * Serves reads either from state->inputBuffer or from the C runtime; fromMemory makes that choice
 * anew in each call. In memory the position is state->inputPos, kept in the state and not in the
 * handle, so all memory handles of one state share it. Opening and closing both set it back to 0.
 * A gZipreadTrace of 1 turns on the traces, except for file reads, which need 2.
 */
#include "archive/memory_file.h"

#include <cstring>

#include "archive/zip_engine.h"
#include "core/wide_paths.h"

FILE gMemInputHandle;
const char *gZipreadName;
int32_t gZipreadTrace;

static bool fromMemory(const UnzipState *state, const FILE *handle) {
  return state->inputBuffer && handle != stdin;
}

FILE *zipreadOpen(UnzipState *state, const char *name, const char *mode) {
  // Only the pointer is kept, so the name must stay alive until zipreadClose clears it;
  // zipreadRead may print it.
  gZipreadName = name;
  if (fromMemory(state, nullptr)) {
    if (gZipreadTrace >= 1)
      printf("zipread: fopen.mem %s\n", name);
    state->inputPos = 0;
    // Nothing here looks inside this object; its address merely gives the caller a handle that is
    // not null.
    return &gMemInputHandle;
  }
  if (gZipreadTrace >= 1)
    printf("zipread: fopen.file %s\n", name);
  return openFile(name, mode);
}

int32_t zipreadRead(UnzipState *state, void *destination, size_t elementSize, size_t count,
                    FILE *handle) {
  if (!fromMemory(state, handle)) {
    size_t done = fread(destination, elementSize, count, handle);
    if (gZipreadTrace >= 2)
      printf("zipread: fread.file %lu\n", (unsigned long)done);
    return (int32_t)done;
  }
  int32_t remaining = state->inputSize - state->inputPos;
  if (gZipreadTrace >= 1)
    printf("zipread: fread.mem max=%lu remain=%ld\n", (unsigned long)count, (long)remaining);
  // zipreadSeek stores any offset unchecked, so a bad position shows up here and reads as end of
  // data. With inputSize 100 and inputPos -5, remaining would be 105; it becomes 0 and the
  // position moves to 100.
  if (remaining < 0 || state->inputPos < 0) {
    if (gZipreadTrace >= 1) {
      const char *name = state->filename[0] ? state->filename : gZipreadName ? gZipreadName : "";
      fprintf(stderr, "error: incomplete zipfile data: %s   \n", name);
    }
    remaining = 0;
  }
  if (state->inputPos < 0)
    state->inputPos = state->inputSize;
  size_t n = count < (size_t)remaining ? count : (size_t)remaining;
  memcpy(destination, state->inputBuffer + state->inputPos, n);
  state->inputPos += (int32_t)n;
  if (gZipreadTrace >= 1)
    printf("zipread: fread.mem %lu done\n", (unsigned long)n);
  return (int32_t)n;
}

int zipreadSeek(UnzipState *state, FILE *handle, int32_t offset, int origin) {
  if (!fromMemory(state, handle)) {
    if (gZipreadTrace >= 1)
      printf("zipread: fseek.file %ld\n", (long)offset);
    return fseek(handle, offset, origin);
  }
  if (gZipreadTrace >= 1)
    printf("zipread: fseek.mem %ld\n", (long)offset);
  if (origin != SEEK_SET)
    return 1;
  state->inputPos = offset;
  return 0;
}

int32_t zipreadTell(UnzipState *state, FILE *handle) {
  int32_t position = fromMemory(state, handle) ? state->inputPos : (int32_t)ftell(handle);
  if (gZipreadTrace >= 1)
    printf(fromMemory(state, handle) ? "zipread: ftell.mem %ld\n" : "zipread: ftell.file %ld\n",
           (long)position);
  return position;
}

int zipreadClose(UnzipState *state, FILE *handle) {
  gZipreadName = nullptr;
  if (fromMemory(state, handle)) {
    state->inputPos = 0;
    return 0;
  }
  if (gZipreadTrace >= 1)
    printf("zipread: fclose\n");
  return fclose(handle);
}

int zipreadError(UnzipState *state, FILE *handle) {
  return fromMemory(state, handle) ? 0 : ferror(handle);
}

int zipreadAtEnd(UnzipState *state, FILE *handle) {
  if (fromMemory(state, handle))
    return 0;
  // The C runtime reports the end only after a read has failed, so one byte is read and put back.
  int c = fgetc(handle);
  if (c == EOF)
    return 1;
  ungetc(c, handle);
  return 0;
}
