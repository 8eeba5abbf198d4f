#include "view/cursors.h"

#include "log/message_log.h"

CursorSet gCursors;

void loadCursors(HINSTANCE instance) {
  gCursors.hand = LoadCursor(nullptr, IDC_HAND);
  gCursors.arrow = LoadCursor(nullptr, IDC_ARROW);
  gCursors.sizeWestEast = LoadCursor(nullptr, IDC_SIZEWE);
  gCursors.sizeNorthSouth = LoadCursor(nullptr, IDC_SIZENS);
  gCursors.sizeAll = LoadCursor(nullptr, IDC_SIZEALL);
  gCursors.iBeam = LoadCursor(nullptr, IDC_IBEAM);
  gCursors.lock = LoadCursorA(instance, "CWLOCK");
  if (!gCursors.lock) logMessage("failed to load cwlock");
}

// The system's cursors are shared and stay; only the program's own is destroyed.
void deleteCursors() {
  if (gCursors.lock) DestroyCursor(gCursors.lock);
  gCursors = CursorSet{};
}
