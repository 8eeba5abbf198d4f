#pragma once
// Switches that the view toggles share across views.
#include <cstdint>

// Set while minimizeAllViews has minimised every view window.
extern uint8_t gViewsMinimized;

// Minimises every view window, or restores them when this function minimised them.
void minimizeAllViews();
