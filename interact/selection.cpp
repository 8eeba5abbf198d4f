// The mouse selection of a view: the word at a cell, a drag along one line or down whole
// lines, and what a finished selection does by the gesture that made it.
#include <cstring>

#include "settings/clipboard_holder.h"
#include "settings/code_pages.h"
#include "log/message_log.h"
#include "store/text_set.h"
#include "core/strings.h"
#include "interact/copies.h"
#include "interact/message_handler.h"
#include "interact/selection.h"
#include "view/view.h"
#include "view/view_operations.h"

namespace {

bool isWordAt(const char *text, int i) { return isSelectWordChar((unsigned char)text[i]); }

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Columns first to last of a line into a field; false when they hold no non-blank.
bool copyColumns(char *field, int size, const char *line, int first, int last) {
  // Both ends are inclusive, so columns 3 to 5 give n = 3. A range longer than the field is cut to
  // size - 1 characters, and last < first leaves an empty field and returns false. The caller must
  // keep first and last inside the line.
  int n = last - first + 1;
  if (n > size - 1) n = size - 1;
  if (n < 0) n = 0;
  memcpy(field, line + first, n);
  field[n] = 0;
  for (int i = 0; i < n; i++)
    if (!isBlank(field[i])) return true;
  return false;
}

}  // namespace

// The result lives in the view's one selectLine buffer, so each call overwrites the line expanded
// before it. Valid columns run from 0 to the returned length - 1.
int expandSelectLine(View *view, int line) {
  view->expandTabs(view->displayLineText(line, 0), view->selectLine, kComposeLineSize, 0, nullptr, 0);
  if (!strcmp(view->selectLine, " ")) view->selectLine[0] = 0;
  return (int)strlen(view->selectLine);
}

// Lines and columns are set to -1 after the memset because 0 is a valid line and column. The texts
// in state are untouched, which copyWordAt relies on.
void View::resetSelection(int) {
  memset(&selection, 0, sizeof selection);
  selection.startLine = selection.endLine = -1;
  selection.startColumn = selection.endColumn = -1;
  mouseWord[0] = 0;
}

// The cell's line expanded into the selection buffer, its column shifted: 0, 1 below the
// last line, 2 past the line's text.
static int expandLineAtCell(View *view, int row, int *column, int *outLine, int *outLength) {
  *outLine = view->state.topLine + row;
  // This exit leaves the column unshifted and the length unset, so callers use neither after a 1.
  if (*outLine < 0 || *outLine >= view->lineCount(0)) return 1;
  *column += view->state.hOffset;
  *outLength = expandSelectLine(view, *outLine);
  return *column < 0 || *column >= *outLength ? 2 : 0;
}

// Returns 0 with the word in state.selectionText, 1 when the cell has no text, 2 when the columns
// found are all blank. With lineStart the selection begins at the line's first non-blank: in "
// foo bar", a click on column 7 selects columns 2 to 8, "foo bar", instead of 6 to 8, "bar".
int View::selectWordAt(int row, int column, bool lineStart) {
  state.selectionText[0] = 0;
  int line = 0, length = 0;
  if (expandLineAtCell(this, row, &column, &line, &length)) return 1;
  const char *text = selectLine;
  Selection &s = selection;
  s.startLine = line;
  s.endLine = -1;
  s.startColumn = s.endColumn = column;
  if (lineStart) {
    int first = (int)strspn(text, " ");
    s.startColumn = first < column ? first : column;
  } else {
    while (s.startColumn > 0 && isWordAt(text, s.startColumn - 1)) s.startColumn--;
  }
  while (s.endColumn + 1 < length && isWordAt(text, s.endColumn + 1)) s.endColumn++;
  if (copyColumns(state.selectionText, kBookmarkTextSize, text, s.startColumn, s.endColumn)) return 0;
  // startLine stays set, so extendSelection can still start a column range on this line.
  s.startColumn = s.endColumn = -1;
  return 2;
}

int View::isBlankAt(int row, int column) {
  int line = 0, length = 0;
  int rc = expandLineAtCell(this, row, &column, &line, &length);
  // The helper's 1 becomes 3, because 1 means a blank standing apart from words here.
  if (rc) return rc == 1 ? 3 : 2;
  const char *text = selectLine;
  if (text[column] != ' ') return 0;
  bool wordBefore = column > 0 && isWordAt(text, column - 1);
  bool wordAfter = column + 1 < length && isWordAt(text, column + 1);
  return wordBefore || wordAfter ? 0 : 1;
}

