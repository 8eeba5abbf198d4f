/*
 * Keeps a one-line progress display on standard error: a verb column, an optional percentage, an
 * object name and an info text. set and progress store the texts and call update, which leaves at
 * least 500 ms between draws; draw itself ignores that interval. The drawn width is remembered so
 * that the old line can be blanked out before a shorter one or before other output.
 */
#include "core/status_line.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/console.h"
#include "core/init_order.h"
#include "core/numbers.h"
#include "core/options.h"
#include "core/output_buffer.h"
#include "core/strings.h"

StatusLine gStatusLine PXK_LIB_GLOBAL;

static const int kRedrawInterval = 500;
static const int kMaxErasable = 396;

// Because the tick starts at construction, update draws nothing during the first half second.
StatusLine::StatusLine()
    : totalWidth(0), objectWidth(0), infoWidth(0), drawn(0), lastDrawTick(getTickCount64()), fit(1),
      borrowWidth(0), spinCounter(0), verb(), object(), info(), printfBuffer(), percent() {
  setWidth(80);
}

void StatusLine::setWidth(int width) {
  totalWidth = width - 3;
  objectWidth = width - 23;
}

void StatusLine::setInfoWidth(int width) {
  infoWidth = width;
  // With total width 77 an info of 30 leaves the object 77 - 30 - 10 = 37 columns; from an info of
  // 37 on, the object width stays as it was.
  if (width + 40 < totalWidth) objectWidth = totalWidth - width - 10;
}

void StatusLine::fitInfo() {
  int length = static_cast<int>(strlen(info));
  // The column only widens here, so the object column does not jump back and forth as the info
  // changes length.
  if (length > infoWidth) setInfoWidth(length);
}

// Flag 1 drops the percentage, 2 keeps the old info when newInfo is null, 4 stores without drawing
// and 16 restarts the redraw interval. The info "00" shows as "... " in place of the percentage.
void StatusLine::set(const char *newVerb, const char *newObject, const char *newInfo, int flags) {
  strcopy(verb, newVerb ? newVerb : "", kTextSize);
  strcopy(object, newObject ? newObject : "", kTextSize);
  if (flags & 1) percent[0] = 0;
  if (newInfo && strcmp(newInfo, "00") == 0) {
    strcopy(percent, "... ", sizeof percent);
    info[0] = 0;
  } else if (newInfo) {
    strcopy(info, newInfo, kTextSize);
  } else if (!(flags & 2)) {
    info[0] = 0;
  }
  fitInfo();
  if (flags & 16) lastDrawTick = getTickCount64();
  if (!(flags & 4)) update();
}

void StatusLine::setWithProgress(const char *newVerb, const char *newObject, int64_t maximum, int64_t current,
                                 const char *unit) {
  strcopy(verb, newVerb ? newVerb : "", kTextSize);
  strcopy(object, newObject ? newObject : "", kTextSize);
  info[0] = 0;
  progress(maximum, current, unit);
}

void StatusLine::progress(int64_t maximum, int64_t current, const char *) {
  if (maximum <= 0) maximum = 1;
  // Whole percent, rounded down: 5 of 100 gives "05% ", 1 of 300 gives 0 and shows "... ", and
  // anything above 100 is capped.
  int64_t percentDone = current * 100 / maximum;
  if (percentDone > 100) {
    strcopy(percent, "100% ", sizeof percent);
  } else if (percentDone >= 1) {
    snprintf(percent, sizeof percent, "%02d%% ", static_cast<int>(percentDone));
  } else {
    strcopy(percent, "... ", sizeof percent);
    if (gOptions.debug)
      ::printf("[progress: cur=%lld max=%lld perc=%lld]\n", static_cast<long long>(current),
               static_cast<long long>(maximum), static_cast<long long>(percentDone));
  }
  update();
}

// The line is drawn on standard error and only on a console: a redirected run pays nothing.
bool StatusLine::suppressed() const { return !gStatusConsole || gOptions.quiet || gOptions.noProgress; }

void StatusLine::update() {
  if (suppressed() || getTickCount64() - lastDrawTick < kRedrawInterval) return;
  draw();
}

