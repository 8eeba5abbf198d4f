// The file under the mouse: its name becomes the view's current file and its title, and the
// mouse's line and column are kept for the position display. Also whether the view's files
// can be reloaded.
#include <windows.h>

#include <cstring>

#include "store/text_block.h"
#include "store/text_set.h"
#include "core/strings.h"
#include "interact/message_handler.h"
#include "store/busy_mode.h"
#include "view/view.h"

// The answer is a set of bits: 1 when the line or column changed, 2 when the current file name
// changed, 3 for both. 0 means no change or no file line under the mouse.
int View::fileAtMouse(int x, int y, TextBlock **outBlock) {
  if (gBusyKind.load(std::memory_order_relaxed)) return 0;
  int row = cellHeight ? (y - textTop) / cellHeight : 0;
  int column = cellWidth ? (x - textLeft) / cellWidth : 0;
  if (row < 0 || row >= kWrittenRows || column < 0 || column >= kScreenCells) return 0;
  int line = state.topLine + row;
  if (line < 0 || line >= lineCount(0)) return 0;
  const char *text = lineText(line, 0);
  TextBlock *block = blockOfDisplayLine(line, text, nullptr);
  if (!block) return 0;
  int inFile = filterMode ? block->globalLineOf(text) - block->firstLine : line - block->firstLine;
  if (inFile < 0 || inFile >= block->lineCount) return 0;
  int result = 0;
  const char *name = block->name();
  // Holding SHIFT freezes the current file name and leaves outBlock unset, while the position
  // below is still followed.
  if (!gShiftDown && name && strlen(name) < kFileNameSize) {
    if (outBlock) *outBlock = block;
    if (strcmp(name, currentFileName)) {
      setCurrentFileName(name);
      titleFromFile();
      result |= 2;
    }
  }
  // Columns are kept counting from 1: cell 4 with a horizontal offset of 10 becomes 15.
  int shownColumn = column + state.hOffset + 1;
  if (line == mouseLine && inFile == mouseLineInFile && shownColumn == mouseColumn) return result;
  mouseLine = line;
  mouseLineInFile = inFile;
  mouseColumn = shownColumn;
  return result | 1;
}

void View::titleFromFile() {
  if (filterMode || !currentFileName[0] || !hwnd) return;
  const char *name = currentFileName;
  for (const char *p = currentFileName; *p; p++)
    if (*p == '\\' || *p == '/') name = p + 1;
  // A name of one or two characters after the last separator leaves the title as it is.
  if (strlen(name) > 2) setTitle(true, "%.100s", name);
}

bool View::hasReloadableFiles() {
  if (!textSet || isIntroText() || !textSetPrefix()[0] || textSet->blockCount < 2) return false;
  return !textSet->blockAt(1)->interleavedColor;
}
