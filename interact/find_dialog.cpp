#include "interact/find_dialog.h"

HWND gFindDialog;
