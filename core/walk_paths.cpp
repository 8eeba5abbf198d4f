// File and path tests of the tree walker and its neighbours.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "core/coi.h"
#include "core/file_set.h"
#include "core/file_status.h"
#include "core/general_options.h"
#include "core/masks.h"
#include "core/numbers.h"
#include "core/param_parser.h"
#include "core/printers.h"
#include "core/tree_walker.h"
#include "core/wide_paths.h"

// Returns 0 or a nonzero result after one printed line; checkNamedPaths turns the latter into a
// plain 9.
static int checkNamedPath(Coi *item) {
  if (item->existsAsFile(true)) return 0;
  // A mask given where a folder belongs gets a hint with its own text: for *.txt the message ends
  // "as in . *.txt".
  if (hasWildcard(item->name()))
    return printError("no such file or folder: %s - masks follow a folder, as in . %s\n", item->name(), item->name()) + 9;
  return printError("no such file or folder: %s\n", item->name()) + 9;
}

// A missing path does not end the loops, so one call reports all of them. Only a failed allocation
// returns early.
int checkNamedPaths() {
  int rc = 0;
  for (int i = 0; const char *path = gFileSet.rootPathAt(i); i++) {
    Coi *root = new (std::nothrow) Coi(path, nullptr);
    if (!root) return printError("out of memory: %s\n", path) + 9;
    if (checkNamedPath(root)) rc = 9;
    Coi::destroy(root);
  }
  for (int i = 0; i < gExplicitFiles.size(); i++) {
    // These objects belong to the table and are not destroyed here, unlike the temporary roots
    // above.
    Coi *item = gExplicitFiles.get(i, __LINE__);
    if (item && checkNamedPath(item)) rc = 9;
  }
  return rc;
}

bool isRootItself(const char *name) {
  if (!gFileSet.hasRoots()) return false;
  const char *root = gFileSet.currentRootPath(true);
  if (!root) {
    printError("internal 812064\n");
    return false;
  }
  return !stricmpText(name, root);
}

// A given base wins over the current root. With neither a base nor any root the name comes back
// unchanged.
const char *relativeToFirstRoot(const char *name, const char *base) {
  if (base) return relativeToRoot(base, name);
  if (!gFileSet.hasRoots()) return name;
  const char *root = gFileSet.currentRootPath(true);
  if (!root) {
    printError("internal 812063\n");
    return nullptr;
  }
  return relativeToRoot(root, name);
}

bool isDirectory(const char *path) {
  // In a self-test the answer comes from the text alone and the disk is not asked: "." and any
  // path containing "dir" are folders.
  if (gSelfTest) return !strcmp(path, ".") || strstr(path, "dir");
  if (hasWildcard(path)) return false;
  DWORD attributes = pathAttributes(path);
  // INVALID_FILE_ATTRIBUTES has every bit set, the folder bit too, so a missing path must be ruled
  // out before that bit is tested.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool fileExists(const char *path, bool folderToo) {
  DWORD attributes = pathAttributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  return folderToo || !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool fileIsGone(const char *path) {
  if (pathAttributes(path) != INVALID_FILE_ATTRIBUTES) return false;
  // A denied access gives false, and so does a name WidePath cannot convert, which leaves
  // ERROR_INVALID_NAME.
  DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

int64_t fileAge(const char *path) { return currentTime64() - getFileTime(path); }

bool isWritablePath(const char *path, bool tryCreate) {
  int folder, readable, writable;
  int64_t mtime, size;
  // A zero result means the path was found and writable is filled in.
  if (!getFileStat(path, &folder, &readable, &writable, &mtime, &size, nullptr, nullptr, 0, 0)) return writable;
  if (!tryCreate) return true;
  // Mode "wb" empties an existing file, so this point is reached only after getFileStat failed.
  // The file made by the test is deleted again.
  FILE *file = openFile(path, "wb");
  if (!file) return false;
  fclose(file);
  deleteFile(path);
  return true;
}

int64_t fileSizeBySeek(const char *path) {
  FILE *file = openFile(path, "rb");
  if (!file) return -1;
  // The 64-bit calls keep sizes of 2 GB and more intact.
  int64_t size = _fseeki64(file, 0, SEEK_END) ? -1 : _ftelli64(file);
  fclose(file);
  return size;
}

bool itemExistsAsFile(const char *path) {
  Coi *item = new (std::nothrow) Coi(path, nullptr);
  if (!item) return false;
  bool exists = item->existsAsFile(false);
  Coi::destroy(item);
  return exists;
}

// Judges the text only: "src\" and "c:" are folder names, "src" is not, even if such a folder
// exists. The empty test comes first because the last character is read at strlen - 1.
bool isFolderName(const char *text) {
  if (!text[0]) return false;
  if (!strcmp(text, ".") || !strcmp(text, "..")) return true;
  char last = text[strlen(text) - 1];
  return last == '\\' || last == ':';
}
