// A click on a line of the Filtered Result View or the file list enters the text at that
// line, in this view at the same screen row, or in a neighbouring view.
#include <cstring>

#include "log/message_log.h"
#include "store/text_set.h"
#include "core/numbers.h"
#include "view/master_frame.h"
#include "view/view.h"

namespace {

const int kRowLimit = 600;

// The text-store line of a list entry; in the file list of a store whose names stand on the
// prefix line the entry points at the name behind the prefix. -1 when none holds it.
int globalLineOfEntry(View *view, int line) {
  const char *text = view->lineText(line, 0);
  if (view->prefixOnNameLine && !view->state.findMask()[0]) text -= strlen(view->textSetPrefix());
  int64_t start = gVerbose.trace ? getTickCount64() : 0;
  TextBlock *block = view->textSet->blockOfPointer(text, nullptr);
  int global = block ? block->globalLineOf(text) : -1;
  if (gVerbose.trace) logMessage("%ld msec", (long)(getTickCount64() - start));
  return global;
}

// 0 when the cell holds a character of the row's text that is no blank or TAB, 2 beyond
// the text, 3 on a blank or TAB.
int cellCheck(View *view, int row, int column) {
  const char *text = view->screen.textRows[row];
  if (column < 0 || column >= (int)strlen(text)) return 2;
  return text[column] == ' ' || text[column] == '\t' ? 3 : 0;
}

}  // namespace

int View::enterTextFromFilteredLine(int row, int column, bool anyCell) {
  if (!filterMode) {
    showMessageF("int. error #901");
    return 9;
  }
  if (row < 0 || row >= kRowLimit) return 1;
  if (!anyCell) {
    int rc = cellCheck(this, row, column);
    if (rc) return rc;
  }
  int line = state.topLine + row;
  if (line >= lineCount(0)) return 4;
  targetLine = line;
  int global = globalLineOfEntry(this, line);
  if (global < 0) {
    showMessageF("no selectable line.");
    return 5;
  }
  leaveFilterMode(false);
  if (global >= lineCount(0)) {
    showMessageF("invalid line.");
    return 5;
  }
  state.topLine = global > row ? global - row : 0;
  targetLine = global;
  recomposeAndRepaint(24121);
  return 0;
}

void View::enterTextInOtherView(int row, int column, int button, bool anyCell) {
  if (!filterMode) {
    showMessageF("int. error #903");
    return;
  }
  View *right = rightView();
  bool toRight = button != 'm' && (viewIndex % 3 == 0 || (viewIndex % 3 == 1 && right));
  View *left = button == 'm' ? leftOrLastView() : leftView();
  if (button == 'm' && !left) return;
  if (row < 0 || row >= kRowLimit) return;
  int line = state.topLine + row;
  int global = -1;
  if ((anyCell || !cellCheck(this, row, column)) && line < lineCount(0)) {
    global = globalLineOfEntry(this, line);
    if (global < 0) {
      showMessageF("no selectable line.");
      return;
    }
    targetLine = line;
    recomposeAndRepaint(24121);
  }
  int top = -1;
  if (global >= 0) {
    int above = gMasterFrame.stackedTiling ? 5 : row;
    top = global >= above ? global - above : global;
  }
  if (toRight)
    sendToRightView("", top, global, button, 0, 24121);
  else
    sendToLeftView("", top, global, button, 0, 24121, left);
}
