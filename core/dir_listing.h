#pragma once
// Folder listing outside an item traversal.
struct CoiData;

// True when the folder holds nothing besides "." and "..", or cannot be searched.
bool isEmptyDir(const char *path);
// Closes the open folder of a file-system listing and frees what it read.
void endFolderSearch(CoiData *record);
