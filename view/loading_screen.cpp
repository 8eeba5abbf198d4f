// The last boxes of a view's paint: the tooltip and the position box, then, while a load
// runs, the transfer status box, the logo and the stop button. A view too narrow for the
// stop button ends its paint there and keeps what the window showed.
#include "view/loading_screen.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "settings/config_table.h"
#include "settings/fonts.h"
#include "store/load_stats.h"
#include "view/view_hooks.h"
#include "core/coi.h"
#include "core/file_set.h"
#include "core/host_callbacks.h"
#include "core/numbers.h"
#include "core/strings.h"
#include "core/transfer_stats.h"
#include "store/busy_mode.h"
#include "view/info_boxes.h"
#include "view/master_frame.h"
#include "view/paint_layers.h"
#include "view/pixel_image.h"
#include "view/status_lines.h"
#include "view/view.h"

namespace {

// Colours are Windows COLORREF values with red in the lowest byte, so any new one is written blue,
// green, red from left to right.
const uint32_t kBlack = 0x000000;
const uint32_t kTransferFill = 0xA0FFFF;
const uint32_t kStopHint = 0x777777;
// The logo and the stop button wait until a load has run longer than this, so a short load ends
// without flashing them.
const int64_t kLogoDelayMs = 500;

// A count above a million in millions ("mb"), else in "bytes".
const char *scaleBytes(int64_t *value) {
  // A value of exactly 1000000 stays in bytes. Above it the division drops the remainder, so
  // 1999999 becomes 1 mb. The value is changed in place, so scaling the same variable twice would
  // divide it twice.
  if (*value <= 1000000) return "bytes";
  *value /= 1000000;
  return "mb";
}

// Draws nothing unless a load runs and the view has a book character width. A null label from the
// statistics also means there is nothing to show.
void paintTransferBox(View *view, const PaintFrame &frame) {
  if (!gViewHooks.isLoadRunning() || view->bookCharWidth <= 0) return;
  int64_t elapsed, bytes, extra;
  const char *label = getTransferStats(&elapsed, &bytes, &extra);
  if (!label) return;
  char text[kTransferTextSize];
  formatTransferText(text, label, elapsed, bytes, extra, gWaitRepaintThrottle.count);
  HDC dc = frame.dc;
  HGDIOBJ previousFont = SelectObject(dc, gBookFont);
  SIZE size = textSize(dc, text, (int)strlen(text));
  // The box is at least 360 by 40 pixels and otherwise five measured text heights high. Its middle
  // lies 100 pixels above the bottom edge: in a frame 800 high with a box of 80, it reaches from
  // 660 to 740.
  int width = std::max((int)size.cx, 360), height = std::max(5 * (int)size.cy, 40);
  int left = frame.width / 2 - width / 2, top = frame.height - 100 - height / 2;
  drawBox(dc, left - 4, top - 3, left + width + 6, top + height + 3, kBlack, kTransferFill);
  drawBoxText(dc, text, RECT{left, top + size.cy, left + width, top + height}, kTransferFill);
  if (previousFont) SelectObject(dc, previousFont);
}

// 1 when the view is too narrow for the stop button.
int paintLoadLogo(View *view, const PaintFrame &frame) {
  // Without a busy state, after an abort, or during the first 500 ms this step has nothing to
  // draw, and 0 lets the rest of the paint go on.
  if (!gBusyKind.load(std::memory_order_relaxed) || gAbortFlag.load(std::memory_order_relaxed) ||
      getTickCount64() - gLoadStats.startTick <= kLogoDelayMs)
    return 0;
  HDC dc = frame.dc;
  int width = frame.width, left = frame.leftMargin;
  // With a bookmark column the logo keeps clear of the left margin and the scroll bar. If that
  // leaves less than 100 pixels, the full width is used instead.
  int area = view->isBookmarkColumnAllowed() ? width - kScrollBarInset - left : width;
  if (area < 100) area = width;
  // Five percent stays free on both sides, and the height follows the 1300 by 220 source picture.
  // An area of 1000 gives a margin of 50 and a logo of 900 by 152.
  int margin = area * 5 / 100, logoWidth = area - 2 * margin;
  gLogoImage.blit(dc, left + margin, 50, logoWidth, logoWidth * 220 / 1300, 0, 0, 1300, 220, 0);
  // Two thirds of the width, at most the 452 pixels of the sprite. A width of 149 gives 99 and
  // returns 1, with the logo already painted by then.
  int buttonWidth = std::min(2 * width / 3, 452);
  if (buttonWidth < 100 || width - buttonWidth < 30) return 1;
  int x = (width - buttonWidth) / 2 + left, y = frame.height - 140;
  gSpriteSheet.blit(dc, x, y, buttonWidth, 35, 284, 754, 452, 35, 0);
  // Records the same rectangle the sprite was just drawn into, so the two have to change together.
  view->stopButtonRect.set(x, y, buttonWidth, 35);
  if (!gMainFont) return 0;
  // The hint keeps the background colour the previous box left.
  HGDIOBJ previousFont = SelectObject(dc, gMainFont);
  SetTextColor(dc, kStopHint);
  // Opaque mode fills the cells behind the letters, so the hint stays readable over whatever lies
  // beneath it.
  SetBkMode(dc, OPAQUE);
  // The hint starts 45 pixels below the button's top, which is 10 below its lower edge.
  RECT hint = {x, y + 45, x + buttonWidth, y + 80};
  DrawTextA(dc, "Click button or press Escape to stop", -1, &hint, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, previousFont);
  return 0;
}

}  // namespace

