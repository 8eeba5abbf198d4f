#pragma once
// File tests of the tree walker.

// False when the path has no attributes; a folder counts only with folderToo.
bool fileExists(const char *path, bool folderToo);
