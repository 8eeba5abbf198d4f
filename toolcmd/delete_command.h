#pragma once
// Delete (code 27, "del" and "rmtree"): files, and with "-withdirs" empty folders; nothing
// under "-sim". A folder link or junction is removed itself, never what it points to.
#include <cstdint>

class Coi;
struct FileList;

// 0, or 1 after a warning.
int deleteFileEntry(const char *name);
int deleteDirEntry(Coi *item, int depth, int *files, FileList *list, int *dirs, int64_t *bytes, int64_t *dirNewest,
                   int64_t *treeNewest);
