#pragma once
// A shortcut file (".lnk") on the user's desktop, written through the shell's link object.
// COM must be initialised on the calling thread.
#include <windows.h>

// 0 written; 4 a desktop item of that name exists (nothing written); 9 no desktop folder or
// no shell-link object; 10 the shortcut cannot be saved. Target, working folder and
// arguments may be null.
int createShortcut(HWND owner, const char *target, const char *linkName, const char *workingFolder,
                   const char *arguments);
