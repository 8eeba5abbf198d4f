#pragma once
// Typing into a view's masks and the delay after which the search runs.
#include <cstdint>

const int kDeleteKey = 1046;  // VK_DELETE + 1000, as the key handling passes it on
const int kKeyRingSize = 10;

// One entry of a view's ring of recent keys.
struct KeyTime {
  int64_t tick;  // 0: empty
  int32_t key;
};

extern int32_t gNextSearchDelay;  // ms for every arming of timer 1 until it fires; 0 none
