#pragma once
// The "freezeto=" backup (code 10): each source folder packed into one part archive by the
// zip program, or copied by xcopy, with lists of MD5 lines, times and sizes, folder times
// and a restore script. The root's command kind selects the mode: 1 copy, 2 zip.
#include <cstdint>
#include <cstdio>

struct FileList;

// The run's target and list files, opened by the command's setup (each may be null), and
// its counters.
struct BackupRun {
  char target[4096];  // ends with a backslash
  FILE *contentMd5List;
  FILE *archiveMd5List;
  FILE *timeSizeList;
  FILE *dirTimeList;
  FILE *restoreScript;
  uint32_t failures;
  uint32_t confirmedInArchives;
  uint32_t archivesWritten;
  uint32_t copyFailures;
  uint32_t copiesConfirmed;
};

extern BackupRun gBackup;

int backupFileEntry(const char *name, int64_t *dirNewest, int64_t *treeNewest, int entries);
int backupDirEntry(const char *name, int depth, FileList *list, int64_t *dirNewest, int64_t *treeNewest);
void backupProgressLine(const char *verb, const char *status, const char *name, bool folderOnly, unsigned number,
                        bool lineEnd);
