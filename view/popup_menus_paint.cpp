// The pop-ups of a view's paint: the load menu or the clip-URL menu under the open button,
// and the icon pop-up.
#include "settings/fonts.h"
#include "view/paint_layers.h"
#include "view/view.h"

namespace {

const int kMenuMargin = 6;

// Lays a menu out under its anchor, or above it where the view ends first, and within the
// view's width. layout(x, y) places it; box() gives its left, right and bottom edges.
template <typename Layout, typename Box>
void placeMenu(const PaintFrame &frame, const ButtonRect &anchor, int x, Layout layout, Box box) {
  int y = anchor.bottom + 4;
  layout(x, y);
  int left, right, bottom;
  box(&left, &right, &bottom);
  int shift = 0;
  if (left - 4 < kMenuMargin) shift = kMenuMargin - (left - 4);
  if (right + 4 + shift > frame.width - kMenuMargin) shift = frame.width - kMenuMargin - (right + 4);
  bool lift = bottom + 1 > frame.height - kMenuMargin && anchor.top - 4 - (bottom - y) >= kMenuMargin;
  if (shift || lift) layout(x + shift, lift ? anchor.top - 6 - (bottom - y) : y);
}

}  // namespace

// Without a drawn open button (a narrow view) the menus open from the view's top: the File
// menu reaches them too.
void paintPopups(View *view, const PaintFrame &frame) {
  ButtonRect anchor = *view->button(kButtonOpen);
  if (anchor.left <= 0) anchor.set(frame.width / 2, frame.topMargin + 30, 0, 0);
  int x = (anchor.left + anchor.right) / 2;
  if (gMenuFont && view->loadMenu.open) {
    LoadMenu &menu = view->loadMenu;
    placeMenu(
        frame, anchor, x, [&](int mx, int my) { menu.layout(mx, my, view->isWideLayout(), frame.dc, gMenuFont); },
        [&](int *left, int *right, int *bottom) {
          *left = menu.entries[0].rect.left;
          *right = menu.entries[5].rect.right;
          *bottom = menu.entries[10].rect.bottom;
        });
    menu.paint(frame.dc, gMenuFont, false);
  }
  if (gMenuFont && view->clipUrlMenu.open) {
    ClipUrlMenu &menu = view->clipUrlMenu;
    placeMenu(
        frame, anchor, x, [&](int mx, int my) { menu.layout(mx, my, frame.dc, gMenuFont); },
        [&](int *left, int *right, int *bottom) {
          *left = menu.entries[0].rect.left;
          *right = menu.entries[1].rect.right;
          *bottom = menu.entries[3].rect.bottom;
        });
    menu.paint(frame.dc, gMenuFont);
  }
  const ButtonRect &panelAnchor = *view->button(kButtonSearchSettings);
  if (gMenuFont && view->optionPanel.open && panelAnchor.left > 0) {
    int right = frame.width - 2 * frame.leftMargin - 4;
    view->optionPanel.layout((panelAnchor.left + panelAnchor.right) / 2, panelAnchor.top - 4, right,
                             view->isWideLayout(), frame.dc, gMenuFont);
    view->optionPanel.paint(frame.dc, gMenuFont);
  }
  if (view->iconPopup.kind) view->iconPopup.paint(frame.dc);
}
