// Going to a line number of the file under the mouse, and showing line n of a file, which the
// cross-view jumps use as well.
#include <windows.h>

#include <cstdlib>

#include "log/message_log.h"
#include "store/text_block.h"
#include "core/strings.h"
#include "interact/find_dialog.h"
#include "interact/small_dialogs.h"
#include "view/view.h"

namespace {

const int kGotoDialog = 630;
const int kGotoButton = 631;
const int kGotoEdit = 632;
const int kGotoCancel = 617;
const int kGotoInputSize = 500;

char gGotoInput[kGotoInputSize];

INT_PTR CALLBACK gotoLineDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    placeDialogNearView(dialog);
    return TRUE;
  }
  int command = LOWORD(wParam);
  if (message != WM_COMMAND || (command != IDCANCEL && command != kGotoCancel && command != kGotoButton)) return FALSE;
  GetDlgItemTextA(dialog, kGotoEdit, gGotoInput, 490);
  EndDialog(dialog, command);
  return TRUE;
}

}  // namespace

int View::gotoLineDialog() {
  if (filterMode) {
    showMessage("close filtered view first.", false, false);
    return 1;
  }
  int line = mouseLine;
  if (line < 0 || line >= lineCount(0)) {
    showMessage("place mouse within visible text first.", false, false);
    return 1;
  }
  gGotoInput[0] = 0;
  if (runModalDialog(this, kGotoDialog, gotoLineDlgProc) != kGotoButton) return 1;
  int64_t number = strtoll(gGotoInput, nullptr, 10);
  TextBlock *block = lineBlock(line, nullptr, nullptr, 24116);
  if (!block || block->firstLine > line || line >= block->firstLine + block->lineCount) {
    logError(0, "unable to find text location");
    return 2;
  }
  return gotoLine(block, number);
}

// Line 0 of a file is its prefix line, so line n is the block's line n + 1; beyond the end
// the second-last line is shown. A negative number is refused like a line beyond the view.
int View::gotoLine(TextBlock *block, int64_t number) {
  if (!block) return logError(0, "int. #2118191") + 9;
  if (filterMode) leaveFilterMode(false);
  if (gVerbose.trace)
    logMessage("%.80s has %lu lines", block->name() ? block->name() : "", (unsigned long)block->lineCount);
  if (number < 0) return logError(0, "line outside range: %lld", (long long)number) + 1;
  int64_t count = block->lineCount;
  int64_t line = block->firstLine + (number + 1 > count ? (count < 2 ? 0 : count - 2) : number + 1);
  if (line >= lineCount(0)) return logError(0, "line outside range: %lld", (long long)line) + 1;
  int offset = focusRowOffset();
  targetLine = line;
  state.topLine = line > offset ? (int)(line - offset) : 0;
  recomposeAndRepaint(24116);
  return 0;
}
