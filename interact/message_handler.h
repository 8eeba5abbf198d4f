#pragma once
// The input state that the view message handler samples and keeps for the key, mouse and
// selection handling, and the per-view count of messages in progress.
#include <cstdint>

#include "core/key_map.h"
#include "view/interaction_state.h"

struct View;

extern int32_t gLastKeyCode;  // virtual key of the last WM_KEYDOWN
extern View *gActiveView;     // the view that last became active through input
extern View *gLastMouseView;  // the view of the last mouse move or button release
// Per view (number key: the view's address) the number of its messages in progress.
extern KeyMap gWorkers;

void sampleModifierKeys();
// Waits (100 ms steps, at most 30) while another view is inside its message handling; 1 after
// a reported timeout.
int waitWhileBusy(View *view, const char *word);
