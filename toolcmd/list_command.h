#pragma once
// The list command (code 8): one line per file, and per folder a size summary (size
// listing) or a folder line (name listing), to the console, the command's output file, the
// command chain, or sorted into gListedFiles.
#include <cstdint>

class Coi;

// Flags of a list line besides the reference flags (1 time, 2 content differs, 4 added).
enum { kListDir = 0x20, kListHidden = 0x40, kListLink = 0x80 };

int listFileEntry(Coi *item, int depth, int *files, int *dirs, int64_t *bytes, int64_t *dirNewest,
                  int64_t *treeNewest, unsigned refFlags);
int listDirSize(Coi *item, int depth, int files, int dirs, int64_t bytes, int64_t *dirNewest, int64_t *treeNewest);
// 0, or 9 when a relative name is missing or a sorted insertion fails.
int printListLine(int depth, Coi *item, bool isDir, unsigned refFlags);
int emitListEntry(const char *prefix, const char *name, Coi *item, unsigned flags, const char *format, ...)
    __attribute__((format(gnu_printf, 5, 6)));
