// Least forms of operations that other parts own and that the setup dialog and the reload
// command call: each is replaced here by its own part's code.
#include <windows.h>

#include "app/setup_dialog.h"
#include "view/view.h"

// Reload and wrap: no file is checked yet.
int View::reloadTexts(int, const char *, TextBlock *, int, bool) { return 0; }
