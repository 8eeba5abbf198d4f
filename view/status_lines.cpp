#include "view/status_lines.h"

void kmFromLines(int64_t count, double *km, double *miles) {
  *km = count * 2.54 / 7 / 100000;
  *miles = *km / 1.609344;
}

void kmAndSpeed(int64_t count, int64_t milliseconds, double *km, double *kmh, double *miles, double *mph,
                double *mach) {
  kmFromLines(count, km, miles);
  *kmh = *mph = *mach = 0;
  if (milliseconds <= 0) return;
  double seconds = milliseconds / 1000.0;
  *kmh = *km * 3600 / seconds;
  *mph = *miles * 3600 / seconds;
  *mach = *km / seconds / 0.343;
}
