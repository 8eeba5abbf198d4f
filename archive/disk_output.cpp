#include "archive/disk_output.h"

#include <sys/utime.h>

#include "archive/memory_file.h"
#include "archive/zip_engine.h"

int checkdir(UnzipState *, const char *, int) { return 0; }

// This system extracts to memory only: no entry gets a path on disk.
int mapname(UnzipState *, int) { return 1; }

void zipCloseOutput(UnzipState *state) {
  if (state->outFile)
    zipreadClose(state, state->outFile);
  state->outFile = nullptr;
}

int stampFile(const char *path, int32_t time) {
  struct __utimbuf64 times = {time, time};
  return _utime64(path, &times) == 0 ? 0 : -1;
}

int testNtSecurity(UnzipState *, const uint8_t *, uint32_t) { return 0; }
