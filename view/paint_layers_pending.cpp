// Stand-ins for the paint layers of the button, overlay and pop-up modules: each module
// replaces its own here.
#include "view/paint_layers.h"

View *gFindDialogView;

void paintHeaderIcons(View *, const PaintFrame &) {}
void paintScrollBar(View *, const PaintFrame &) {}
void paintTitleButtons(View *, const PaintFrame &) {}
void paintButtonBars(View *, const PaintFrame &) {}
void paintFileChangePanel(View *, const PaintFrame &) {}
void paintPopups(View *, const PaintFrame &) {}
