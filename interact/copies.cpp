// What the last copy to the clipboard was, shown in the view.
#include "app/clipboard_holder.h"
#include "view/view.h"

void View::showClipboardStatus() {
  showMessage(gClipboardHolder.statusText(), false, false);
  recomposeAndRepaint(24113);
}
