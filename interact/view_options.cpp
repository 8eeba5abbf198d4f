// A view's options changed: the other views repaint with them.
#include "view/master_frame.h"
#include "view/view.h"

void View::notifyOptionsChanged() {
  for (int i = 1; i <= gViewCount && gViewTable[i]; i++)
    if (gViewTable[i] != this) gViewTable[i]->notify(3, 0);
}
