#pragma once
// The input check of the long loops on the GUI thread (the search run, the list rebuild):
// every 1024 lines, once the 50 ms slice has passed, they look at the input queue and give
// way to the user when something waits there.
#include <cstdint>

const int kYieldLines = 1024;

struct YieldCheck {
  int32_t lines;     // lines examined so far
  int64_t deadline;  // tick of the end of the current slice
  bool yields;       // false: the loop only counts its lines

  void start(bool giveWay);
  // Counts one line; true when the loop should stop for waiting input.
  bool inputWaiting() { return (++lines & (kYieldLines - 1)) == kYieldLines - 1 && sliceOverWithInput(); }
  // Without counting: true when the slice is over and input waits; the next slice begins.
  bool sliceOverWithInput();
};
