#include "archive/zip_reader.h"

#include <cstdlib>
#include <cstring>

ZipReader::ZipReader() { memset(static_cast<void *>(this), 0, sizeof *this); }

ZipReader::~ZipReader() {
  free(archiveName);
  free(entryPath);
  free(entry);
}

void ZipReader::setInput(const char *buffer, int64_t size, int64_t time) {
  input = buffer;
  inputSize = size;
  inputTime = time;
}

int ZipReader::opensub(const char *, const char *) { return 9; }

int ZipReader::read(char *, int) { return 0; }

void ZipReader::releaseBuffer() {
  free(entry);
  entry = nullptr;
  entrySize = entryPos = 0;
  done = 1;
}
