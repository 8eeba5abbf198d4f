/*
 * Stores composed text and attribute rows in fixed buffers, cut at 800 cells, and drops the
 * blank-screen flag once a row holds a non-blank cell.
 */
#include "view/screen_lines.h"

#include <cstring>

static const int kLastPadColumn = 794;

void ScreenLines::setText(int row, const char *text, bool trimHeader, int, int padTo) {
  if (row < 0 || row >= kWrittenRows) return;
  char *out = textRows[row];
  size_t length = strnlen(text, kScreenCells);
  memcpy(out, text, length);
  out[length] = 0;
  out[kScreenCells] = 0;
  if (trimHeader && row == 0)
    while (length > 0 && out[length - 1] == ' ') out[--length] = 0;
  if (padTo > 0) {
    // The cell at last is filled too: padTo 10 turns a three-cell text into 11 cells.
    int last = padTo < kLastPadColumn ? padTo : kLastPadColumn;
    while (static_cast<int>(length) <= last) out[length++] = ' ';
    out[length] = 0;
  }
  if (blankScreen && strspn(out, " ") < length) blankScreen = 0;
}

void ScreenLines::setAttr(int row, const char *attrs, int kind) {
  if (row < 0 || row >= kWrittenRows) return;
  memset(attrRows[row], 0, kScreenRowSize);
  memcpy(attrRows[row], attrs, strnlen(attrs, kScreenCells));
  rowKinds[row] = static_cast<uint8_t>(kind);
}
