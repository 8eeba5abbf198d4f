#pragma once
// The one-line modal dialogs of a view.
#include <windows.h>

struct View;

// Runs a dialog of the program's resources for the view, then gives the focus back to the
// view; the dialog's end code, -1 when it could not be shown.
int runModalDialog(View *view, int id, DLGPROC procedure);
