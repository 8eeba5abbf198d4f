/*
 * Reserves scratch files by creating them, so a name is taken from the moment it is handed out.
 * The first call to name() runs build(), which numbers candidates in the folder from tempDir()
 * until one can be created; later calls answer the same name. The destructor removes the file
 * unless it is to be kept.
 */
#include "core/temp_files.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/coi.h"
#include "core/console.h"
#include "core/general_options.h"
#include "core/printers.h"
#include "core/status_line.h"
#include "core/strings.h"
#include "core/wide_paths.h"

uint8_t gKeepTemp = 0;
uint8_t gShowTemp = 0;

static const int kTempNameSize = 4076;
static const int kNameAttempts = 1000;
static char gTempDirText[kTempNameSize];

// Null or empty text removes the override, and tempDir falls back to TEMP, then TMP.
void setTempDir(const char *folder) { strcopy(gTempDirText, folder ? folder : "", sizeof gTempDirText); }

const char *tempDir() {
  if (gTempDirText[0]) return gTempDirText;
  if (const char *temp = getenv("TEMP")) return temp;
  return getenv("TMP");
}

TempFile::TempFile(const char *suffix, bool keep, int number)
    : keepFile(keep), number(number), suffix(suffix ? suffix : ""), builtName(nullptr) {}

TempFile::~TempFile() {
  // The attribute check skips a file that is already gone.
  if (builtName && !keepFile && pathAttributes(builtName) != INVALID_FILE_ATTRIBUTES) deleteFile(builtName);
  free(builtName);
}

// A failed build leaves builtName null, so the next call tries again.
const char *TempFile::name() {
  if (!builtName && build()) return nullptr;
  return builtName;
}

// Tries one number after the other until a name is free; the file is made empty and closed.
int TempFile::build() {
  const char *folder = tempDir();
  if (!folder) return printError("cannot create temporary file: no TEMP or TMP environment variable found.\n") + 9;
  char path[kTempNameSize];
  joinPath(path, sizeof path, folder, "zz-tmp-pxk-");
  int stem = static_cast<int>(strlen(path));
  // Process id 1234 with suffix ".txt" tries 1234.txt, then 1235.txt after the stem; number 7 is
  // written as 007.
  unsigned first = number ? static_cast<unsigned>(number) : static_cast<unsigned>(currentProcessId());
  for (int attempt = 0; attempt < kNameAttempts; attempt++) {
    int length = snprintf(path + stem, sizeof path - stem, "%03u%s", first + attempt, suffix);
    if (length < 0 || length >= static_cast<int>(sizeof path) - stem) break;
    // CREATE_NEW tests and creates in one step, so no other process can take the name in between.
    HANDLE file = openFileHandle(path, GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
    if (file == INVALID_HANDLE_VALUE) {
      DWORD reason = GetLastError();
      // Only a taken name is worth another number; any other error ends the search.
      if (reason == ERROR_FILE_EXISTS || reason == ERROR_ALREADY_EXISTS) continue;
      break;
    }
    CloseHandle(file);
    builtName = strdup(path);
    if (!builtName) {
      // Without a stored name the destructor could not delete the file, so it goes now.
      deleteFile(path);
      break;
    }
    if (gShowTemp) {
      gStatusLine.clear();
      setTextColor(gColorTime);
      printf("using temporary file: %s\n", builtName);
      setTextColor(-1);
    }
    return 0;
  }
  return printError("cannot create temporary file.\n") + 9;
}
