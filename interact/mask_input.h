#pragma once
// Typing into a view's masks and the delay after which the search runs.
#include <cstdint>

#include "view/mask_input_state.h"

const int kDeleteKey = 1046;  // VK_DELETE + 1000, as the key handling passes it on

extern int32_t gNextSearchDelay;  // ms for every arming of timer 1 until it fires; 0 none
