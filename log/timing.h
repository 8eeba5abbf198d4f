#pragma once
// Small shared routines of the load and display code: a throttle, a stopwatch, clamps,
// rectangle and byte helpers, and the distance and speed of a count of lines.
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

// The length of count lines printed at 7 lines per inch.
void kmFromLines(int64_t count, double *km, double *miles);
// The distances, and with milliseconds above 0 the speeds and the Mach number (else 0).
void kmAndSpeed(int64_t count, int64_t milliseconds, double *km, double *kmh, double *miles, double *mph, double *mach);

extern volatile long gSignalCount;
void installSignalHandlers();
