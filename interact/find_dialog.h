#pragma once
// The modeless Find dialog as the rest of the program sees it: its window, which the message
// loops offer every message first.
#include <windows.h>

// Null while the dialog is closed.
extern HWND gFindDialog;
