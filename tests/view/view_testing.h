#pragma once
// Shared by the view tests: settings at their defaults, a text store fed as a snapfile
// stream, a fixed clock, a counted message box and an empty frame.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "store/text_set.h"
#include "view/view.h"

struct TestFile {
  std::string name;
  std::vector<std::string> lines;
};

// True when a line of the message log contains the text.
bool viewLogHas(const char *text);
// Settings at their defaults, an empty log, the clock at 100000 ms, no boxes shown.
void resetViewWorld();
// Feeds the files behind a collection header and finishes the store.
void fillStore(TextSet &set, const std::vector<TestFile> &files);
// A new view without a window that shows the store with its line prefix.
View *newStoreView(TextSet &set);
// Cells of 8 by 16 pixels, 800 pixels of text width, the given rows and TAB size 4.
void setTestMetrics(View *view, int rows);
// Registers the frame and view classes once for the test program (the plain class name).
void registerTestClasses();
// Removes every view, their windows and the frame window; the frame goes back to new.
void clearFrame();

extern int64_t gTestNow;
extern int gTestBoxes;
extern std::string gTestBoxText, gTestBoxCaption;
