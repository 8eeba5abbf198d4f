#pragma once
// Where a click on the scroll bar puts the top line.

// The top line for a click at y on a bar from top to bottom over lines of text shown in rows;
// a bar too short for its margins counts as one pixel high.
int scrollBarLine(int y, int top, int bottom, int lines, int rows);
