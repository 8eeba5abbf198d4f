#pragma once
// The one modeless Find dialog (resource 800; 820, Find and replace, for a view that edits
// text). It serves one view at a time and edits that view's find and path masks.
#include <windows.h>

#include <cstdint>

#include "view/interaction_state.h"

struct View;

const int kFindDialog = 800;
const int kReplaceDialog = 820;
// Sent to the dialog: read the served view's masks again.
const UINT kFindDialogRefresh = WM_USER + 261;

extern HWND gFindDialog;           // null while closed

// The message loop offers every message here first, so that TAB and Enter work inside the
// dialog: true when the dialog took it.
bool isFindDialogMessage(MSG *message);
// Destroys the dialog and clears the served view.
void closeFindDialog();
// A view that becomes active becomes the served one: the previous one repaints and the
// dialog reads the new one.
void serveFindDialog(View *view);
// Centres a dialog on the frame's area when it is smaller than the area.
void placeDialogNearView(HWND dialog);
INT_PTR CALLBACK findDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
