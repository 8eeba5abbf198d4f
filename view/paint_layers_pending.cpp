// What the painter reads of the Find dialog before the dialog itself exists.
#include "view/paint_layers.h"

View *gFindDialogView;
