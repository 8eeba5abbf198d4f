#include "view/status_lines.h"

#include <cstdio>

#include "core/numbers.h"
#include "view/view.h"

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

// The two mask lines in their least form until the status-line composer is built: each mask
// as typed, and the status message on the find line until its hold has passed.
void View::composeStatusLines() {
  if (rows < 3) return;
  char text[kScreenRowSize];
  if (statusText[0] && (!messageDeadline || getTickCount64() > messageDeadline)) {
    statusText[0] = 0;
    messageDeadline = 0;
  }
  snprintf(text, sizeof text, "find: >%.300s<  %.480s", state.findMask(), statusText);
  screen.setText(rows - 2, text, false, 23123, 0);
  screen.setAttr(rows - 2, "", 0);
  snprintf(text, sizeof text, "path: >%.300s<", state.pathMask);
  screen.setText(rows - 1, text, false, 23123, 0);
  screen.setAttr(rows - 1, "", 0);
}

int View::scrollMaskFields() { return cellWidth ? 0 : 1; }
