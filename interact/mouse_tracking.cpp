// The mouse's file and cursor, in the least form until the mouse handling is built: no file
// is tracked under the mouse, and the cursor is the arrow.
#include <windows.h>

#include "view/view.h"

int View::fileAtMouse(int, int, TextBlock **) { return 0; }

void View::updateCursor() { SetCursor(LoadCursor(nullptr, IDC_ARROW)); }
