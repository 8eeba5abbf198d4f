/*
 * Copies view positions and finds the text block that holds a state's current line. A lookup goes
 * through the text set and its result is kept in block, which later calls may reuse. Both kinds of
 * copy clear that cache, so the next lookup in the copy runs anew.
 */
#include "view/view_state.h"

#include <cstring>

#include "log/message_log.h"
#include "store/text_set.h"
#include "core/strings.h"

void ViewState::copyFrom(const ViewState &source) {
  // Copying a state onto itself skips the memcpy but still drops the cache.
  if (&source != this) memcpy(static_cast<void *>(this), &source, sizeof *this);
  block = nullptr;
}

TextBlock *ViewState::textBlock(TextSet *textSet, bool useCache) {
  if (useCache && block) return block;
  int index = -1;
  TextBlock *found = textSet->blockOfLine(currentLine, nullptr, &index, 3104);
  if (index < 0) {
    logError(0, "fatal: missing text struct for line %ld", (long)currentLine);
    return nullptr;
  }
  block = found;
  return block;
}

// The current line changes, so its cached block goes too.
void ViewState::copyPosition(ViewState *destination, const ViewState *source) {
  strcopy(destination->spotText, source->spotText, kBookmarkTextSize);
  destination->tabSize = source->tabSize;
  destination->hOffset = source->hOffset;
  destination->focusMode = source->focusMode;
  destination->focusOffset = source->focusOffset;
  destination->topLine = source->topLine;
  destination->currentLine = source->currentLine;
  destination->valid = source->valid;
  destination->spotLine = source->currentLine;
  destination->block = nullptr;
}
