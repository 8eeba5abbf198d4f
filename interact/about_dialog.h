#pragma once
// The About dialog and the program's two web pages, which carry the version as "twver".
#include <windows.h>

INT_PTR CALLBACK aboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
const char *productPageAddress();
const char *feedbackPageAddress();
