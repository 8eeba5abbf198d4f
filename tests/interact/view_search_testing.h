#pragma once
// Views searched for real: a text store of generated files, a view in the frame with its
// window (or without one), messages pumped until a condition holds.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/view/view_testing.h"
#include "view/view.h"

// Files "dir\fileN.txt"; a line of file f, line j holds "hit" when marks(f, j) says so.
std::vector<TestFile> makeFiles(int files, int linesPerFile, const std::function<bool(int, int)> &marks);
// The global line of line j (counting the file's text lines) of file f in a store of makeFiles,
// which puts each file behind a prefix line and a name line.
int globalLineOf(int files, int linesPerFile, int f, int j);

// A store in gTextSet and one view over it: windowless, or in a master-mode frame.
View *windowlessView(const std::vector<TestFile> &files);
View *framedView(const std::vector<TestFile> &files);
void closeViews();

// A key pressed while the view's search runs: the test clock presses F24 the first time it is
// read during the scan (or the reads-th time) and makes every look at it find the time slice
// over. Pump until keyPressedDuringSearch() and the search has stopped, then call
// stopPressingKeys().
void pressKeyDuringSearch(View *view, int reads = 1);
bool keyPressedDuringSearch();
void stopPressingKeys();
// Dispatches messages until the condition holds; false when it did not within the bound.
bool pumpUntil(const std::function<bool()> &condition, int boundMs = 20000);
// Dispatches only the timer messages of the window, leaving other input queued.
bool pumpTimersUntil(HWND window, const std::function<bool()> &condition, int boundMs = 20000);
void typeText(View *view, const char *text);
// The list entries of a filter mode, one string each.
std::vector<std::string> listEntries(View *view);
// Presses Cancel in the next dialog with the caption that opens on this thread (a thread
// timer looks for it); true once it was seen.
void cancelNextDialog(const char *caption);
bool cancelledDialogSeen();
// The clipboard holder writes as the window (null: as no window); the clipboard's text, empty
// when it holds none.
void clipboardOwnedBy(HWND window);
std::string clipboardText();
