// Stepping from hit to hit and from file to file within the files that the path mask selects,
// and the copy that lets a line blink.
#include <cstring>

#include "settings/clipboard_holder.h"
#include "settings/config_table.h"
#include "log/message_log.h"
#include "store/text_set.h"
#include "core/numbers.h"
#include "core/strings.h"
#include "interact/view_timers.h"
#include "view/view.h"

namespace {

const int kCopyLimit = 4096;

bool assistanceOn() { return configGetBool(kSettingAssist); }

// The message for the end of a step: the longer form while assistance and a path mask are on.
void showStepEnd(View *view, const char *withinPath, const char *plain) {
  view->showMessageF("%s", assistanceOn() && view->state.pathMask[0] ? withinPath : plain);
}

}  // namespace

// Without a search word there is nothing to step to. From a filtered view the step leaves the
// filter and runs the search again; a filter other than mode 2 that has no hits stays open.
void View::findNext() {
  if (!state.findMask()[0]) {
    if (assistanceOn()) showMessageF("no next result. please type a word to search.");
    return;
  }
  if (!filterMode) {
    findNextInText(-1, false);
  } else if (filterMode == 2 || state.hitCount) {
    leaveFilterMode(false);
    runSearch(autoFilter != 0);
  }
}

void View::findPrevious() {
  if (!state.findMask()[0]) {
    if (assistanceOn()) showMessageF("no previous result. please type a word to search.");
    return;
  }
  if (filterMode) {
    if (filterMode != 2 && !state.hitCount) return;
    leaveFilterMode(false);
    // The step back starts from the end of the text. The top line has to move along with the
    // current line, because findPreviousInText first pulls the current line into the visible range
    // and would otherwise drag it back to the old position.
    state.topLine = clampLine(lineCount(0) - focusRowOffset());
    state.currentLine = clampLine(lineCount(0) - 1);
  }
  findPreviousInText();
}

void View::visibleLineRange(int *first, int *last) {
  int count = lineCount(0);
  *first = state.topLine;
  *last = state.topLine + rows;
  // The last line is held inside the text, and an empty text gives 0 rather than -1.
  if (*last > count - 1) *last = count > 0 ? count - 1 : 0;
}

// The current line, moved into the visible lines when it lies outside them.
void View::currentLineIntoView() {
  int first, last;
  visibleLineRange(&first, &last);
  if (state.currentLine < first) setCurrentHit(first);
  if (state.currentLine > last) setCurrentHit(last);
}

void View::placeHit(int line) {
  setCurrentHit(line);
  int offset = focusRowOffset();
  state.topLine = line > offset ? line - offset : 0;
  recomposeAndRepaint(24111);
}

bool View::lineMatchesFind(TextBlock *block, int index) {
  uint32_t attr;
  const char *text = block->lineWithAttr(index, &attr);
  return matchLine(text, attr, &state.findExpr, searchOptions.findMap, nullptr, nullptr, 0, nullptr);
}

// The block holding a start line and the line's index in it; 9 after the report of a fault,
// 1 when the start lies beyond the text (there is nothing further to search).
int View::locateStart(int line, const char *tag, int *outBlock, int *outIndex) {
  if (line < 0 || line >= lineCount(1)) return 1;
  bool missing = false;
  int b = textSet->blockIndexOfLine(line, &missing);
  // The sum is meant to give the code 9 that the callers test for, so it relies on logError
  // answering 0.
  if (missing) return logError(0, "%s: missing index", tag) + 9;
  TextBlock *block = textSet->blockAt(b);
  int k = line - block->firstLine;
  if (k < 0 || k >= block->lineCount) return logError(0, "%s: wrong llnum", tag) + 9;
  *outBlock = b;
  *outIndex = k;
  return 0;
}

// A negative start means the line after the current one. Scrolling counts: the current line is
// first moved into the visible lines, so the search goes on from what is on screen.
int View::findNextInText(int start, bool skipHeader) {
  if (filterMode) {
    showMessageF("close filtered view first.");
    return 5;
  }
  currentLineIntoView();
  parseMasks(0);
  buildPathMatchSet(false);
  int b = 0, k = 0;
  int rc = locateStart(start >= 0 ? start : state.currentLine + 1, "gnm", &b, &k);
  if (rc == 9) return 9;
  // Only the first block is entered in the middle, at the start line's index; the blocks after it
  // are read from their first line, or from their third with skipHeader.
  for (; rc == 0 && b >= 0; b = fsmnext(b), k = 0) {
    TextBlock *block = textSet->blockAt(b);
    if (skipHeader && k < 2) k = 2;
    for (; k < block->lineCount; k++) {
      if (!lineMatchesFind(block, k)) continue;
      int g = block->firstLine + k;
      if (g >= lineCount(1)) return logError(0, "gnm: wrong glnum") + 9;
      placeHit(g);
      return 0;
    }
  }
  showStepEnd(this, "no further hits within path selection.", "no further hits.");
  recomposeAndRepaint(24111);
  return 1;
}