void formatTransferText(char (&out)[kTransferTextSize], const char *label, int64_t elapsedMs, int64_t bytes,
                        int64_t extra, int repaintCount) {
  // The mask keeps the index within the four spinner characters for any count, so the counter may
  // run on or wrap.
  char spinner = "\\|/-"[repaintCount & 3];
  // From 0 to 499 ms the place is blank, from 500 to 999 it holds the dot. At 1700 ms the quotient
  // is 3, which is odd, so the dot shows.
  char dot = " ."[(elapsedMs / 500) & 1];
  const char *unit = scaleBytes(&bytes);
  if (!extra) {
    snprintf(out, sizeof out, "loading ...\n%c\n%s %c %lld %s", spinner, label, dot, (long long)bytes, unit);
    return;
  }
  const char *extraUnit = scaleBytes(&extra);
  snprintf(out, sizeof out, "loading ...\n%c\n%s %c %lld %s / %lld %s", spinner, label, dot, (long long)bytes, unit,
           (long long)extra, extraUnit);
}

// Later boxes paint over earlier ones where they overlap, so the order matters. The result is the
// logo step's: 1 when the view is too narrow for the stop button.
int paintLoadingBoxes(View *view, const PaintFrame &frame) {
  paintTooltipBox(view, frame);
  paintPositionBox(view, frame);
  paintTransferBox(view, frame);
  return paintLoadLogo(view, frame);
}

// Marks count cells from a column with an attribute code; cells before it that are not
// marked yet get the plain code ' '.
static void setRowAttrs(char *attrs, int from, int count, char code) {
  // The array must hold a terminated string on entry, which is why callers start it with "". The
  // range is cut at kScreenCells, and the terminator may land on that index, so the array needs
  // one element more.
  int length = static_cast<int>(strlen(attrs));
  int end = from + count < kScreenCells ? from + count : kScreenCells;
  for (int i = length; i < from && i < end; i++) attrs[i] = ' ';
  for (int i = from; i < end; i++) attrs[i] = code;
  // Marks that already reach past this range keep their old end.
  if (end > length) attrs[end] = 0;
}

static void writeRow(View *view, int row, const char *text, const char *attrs) {
  view->screen.setText(row, text, false, 0, 0);
  view->screen.setAttr(row, attrs, 0);
}

