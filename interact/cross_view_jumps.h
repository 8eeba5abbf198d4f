#pragma once
// Showing a file named in the text, or the file under the mouse, in a neighbouring view.
struct View;
struct TextSet;
struct TextBlock;

// The file the mouse last pointed at, shown in the target view at the same offset from its
// start in the loaded file whose path fits best: 0, 5 no current file or no match, 6 no line
// under the mouse.
int jumpToSameFileInOtherWindow(View *view);
// The block whose name shares the most trailing path components with the path, preferring
// the target's path selection (outOutside 0) and then the block nearest the source line's.
TextBlock *findBestPathMatch(TextSet *set, View *target, const char *path, int sourceLine, int *outOutside);
// The text without trailing white space, reversed and lower-cased, at most size - 1
// characters of its end.
void reverseLowerPath(const char *text, char *buffer, int size);
