#include "core/file_links.h"

#include <windows.h>

#include <cstdlib>
#include <cwchar>

#include "core/wide_paths.h"

namespace {

const DWORD kNameUnits = 33000;

// The path the system resolves a wide path to, every link on the way followed, below its
// volume's root (the final-path call fails under Wine for paths over 260 characters); false
// when it cannot be opened.
bool resolvedBelowRoot(const wchar_t *path, FILE_NAME_INFO *out) {
  HANDLE handle = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  bool named = GetFileInformationByHandleEx(handle, FileNameInfo, out, sizeof(FILE_NAME_INFO) + kNameUnits * 2);
  CloseHandle(handle);
  if (named) out->FileName[out->FileNameLength / 2] = 0;
  return named;
}

// True when the full path resolves to its folder's resolved path and its own last part.
bool resolvesInPlace(wchar_t *full, FILE_NAME_INFO *resolved, FILE_NAME_INFO *expected) {
  wchar_t *slash = wcsrchr(full, L'\\');
  if (!slash || !slash[1]) return true;  // a drive's root
  if (!resolvedBelowRoot(full, resolved)) return false;
  wchar_t *last = slash + 1;
  // The folder without its backslash, but a drive's root keeps it.
  wchar_t *cut = slash > full && slash[-1] == L':' ? last : slash;
  wchar_t saved = *cut;
  *cut = 0;
  bool folderResolved = resolvedBelowRoot(full, expected);
  *cut = saved;
  if (!folderResolved) return false;
  wchar_t *text = expected->FileName;
  size_t used = wcslen(text);
  if (used + wcslen(last) + 2 > kNameUnits) return false;
  if (!used || text[used - 1] != L'\\') text[used++] = L'\\';
  wcscpy(text + used, last);
  return _wcsicmp(text, resolved->FileName) == 0;
}

}  // namespace

// A link resolves to a place other than its folder's: Windows marks links and junctions as
// reparse points, and so does Wine for a Linux link to a folder, but Wine marks a mount point
// alike and shows a Linux link to a file as a plain file. So the resolved path decides.
bool isLink(const char *name) {
  WidePath wide(name);
  if (!wide.text || GetFileAttributesW(wide.text) == INVALID_FILE_ATTRIBUTES) return false;
  size_t record = sizeof(FILE_NAME_INFO) + (kNameUnits + 1) * sizeof(wchar_t);
  char *buffers = static_cast<char *>(malloc(2 * record + kNameUnits * sizeof(wchar_t)));
  if (!buffers) return true;
  wchar_t *full = reinterpret_cast<wchar_t *>(buffers + 2 * record);
  DWORD length = GetFullPathNameW(wide.text, kNameUnits, full, nullptr);
  bool link = !length || length >= kNameUnits ||
              !resolvesInPlace(full, reinterpret_cast<FILE_NAME_INFO *>(buffers),
                               reinterpret_cast<FILE_NAME_INFO *>(buffers + record));
  free(buffers);
  return link;
}

bool isFolderLink(const char *name) {
  DWORD attributes = pathAttributes(name);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) && isLink(name);
}

bool resolvedPath(const char *name, char *out, int size) {
  HANDLE handle = openFileHandle(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS);
  if (handle == INVALID_HANDLE_VALUE) return false;
  wchar_t *wide = static_cast<wchar_t *>(malloc(kNameUnits * sizeof(wchar_t)));
  DWORD length = wide ? GetFinalPathNameByHandleW(handle, wide, kNameUnits, 0) : 0;
  CloseHandle(handle);
  bool named = length > 0 && length < kNameUnits && wideToNameExact(wide, static_cast<int>(length), out, size) > 0;
  free(wide);
  return named;
}
