/*
 * Converts 64-bit numbers to and from text and wraps the Windows clocks and sleep. The decimal and
 * hex formatters share one static buffer when the caller passes none. The padded formatter has its
 * own, so one result of each kind can be in use at once.
 */
#include "core/numbers.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

TickSource gTickSource = nullptr;

static char gNumBuffer[100];
static char gPaddedBuffer[100];

const char *formatNum64(int64_t value, int width, char *buffer, int base) {
  const char *format = base == 16 ? "%0*llX" : "%0*lld";
  if (buffer) {
    sprintf(buffer, format, width, static_cast<long long>(value));
    return buffer;
  }
  snprintf(gNumBuffer, sizeof gNumBuffer, format, width, static_cast<long long>(value));
  return gNumBuffer;
}

const char *numToDec(int64_t value, int width, char *buffer) { return formatNum64(value, width, buffer, 10); }

const char *numToHex(int64_t value, int width, char *buffer) { return formatNum64(value, width, buffer, 16); }

const char *formatNum64Padded(int64_t value, int width) {
  snprintf(gPaddedBuffer, sizeof gPaddedBuffer, "% *lld", width, static_cast<long long>(value));
  return gPaddedBuffer;
}

int64_t parseNum64(const char *text) { return strtoll(text, nullptr, 10); }

int64_t parseNum64Any(const char *text) {
  // Only a lower-case 0x at the very start selects hex. The unsigned parse lets 0xFFFFFFFFFFFFFFFF
  // come back as -1.
  if (text[0] == '0' && text[1] == 'x') return static_cast<int64_t>(strtoull(text + 2, nullptr, 16));
  return parseNum64(text);
}

int64_t currentTime64() { return _time64(nullptr); }

int64_t getTickCount64() {
  if (gTickSource) return gTickSource();
  return static_cast<int64_t>(GetTickCount64());
}

int64_t perfCounter() {
  LARGE_INTEGER value;
  QueryPerformanceCounter(&value);
  return value.QuadPart;
}

int64_t perfCounterToMs(int64_t ticks) {
  LARGE_INTEGER frequency;
  if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0) return 1;
  // Multiplied before dividing, or times under a second would become 0. At 10000000 ticks a
  // second, 25000 ticks give 2; 5000 give 0, raised to 1, so the result can serve as a divisor.
  int64_t ms = ticks * 1000 / frequency.QuadPart;
  return ms < 1 ? 1 : ms;
}

void sleepMs(int ms) { Sleep(ms); }
