// The mouse's file, in the least form until the mouse handling is built: no file is tracked
// under the mouse.
#include "view/view.h"

int View::fileAtMouse(int, int, TextBlock **) { return 0; }
