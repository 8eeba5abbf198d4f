/*
 * Small helpers for throttling, measuring time, clamping, rectangles and distances, mostly
 * independent of each other. The value of perfCounterNow is the stamp that elapsedMs expects, and
 * kmAndSpeed builds on kmFromLines. The signal handler shares only its counter with the rest of
 * the program.
 */
#include "log/timing.h"

#include "core/numbers.h"
#include "core/strings.h"

#include <csignal>
#include <cstring>

volatile long gSignalCount;

IntervalLimiter::IntervalLimiter(int32_t intervalMs) { setInterval(intervalMs); }

void IntervalLimiter::setInterval(int32_t intervalMs) {
  interval = intervalMs;
  // A tick of 0 makes the next due() answer true at once.
  dueTick = 0;
  count = 0;
}

bool IntervalLimiter::due() {
  int64_t now = getTickCount64();
  if (dueTick != 0 && now < dueTick) return false;
  // Counted from now, so missed intervals are not made up: with 200 ms, a true at 1000 is followed
  // by the next at 1200 or later.
  dueTick = now + interval;
  count++;
  return true;
}

uint64_t perfCounterNow() {
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return (uint64_t)counter.QuadPart;
}

int64_t elapsedMs(uint64_t stamp) {
  LARGE_INTEGER frequency;
  if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0) return 1;
  // Multiplied before dividing, so parts of a second survive. The answer is at least 1, which lets
  // callers divide by it.
  int64_t ms = (int64_t)(perfCounterNow() - stamp) * 1000 / frequency.QuadPart;
  return ms > 0 ? ms : 1;
}

int clampIndex(int value, int low, int end) {
  // The end is exclusive: 9 within 0 and 5 gives 4. An empty range gives 0.
  if (low < 0 || end <= 0) return 0;
  if (value < low) value = low;
  if (value > end - 1) value = end - 1;
  return value;
}

int clampIndexInPlace(int *value, int low, int end) {
  *value = clampIndex(*value, low, end);
  return *value;
}

bool isInRange(int value, int low, int high) { return low <= value && value <= high; }

void makeRect(RECT *rect, int x, int y, int width, int height) {
  setRect(rect, x, y, x + width, y + height);
}

void setRect(RECT *rect, int left, int top, int right, int bottom) {
  rect->left = left;
  rect->top = top;
  rect->right = right;
  rect->bottom = bottom;
}

int parseHex2(const char *text) { return parseHexByte(text); }

static void countSignal(int signal) {
  gSignalCount = gSignalCount + 1;
  // The Windows runtime resets a handler when its signal arrives, so it is installed again.
  std::signal(signal, countSignal);
}

void installSignalHandlers() {
  std::signal(SIGSEGV, countSignal);
  std::signal(SIGFPE, countSignal);
  std::signal(SIGILL, countSignal);
  std::signal(SIGABRT, countSignal);
}

void kmFromLines(int64_t count, double *km, double *miles) {
  *km = count * 2.54 / 7 / 100000;
  *miles = *km / 1.609344;
}

void kmAndSpeed(int64_t count, int64_t milliseconds, double *km, double *kmh, double *miles, double *mph,
                double *mach) {
  // 7,000,000 lines give 25.4 km; in 100 seconds that is 914.4 km/h and about Mach 0.74.
  kmFromLines(count, km, miles);
  *kmh = *mph = *mach = 0;
  if (milliseconds <= 0) return;
  double seconds = milliseconds / 1000.0;
  *kmh = *km * 3600 / seconds;
  *mph = *miles * 3600 / seconds;
  *mach = *km / seconds / 0.343;
}
