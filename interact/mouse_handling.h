#pragma once
// The mouse messages of a view, split by message; each handler answers the window-procedure
// result. A message comes with its point turned into a cell.
#include <windows.h>

#include <cstdint>

struct View;

struct MouseEvent {
  UINT message;
  WPARAM keys;  // the message's wParam: MK_ bits, and the wheel delta or x button above them
  LPARAM point;
  int32_t x, y;
  int32_t row, column;
  int32_t rowCount;  // the view's rows; the last two are the find and path mask lines
  int32_t visibleColumns;
  int32_t originX, originY;
  int64_t now;
};

// Two points count as one place within this many pixels, for clicks and double clicks.
const int kClickRadius = 3;
const int kClickMs = 500;
const int kDoubleClickMs = 250;

LRESULT onMouseMove(View *view, const MouseEvent &event);
LRESULT onLeftDown(View *view, const MouseEvent &event);
LRESULT onLeftUp(View *view, const MouseEvent &event);
LRESULT onRightDown(View *view, const MouseEvent &event);
LRESULT onRightUp(View *view, const MouseEvent &event);
LRESULT onMiddleDown(View *view, const MouseEvent &event);
LRESULT onMiddleUp(View *view, const MouseEvent &event);
LRESULT onMouseWheel(View *view, const MouseEvent &event);

LRESULT defaultMouse(View *view, const MouseEvent &event);
bool isMaskRow(const MouseEvent &event);
bool isTextRow(const View *view, const MouseEvent &event);
// The line at the event's row, or -1 beyond the display lines.
int lineAtRow(View *view, const MouseEvent &event);
// The header row's text when the event lies on it, else null.
const char *headerTextAt(View *view, const MouseEvent &event);
// The text of a line from a character on, without the line prefix that stands before a name.
const char *lineTextFrom(View *view, int line, int skip);
// The y a pop-up opened at the event's row points at.
int popupAnchorY(const View *view, const MouseEvent &event);
bool isScreenRowEmpty(const View *view, int row);
// Opens the icon pop-up at a press, marked as opened by it, and repaints.
void openPopup(View *view, int x, int anchorY, int y, bool leftButton, int flags);
