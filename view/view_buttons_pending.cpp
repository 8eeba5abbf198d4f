// Stand-ins for the operations of the load and interaction layers that the buttons, the icon
// pop-up and the fly-over start: each case calls its operation once that layer provides it.
#include "view/view_buttons.h"

int runViewAction(View *, ViewAction, int, int, int) { return 1; }
