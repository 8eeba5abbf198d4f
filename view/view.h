#pragma once
// The view as far as the load display needs it: its screen buffers, its cell and window
// sizes, repainting, message pumping and the indentation statistic the loader feeds.
#include <windows.h>

#include <cstdint>

#include "view/screen_lines.h"

struct View {
  HWND hwnd;
  ScreenLines screen;
  int32_t cellWidth;
  int32_t cellHeight;
  int32_t winW, winH;
  int32_t innerW, innerH;
  uint8_t hiddenByMaximize;

  View();
  // The text area's width in pixels.
  int textAreaWidth() const { return innerW; }
  void repaint(int flag);
  // The text, a line break and the code page in use (at most 189 characters).
  static const char *showCodePageInfo(const char *text);
};

// The first view of the frame, or null while there is none.
View *firstView();
// The width of the frame's area in pixels; 0 while there is no frame.
int frameAreaWidth();
// Dispatches waiting window messages unless a loader thread runs.
void pumpMessages();

// How loaded lines are indented, to choose the tab size.
struct IndentStats {
  int32_t blankCounts[100];
  int32_t divisorCounts[9];  // indexed by the divisor, 3 to 8
  int32_t bestDivisor;
  int32_t bestCount;
  int64_t lines;

  void add(const char *line);
  int64_t lineCount() const { return lines; }
};

extern IndentStats gIndentStats;
int indentTabSize();
