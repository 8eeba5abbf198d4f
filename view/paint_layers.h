#pragma once
// The layers of a view's paint that the button, overlay and pop-up modules draw. The painter
// calls each at its place in the paint order, drawing into the back buffer.
#include <windows.h>

#include <cstdint>

struct View;

// What every layer of one paint is given.
struct PaintFrame {
  HDC dc;                 // the back buffer's context
  int32_t width, height;  // the client area
  int32_t leftMargin, topMargin;
  // Icon states of the header band and the title buttons.
  uint8_t backPossible, forwardPossible, findMaskSet;
  int32_t filterIcon;  // 50 + 1 while filtered + 2 with auto-filter
  int32_t iconHeight, iconGap;  // of the header icons in assistance mode
};

// The scroll bar lies this far left of the view's right edge.
const int kScrollBarInset = 34;

// Header icons of assistance mode, from (leftMargin, topMargin).
void paintHeaderIcons(View *view, const PaintFrame &frame);
void paintScrollBar(View *view, const PaintFrame &frame);
// The shown bookmark list; stores the column's geometry in the view.
void paintBookmarkColumn(View *view, const PaintFrame &frame);
void paintMessageOverlay(View *view, const PaintFrame &frame);
// Sets the view's title-buttons left edge.
void paintTitleButtons(View *view, const PaintFrame &frame);
void paintButtonBars(View *view, const PaintFrame &frame);
void paintFileChangePanel(View *view, const PaintFrame &frame);
void paintInfoBox(View *view, const PaintFrame &frame);
// The load and clip-URL menus, the option panel and the icon pop-up, where open.
void paintPopups(View *view, const PaintFrame &frame);
// Tooltip, position box, transfer box, load logo and stop button; 1 when the view is too
// narrow for the stop button: the paint then ends at once, leaving the window as it was.
int paintLoadingBoxes(View *view, const PaintFrame &frame);
