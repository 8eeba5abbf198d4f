#pragma once
// The mouse cursors loaded at start: the system's hand, arrow, west-east, north-south,
// four-way and I-beam cursors and the program's own lock cursor "CWLOCK".
#include <windows.h>

struct CursorSet {
  HCURSOR hand, arrow, sizeWestEast, sizeNorthSouth, sizeAll, iBeam, lock;
};

extern CursorSet gCursors;

void loadCursors(HINSTANCE instance);
void deleteCursors();
