#pragma once
// The two window classes (the master frame and the views), the view window procedure, the
// clipboard-viewer chain of clipboard automation and the start-up error box.
#include <windows.h>

#include <cstdint>

const int kViewClassNameSize = 120;

extern char gViewClassName[kViewClassNameSize];
extern HINSTANCE gInstanceHandle;
extern int gShowCommand;
extern HWND gClipViewerWindow;
extern HWND gClipViewerNext;
struct View;
extern View *gLastCreatedView;

// Shows a message box; tests install their own in place of MessageBoxA.
typedef int (*MessageBoxHook)(HWND owner, const char *text, const char *caption, UINT type);
extern MessageBoxHook gMessageBoxHook;
int showMessageBox(HWND owner, const char *text, const char *caption, UINT type);

// The class name from the instance id of option "-id" (empty: the plain name).
void setViewClassName(const char *instanceId);
ATOM registerViewClass(HINSTANCE instance);
ATOM registerFrameClass(HINSTANCE instance);
int setInstanceHandle(HINSTANCE instance, int showCommand);
LRESULT CALLBACK viewWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
int joinClipboardChain();
int reportStartupError(const char *text, int code);

// Tracing aids: the name of a window message id and the id of a name.
const char *wmNameOf(unsigned id);
unsigned wmIdOf(const char *name);