void StatusLine::drawNow() { draw(); }

void StatusLine::setAndDraw(const char *newVerb, const char *newObject, const char *newInfo, int flags) {
  set(newVerb, newObject, newInfo, flags | 4);
  draw();
}

// Text on the line in a role colour, or in the console's own colours for -1.
static void drawText(int color, const char *format, ...) __attribute__((format(gnu_printf, 2, 3)));
static void drawText(int color, const char *format, ...) {
  setTextColor(color);
  va_list args;
  va_start(args, format);
  vfprintf(stderr, format, args);
  va_end(args);
}

// Prints the verb column and answers its width on screen.
int StatusLine::drawVerb() {
  if (!verb[0]) return 0;
  int width = static_cast<int>(strnlen(verb, 5));
  while (width > 3 && verb[width - 1] == ' ') width--;
  if (width < 3) width = 3;
  if (percent[0]) {
    drawText(gColorHead, "%-*.*s %s", width, width, verb, percent);
    return width + 1 + static_cast<int>(strlen(percent));
  }
  drawText(gColorHead, "%-*.*s ", width, width, verb);
  drawText(gColorTime, "%c", (spinCounter & 1) ? '.' : ' ');
  drawText(-1, " ");
  return width + 3;
}

void StatusLine::draw() {
  if (suppressed()) return;
  if (!object[0]) {
    erase();
    return;
  }
  // Without a percentage the verb is followed by 3 characters instead of the 5 that one like "05%
  // " takes, and the object gets the 2 columns left.
  int width = objectWidth + (percent[0] ? 0 : 2);
  int objectLength = static_cast<int>(strlen(object));
  // After splitEvenly has cleared fit, an object too long for its column drops the info and takes
  // over borrowWidth.
  bool showInfo = objectLength <= width || fit;
  if (!showInfo) width += borrowWidth;
  if (width < 3) width = 3;
  spinCounter++;
  int length = drawVerb();
  if (objectLength > width)
    drawText(-1, "...%s ", object + objectLength - (width - 3));
  else
    drawText(-1, "%-*s ", width, object);
  length += width + 1;
  if (showInfo && info[0]) {
    drawText(gColorTime, "%s", info);
    setTextColor(-1);
    length += static_cast<int>(strlen(info));
  }
  // Blanks cover what a longer earlier line left behind; the CR lets the next draw start over it.
  if (drawn > length) fprintf(stderr, "%*s", drawn - length, "");
  fputc('\r', stderr);
  drawn = length;
  lastDrawTick = getTickCount64();
}

void StatusLine::finish(int flags) {
  if (!suppressed()) {
    if (flags & 2) {
      erase();
      fprintf(stderr, "%s\n", object);
    } else {
      if (flags & 4) strcopy(percent, " ", sizeof percent);
      draw();
      fputc('\n', stderr);
    }
  }
  // The finished line stays on screen, so a later erase must not count it as present.
  drawn = 0;
}

void StatusLine::printf(const char *format, ...) {
  va_list args;
  va_start(args, format);
  // Formatting comes before clear, which empties the line's texts: an argument pointing into one
  // of them would be lost.
  vsnprintf(printfBuffer, sizeof printfBuffer, format, args);
  va_end(args);
  clear();
  writeStdout(printfBuffer, strlen(printfBuffer));
}

void StatusLine::setInfo(const char *format, ...) {
  va_list args;
  va_start(args, format);
  vsnprintf(info, sizeof info, format, args);
  va_end(args);
  fitInfo();
}

void StatusLine::clear() {
  erase();
  verb[0] = object[0] = info[0] = percent[0] = 0;
}

void StatusLine::erase() {
  if (drawn <= 0 || drawn >= kMaxErasable) return;
  fprintf(stderr, "%*s\r", drawn, "");
  drawn = 0;
}

void StatusLine::splitEvenly() {
  // A total of 77 gives 33 columns to the info and 34 to the object.
  infoWidth = borrowWidth = (totalWidth - 10) / 2;
  objectWidth = totalWidth - infoWidth - 10;
  fit = 0;
}
