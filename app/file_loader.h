#pragma once
// The body of the file loader thread: each path of the list (or the single path) is loaded
// into the load target that the load command prepared. A folder or archive goes through the
// file set and the tree walk, a single file through the snapfile writer.
struct StringTable;

// The status of the last path; 1 after a stop by the user, 9 when nothing could be loaded.
int fileLoaderBody(const char *path, StringTable *names, bool keepPaths);
