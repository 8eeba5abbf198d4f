#pragma once
// Folder listing outside an item traversal.

// True when the folder holds nothing besides "." and "..", or cannot be searched.
bool isEmptyDir(const char *path);
