// The built-in help text comes with its own work; until it stands a help request leaves the
// view as it is.
#include "view/view.h"

void View::showHelp(const char *) {}