// While no line has been counted, the text leaves out both the line count and the skipped files.
static void writeCountRow(View *view, int row, unsigned long files, unsigned long lines, unsigned long megabytes,
                          int skipped, const char *skippedExts) {
  char text[kScreenRowSize];
  if (!lines)
    snprintf(text, sizeof text, "          loading %lu files, %lu mb.", files, megabytes);
  else if (skipped > 0)
    snprintf(text, sizeof text, "          loading %lu files, %lu lines, %lu mb.     %ld binary files skipped (%s).",
             files, lines, megabytes, static_cast<long>(skipped), skippedExts ? skippedExts : "");
  else
    snprintf(text, sizeof text, "          loading %lu files, %lu lines, %lu mb.", files, lines, megabytes);
  char attrs[kScreenRowSize] = "";
  setRowAttrs(attrs, 0, 120, '2');
  // In each of the three texts the first period is the one behind "mb", since only digits and
  // fixed words precede it. Five blanks follow it, so six cells on is the first digit of the
  // skipped count, where the second colour begins.
  const char *period = strchr(text, '.');
  setRowAttrs(attrs, static_cast<int>(period - text) + 6, 50, 'g');
  writeRow(view, row, text, attrs);
}

// Rewritten only when the whole number of seconds since the start changed.
static void writeSpeedRow(View *view, int row, unsigned long lines) {
  int64_t ms = getTickCount64() - gLoadStats.startTick;
  int seconds = static_cast<int>(ms / 1000);
  if (seconds == gLoadStats.shownSecond) return;
  gLoadStats.shownSecond = seconds;
  double km, kmh, miles, mph, mach;
  kmAndSpeed(lines, ms, &km, &kmh, &miles, &mph, &mach);
  char text[kScreenRowSize];
  bool inMiles = gConfigTable.getInt(kSettingShowMiles);
  double distance = inMiles ? miles : km;
  const char *unit = inMiles ? "miles" : "km";
  // From mach 1 on, the mach number replaces the speed in kmh or mph, while the distance keeps its
  // unit.
  if (mach < 1)
    snprintf(text, sizeof text, "          %.1f %s, %d seconds, %.0f %s", distance, unit, seconds, inMiles ? mph : kmh,
             inMiles ? "mph" : "kmh");
  else
    snprintf(text, sizeof text, "          %.1f %s, %d seconds, mach %.1f", distance, unit, seconds, mach);
  char attrs[kScreenRowSize] = "";
  setRowAttrs(attrs, 0, 200, 'g');
  writeRow(view, row, text, attrs);
}

// A null or empty mask and a lone "*" let everything through and so get no row, while "*.cpp"
// counts as a filter.
static bool isRealMask(const char *mask) { return mask && mask[0] && strcmp(mask, "*"); }

// The roots and filters of the file set, one row each; answers the number of rows.
static int writeFilterRows(View *view, int row) {
  // Each label is itself the format string and must hold exactly one string conversion. The labels
  // run to 24 characters including the colon, which is where the attributes below change.
  struct FilterRow {
    const char *label;
    const char *text;
    bool shown;
  } rows[] = {
      {"          root   folder: %.200s", gFileSet.masksText(1), gFileSet.rootCount() >= 2},
      {"          file   filter: %.200s", gFileSet.masksText(3), isRealMask(gFileSet.masksText(3))},
      {"          subdir filter: %.200s", gFileSet.masksText(2), isRealMask(gFileSet.masksText(2))},
  };
  char attrs[kScreenRowSize] = "";
  setRowAttrs(attrs, 0, 24, 'g');
  setRowAttrs(attrs, 24, 200, '8');
  int written = 0;
  for (const FilterRow &filter : rows) {
    if (!filter.shown) continue;
    char text[kScreenRowSize];
    snprintf(text, sizeof text, filter.label, filter.text ? filter.text : "");
    writeRow(view, row + written++, text, attrs);
  }
  return written;
}

