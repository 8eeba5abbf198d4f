// The message log drawn over the lower right of a view: the newest line just above the mask
// lines, older ones stacked upward, each fading to white over the 6 s after its stamp. The
// overlay keeps no state of its own; every paint draws it afresh from the log.
#include "view/message_overlay.h"

#include <windows.h>

#include <cstring>

#include "settings/fonts.h"
#include "log/message_log.h"
#include "core/numbers.h"
#include "view/paint_layers.h"
#include "view/pixel_image.h"
#include "view/view.h"
#include "view/view_state.h"

uint8_t gOverlayPin;
uint8_t gOverlayWide;

namespace {

const uint32_t kPlainLine = 0x909090;
const int kPrefixLength = 7;
const int kNarrowLimit = 400;
const int kFadeSeconds = 6;
const int kLinesRight = 50;

struct LineColour {
  const char *prefix;
  uint32_t colour;
};

const LineColour kLineColours[] = {
    {"[error]", 0x0000FF}, {"[note] ", 0x4080FF}, {"[blue] ", 0xFF0000}, {"[info] ", kPlainLine}};

// The colour of a log line by its first seven characters; a known prefix is not drawn.
uint32_t lineColour(const char **text) {
  for (const LineColour &entry : kLineColours)
    if (strncmp(*text, entry.prefix, kPrefixLength) == 0) {
      *text += kPrefixLength;
      return entry.colour;
    }
  return kPlainLine;
}

// How far line i has faded, 0 to 99; 100 for a line no longer drawn.
int fadeOf(int i, int64_t now) {
  if (gOverlayPin) return 0;
  int64_t fade = (now - gMessageLog.stamps[i]) / 1000 * 100 / kFadeSeconds;
  if (fade >= 100) return 100;
  return fade < 0 ? 0 : (int)fade;
}

void paintLogButton(View *view, const PaintFrame &frame, int baseY) {
  int sourceX = gMessageHistoryText ? 464 : gOverlayPin ? 444 : 424;
  int x = frame.width - 46;
  gSpriteSheet.blit(frame.dc, x, baseY, 17, 17, sourceX, 444, -1, -1, 0);
  view->logButtonRect.set(x, baseY, 17, 17);
}

// One line right-aligned at the right edge, at most 400 pixels of it unless wide; a line
// that cannot be measured is drawn right-aligned over the whole overlay width. A whole line is
// not clipped: a font drawn with a forced width can come out a few pixels wider than measured.
void drawLogLine(HDC dc, const char *text, int left0, int right, int top, int step) {
  int length = (int)strlen(text);
  SIZE size;
  RECT box = {left0, top, right, top + 2 * step};
  UINT format = DT_SINGLELINE | DT_NOPREFIX;
  if (GetTextExtentPoint32A(dc, text, length, &size)) {
    int width = size.cx;
    if (!gOverlayWide && width > kNarrowLimit) width = kNarrowLimit;
    box.left = width < right ? right - width : 10;
    if (width == size.cx && width < right) format |= DT_NOCLIP;
  } else {
    format |= DT_RIGHT;
  }
  DrawTextA(dc, text, length, &box, format);
}

}  // namespace

uint32_t lightenColor(uint32_t rgb, uint32_t percent) {
  uint32_t result = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    uint32_t c = rgb >> shift & 0xFF;
    result |= (c + (255 - c) * percent / 100) << shift;
  }
  return result;
}

void paintMessageOverlay(View *view, const PaintFrame &frame) {
  HDC dc = frame.dc;
  HGDIOBJ previousFont = SelectObject(dc, gBookFont);
  // The lines end clear of the log button at their right (46 pixels in, 17 wide).
  int right = frame.width - kLinesRight;
  int left0 = gOverlayWide ? (right <= 50 ? right / 2 : 50) : (right <= 400 ? right / 2 : frame.width - 440);
  int baseY = frame.topMargin + (view->rows - 3) * view->cellHeight;
  int step = view->overlayLineHeight;
  paintLogButton(view, frame, baseY);
  SetBkMode(dc, TRANSPARENT);
  int64_t now = getTickCount64();
  bool bookmarkShown = bookmarkIndexValid();
  for (int i = 0; i < kMessageLogLines && gMessageLog.lines[i][0]; i++) {
    int fade = fadeOf(i, now);
    if (fade >= 100) continue;
    int top = baseY - i * step;
    if (top < 4 * step || (bookmarkShown && top < view->bookListBottom)) break;
    const char *text = gMessageLog.lines[i];
    SetTextColor(dc, lightenColor(lineColour(&text), fade));
    drawLogLine(dc, text, left0, right, top, step);
  }
  if (previousFont) SelectObject(dc, previousFont);
}
