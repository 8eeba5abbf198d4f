/*
 * Holds the constant table of sheet rectangles with their tooltips and turns a number into a row
 * of it. Placing a sprite looks its size up once and copies it, so later hit tests work on the
 * placed copy and never go back to the table. A bad number is logged by the lookup and becomes a
 * null row, which placing turns into a zero size.
 */
#include "view/sprite_rects.h"

#include "log/message_log.h"
#include "view/view_buttons.h"

namespace {

// The position of a row is its id, so inserting or moving a row renumbers the ones behind it.
// Several rows share one rectangle and differ only in the tooltip, as rows 0 and 5 do, so equal
// coordinates are no reason to merge them. Every row here gives right and bottom as edges: row 0
// is 712 - 672 = 40 wide and 567 - 529 = 38 high.
const SpriteRect kSprites[kSpriteCount] = {
    {672, 529, 712, 567, "search now\n(SHIFT+left button)"},
    {626, 576, 674, 600, "search in left view\n(middle button)"},
    {706, 575, 754, 602, "search in right view\n(right button on a word)"},
    {556, 612, 580, 650, "search in top view\n(middle button)"},
    {585, 612, 605, 650, "search in bottom view\n(right button on a word)"},
    {672, 529, 712, 567, "go to location\n(or left click into text)"},
    {626, 576, 674, 600, "show location in left view\n(middle button into text)"},
    {706, 575, 754, 602, "show location in right view\n(right button into text)"},
    {629, 615, 659, 650, "copy to clipboard\n(CONTROL+left button)"},
    {679, 615, 704, 652, "highlight phrase\n(CONTROL twice on word)"},
    {722, 615, 753, 650, "bookmark\n(ALT+left button)"},
    {622, 670, 680, 710, "toggle filtered view\n(F4 or CONTROL+A)\nautomatic filter is off\n(right click to enable)"},
    {622, 670, 680, 710, "back to normal text\n(F4 or CONTROL+A)\nautomatic filter is off\n(right click to enable)"},
    {622, 670, 680, 710,
     "toggle filtered view\n(F4 or CONTROL+A)\nautomatic filter is active\n(right click to disable)"},
    {622, 670, 680, 710, "back to normal text\n(F4 or CONTROL+A)\nautomatic filter is active\n(right click to disable)"},
    {530, 663, 570, 703, "narrow search to current file\n(CONTROL+N)"},
    {571, 663, 615, 703, "extend search one level up\n(CONTROL+U)"},
    {499, 610, 549, 661, "global search in all files\n(CONTROL+M)"},
    {552, 708, 581, 744, "reset word highlights\n(CONTROL twice on blank space)"},
    {73, 117, 140, 152, "clone view to right\n(double right click on blank space)"},
    {46, 118, 113, 153, "clone view to left\n(middle click on blank space)"},
    {73, 117, 114, 176, "clone view to bottom\n(double right click on blank space)"},
    {77, 91, 113, 154, "clone view to top\n(middle click on blank space)"},
    {63, 653, 96, 685, "top of (previous) file\n(CONTROL+Pos1)"},
    {103, 653, 135, 685, "top of all\n(CONTROL+SHIFT+Pos1)"},
    {63, 692, 96, 723, "bottom of file, next file\n(CONTROL+End)"},
    {103, 692, 135, 723, "bottom of all\n(CONTROL+SHIFT+End)"},
    {147, 118, 172, 139, "Previous search result (SHIFT+F3)"},
    {147, 141, 172, 160, "Next search result (F3)"},
    {650, 152, 678, 184, "edit text now\n(or double click on a word)"},
    {30, 192, 51, 216, "previous screen"},
    {68, 192, 88, 216, "next screen"},
    {107, 192, 131, 216, "next result"},
    {148, 192, 172, 216, "previous result"},
    {30, 224, 51, 248, "previous screen"},
    {68, 224, 88, 248, "next screen"},
    {107, 224, 131, 248, "next result"},
    {148, 224, 172, 248, "previous result"},
    {23, 728, 42, 753, "previous screen"},
    {61, 728, 81, 753, "next screen"},
    {100, 728, 124, 753, "next result"},
    {140, 728, 165, 753, "previous result"},
    {174, 728, 227, 753, "toggle filter"},
    {238, 728, 291, 753, "toggle filter"},
    {23, 760, 42, 785, "previous screen"},
    {61, 760, 81, 785, "next screen"},
    {100, 760, 124, 785, "next result"},
    {140, 760, 165, 785, "previous result"},
    {174, 760, 227, 785, "toggle filter"},
    {238, 760, 291, 785, "toggle filter"},
    {145, 428, 182, 451, "toggle filter"},
    {145, 460, 182, 482, "toggle filter"},
    {145, 492, 182, 514, "toggle filter"},
    {145, 524, 182, 546, "toggle filter"},
    {45, 511, 750, 563, "dashboard"},
    {146, 558, 176, 583, "list of files"},
    {146, 590, 176, 615, "list of files"},
    {22, 653, 49, 685, "top of (previous) file\n(CONTROL+Pos1)"},
    {22, 692, 49, 723, "bottom of file, next file\n(CONTROL+End)"},
};

}  // namespace

// Reads nothing but the rectangle passed in. With left 10 and right 20 it accepts 11 columns.
bool SpriteRect::contains(int x, int y, const ButtonRect &rect) {
  return rect.left <= x && x <= rect.right && rect.top <= y && y <= rect.bottom;
}

// The row belongs to the constant table, so callers may keep the pointer and must not free it, but
// they have to check for null.
const SpriteRect *spriteTable(int id) {
  if (id < 0 || id >= kSpriteCount) {
    logError(0, "wrong resid %d", id);
    return nullptr;
  }
  return &kSprites[id];
}

// The id is kept even when the table has no such row, and flags start at zero on each call.
void PlacedSprite::init(int px, int py, int id) {
  const SpriteRect *sprite = spriteTable(id);
  x = px;
  y = py;
  width = sprite ? sprite->width() : 0;
  height = sprite ? sprite->height() : 0;
  spriteId = id;
  flags = 0;
}

// Both edges count as inside: a sprite 40 wide at x 100 takes 100 to 140.
bool PlacedSprite::contains(int px, int py) const {
  return x <= px && px <= x + width && y <= py && py <= y + height;
}
