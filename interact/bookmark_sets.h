#pragma once
// Bookmark sets as the load commands and the program's start and stop use them: numbered sets
// of the bookmark list kept in files beside the bookmark file path (setting 115). Writing,
// choosing and reading the set files come with the bookmark-set file; until then the three
// View operations (view.h) do nothing and answer 0.
struct View;

// Setting 115 names the bookmark file path.
bool bookmarkSetsInUse();
// Before a load and at exit: saves the current set when sets are in use, one is current and
// the bookmark list has a current entry. 0, or 9 after "cannot write bookmark file".
int saveCurrentBookmarkSet(View *view, int callerCode);
