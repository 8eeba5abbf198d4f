#pragma once
// The fading message-log overlay at the lower right of a view, with its log button.
#include <cstdint>

// 0 normal, 1 while the mouse rests on the log button, 2 after a click on it; the overlay is
// pinned (drawn unfaded) in states 1 and 2. The view's buttons set both switches.
extern uint8_t gOverlayPin;
// The overlay's lines are drawn whole, not cut at 400 pixels.
extern uint8_t gOverlayWide;

// Each channel of the COLORREF moved percent of its way to 255: 0 keeps it, 100 gives white.
uint32_t lightenColor(uint32_t rgb, uint32_t percent);
