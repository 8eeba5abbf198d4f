// Scrolling a view by lines and pages, to its end, and to a place on its scroll bar.
#include "interact/scrolling.h"

#include <cstdint>

#include "interact/message_handler.h"
#include "view/view.h"

int scrollBarLine(int y, int top, int bottom, int lines, int rows) {
  int64_t span = (int64_t)lines + 10 - rows;
  if (span <= 0) span = 1;
  int64_t height = (int64_t)bottom - top - 15;
  if (height < 1) height = 1;
  int64_t line = ((int64_t)y - top - 10) * span / height;
  if (line >= lines) line = span;
  return line < 0 ? 0 : line > INT32_MAX ? INT32_MAX : (int)line;
}

void View::scrollUp() {
  // Shift moves five lines, but only while nothing is selected; closer than five lines to the top
  // the step is one.
  if (gShiftDown && selection.startLine < 0 && state.topLine > 4)
    state.topLine -= 5;
  else if (state.topLine > 0)
    state.topLine--;
}

void View::scrollDown(int rows) {
  int end = lineCount(0) + headerRowCount();
  if (gShiftDown && selection.startLine < 0 && state.topLine + rows + 5 < end)
    state.topLine += 5;
  else if (rows + state.topLine < end)
    state.topLine++;
}

int View::pageRows() const {
  // Without a cell height yet there is nothing to divide by.
  if (cellHeight <= 0) return 600;
  return (innerH - textTop) / cellHeight - headerRowCount() - 1;
}

void View::pageUp(int n) { state.topLine = state.topLine > n ? state.topLine - n : 0; }

void View::pageDown(int n) {
  int end = lineCount(0) + headerRowCount();
  // A full page must still fit below after the move. With end 100 and n 30, top 35 goes to 65,
  // while top 45 stops at 70.
  if (state.topLine + 2 * n < end)
    state.topLine += n;
  else if (end >= n)
    state.topLine = end - n;
}

void View::scrollToEnd(bool repaintNow) {
  int end = lineCount(0) + headerRowCount();
  if (rows >= end) return;
  state.topLine = clampLine(end - rows);
  if (repaintNow) recomposeAndRepaint(24112);
}

bool View::scrollToBarPosition(int x, int y) {
  if (!isOnScrollBar(x, y)) return false;
  state.topLine = clampLine(scrollBarLine(y, scrollRect.top, scrollRect.bottom, lineCount(0), rows));
  recomposeAndRepaint(24113);
  return true;
}
