#pragma once
// The ring of recent keys a view keeps for its masks.
#include <cstdint>

const int kKeyRingSize = 10;

// One entry of a view's ring of recent keys.
struct KeyTime {
  int64_t tick;  // 0: empty
  int32_t key;
};
