#pragma once
// The tree walker: every root of the file set with its masks, files named one by one, names
// from standard input and the files a chained command handed over, each selected file and
// folder handed to the dispatchers; and the file tests the walk and its neighbours share.
#include <cstdint>

class Coi;
struct CoiTable;
struct FileList;

extern int32_t gCommandCode;           // the command code of the current walk
extern int32_t gWalkStopped;           // a walk stopped on a result; later walks answer 9
extern uint8_t gWalkingExplicitFiles;  // set while walkExplicitFiles runs

// Folders nested deeper than this are not entered (a loop the identity test cannot see).
const int kMaxWalkDepth = 256;

int walkAllTreesWithProgress(int code, int *files, int *dirs, int64_t *bytes);
int walkAllTrees(int code, int *files, int *dirs, int64_t *bytes);
// Walks a folder, an archive or a single file; 0 or the result that stopped it.
int walkDir(Coi *item, int depth, int *files, FileList *list, int *dirs, int64_t *bytes, int64_t *value1,
            int64_t *value2);
int walkExplicitFiles(CoiTable &table, int code, int *files, int64_t *bytes, int *dirs);
int walkFileListFile(int code, int *files, int64_t *bytes);
// A folder link that a writing command does not enter: one line, counted as a failed item; 0.
int leaveFolderLink(const char *name);
// Clears the file set, the chain's use-files flag, the standard-input flag and the explicit files.
void resetFileSet();

// Every root and every file named one by one must be there (a network name or an archive
// entry is looked at when walked); 0, or 9 after one line for each that is not.
int checkNamedPaths();

bool isRootItself(const char *name);
// The name relative to base, or to the current root without a base; null when the root is missing.
const char *relativeToFirstRoot(const char *name, const char *base);
bool isDirectory(const char *path);
// False when the path has no attributes; a folder counts only with folderToo.
bool fileExists(const char *path, bool folderToo);
// True only when the path surely names nothing (not found), not when it cannot be looked at.
bool fileIsGone(const char *path);

// Helpers of the file-tool commands.
int64_t fileAge(const char *path);  // seconds since the last change
// A missing path counts as writable, or with tryCreate is tested by creating and deleting it.
bool isWritablePath(const char *path, bool tryCreate);
int64_t fileSizeBySeek(const char *path);  // -1 on failure
bool itemExistsAsFile(const char *path);
bool isFolderName(const char *text);  // ".", "..", or ending in '\' or ':'
