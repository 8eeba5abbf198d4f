#pragma once
// The per-item handlers of the file-tool commands that the dispatchers call by command code,
// and the two helpers the dispatchers borrow from them. Until a command is built its handler
// reports once that it is not available and answers 9.
#include <cstdint>
#include <cstdio>

class Coi;
struct FileList;
struct StringPipe;

// Code 3: the installed item hook (9 without one). Code 2 is the snapfile writer.
int callItemHook(Coi *item);

int md5GenTo(Coi *item);
int detabFile(const char *name, const char *outName);
int entabFile(const char *name, const char *outName);
int snapTargetLine(const char *name);
int listFileEntry(Coi *item, int depth, int *files, int *dirs, int64_t *bytes, int64_t *dirNewest,
                  int64_t *treeNewest, unsigned refFlags);
int listDirSize(Coi *item, int depth, int files, int dirs, int64_t bytes, int64_t *dirNewest, int64_t *treeNewest);
int findInFile(Coi *item);
int backupFileEntry(const char *name, int64_t *dirNewest, int64_t *treeNewest, int entries);
int backupDirEntry(const char *name, int depth, FileList *list, int64_t *dirNewest, int64_t *treeNewest);
int runCommandOnFile(Coi *item, const char *outName, int depth, int *files, int *dirs, int64_t *bytes);
int runCommandOnDir(Coi *item, int depth, int *files, int *dirs, int64_t *bytes);
int writeFileCopy(const char *name, const char *outName);
int collectDepSources(const char *name);
int collectDepTargets(Coi *item);
int fixFileName(const char *name);
int hexDumpFile(const char *name, const char *memory, int64_t memoryLength);
int printAliasBatch(const char *name, bool *isAliasBatch);
int replaceInFileStream(Coi *item);
int replaceInMemory(Coi *item);
int scanTabs(const char *name);
int filterFile(Coi *item, FILE *input, StringPipe *pipe, int lineLimit, const char *writeName);
int deleteFileEntry(const char *name);
int deleteDirEntry(Coi *item, int depth, int *files, FileList *list, int *dirs, int64_t *bytes, int64_t *dirNewest,
                   int64_t *treeNewest);
int findVersion(Coi *item);

// The "-to" pattern expanded for an item into out (4,096 bytes): 0 a token was replaced,
// 1 the pattern held none, 9 failure.
int replaceSinceTokens(char *out, Coi *item, const char *pattern, const char *label);
// True when both files could be digested and the digests are equal.
bool compareFilesByMd5(const char *refName, const char *name, uint8_t *refDigest, uint8_t *digest);
