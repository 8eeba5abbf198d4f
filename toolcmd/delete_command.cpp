#include "toolcmd/delete_command.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "core/coi.h"
#include "core/console.h"
#include "core/dir_listing.h"
#include "core/file_helpers.h"
#include "core/file_set.h"
#include "core/masks.h"
#include "core/options.h"
#include "core/output_files.h"
#include "core/printers.h"
#include "core/strings.h"
#include "core/tables.h"

namespace {

// A link of any kind. Windows marks links and junctions as reparse points, and so does Wine
// for a Linux link to a folder; a Linux link to a file looks like a plain file under Wine and
// shows only by resolving to a place other than its folder's. A name that is there but cannot
// be resolved counts as a link, so nothing is deleted on a guess.
bool isLink(const char *name) {
  DWORD attributes = GetFileAttributesA(name);
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return true;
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

// Removes the link through a handle on the link itself; false when the system opens only what
// it points to (Wine, for Linux links), so the link has to stay.
bool removeLinkItself(const char *name) {
  HANDLE handle = CreateFileA(name, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  FILE_ATTRIBUTE_TAG_INFO tag = {};
  bool onLink = GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) &&
                (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && tag.ReparseTag;
  FILE_DISPOSITION_INFO dispose = {TRUE};
  bool removed = onLink && SetFileInformationByHandle(handle, FileDispositionInfo, &dispose, sizeof dispose);
  CloseHandle(handle);
  return removed;
}

// True when a folder between the walk's root (the root included) and the file is a link: the
// walk went into what the link points to, which the delete must leave alone.
bool reachedThroughLink(const char *name) {
  const char *root = gFileSet.currentRootPath(true);
  int start = 0;
  if (root && !strnicmpText(name, root, static_cast<int>(strlen(root)))) {
    const char *rootEnd = root + strlen(root);
    while (rootEnd > root && rootEnd[-1] == '\\') rootEnd--;
    while (rootEnd > root && rootEnd[-1] != '\\' && rootEnd[-1] != ':') rootEnd--;
    start = static_cast<int>(rootEnd - root);
  }
  char folder[4096];
  for (int i = start + 1; i < static_cast<int>(sizeof folder) && name[i - 1] && name[i]; i++) {
    if (name[i] != '\\' || name[i - 1] == ':') continue;
    memcpy(folder, name, i);
    folder[i] = 0;
    if (isLink(folder)) return true;
  }
  return false;
}

// A link is removed itself or left with a warning; 1 after the warning.
int removeLink(const char *name) {
  if (gOptions.simulate || removeLinkItself(name)) return 0;
  return printWarning("link left in place, removing it here would remove what it points to: %s\n", name) + 1;
}

// Removes a file or a folder, clearing its read-only attribute for a second try; 1 after
// a warning.
int removeEntry(const char *name, bool folder, bool *wasProtected) {
  auto remove = [&] { return folder ? RemoveDirectoryA(name) : DeleteFileA(name); };
  *wasProtected = false;
  if (remove()) return 0;
  if (clearReadOnly(name) || !remove()) return printWarning("cannot delete: %s\n", name) + 1;
  *wasProtected = true;
  return 0;
}

void reportDeleted(const char *name, bool wasProtected) {
  if (gOptions.quiet) return;
  if (wasProtected)
    printx("DEL : %s   <time>(was write protected)<def>\n", name);
  else
    printf("DEL : %s\n", name);
}

}  // namespace

int deleteFileEntry(const char *name) {
  gOptions.filesCounted++;
  if (reachedThroughLink(name)) {
    if (gOptions.verbose) printf("not deleted, behind a folder link: %s\n", name);
    return 0;
  }
  bool wasProtected = false;
  if (isLink(name)) {
    if (removeLink(name)) return 1;
  } else if (!gOptions.simulate && removeEntry(name, false, &wasProtected)) {
    return 1;
  }
  if (wasProtected) gOptions.tool.protectedFiles++;
  reportDeleted(name, wasProtected);
  gOptions.tool.deletedFiles++;
  return 0;
}

int deleteDirEntry(Coi *item, int, int *files, FileList *, int *, int64_t *, int64_t *, int64_t *) {
  if (!gOptions.withDirs) return 0;
  gOptions.dirsCounted++;
  bool allFiles = !strcmp(gFileSet.firstFileMask(), "*");
  if (!allFiles && files && *files == 0) return 0;
  const char *name = skipDotBackslash(item->name());
  bool link = isLink(name);
  if (!link && !isEmptyDir(name) && !(gOptions.simulate && allFiles)) {
    if (allFiles && !gOptions.simulate) printNote("dir not empty, cannot delete: %s\n", name);
    return 0;
  }
  bool wasProtected = false;
  if (link ? removeLink(name) : !gOptions.simulate && removeEntry(name, true, &wasProtected)) return 1;
  reportDeleted(name, wasProtected);
  gOptions.tool.deletedDirs++;
  return 0;
}
