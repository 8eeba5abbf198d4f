// Least forms of the selection, bookmark-column, send, jump, Find-dialog, button, pop-up and
// fly-over operations that the mouse handling calls, until their own modules land: a word or
// a run of characters on one line can be selected, pages scroll, a pop-up opens as a mark,
// and everything else answers that nothing was hit or done.
#include "interact/mouse_partners.h"

#include <cstring>

#include "app/code_pages.h"
#include "core/strings.h"
#include "view/master_frame.h"
#include "view/view.h"

namespace {

// The word of selectable characters around a cell of a line; false on a blank or past the end.
bool wordAround(View *view, int line, int column, int *first, int *last) {
  // On success first and last are both inclusive; on failure they are left unset, so callers must
  // check the result. The column counts from the start of the line, with the horizontal offset
  // already added.
  if (line < 0 || line >= view->lineCount(0) || column < 0) return false;
  const char *text = view->lineText(line, 0);
  int length = (int)strlen(text);
  // The cast keeps characters above 127 from arriving as negative numbers.
  if (column >= length || !isSelectWordChar((unsigned char)text[column])) return false;
  *first = *last = column;
  while (*first > 0 && isSelectWordChar((unsigned char)text[*first - 1])) --*first;
  while (*last + 1 < length && isSelectWordChar((unsigned char)text[*last + 1])) ++*last;
  return true;
}

// The size includes the terminator: first 3 and last 5 are three characters and give 4. Longer
// words are cut to kBookmarkTextSize.
void copyWord(View *view, int line, int first, int last) {
  int size = last - first + 2 < kBookmarkTextSize ? last - first + 2 : kBookmarkTextSize;
  strcopy(view->state.selectionText, view->lineText(line, 0) + first, size);
}

}  // namespace

// Returns 1 for a line outside the text and changes nothing then, otherwise 0. A selection is
// either a run of columns on one line, with endLine negative, or a range of whole lines, with both
// columns at -1.
int extendSelection(View *view, int line, int column, int gesture, int flags) {
  if (line < 0 || line >= view->lineCount(0)) return 1;
  Selection &s = view->selection;
  column += view->state.hOffset;
  if (s.startLine < 0) s.startLine = line;
  s.gesture = gesture;
  // Once endLine is set the selection stays a range of lines, even when the mouse comes back to
  // the first line.
  if (line != s.startLine || s.endLine >= 0) {
    s.startColumn = s.endColumn = -1;
    if (line < s.startLine) {
      s.endLine = s.endLine >= 0 ? s.endLine : s.startLine;
      s.startLine = line;
    } else if (line > s.startLine) {
      s.endLine = line;
    }
    // Not a count here: it only marks the range as holding text, without reading the lines.
    s.nonBlankCount = 1;
  } else {
    const char *text = view->lineText(line, 0);
    int length = (int)strlen(text);
    // A column past the end of the line leaves the run as it was. Within the line the run only
    // grows, to the left or to the right.
    if (column < length) {
      if (s.startColumn < 0 || column < s.startColumn) s.startColumn = column;
      if (column > s.endColumn) s.endColumn = column;
    }
    s.nonBlankCount = s.blankCount = 0;
    // Recounted from zero on each call: columns 1 to 3 of "ab cd" give two non-blanks and one
    // blank. With no column chosen yet, startColumn is -1 and the loop does not run.
    for (int c = s.startColumn; c >= 0 && c <= s.endColumn && c < length; c++)
      (text[c] == ' ' || text[c] == '\t' ? s.blankCount : s.nonBlankCount)++;
  }
  // Flag 2 leaves the redraw to the caller.
  if (!(flags & 2)) view->recomposeAndRepaint(24113);
  return 0;
}

int selectionAction(View *view, int, int, int, int) {
  view->resetSelection(24113);
  return 0;
}

// Works from the mouse position stored in the view, so that must be up to date before the call.
// Returns 1 when the cell size is still zero or no word lies there. On success the word is also
// copied to the state's selected text.
int selectAtMouse(View *view, int, int) {
  if (!view->cellWidth || !view->cellHeight) return 1;
  int line = view->state.topLine + (view->mouseY - view->textTop) / view->cellHeight;
  int column = view->state.hOffset + (view->mouseX - view->textLeft) / view->cellWidth;
  int first, last;
  if (!wordAround(view, line, column, &first, &last)) return 1;
  view->wordSelection = {line, first, last};
  copyWord(view, line, first, last);
  return 0;
}

int selectWordAt(View *view, int row, int column, int) {
  // Emptied first, so after a failure no earlier word is left in it.
  view->state.selectionText[0] = 0;
  int line = view->state.topLine + row, first, last;
  if (line >= view->lineCount(0)) return 1;
  // The answer 2 covers whatever wordAround refuses: a blank, another character that is not
  // selectable, or a column past the end of the line.
  if (!wordAround(view, line, column + view->state.hOffset, &first, &last)) return 2;
  Selection &s = view->selection;
  s.startLine = line;
  s.endLine = -1;
  s.startColumn = first;
  s.endColumn = last;
  copyWord(view, line, first, last);
  return 0;
}

