#include "core/file_links.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "core/masks.h"
#include "core/strings.h"

namespace {

// The path the system resolves the name to, every link on the way followed; false when the
// name cannot be opened.
bool resolvedPath(const char *name, char *out, int size) {
  HANDLE handle = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  DWORD length = GetFinalPathNameByHandleA(handle, out, static_cast<DWORD>(size), 0);
  CloseHandle(handle);
  return length > 0 && length < static_cast<DWORD>(size);
}

}  // namespace

// A link resolves to a place other than its folder's: Windows marks links and junctions as
// reparse points, and so does Wine for a Linux link to a folder, but Wine marks a mount point
// alike and shows a Linux link to a file as a plain file. So the resolved path decides.
bool isLink(const char *name) {
  if (GetFileAttributesA(name) == INVALID_FILE_ATTRIBUTES) return false;
  char full[4096], folder[4096], resolved[4200], expected[4200];
  DWORD length = GetFullPathNameA(name, sizeof full, full, nullptr);
  if (!length || length >= sizeof full) return true;
  char *slash = strrchr(full, '\\');
  if (!slash || !slash[1]) return false;
  strcopy(folder, full, static_cast<int>(slash - full) + 2);
  if (!resolvedPath(full, resolved, sizeof resolved) || !resolvedPath(folder, expected, sizeof expected)) return true;
  int used = static_cast<int>(strlen(expected));
  snprintf(expected + used, sizeof expected - used, "%s%s", used && expected[used - 1] == '\\' ? "" : "\\", slash + 1);
  return stricmpText(expected, resolved) != 0;
}

bool isFolderLink(const char *name) {
  DWORD attributes = GetFileAttributesA(name);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) && isLink(name);
}
