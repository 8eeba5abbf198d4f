#pragma once
// Milliseconds from the performance counter, for timing a benchmark against its baseline.
#include <windows.h>

inline double nowMs() {
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  return counter.QuadPart * 1000.0 / frequency.QuadPart;
}
