/*
 * Opens and closes output files and keeps one of them registered in gOutputFile, where a non-null
 * file pointer means registered. A file opened while another is registered is still handed out,
 * with a warning, but removeOutputFile does not know it. A registered file must be closed through
 * closeOutputFile, or the registry keeps a dead pointer.
 */
#include "core/output_files.h"

#include <windows.h>

#include <cstring>

#include "core/printers.h"
#include "core/strings.h"
#include "core/tree_walker.h"
#include "core/wide_paths.h"

OutputFile gOutputFile;
uint8_t gCtrlCDeletesOutput = 1;

FILE *openForWrite(const char *path, const char *mode) {
  FILE *file = openFile(path, mode);
  if (!file && !strcmp(mode, "wb") && fileExists(path, false)) {
    // The result is not looked at, since the second open decides.
    clearReadOnly(path);
    file = openFile(path, mode);
  }
  if (!file) return nullptr;
  if (gOutputFile.file)
    printWarning("open for write on %s not registered\n", path);
  else
    registerOutputFile(file, path);
  return file;
}

int closeOutputFile(FILE *file) {
  // Only the registered file clears the entry; closing another one leaves it in place.
  if (file && file == gOutputFile.file) unregisterOutputFile();
  return file && fclose(file) ? 9 : 0;
}

void registerOutputFile(FILE *file, const char *name) {
  gOutputFile.file = file;
  strcopy(gOutputFile.name, name, sizeof gOutputFile.name);
}

void unregisterOutputFile() {
  gOutputFile.file = nullptr;
  gOutputFile.name[0] = 0;
}

void removeOutputFile() {
  if (!gOutputFile.file) return;
  // Closed first, because Windows would refuse to delete a file still open here. The name stays
  // until the delete has used it.
  fclose(gOutputFile.file);
  gOutputFile.file = nullptr;
  deleteFile(gOutputFile.name);
  unregisterOutputFile();
}

int checkOutputFileClosed() {
  if (!gOutputFile.file) return 0;
  return printError("unexpected: file left open for write: %s\n", gOutputFile.name) + 9;
}

int clearReadOnly(const char *path) {
  DWORD attributes = pathAttributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return 9;
  if (!setPathAttributes(path, attributes & ~FILE_ATTRIBUTE_READONLY)) return 9;
  return 0;
}
