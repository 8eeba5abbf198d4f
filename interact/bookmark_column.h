#pragma once
// The mouse over the bookmark column: its cursors and its two widths.
#include <windows.h>

#include <cstdint>

// The arrow, the hand over a dragged entry, the size cursor on the column's border and the
// lock cursor ("CWLOCK", null when the resource is missing).
extern HCURSOR gArrowCursor, gHandCursor, gSizeCursor, gLockCursor;
// The column's width in views at least two thirds of the frame wide, and in narrower ones.
extern int32_t gBookColumnWide, gBookColumnNarrow;

// Loads the four cursors once at start.
void loadViewCursors();