// The line is a display line, but the column is a window column and is shifted by hOffset here.
// Leaving the start line turns the selection into whole lines; since endLine is then set, the
// column branch stays closed until a reset.
void View::extendSelection(int line, int column, int gesture, int flags) {
  if (line < 0 || line >= lineCount(0)) return;
  column += state.hOffset;
  int length = expandSelectLine(this, line);
  Selection &s = selection;
  if (s.startLine < 0) s.startLine = line;
  s.kind = gesture;
  if (line != s.startLine) {
    s.startColumn = s.endColumn = -1;
    s.endLine = line;
    if (s.endLine < s.startLine) {
      s.endLine = s.startLine;
      s.startLine = line;
    }
  } else if (s.endLine < 0 && column >= 0 && column < length) {
    const char *text = selectLine;
    // These mark which end moved, so only that end grows to a word boundary. A column inside the
    // range moves neither.
    bool left = false, right = false;
    if (s.startColumn < 0) {
      s.startColumn = s.endColumn = column;
      left = right = true;
    } else if (column < s.startColumn) {
      s.startColumn = column;
      left = true;
    } else if (column > s.endColumn) {
      s.endColumn = column;
      right = true;
    }
    // Gesture 2 keeps the exact columns.
    if (gesture != 2) {
      while (left && s.startColumn > 0 && isWordAt(text, s.startColumn) && isWordAt(text, s.startColumn - 1))
        s.startColumn--;
      while (right && s.endColumn + 1 < length && isWordAt(text, s.endColumn) && isWordAt(text, s.endColumn + 1))
        s.endColumn++;
    }
    s.nonBlankCount = s.blankCount = 0;
    for (int i = s.startColumn; i <= s.endColumn; i++) (isBlank(text[i]) ? s.blankCount : s.nonBlankCount)++;
    // An all-blank range is dropped unless SHIFT is down; the start line remains.
    if (!s.nonBlankCount && !gShiftDown) s.startColumn = s.endColumn = -1;
  }
  if (!(flags & 2)) recomposeAndRepaint(24113);
}

// A selection within one line: its text goes into the state's spot text and from there to
// the clipboard, a search, a send, a word highlight or a new bookmark.
int View::actOnPhrase(bool search, bool bookmark, int action, bool *allViews) {
  Selection &s = selection;
  if (s.startLine >= lineCount(0)) {
    resetSelection(24113);
    return 2;
  }
  int length = expandSelectLine(this, s.startLine);
  char *text = state.spotText;
  text[0] = 0;
  // The end is clamped to the line's present length. An empty line gives -1, so nothing is copied
  // and the text stays empty.
  int last = s.endColumn < length ? s.endColumn : length - 1;
  if (s.startColumn >= 0 && s.startColumn <= last && last < kComposeLineSize)
    copyColumns(text, kBookmarkTextSize, selectLine, s.startColumn, last);
  // 'x' only fills spotText; the 3 tells selectionAction to keep the selection.
  if (action == 'x') return 3;
  // A single blank does nothing. With a nonzero kind an empty text is still sent, which makes
  // sendToView clone this view's state into the target it finds.
  if (isBlankText(text)) {
    if (!strcmp(text, " ")) return 0;
    if (s.kind)
      sendToView(text, action, 0);
    else if (*text)
      setFindMask(text, false);
    return 0;
  }
  if (action == 'y') {
    gClipboardHolder.copyText(text);
    showClipboardStatus();
    sendToView(text, 'y', 0);
  } else if (action == 'w') {
    toggleHighlight(text, "any", true, true);
    *allViews = !usesOwnWordHighlights();
  } else if (search) {
    // A nonzero kind searches in another view, kind 0 in this one.
    if (s.kind)
      sendToView(text, action, 0);
    else if (oneClickSearch)
      setFindMaskInput(text, (int)strlen(text));
    else
      setFindMask(text, false);
  } else if (bookmark) {
    return storeBookmark(s.startLine, 0);
  } else {
    gClipboardHolder.copyText(text);
    showClipboardStatus();
  }
  return 0;
}

// A selection of whole lines is copied, joined into paragraphs with flag 0x20.
int View::copySelectedLines(int action, int flags) {
  bool join = flags & kJoinLines;
  int first = selection.startLine, end = selection.endLine + 1;
  if (join && selection.endColumn == 0 && end - 1 > first) end--;
  int rc = 0;
  int64_t bytes = 0;
  // The returned text belongs to this method, which frees it after the copy and the send.
  char *text = textOfLines(first, clampLineCount(end), join, &bytes, &rc);
  if (!text) {
    resetSelection(24113);
    return rc == 2 ? 5 : rc;
  }
  gClipboardHolder.copyText(text);
  if (action == 'y') sendToView(text, 'y', 0);
  free(text);
  showClipboardStatus();
  return 0;
}

int View::selectionAction(bool search, bool bookmark, int action, int flags) {
  if (selection.startLine < 0) return 1;
  bool allViews = false;
  int rc = selection.endLine < 0 ? actOnPhrase(search, bookmark, action, &allViews) : copySelectedLines(action, flags);
  // Here the selection survives for the caller; otherwise it is reset before the repaint, so the
  // view is composed without it.
  if (rc == 3 || action == 'e' || (flags & 4)) return rc;
  resetSelection(24113);
  if (allViews)
    repaintAllViews(false);
  else
    recomposeAndRepaint(24113);
  return rc;
}

int View::copyWordAt(int row, int column) {
  if (row < 0 || row >= rows || column < 0 || column >= 600) return 1;
  if (selectWordAt(row, column, false)) return 1;
  // 'e' copies the word but keeps the selection, because startSelectionTimer reads its line and
  // columns. The reset must therefore come after the timer call.
  int rc = selectionAction(false, false, 'e', 0);
  startSelectionTimer();
  resetSelection(24113);
  showBlueMessage(state.selectionText, true, false);
  return rc;
}

// Unfiltered, a line within lineCount(1) is its own raw number. In filter mode the entry's text
// pointer leads to its block, which yields the global line; -1 means no such line or block.
int View::rawLineOf(int line) {
  if (!filterMode) return line >= 0 && line < lineCount(1) ? line : -1;
  if (line < 0 || line >= filteredCount) return -1;
  const char *text = filteredLines[line];
  TextBlock *block = textSet->blockOfPointer(text, nullptr);
  return block ? block->globalLineOf(text) : -1;
}
