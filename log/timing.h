#pragma once
// Small shared routines of the load and display code: a throttle, a stopwatch, clamps
// and rectangle and byte helpers.
#include <windows.h>

#include <cstdint>

// Answers true on its first call, then at most once per interval.
struct IntervalLimiter {
  int32_t interval;
  int64_t dueTick;
  int32_t count;

  explicit IntervalLimiter(int32_t intervalMs = 0);
  void setInterval(int32_t intervalMs);
  bool due();
};

uint64_t perfCounterNow();
int64_t elapsedMs(uint64_t stamp);

int clampIndex(int value, int low, int end);
int clampIndexInPlace(int *value, int low, int end);
bool isInRange(int value, int low, int high);
void makeRect(RECT *rect, int x, int y, int width, int height);
void setRect(RECT *rect, int left, int top, int right, int bottom);

int parseHex2(const char *text);

extern volatile long gSignalCount;
void installSignalHandlers();
