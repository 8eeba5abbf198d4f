// The least forms of the neighbouring operations that interact/pending_calls.h names.
#include "interact/pending_calls.h"

#include <cstdio>
#include <cstring>

#include "app/config_file.h"
#include "app/text_set.h"
#include "core/strings.h"
#include "interact/view_timers.h"
#include "view/master_frame.h"
#include "view/view.h"
#include "view/view_operations.h"

int showLineOfBlock(View *view, TextBlock *block, int n) {
  if (!block) return 9;
  // The list is left first, because the line worked out below counts in the whole text and not in
  // the filtered list.
  view->leaveFilterMode(false);
  int c = block->lineCount;
  // Line n lies n + 1 lines behind the block's first line. Past the line count it falls back to
  // the second last line: with 10 lines, n = 3 gives offset 4 and n = 12 gives 8.
  int offset = n + 1 > c ? (c < 2 ? 0 : c - 2) : n + 1;
  int line = block->firstLine + offset;
  if (line < 0 || line >= view->lineCount(0)) return 0;
  view->targetLine = line;
  int focus = view->focusRowOffset();
  view->state.topLine = line > focus ? line - focus : 0;
  view->recomposeAndRepaint(24116);
  return 0;
}

void toggleWordHighlight(View *view, const char *word) {
  StringTable *list = view->wordHighlightList();
  for (int i = 0; i < list->size(); i++) {
    const char *blank = strchr(list->items[i], ' ');
    // The word is compared with all that follows the first blank, case included, so an entry is
    // found whatever its leading keyword.
    if (!blank || strcmp(blank + 1, word)) continue;
    list->remove(i);
    return;
  }
  char entry[230];
  // The cut at 200 characters keeps keyword, blank, word and terminator within the buffer.
  snprintf(entry, sizeof entry, "any %.200s", word);
  list->insert(entry, -1);
}

void toggleHighlightAtCell(View *view, int row, int column, bool) {
  // A nonzero result means no word was selected at the cell, and then the whole highlight list is
  // emptied. Otherwise the word is in selectionText, which has to be read before the selection is
  // reset.
  if (view->selectWordAt(row, column, false)) {
    view->wordHighlightList()->clear();
  } else {
    toggleWordHighlight(view, view->state.selectionText);
    view->resetSelection(24117);
  }
  repaintAllViews(false);
}

void leaveMaximized(View *view) {
  if (!view->maximized) return;
  view->maximized = 0;
  forEachView([](View *other) { other->hiddenByMaximize = 0; });
  gMasterFrame.computeViewWidths();
  gMasterFrame.placeViews(true);
}

void raiseViews(View *) {}

void chooseBookmarkSet(View *, int) {}

void markSelectedWord(View *view) {
  if (!gConfigFile.wordShowTime) return;
  // A copy of the place, so that the mark doesn't depend on the selection staying as it is.
  // Setting the timer again under the same id restarts its time, so a newer word gets the full
  // span.
  view->wordSelection.line = view->selection.startLine;
  view->wordSelection.startColumn = view->selection.startColumn;
  view->wordSelection.endColumn = view->selection.endColumn;
  if (view->hwnd) SetTimer(view->hwnd, kTimerWordMark, gConfigFile.wordShowTime, nullptr);
}

bool setupDialogOpen() { return false; }

bool closeInfoBox(View *view) {
  if (!view->infoText[0]) return false;
  view->infoText[0] = 0;
  view->recomposeAndRepaint(24112);
  return true;
}

bool scrollBarSpan(View *, int, int, int *, int *) { return false; }

static int lengthWithoutTrailingBlanks(const char *name) {
  int n = (int)strlen(name);
  while (n > 0 && name[n - 1] == ' ') n--;
  return n;
}

bool sameFileByTail(const char *blockName, const char *name) {
  int nb = lengthWithoutTrailingBlanks(blockName), nn = lengthWithoutTrailingBlanks(name);
  const char *longer = nb > nn ? blockName : name, *shorter = nb > nn ? name : blockName;
  // For "C:\src\a.cpp" and "a.cpp" the tail starts at 7 and the character before it is a
  // backslash, so they match. "ba.cpp" fails, since a "b" stands there. Names of equal length have
  // tail 0 and skip the separator test.
  int tail = nb > nn ? nb - nn : nn - nb, n = nb > nn ? nn : nb;
  if (tail && longer[tail - 1] != '\\' && longer[tail - 1] != ':') return false;
  return _strnicmp(longer + tail, shorter, n) == 0;
}
