#pragma once
// The per-file and per-folder dispatchers every walk hands its items to: the selection all
// file-tool commands share, then the handler of the walk's command code (gCommandCode).
#include <cstdint>

class Coi;
struct FileList;

// A window over the running number of the files that reach it: files numbered below the
// start are skipped, and the first one at or beyond start + count ends the walk (stopAll).
// A count of 0 switches the window off.
extern int32_t gFileNumber;
extern int32_t gFileWindowStart;
extern int32_t gFileWindowCount;
// The files and folders a command failed on (refused, not written, not removed): a handler
// result of 1 or from 9 on.
extern int32_t gFailedItems;

// Forgets the output names of "-to" that earlier walks wrote.
void resetOutputNames();

// 0 done or skipped, 5 the item time is unreadable, 9 abort or failure, or the handler's result.
int dispatchFile(Coi *item, int depth, int *files, int listSize, int *dirs, int64_t *bytes, int64_t *dirNewest,
                 int64_t *treeNewest);
// The same for a folder after its contents were walked; resets *dirNewest unless skipped.
int dispatchDir(Coi *item, int depth, int *files, FileList *list, int *dirs, int64_t *bytes, int64_t *dirNewest,
                int64_t *treeNewest);
