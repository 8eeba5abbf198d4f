#pragma once
// The per-item handlers of the file-tool commands that the dispatchers call by command code.
// Until a command is built its handler reports once that it is not available and answers 9.
#include <cstdint>
#include <cstdio>

#include "toolcmd/alias_batch.h"
#include "toolcmd/archive_backup.h"
#include "toolcmd/dependency_scan.h"
#include "toolcmd/find_command.h"
#include "toolcmd/line_end_copy.h"
#include "toolcmd/list_command.h"
#include "toolcmd/md5_commands.h"
#include "toolcmd/run_command.h"

class Coi;
struct FileList;
struct StringPipe;

// Code 3: the installed item hook (9 without one). Code 2 is the snapfile writer.
int callItemHook(Coi *item);

int detabFile(const char *name, const char *outName);
int entabFile(const char *name, const char *outName);
int fixFileName(const char *name);
int hexDumpFile(const char *name, const char *memory, int64_t memoryLength);
int replaceInFileStream(Coi *item);
int replaceInMemory(Coi *item);
int scanTabs(const char *name);
int filterFile(Coi *item, FILE *input, StringPipe *pipe, int lineLimit, const char *writeName);
int deleteFileEntry(const char *name);
int deleteDirEntry(Coi *item, int depth, int *files, FileList *list, int *dirs, int64_t *bytes, int64_t *dirNewest,
                   int64_t *treeNewest);
int findVersion(Coi *item);
