// The file a bookmark points into, for views that show a collection of files.
#include "app/text_set.h"
#include "view/view.h"

const char *View::bookmarkFileOf(const ViewState *bookmark, int *outFirstLine) {
  if (!bookmark->valid || !hasFileNames()) return nullptr;
  int line = bookmark->currentLine;
  if (line < 0 || line >= textSet->totalLines) return nullptr;
  TextBlock *block = textSet->blockOfLine(line, nullptr, nullptr, 3104);
  if (!block->name()) return nullptr;
  *outFirstLine = block->firstLine;
  return block->name();
}
