// The pop-ups of a view's paint: the load menu or the clip-URL menu under the open button,
// and the icon pop-up.
#include "app/fonts.h"
#include "view/paint_layers.h"
#include "view/view.h"

void paintPopups(View *view, const PaintFrame &frame) {
  const ButtonRect &anchor = *view->button(kButtonOpen);
  if (gMenuFont && anchor.left > 0) {
    int x = (anchor.left + anchor.right) / 2, y = anchor.bottom + 4;
    if (view->loadMenu.open) {
      view->loadMenu.layout(x, y, view->isWideLayout(), frame.dc, gMenuFont);
      view->loadMenu.paint(frame.dc, gMenuFont, false);
    }
    if (view->clipUrlMenu.open) {
      view->clipUrlMenu.layout(x, y, frame.dc, gMenuFont);
      view->clipUrlMenu.paint(frame.dc, gMenuFont);
    }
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
