// The selection kept aside while CTRL decides what a gesture was, the marked word turned into
// a selection, and the mark that shows a copied word for a moment.
#include "settings/config_file.h"
#include "interact/view_timers.h"
#include "view/view.h"

int View::saveSelection() {
  selectionBackup = selection;
  return 0;
}

int View::restoreSelection() {
  selection = selectionBackup;
  return 0;
}

int View::wordToSelection() {
  if (wordSelection.line == -1) return 9;
  resetSelection(24103);
  selection.startLine = wordSelection.line;
  selection.endLine = -1;
  selection.startColumn = wordSelection.startColumn;
  selection.endColumn = wordSelection.endColumn;
  selection.mode = 1;
  selection.kind = 0;
  selection.nonBlankCount = wordSelection.endColumn - wordSelection.startColumn + 1;
  selection.blankCount = 0;
  clearWordSelection();
  return 0;
}

int View::startSelectionTimer() {
  if (gConfigFile.wordShowTime <= 0) return 0;
  wordSelection.line = selection.startLine;
  wordSelection.startColumn = selection.startColumn;
  wordSelection.endColumn = selection.endColumn;
  if (hwnd) SetTimer(hwnd, kTimerWordMark, gConfigFile.wordShowTime, nullptr);
  return 0;
}