void View::findPreviousInText() {
  if (filterMode) {
    showMessageF("close filtered view first.");
    return;
  }
  if (state.currentLine == 0) state.currentLine = clampLine(focusRowOffset() + state.topLine);
  currentLineIntoView();
  parseMasks(0);
  buildPathMatchSet(false);
  int b = 0, k = 0;
  int rc = locateStart(state.currentLine - 1, "gpm", &b, &k);
  if (rc == 9) return;
  for (bool first = true; rc == 0 && b >= 0; b = fsmprev(b), first = false) {
    TextBlock *block = textSet->blockAt(b);
    // The first block is read backwards from the start line, each earlier one from its last line.
    for (k = first ? k : block->lineCount - 1; k >= 0; k--) {
      if (!lineMatchesFind(block, k)) continue;
      int g = block->firstLine + k;
      if (g >= lineCount(1)) {
        logError(0, "gpm: wrong glnum");
        return;
      }
      placeHit(g);
      return;
    }
  }
  showStepEnd(this, "no previous hits within path selection.", "no previous hits.");
  recomposeAndRepaint(24111);
}

// The block index of a line inside the text store, -1 outside it.
int View::blockIndexInside(int line) {
  if (line < 0 || line >= lineCount(1)) return -1;
  bool missing = false;
  int index = textSet->blockIndexOfLine(line, &missing);
  return missing ? -1 : index;
}

void View::toFileStart() {
  buildPathMatchSet(true);
  int focus = blockIndexInside(state.topLine + focusRowOffset());
  int top = blockIndexInside(state.topLine);
  // The file at the top row is kept when the focus row lies in it too or the path mask selects it;
  // otherwise the step goes back to the previous selected file.
  if (focus != top && !fsmIndex(top)) {
    top = fsmprev(top);
    if (top < 0) {
      showStepEnd(this, "no previous file within path selection", "no previous selected file");
      return;
    }
  }
  int s = textSet->blockAt(top)->firstLine;
  if (s < lineCount(0)) state.topLine = s < 2 ? s : s - 2;
}

void View::toFileEnd() {
  buildPathMatchSet(true);
  // The row five above the bottom edge decides which file's end is wanted. It matches the place
  // where the step below leaves that end, so a repeated call finds itself past the file and can
  // move on.
  int b = state.topLine + rows - 5;
  if (b < 0 || b >= lineCount(1)) {
    showStepEnd(this, "no further file within path selection", "no further file");
    return;
  }
  int middle = blockIndexInside(state.topLine + (rows - 2) / 2);
  int bottom = blockIndexInside(b);
  if (middle != bottom && !fsmIndex(bottom)) {
    bottom = fsmnext(bottom);
    if (bottom < 0) {
      showStepEnd(this, "no further file within path selection", "no further selected file");
      return;
    }
  }
  TextBlock *block = textSet->blockAt(bottom);
  int d = block->firstLine + block->lineCount - (rows - 5) + 2;
  if (d > 2 && d < lineCount(0)) state.topLine = d - 2;
  if (gVerbose.trace) logMessage("topline %ld", (long)state.topLine);
}

void View::toNextFile() {
  buildPathMatchSet(true);
  int b = state.topLine + 2;
  if (b < 0 || b >= lineCount(1)) {
    showStepEnd(this, "no further file within path selection", "no further file");
    return;
  }
  int index = blockIndexInside(b);
  if (index < 0) {
    logError(0, "gln: wrong index");
    return;
  }
  int next = fsmnext(index);
  if (next < 0) {
    showStepEnd(this, "no further file within path selection", "no further selected file");
    return;
  }
  int s = textSet->blockAt(next)->firstLine;
  if (s < lineCount(0)) state.topLine = s < 3 ? s : s - 2;
}

// Blanks and line ends around the text are dropped first. If nothing is left, the method returns
// before it touches the clipboard, selectionText or the blinking line.
void View::copyAndFlash(const char *text, int line, int flags) {
  while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n') text++;
  int length = (int)strlen(text);
  while (length > 0 && strchr(" \t\r\n", text[length - 1])) length--;
  if (!length) return;
  char copy[kCopyLimit + 1];
  // The size includes the closing zero, so length + 1 also cuts off the trailing blanks; longer
  // texts end after kCopyLimit characters.
  strcopy(copy, text, (length < kCopyLimit ? length : kCopyLimit) + 1);
  gClipboardHolder.copyText(copy);
  bool withLineEnd = flags & 2;
  // One character less is copied when a line end follows, which leaves room for the strcat below.
  strcopy(state.selectionText, copy, withLineEnd ? kBookmarkTextSize - 1 : kBookmarkTextSize);
  if (withLineEnd) strcat(state.selectionText, "\n");
  if (line >= 0) {
    flashLine = line;
    flashDeadline = getTickCount64() + 800;
    if (hwnd) SetTimer(hwnd, kTimerFlash, 800, nullptr);
  }
  showClipboardStatus();
}
