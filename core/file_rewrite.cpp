#include "core/file_rewrite.h"

#include <io.h>
#include <windows.h>

#include <cstring>

#include "core/file_links.h"
#include "core/printers.h"
#include "core/strings.h"

int refuseRewrite(const char *name) {
  DWORD attributes = GetFileAttributesA(name);
  if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
  if (attributes & FILE_ATTRIBUTE_READONLY) return printError("readonly file, cannot overwrite: %s\n", name) + 9;
  if (isLink(name)) return printWarning("link left in place, writing it would replace it by a copy: %s\n", name) + 1;
  return 0;
}

FileRewrite::~FileRewrite() { abandon(); }

void FileRewrite::abandon() {
  if (file) fclose(file);
  file = nullptr;
  if (temp[0]) DeleteFileA(temp);
  temp[0] = 0;
}

FILE *FileRewrite::open(const char *targetName, const char *mode) {
  abandon();
  strcopy(target, targetName, sizeof target);
  char folder[4096];
  strcopy(folder, targetName, sizeof folder);
  char *slash = strrchr(folder, '\\');
  if (slash)
    slash[slash == folder || slash[-1] == ':' ? 1 : 0] = 0;
  else
    strcopy(folder, ".", sizeof folder);
  if (!GetTempFileNameA(folder, "pxk", 0, temp)) {
    temp[0] = 0;
    return nullptr;
  }
  file = fopen(temp, mode);
  if (!file) abandon();
  return file;
}

// The temporary file lies in the target's folder, so the move is a rename on one volume:
// the target is either the old file or the complete new one.
int FileRewrite::commit() {
  if (!file) return 9;
  bool written = fflush(file) == 0 && !ferror(file) &&
                 FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))));
  written = fclose(file) == 0 && written;
  file = nullptr;
  DWORD attributes = GetFileAttributesA(target);
  if (written && attributes != INVALID_FILE_ATTRIBUTES)
    SetFileAttributesA(temp, attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  if (!written || !MoveFileExA(temp, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    abandon();
    return 9;
  }
  temp[0] = 0;
  return 0;
}
