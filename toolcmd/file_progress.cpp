/*
 * Paces and formats the progress display of one file: init copies the name and starts the clock,
 * due tells when a second has passed, and percent, ellipsis and tail supply the parts to print.
 */
#include "toolcmd/file_progress.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/numbers.h"
#include "core/printers.h"

static const int kDisplayPace = 1000;

FileProgress::~FileProgress() { free(name); }

int FileProgress::init(const char *fileName, int displayWidth, int64_t fileSize) {
  free(name);
  name = strdup(fileName);
  if (!name) return printError("out of memory: finfo\n") + 9;
  nameLength = static_cast<int32_t>(strlen(name));
  width = displayWidth;
  total = fileSize;
  startTick = getTickCount64();
  nextTick = startTick + kDisplayPace;
  return 0;
}

bool FileProgress::due() {
  int64_t now = getTickCount64();
  if (now < nextTick) return false;
  nextTick = now + kDisplayPace;
  return true;
}

// With 50 done of 200 this gives 25; an empty file counts as complete, which also keeps the
// division off zero.
int FileProgress::percent(int64_t done) const { return total ? static_cast<int>(done * 100 / total) : 100; }

const char *FileProgress::ellipsis() const { return nameLength > width ? "..." : ""; }

const char *FileProgress::tail() const {
  if (!name) return "";
  return nameLength > width ? name + (nameLength - width) : name;
}

void FileProgress::clearLine(int count) { printf("%*s\r", count, ""); }
