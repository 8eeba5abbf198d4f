#pragma once
// The named pictures of the sprite sheet: 59 rectangles of the 800 x 800 sheet with their
// tooltips, looked up by number, and a picture placed at a point of a view.
#include <cstdint>

struct ButtonRect;

const int kSpriteCount = 59;

struct SpriteRect {
  int32_t left, top;
  int32_t right, bottom;  // a value not beyond left (top) is the width (height) itself
  const char *tip;

  int width() const { return right > left ? right - left : right; }
  int height() const { return bottom > top ? bottom - top : bottom; }
  // Both edges belong to the rectangle.
  static bool contains(int x, int y, const ButtonRect &rect);
};

// The row of an id of 0 to 58, else null after the error "wrong resid %d".
const SpriteRect *spriteTable(int id);

// A sprite placed in a view; a missing sprite gives no size.
struct PlacedSprite {
  int32_t x, y, width, height;
  int32_t spriteId;
  int32_t flags;

  void init(int px, int py, int id);
  bool contains(int px, int py) const;
  int right() const { return x + width; }
  int bottom() const { return y + height; }
};
