#pragma once
// How input makes a view the active one, and which window rectangles a view takes over.
#include <windows.h>

struct View;

// The trace line of a view becoming active or inactive, with how in brackets when given.
void traceActivation(const View *view, bool on, const char *how);
// A view becomes active by input: the Find dialog follows it and views minimised together
// come back.
void activateByInput(View *view, const char *how);
// A window rectangle the view may take: its corner not left of or above all monitors, and
// its size, also without the borders, at least 300 pixels each way.
bool isPlacementAllowed(int x, int y, int w, int h, int borderWidth, int borderHeight, const RECT &virtualScreen);
