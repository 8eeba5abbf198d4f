#pragma once
// The length of a text in printed lines and the speed of running over it.
#include <cstdint>

// The length of count lines printed at 7 lines per inch.
void kmFromLines(int64_t count, double *km, double *miles);
// The distances, and with milliseconds above 0 the speeds and the Mach number (else 0).
void kmAndSpeed(int64_t count, int64_t milliseconds, double *km, double *kmh, double *miles, double *mph, double *mach);