// Measured in characters of the whole frame, less 30: a frame of 1200 pixels with cells of 8 gives
// 120. The result is at least 80, or 100 when the cell width is unknown or the frame is narrow.
static int nameWidth(View *view) {
  int frame = gMasterFrame.frameWidth();
  if (!view->cellWidth || frame <= 500) return 100;
  int width = frame / view->cellWidth - 30;
  return width < 80 ? 80 : width;
}

// One row per change of the current item's name, cycling above the bottom of the view.
static void writeNameRow(View *view, int firstRow, int cellHeight, Coi *item) {
  int width = nameWidth(view);
  const char *name = item->name();
  const char *dots = "";
  int length = static_cast<int>(strlen(name));
  // A long name keeps its tail: with width 100 and 130 characters, the first 33 are skipped and 97
  // remain beside the three dots. The start then moves on to the next backslash, if there is one,
  // so that the row begins at a whole folder name.
  if (length > width) {
    name += length - (width - 3);
    if (const char *backslash = strchr(name, '\\')) name = backslash;
    dots = "...";
  }
  char text[1000];
  snprintf(text, sizeof text, "          %s%.*s", dots, width, name);
  // During an item's first second the last path part is cut off, provided more than six characters
  // of path remain behind the ten blanks. Items opened quickly from one folder thus give the same
  // text, and the comparison below writes no new row for them.
  if (item->msSinceOpen() < 1000) {
    char *cut = strrchr(text, '/');
    if (!cut) cut = strrchr(text, '\\');
    if (cut && cut - text > 16) *cut = 0;
  }
  if (!strcmp(text, gLoadStats.lastNameRow)) return;
  strcopy(gLoadStats.lastNameRow, text, sizeof gLoadStats.lastNameRow);
  // Rows start over before they reach the stop button's zone. With cells of 16, an inner height of
  // 800 and first row 10, the limit is 596 pixels, so rows 10 to 36 are used in turn.
  if ((firstRow + gLoadStats.rowCounter + 1) * cellHeight >= view->innerH - 140 - 4 * cellHeight)
    gLoadStats.rowCounter = 0;
  char attrs[kScreenRowSize] = "";
  setRowAttrs(attrs, 0, 790, 'g');
  writeRow(view, firstRow + gLoadStats.rowCounter++, text, attrs);
}

static void writeProgressRows(View *view, Coi *item, unsigned long files, unsigned long lines, unsigned long megabytes,
                              int skipped, const char *skippedExts) {
  int width = view->textAreaWidth();
  if (width < 100) width = view->winW;
  int cellHeight = view->cellHeight ? view->cellHeight : 9;
  // Repeats the logo's size formula from paintLoadLogo and adds 80 pixels, which is 30 below the
  // logo as that starts at 50. A width of 1000 with cells of 16 gives (152 + 80) / 16, row 14.
  int r0 = ((width - 2 * (width * 5 / 100)) * 220 / 1300 + 80) / cellHeight;
  writeCountRow(view, r0, files, lines, megabytes, skipped, skippedExts);
  // r is the row before the filters, left free as a gap. With the counts in row 14 and speed
  // shown, r is 17, two filters take 18 and 19, and the names start at 21.
  int r = r0 + 1;
  if (gConfigTable.getInt(kSettingShowSpeed)) {
    writeSpeedRow(view, r0 + 2, lines);
    r = r0 + 3;
  }
  int n = writeFilterRows(view, r + 1);
  if (item) writeNameRow(view, r + 1 + n + (n ? 1 : 0), cellHeight, item);
  if (!gViewHooks.isLoadRunning()) view->repaint(0);
}

void showLoadProgress(Coi *item, unsigned long files, unsigned long lines, unsigned long megabytes, int skipped,
                      const char *skippedExts) {
  View *view = gBusyView.load(std::memory_order_relaxed);
  if (!view) view = firstView();
  // The throttle is asked last, so a call that finds no view does not reach it.
  if (view && gProgressRowThrottle.due()) writeProgressRows(view, item, files, lines, megabytes, skipped, skippedExts);
}
