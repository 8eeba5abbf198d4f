// Which cursor keys a view holds down, one bit per key code, and when that last changed.
#include "core/numbers.h"
#include "view/view.h"

void View::noteCursorKeyDown(int bit) {
  cursorKeyBits |= 1u << bit;
  cursorKeyTick = getTickCount64();
}

void View::noteCursorKeyUp(int bit) {
  cursorKeyBits &= ~(1u << bit);
  cursorKeyTick = getTickCount64();
}
