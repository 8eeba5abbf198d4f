// What lies under the mouse: a text row, a character, a word or a whole line, marked until
// timer 9 ends the mark.
#include <cstring>

#include "settings/code_pages.h"
#include "log/message_log.h"
#include "store/text_block.h"
#include "core/strings.h"
#include "interact/selection.h"
#include "view/view.h"

namespace {

bool isBlankOrTab(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// Each level asks for more: 0 is content with an existing line, 1 also needs a column inside its
// text, 3 needs a character that is neither blank nor tab. Other levels, such as 2, also accept a
// blank with text somewhere on both sides of it.
bool View::wordAtMouse(int level) {
  int x = mouseX, y = mouseY;
  if (x < 0 || y < 0 || x > innerW || !cellWidth || !cellHeight) return false;
  int line = (y - textTop) / cellHeight + state.topLine;
  int column = (x - textLeft) / cellWidth + state.hOffset;
  if (line >= lineCount(0)) return false;
  if (level == 0) return true;
  int length = expandSelectLine(this, line);
  if (column < 0 || column >= length) return false;
  if (level == 1) return true;
  const char *text = selectLine;
  if (!isBlankOrTab(text[column])) return true;
  if (level == 3) return false;
  bool before = false, after = false;
  for (int i = 0; i < column; i++) before |= !isBlankOrTab(text[i]);
  for (int i = column + 1; i < length; i++) after |= !isBlankOrTab(text[i]);
  return before && after;
}

// Answers 0 when text was marked, 1 when nothing lies at the mouse and the earlier mark stays
// untouched, and 2 when the text found is blank, which leaves both columns at -1.
int View::selectAtMouse(bool wholeLine, bool raw) {
  if (!cellWidth || !cellHeight || mouseX < 0 || mouseY < 0) return 1;
  int row = (mouseY - textTop) / cellHeight;
  if (!isBelowHeaderRows(row)) return 1;
  int line = state.topLine + row;
  if (line >= lineCount(0)) return 1;
  const char *text = selectLine;
  int length;
  if (raw) {
    strcopy(selectLine, lineText(line, 0), kComposeLineSize);
    length = (int)strlen(text);
    if (gVerbose.trace) logMessage("use raw line: \"%.50s\"", text);
  } else {
    length = expandSelectLine(this, line);
  }
  int first, last;
  if (wholeLine) {
    first = 0;
    last = length - 1;
    while (first < length && isBlankOrTab(text[first])) first++;
    while (last > first && isBlankOrTab(text[last])) last--;
  } else {
    int column = (mouseX - textLeft) / cellWidth + state.hOffset;
    if (column < 0 || column >= length) return 1;
    // The character under the mouse is taken untested, so the mark starts one column wide and
    // grows while its neighbours are word characters.
    first = last = column;
    while (first > 0 && isSelectWordChar((unsigned char)text[first - 1])) first--;
    while (last + 1 < length && isSelectWordChar((unsigned char)text[last + 1])) last++;
  }
  WordSelection &mark = wordSelection;
  mark.line = line;
  int n = last - first + 1;
  // Only the copied text is cut to the buffer; endColumn still gets the full width. A whole line
  // of four blanks ends with first 4 and last 3, so n is 0 and the answer 2.
  if (n > kBookmarkTextSize - 1) n = kBookmarkTextSize - 1;
  if (n < 0) n = 0;
  memcpy(mark.text, text + first, n);
  mark.text[n] = 0;
  if (isBlankText(mark.text)) {
    mark.startColumn = mark.endColumn = -1;
    return 2;
  }
  mark.startColumn = first;
  mark.endColumn = last;
  return 0;
}
