#pragma once
// Pieces of the sprite sheet drawn as a view's controls: the named 40 x 15 buttons, plain
// sheet regions and the sprites of the sprite table. Sheet positions of the named buttons are
// relative to the button area's origin (200, 200).
#include <windows.h>

struct ButtonRect;

const int kSheetOrigin = 200;
const int kNamedButtonWidth = 40;
const int kNamedButtonHeight = 15;

// 0 with the piece's position, or 9 for a name that is not in the table; a name without a
// pressed look gives its normal one.
int buttonBitmapPos(const char *name, bool pressed, int *outX, int *outY);
// Blits a sprite of the sprite table to (x, y), stretched to the height when that is above
// 0, and sets the rectangle to the drawn area. The drawn width, or -1 for a missing sprite.
int blitSprite(HDC dc, int x, int y, int sprite, ButtonRect *rect, int height);
