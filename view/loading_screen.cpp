// The last boxes of a view's paint: the tooltip and the position box, then, while a load
// runs, the transfer status box, the logo and the stop button. A view too narrow for the
// stop button ends its paint there and keeps what the window showed.
#include "view/loading_screen.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "settings/fonts.h"
#include "store/load_stats.h"
#include "view/view_hooks.h"
#include "core/host_callbacks.h"
#include "core/numbers.h"
#include "core/transfer_stats.h"
#include "view/busy_mode.h"
#include "view/info_boxes.h"
#include "view/paint_layers.h"
#include "view/pixel_image.h"
#include "view/view.h"

namespace {

const uint32_t kBlack = 0x000000;
const uint32_t kTransferFill = 0xA0FFFF;
const uint32_t kStopHint = 0x777777;
const int64_t kLogoDelayMs = 500;

// A count above a million in millions ("mb"), else in "bytes".
const char *scaleBytes(int64_t *value) {
  if (*value <= 1000000) return "bytes";
  *value /= 1000000;
  return "mb";
}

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
  int width = std::max((int)size.cx, 360), height = std::max(5 * (int)size.cy, 40);
  int left = frame.width / 2 - width / 2, top = frame.height - 100 - height / 2;
  drawBox(dc, left - 4, top - 3, left + width + 6, top + height + 3, kBlack, kTransferFill);
  drawBoxText(dc, text, RECT{left, top + size.cy, left + width, top + height}, kTransferFill);
  if (previousFont) SelectObject(dc, previousFont);
}

// 1 when the view is too narrow for the stop button.
int paintLoadLogo(View *view, const PaintFrame &frame) {
  if (!gBusyKind.load(std::memory_order_relaxed) || gAbortFlag.load(std::memory_order_relaxed) ||
      getTickCount64() - gLoadStats.startTick <= kLogoDelayMs)
    return 0;
  HDC dc = frame.dc;
  int width = frame.width, left = frame.leftMargin;
  int area = view->isBookmarkColumnAllowed() ? width - kScrollBarInset - left : width;
  if (area < 100) area = width;
  int margin = area * 5 / 100, logoWidth = area - 2 * margin;
  gLogoImage.blit(dc, left + margin, 50, logoWidth, logoWidth * 220 / 1300, 0, 0, 1300, 220, 0);
  int buttonWidth = std::min(2 * width / 3, 452);
  if (buttonWidth < 100 || width - buttonWidth < 30) return 1;
  int x = (width - buttonWidth) / 2 + left, y = frame.height - 140;
  gSpriteSheet.blit(dc, x, y, buttonWidth, 35, 284, 754, 452, 35, 0);
  view->stopButtonRect.set(x, y, buttonWidth, 35);
  if (!gMainFont) return 0;
  // The hint keeps the background colour the previous box left.
  HGDIOBJ previousFont = SelectObject(dc, gMainFont);
  SetTextColor(dc, kStopHint);
  SetBkMode(dc, OPAQUE);
  RECT hint = {x, y + 45, x + buttonWidth, y + 80};
  DrawTextA(dc, "Click button or press Escape to stop", -1, &hint, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, previousFont);
  return 0;
}

}  // namespace

void formatTransferText(char (&out)[kTransferTextSize], const char *label, int64_t elapsedMs, int64_t bytes,
                        int64_t extra, int repaintCount) {
  char spinner = "\\|/-"[repaintCount & 3];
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

int paintLoadingBoxes(View *view, const PaintFrame &frame) {
  paintTooltipBox(view, frame);
  paintPositionBox(view, frame);
  paintTransferBox(view, frame);
  return paintLoadLogo(view, frame);
}
