#pragma once
// The console's Ctrl-C and Ctrl-Break handler: a stop request for the running walk.
#include <windows.h>

BOOL WINAPI consoleCtrlHandler(DWORD event);
