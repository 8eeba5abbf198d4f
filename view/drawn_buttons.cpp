/*
 * Finds pieces of the sprite sheet and draws them as controls. drawNamedButton looks a name up
 * with buttonBitmapPos and draws through drawButton, while blitSprite takes its piece from the
 * sprite table. Both report the drawn area in a ButtonRect, which stays untouched when the piece
 * is not found.
 */
#include "view/drawn_buttons.h"

#include <cstring>

#include "log/message_log.h"
#include "view/pixel_image.h"
#include "view/sprite_rects.h"
#include "view/view.h"

namespace {

// An entry's row and column determine its place in the sheet, so moving a name changes its
// picture.
const char *const kNamedButtons[7][6] = {
    {"case", "noseq", "1click", "noops", "filter", "more"},
    {"shigh", "showtab", "showbm", "afilt", "reload", "areload"},
    {"local", "clear", "pathup", "setup", "reset", "word"},
    {"font", "ukeys", "rfocus", "assist", "help", "clip"},
    {"search", "copy", "bookmark", "open", "breload", "lreload"},
    {"zip0", "zip1", "bin0", "bin1", "sub0", "sub1"},
    {"hid0", "hid1", "", "", "", ""},
};
const int kRowY[7] = {45, 81, 118, 154, 190, 209, 227};
const int kPressedOffset = 18;
const int kPressedRows = 5;  // rows 5 and 6 have no pressed look

}  // namespace

int buttonBitmapPos(const char *name, bool pressed, int *outX, int *outY) {
  // An empty name would otherwise match the blank entries of the last row.
  if (!name[0]) return 9;
  for (int row = 0; row < 7; row++)
    for (int column = 0; column < 6; column++) {
      if (strcmp(kNamedButtons[row][column], name)) continue;
      // Pressed "copy", row 4 and column 1, lies at 103, 208; "bin0", row 5 and column 2, at 128,
      // 209 either way.
      bool withPressed = row < kPressedRows;
      *outX = withPressed ? 40 * column + 63 : 34 * column + 60;
      *outY = kRowY[row] + (withPressed && pressed ? kPressedOffset : 0);
      return 0;
    }
  // The digit selects one of three stacked pictures, so "net1" is at y 63; pressed has no effect.
  if (!strncmp(name, "net", 3) && name[3] >= '0' && name[3] <= '2' && !name[4]) {
    *outX = 307;
    *outY = 45 + kPressedOffset * (name[3] - '0');
    return 0;
  }
  return 9;
}

void View::drawButton(int sx, int sy, int w, int h, HDC dc, int x, int y) {
  gSpriteSheet.blit(dc, x, y, w, h, sx, sy, -1, -1, 0);
}

int blitSprite(HDC dc, int x, int y, int sprite, ButtonRect *rect, int height) {
  const SpriteRect *piece = spriteTable(sprite);
  if (!piece) return -1;
  int w = piece->width(), h = piece->height();
  int drawnH = height > 0 ? height : h;
  // Width follows height in whole pixels: a 30 x 20 piece at height 10 becomes 15 wide. A zero
  // height skips the division.
  int drawnW = h > 0 ? w * drawnH / h : w;
  gSpriteSheet.blit(dc, x, y, drawnW, drawnH, piece->left, piece->top, w, h, 0);
  rect->set(x, y, drawnW, drawnH);
  return drawnW;
}

void View::drawNamedButton(const char *name, bool pressed, HDC dc, int x, int y, ButtonRect *rect, int width) {
  int sx, sy;
  if (buttonBitmapPos(name, pressed, &sx, &sy)) {
    logError(0, "no button: %s", name);
    return;
  }
  // A narrower button shows the middle of its picture: width 20 starts 10 pixels further right.
  if (width < kNamedButtonWidth) sx += (kNamedButtonWidth - width) / 2;
  drawButton(kSheetOrigin + sx, kSheetOrigin + sy, width, kNamedButtonHeight, dc, x, y);
  rect->set(x, y, width, kNamedButtonHeight);
}
