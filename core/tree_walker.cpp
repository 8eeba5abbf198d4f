#include "core/tree_walker.h"

#include <windows.h>

bool fileExists(const char *path, bool folderToo) {
  DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  return folderToo || !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}
