#pragma once
// The boxes a view's paint shows over its text: the information box, the tooltip and the
// mouse position box, drawn in the bookmark font.
#include <windows.h>

#include <cstdint>

struct View;
struct PaintFrame;

// Draws the outline and fill of a box from (left, top) to (right, bottom), both excluded.
void drawBox(HDC dc, int left, int top, int right, int bottom, uint32_t outline, uint32_t fill);
// Black text centred in the rectangle on the opaque background colour, without prefixes.
void drawBoxText(HDC dc, const char *text, RECT rect, uint32_t background);
// The size of a text's first length characters in the context's font; 0 by 0 on failure.
SIZE textSize(HDC dc, const char *text, int length);

// An expired tooltip is cleared here; one beginning with '!' is centred on its point.
void paintTooltipBox(View *view, const PaintFrame &frame);
// Sets the view's position-box-shown byte to whether the box was drawn.
void paintPositionBox(View *view, const PaintFrame &frame);