void sendToView(View *, const char *, int) {}

int followHelpLink(View *, int, int, int, int *outLinkChar, int) {
  // The output is set even though no link is found, so a caller can read it without initialising
  // it.
  if (outLinkChar) *outLinkChar = 0;
  return 2;
}

bool scrollToBarPosition(View *, int, int) { return false; }

void pageUp(View *view, int rows) {
  int top = view->state.topLine - rows;
  view->state.topLine = top > 0 ? top : 0;
}

void pageDown(View *view, int rows) {
  int bottom = view->lineCount(0) + view->headerRowCount();
  int &top = view->state.topLine;
  // With 102 rows in all and pages of 30, the top line goes 0, 30, 60 and then 72, where the last
  // page is exactly full. A text shorter than one page does not move.
  if (top + 2 * rows < bottom)
    top += rows;
  else if (bottom >= rows)
    top = bottom - rows;
}

bool onBookmarkClick(View *, int, int, int, int, int *outIndex) {
  // An index of -1 tells the caller that no entry was hit.
  if (outIndex) *outIndex = -1;
  return false;
}

bool bookmarkTargetView(View *, int, int) { return false; }
bool isBookmarkDragged(const View *) { return false; }
bool isBorderDragged(const View *) { return false; }
bool dragBookmark(View *, int, int) { return false; }
bool dragBookmarkBorder(View *, int, int) { return false; }
void endBookmarkDrag(View *) {}
bool endBorderDrag(View *) { return true; }
// The outputs are not written, so they may be read only after a true result.
bool bookmarkDragToView(const View *, int *, int *) { return false; }
void clearBookmarkDragToView(View *) {}
bool isOnBookmarkBorder(View *, int, int) { return false; }
bool bookmarkSetButtonAt(View *, int, int) { return false; }
int enterTextFromFilteredLine(View *, int, int, int) { return 5; }
void enterTextInOtherView(View *, int, int, int, int) {}
void setLocked(View *, int) {}

void findDialogFollow(View *) {}
bool restoreMinimizedViews(View *) { return false; }

// Centres the dialog in the frame's area: a width of 300 in an area that starts at 100 and is 800
// wide gives x = 350. It stays put if its rectangle cannot be read or if it fills the area in both
// directions.
void placeDialogNearView(HWND dialog) {
  RECT rect;
  if (!GetWindowRect(dialog, &rect)) return;
  int w = rect.right - rect.left, h = rect.bottom - rect.top;
  const MasterFrame &frame = gMasterFrame;
  if (w >= frame.areaWidth && h >= frame.areaHeight) return;
  // SWP_NOSIZE makes the two zero sizes ignored; the other flags keep the stacking order and leave
  // the focus where it is.
  SetWindowPos(dialog, nullptr, frame.areaX + (frame.areaWidth - w) / 2, frame.areaY + (frame.areaHeight - h) / 2, 0,
               0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool runUserKey(View *, const char *) { return false; }

bool updateTooltip(View *, int, int) { return false; }
void clearTooltip(View *view) { view->tooltipText[0] = 0; }
bool onTooltipClick(View *, int, int) { return false; }
bool isOnLowerButtons(View *, int, int) { return false; }
bool isOnUpperButtons(View *, int, int) { return false; }
int onButtonClick(View *, int, int, int) { return 0; }
int onButtonRightClick(View *, int, int, int) { return 0; }
bool isOnScrollBar(View *, int, int) { return false; }
int scrollBarZone(View *, int, int) { return 5; }
int scrollBarLeft(const View *view) { return view->innerW - 34; }
bool isLoadMenuOpen(const View *) { return false; }
bool loadMenuHitTest(View *, int, int) { return false; }

// One mark shared by all views, so opening a pop-up in a second view takes it from the first. It
// is only compared, never dereferenced.
static const View *gPopupOpenedByPress;

// Records the pop-up as state only, and the position is ignored: kind is 1 for the left button and
// 2 for the right.
void openIconPopup(View *view, int, int, int, int leftButton, int flags) {
  view->iconPopup.open = 1;
  view->iconPopup.kind = leftButton ? 1 : 2;
  view->iconPopup.flags = flags;
  gPopupOpenedByPress = view;
}

int iconPopupHitTest(View *, int, int) { return 0; }
void iconPopupExecute(View *, int) {}
void iconPopupMouseMove(View *, int, int) {}
// Needs both the open pop-up and the mark for this very view; clearIconPopupJustOpened then
// removes the mark, whichever view it is called with.
bool iconPopupJustOpened(const View *view) { return view->iconPopup.open && gPopupOpenedByPress == view; }
void clearIconPopupJustOpened(View *) { gPopupOpenedByPress = nullptr; }
bool iconPopupAllowsSelecting(const View *) { return false; }
int mouseSurfOnMouse(View *, int, int, int, int) { return 0; }
void mouseSurfReset(View *) {}
bool mouseSurfMoving(const View *) { return false; }
