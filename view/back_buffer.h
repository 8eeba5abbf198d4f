#pragma once
// A view's back buffer of desktop size, with the display cache's bitmap beside it: made at
// the first paint, made again only when the desktop grew beyond them, never shrunk.
#include <windows.h>

struct View;

// Readies both for a paint; 0, or -1 after a logged failure (no drawing context, no back
// buffer). A cache bitmap that cannot be made switches the display cache off.
int prepareBackBuffer(View *view, HDC paintDc);
