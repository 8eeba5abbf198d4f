// Stand-ins for the load-from-clipboard operations and the text editor's auto-save that the
// buttons and the icon pop-up start: each case calls its operation once that layer provides it.
#include "view/view_buttons.h"

int runViewAction(View *, ViewAction, int, int, int) { return 1; }
