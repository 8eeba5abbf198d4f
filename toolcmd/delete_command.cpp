#include "toolcmd/delete_command.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "core/coi.h"
#include "core/console.h"
#include "core/dir_listing.h"
#include "core/file_links.h"
#include "core/file_set.h"
#include "core/masks.h"
#include "core/options.h"
#include "core/output_files.h"
#include "core/printers.h"
#include "core/strings.h"
#include "core/tables.h"
#include "core/wide_paths.h"

namespace {

// Removes the link through a handle on the link itself; false when the system opens only what
// it points to (Wine, for Linux links), so the link has to stay.
bool removeLinkItself(const char *name) {
  HANDLE handle = openFileHandle(name, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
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
  auto remove = [&] { return folder ? removeFolder(name) : deleteFile(name); };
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
