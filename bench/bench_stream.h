#pragma once
// A snapfile stream read whole and cut into the terminated lines that the loader's line sink
// receives, for benchmarks that feed the text store.
#include <cstdio>
#include <cstdlib>
#include <vector>

inline char *readWhole(const char *path, size_t *size) {
  FILE *f = fopen(path, "rb");
  if (!f) return nullptr;
  _fseeki64(f, 0, SEEK_END);
  *size = (size_t)_ftelli64(f);
  _fseeki64(f, 0, SEEK_SET);
  char *data = (char *)malloc(*size + 1);
  if (data && fread(data, 1, *size, f) != *size) {
    free(data);
    data = nullptr;
  }
  fclose(f);
  if (data) data[*size] = 0;
  return data;
}

// The stream named on a benchmark's command line, or null after saying it cannot be read.
inline char *readStreamArgument(const char *path, size_t *size) {
  char *data = readWhole(path, size);
  if (!data) fprintf(stderr, "cannot read %s\n", path);
  return data;
}

// The line sink receives terminated lines without their line ends.
inline std::vector<char *> splitLines(char *data, size_t size) {
  std::vector<char *> lines;
  char *start = data;
  for (char *p = data; p < data + size; p++) {
    if (*p != '\n') continue;
    *p = 0;
    if (p > start && p[-1] == '\r') p[-1] = 0;
    lines.push_back(start);
    start = p + 1;
  }
  return lines;
}
