// View operations of other layers that stand here in their least form until their own files
// arrive: the editor that never edits, and whether the view shows the built-in intro text.
#include <cstring>

#include "store/text_set.h"
#include "store/busy_mode.h"
#include "view/view.h"

int View::endEditing(int) { return 0; }

bool View::isIntroText(TextBlock **outBlock) {
  if (gBusyKind.load(std::memory_order_relaxed) || !textSet || textSet->blockCount != 2) return false;
  TextBlock *second = textSet->blockAt(1);
  if (second->name() && !strcmp(second->name(), "// intro")) return true;
  if (outBlock) *outBlock = second;
  return false;
}
