#include "core/file_rewrite.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstring>

#include "core/file_links.h"
#include "core/printers.h"
#include "core/strings.h"
#include "core/wide_paths.h"

int refuseRewrite(const char *name) {
  DWORD attributes = pathAttributes(name);
  if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
  if (attributes & FILE_ATTRIBUTE_READONLY) return printError("readonly file, cannot overwrite: %s\n", name) + 9;
  if (isLink(name)) return printWarning("link left in place, writing it would replace it by a copy: %s\n", name) + 1;
  return 0;
}

FileRewrite::~FileRewrite() { abandon(); }

void FileRewrite::abandon() {
  if (file) fclose(file);
  file = nullptr;
  if (temp[0]) deleteFile(temp);
  temp[0] = 0;
}

// A new file of its own in the target's folder, created only where no file is, so that no
// other file is ever written over; the long form reaches folders deeper than 260 characters.
FILE *FileRewrite::open(const char *targetName, const char *mode) {
  abandon();
  strcopy(target, targetName, sizeof target);
  int folderLength = 0;
  for (int i = 0; target[i]; i++)
    if (target[i] == '\\' || target[i] == '/' || (target[i] == ':' && i == 1)) folderLength = i + 1;
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100 && !file; attempt++) {
    snprintf(temp, sizeof temp, "%.*spxk%lx-%x.tmp", folderLength, target, GetCurrentProcessId(), ++counter);
    HANDLE handle = openFileHandle(temp, GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
    if (handle == INVALID_HANDLE_VALUE) {
      temp[0] = 0;  // not ours: never removed
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      break;
    }
    int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), strchr(mode, 'b') ? _O_BINARY : _O_TEXT);
    if (descriptor < 0) {
      CloseHandle(handle);
      break;
    }
    file = _fdopen(descriptor, mode);
    if (!file) _close(descriptor);
  }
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
  DWORD attributes = pathAttributes(target);
  if (written && attributes != INVALID_FILE_ATTRIBUTES)
    setPathAttributes(temp, attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  if (!written || !movePath(temp, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    abandon();
    return 9;
  }
  temp[0] = 0;
  return 0;
}
