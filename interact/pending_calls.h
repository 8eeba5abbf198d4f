#pragma once
// Operations of neighbouring work that is being built at the same time as the selections,
// sends, jumps and the Find dialog. Each call of theirs made from here goes through one of
// these wrappers, which does the least its callers need until that work lands; each then
// becomes a plain call of the named operation.
struct View;
struct TextBlock;

// View::gotoLine (block, n): line n of a file as a bookmark counts it; 0, or 9 without block.
int showLineOfBlock(View *view, TextBlock *block, int n);
// View::toggleHighlight (word, "any", remove, show the message).
void toggleWordHighlight(View *view, const char *word);
// View::toggleHighlightAtMouse (row, column, all views).
void toggleHighlightAtCell(View *view, int row, int column, bool allViews);
// View::toggleMaximize with reset, for a maximised view.
void leaveMaximized(View *view);
// View::raiseAllViews (0).
void raiseViews(View *view);
// View::selectBookmarkSet (set).
void chooseBookmarkSet(View *view, int set);
// View::startSelectionTimer: the selection's word stays marked until timer 9.
void markSelectedWord(View *view);
// isSetupDialogOpen.
bool setupDialogOpen();
// The information box: cleared when shown; true when it was.
bool closeInfoBox(View *view);
// View::isOnScrollBar with the bar's top and bottom.
bool scrollBarSpan(View *view, int x, int y, int *outTop, int *outBottom);
// isSameFileByTail: a loaded name and a file name are equal, or one is the path tail of the
// other behind a backslash or a colon; case and trailing blanks aside.
bool sameFileByTail(const char *blockName, const char *name);
