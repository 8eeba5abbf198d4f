// The ring of a view's earlier positions behind step back and step forward.
#include <cstring>

#include "settings/config_table.h"
#include "log/message_log.h"
#include "store/text_set.h"
#include "view/master_frame.h"
#include "view/view.h"

// The depth the slots were last cleared for. It starts at 0, so the first nonzero depth clears
// them once.
static int gAppliedHistoryDepth;

int historyDepth() { return gConfigTable.historyMaxSteps(); }

// Folds an index left from a deeper ring into the present one, 12 at depth 10 becoming 2; a depth
// below 2 gives 0 without dividing.
int historyWrap(int index, int depth) { return depth > 1 ? index % depth : 0; }

// At depth 5, index 3 gives 2 and index 0 wraps to 4.
int historyPrevious(int index, int depth) {
  if (depth < 2) return 0;
  return index > 0 ? (index - 1) % depth : depth - 1;
}

int historyNext(int index, int depth) { return depth > 1 ? (index + 1) % depth : 0; }

// Stores the position at the ring's index, moves the index on and invalidates the slot it reaches.
// That invalid slot ends a walk in either direction, so at most depth - 1 steps are kept.
void View::saveHistoryStep(const char *reason, int) {
  int depth = historyDepth();
  if (depth <= 1 || filterMode) return;
  int index = history.index = historyWrap(history.index, depth);
  stepCounter = 0;
  const ViewState &previous = history.slots[historyPrevious(index, depth)];
  // A position with the same top line as the last step would be a step without movement, so it is
  // not stored.
  if (previous.valid && previous.topLine == state.topLine) return;
  ViewState *slot = &history.slots[index];
  slot->copyFrom(state);
  slot->valid = 1;
  lastAction = 's';
  state.ignoreSearch = 0;
  // Must follow copyFrom, because it fills in the slot's own file fields.
  rememberFileLine(slot);
  if (gVerbose.trace) logMessage("undo.set %d %s", index, reason);
  history.index = historyNext(index, depth);
  history.slots[history.index].valid = 0;
}

bool View::historyBack(bool probeOnly) {
  int depth = historyDepth();
  if (depth <= 1) return false;
  int index = history.index = historyWrap(history.index, depth);
  int previous = historyPrevious(index, depth);
  if (!history.slots[previous].valid) {
    if (!probeOnly) showMessageF("no further history steps.");
    return false;
  }
  if (probeOnly) return true;
  // The present position is not stored yet; saving it first lets a step forward return here.
  if (!history.slots[index].valid) {
    saveHistoryStep("before step back", 3104);
    // The save invalidates the slot after the index, which at depth 2 is also the previous one, so
    // it is tested again.
    if (!history.slots[previous].valid) {
      logError(0, "int. #21112101");
      return false;
    }
  }
  history.index = previous;
  if (gVerbose.trace) logMessage("undo.use %d", previous);
  selectBookmark(-1, false, false);
  return true;
}

bool View::historyForward(bool probeOnly) {
  int depth = historyDepth();
  if (depth <= 1) return false;
  int next = historyNext(history.index, depth);
  if (!history.slots[next].valid) {
    if (!probeOnly) showMessageF("no further history steps.");
    return false;
  }
  if (probeOnly) return true;
  history.index = next;
  selectBookmark(-1, false, false);
  return true;
}

// The slot keeps the focus line as a block index and a line within that block, which
// survive a reload that renumbers the store.
void View::rememberFileLine(ViewState *slot) {
  slot->fileIndex = 0;
  slot->lineInFile = 0;
  slot->block = nullptr;
  int line = clampLine(state.topLine + focusRowOffset());
  state.currentLine = line;
  int index = -1;
  TextBlock *block = textSet->totalLines > 0 ? textSet->blockOfLine(line, nullptr, &index, 3104) : nullptr;
  if (!block || index < 0) return;
  slot->fileIndex = index;
  int inFile = line - block->firstLine;
  // A line past the block's own lines moves to the third from its end: with 10 lines it becomes 7.
  // Very short blocks end up at 0.
  if (inFile >= block->lineCount) inFile = block->lineCount - 3;
  slot->lineInFile = inFile < 0 ? 0 : inFile;
}

void View::restoreFileLine(ViewState *slot) {
  slot->block = nullptr;
  // After a reload with fewer files the slot may point past the last block; it is then reset and
  // marked invalid.
  if (slot->fileIndex >= textSet->blockCount) {
    slot->fileIndex = slot->currentLine = slot->topLine = 0;
    slot->valid = 0;
    return;
  }
  TextBlock *block = textSet->blockAt(slot->fileIndex);
  slot->currentLine = clampLine(block ? block->firstLine + slot->lineInFile : 0);
  // The top line is worked back from the focus line, so that line returns to the focus row even if
  // the view's height has changed.
  slot->topLine = clampLine(slot->currentLine - focusRowOffset());
  slot->currentLine = 0;
}

void applyHistoryDepth() {
  int depth = historyDepth();
  // An unchanged depth keeps the steps; a new one moves the wrap point, so the old slots no longer
  // form a sequence.
  if (depth == gAppliedHistoryDepth) return;
  gAppliedHistoryDepth = depth;
  for (int i = 1; i <= gViewCount; i++) {
    View *view = gViewTable[i];
    for (ViewState &slot : view->history.slots) memset(static_cast<void *>(&slot), 0, sizeof slot);
    view->repaint(0);
  }
}
