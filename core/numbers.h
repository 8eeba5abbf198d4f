#pragma once
// Number formatting and parsing, calendar time and ticks.
#include <cstdint>

// Without a buffer the formatters answer a shared buffer that the next call overwrites.
const char *formatNum64(int64_t value, int width, char *buffer, int base);
const char *numToDec(int64_t value, int width = 0, char *buffer = nullptr);
const char *numToHex(int64_t value, int width = 0, char *buffer = nullptr);
const char *formatNum64Padded(int64_t value, int width);
int64_t parseNum64(const char *text);
int64_t parseNum64Any(const char *text);
int64_t currentTime64();
int64_t getTickCount64();
int64_t perfCounter();
int64_t perfCounterToMs(int64_t ticks);
void sleepMs(int ms);

// Test seam for the millisecond tick: when set, getTickCount64 answers it.
typedef int64_t (*TickSource)();
extern TickSource gTickSource;
