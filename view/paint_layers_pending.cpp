// Stand-ins for the paint layers of the overlay module: it replaces its own here.
#include "view/paint_layers.h"

View *gFindDialogView;

void paintMessageOverlay(View *, const PaintFrame &) {}
void paintInfoBox(View *, const PaintFrame &) {}
int paintLoadingBoxes(View *, const PaintFrame &) { return 0; }
