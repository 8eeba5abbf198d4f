// Stand-in for the text editor's auto-save that the icon pop-up starts: it calls the editor
// once the editor provides it.
#include "view/view_buttons.h"

int runViewAction(View *, ViewAction, int, int, int) { return 1; }
