// The scroll bar at the right edge of a view: a half-transparent track of sheet pieces and a
// thumb at the top line's place in the text. The bar's and the thumb's rectangles stay in
// the view for the mouse handling.
#include "settings/config_keywords.h"
#include "settings/config_table.h"
#include "view/paint_layers.h"
#include "view/pixel_image.h"
#include "view/view.h"

namespace {

const int kBarInset = 34;
const int kBarWidth = 26;
// The part of the bar that isOnScrollBar accepts, five pixels narrower than the drawn pieces.
const int kStripWidth = 21;

void blitTrack(HDC dc, int x, int y, int height, int sourceY) {
  gSpriteSheet.blit(dc, x, y, kBarWidth, height, 27, sourceY, -1, -1, 128);
}

}  // namespace

// Lays out both rectangles from the current client size, so the two hit tests below answer for the
// last drawing.
int View::drawScrollBar(HDC dc, int bottom) {
  if (cellHeight <= 0 || !isBookmarkColumnAllowed()) return 0;
  bool assist = configGetBool(kSettingAssist);
  int off = ((gBlockRadar ? 1 : 0) + (assist ? headerRowCount() : 0)) * cellHeight;
  bottom -= 3 * cellHeight;
  RECT client = {0, 0, innerW, innerH};
  if (hwnd) GetClientRect(hwnd, &client);
  int x = client.right - kBarInset;
  scrollRect.left = x;
  scrollRect.right = client.right - 8;
  scrollRect.top = off + 37;
  scrollRect.bottom = bottom - 26;
  blitTrack(dc, x, off + 25, 20, 266);
  int y = off + 45;
  // A full piece is drawn only if it ends above bottom - 28. With off 0 and bottom 400 the pieces
  // start at 45, 135 and 225, and a last one of 57 pixels fills the gap from 315 to 372.
  for (; y < bottom - 118; y += 90) blitTrack(dc, x, y, 90, 286);
  if (bottom - 28 - y > 0) blitTrack(dc, x, y, bottom - 28 - y, 286);
  blitTrack(dc, x, bottom - 28, 20, 513);
  int64_t track = scrollRect.bottom - scrollRect.top - 15;
  int64_t lines = textSet ? lineCount(2) : 0;
  int64_t total = lines - (rows - 10);
  // Also keeps the division below from meeting zero when the text is shorter than the view.
  if (total <= 0) total = 1;
  int64_t position = state.topLine < total ? state.topLine : total;
  int thumbY = scrollRect.top + (int)(position * track / total);
  gSpriteSheet.blit(dc, x, thumbY, kBarWidth, 20, 27, scrollDrag ? 420 : 390, -1, -1, 0);
  thumbRect.set(x, thumbY, kBarWidth, 20);
  return 0;
}

bool View::isOnScrollBar(int x, int y) {
  return isBookmarkColumnAllowed() && scrollRect.shown() && x >= scrollRect.left && x < scrollRect.left + kStripWidth &&
         y >= scrollRect.top && y < scrollRect.bottom;
}

// Answers 1 above the thumb, 2 on it and 3 below it; 5 to 8 tell why the point misses the bar.
// Only x is tested against the bar's edges.
int View::scrollBarZone(int x, int y) {
  if (!isBookmarkColumnAllowed()) return 5;
  if (!scrollRect.shown()) return 6;
  if (x < scrollRect.left) return 7;
  if (x >= scrollRect.right) return 8;
  if (!thumbRect.shown() || y < thumbRect.top) return 1;
  return y < thumbRect.bottom ? 2 : 3;
}

void paintScrollBar(View *view, const PaintFrame &frame) { view->drawScrollBar(frame.dc, frame.height); }
