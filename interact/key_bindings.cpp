// The keys of a view: non-character keys with their SHIFT, CTRL and ALT variants, the
// Ctrl+letter characters and the characters typed into the masks. CTRL here always means
// gCtrlDown, which ALT clears, so AltGr characters reach the masks.
#include <windows.h>

#include <cstring>

#include "app/config_file.h"
#include "app/config_keywords.h"
#include "app/message_log.h"
#include "interact/mask_input.h"
#include "interact/message_handler.h"
#include "interact/view_timers.h"
#include "view/background_image.h"
#include "view/master_frame.h"
#include "view/view.h"
#include "view/view_state.h"

namespace {

bool hasSelection(const View *view) { return view->selection.startLine >= 0 || view->selection.startColumn >= 0; }

void trace(const char *text) {
  if (gVerbose.trace) logMessage("%s", text);
}

// HOME, END, LEFT and RIGHT on the focused mask; the find mask first stops its automatic reset.
void moveMaskCursor(View *view, int key) {
  ViewState &state = view->state;
  bool path = state.pathFieldActive != 0;
  if (!path) view->stopAutoResetTimer(false);
  int32_t *cursor = path ? &state.pathCursor : &state.findCursor;
  int length = (int)strlen(path ? state.pathMask : state.findMask());
  int target = *cursor;
  if (key == VK_END) target = length;
  if (key == VK_HOME) target = 0;
  if (key == VK_LEFT && target > 0) target--;
  if (key == VK_RIGHT && target < length) target++;
  if (target == *cursor) return;
  *cursor = target;
  view->scrollMaskFields();
  view->recomposeAndRepaint(24102);
}

void shiftHorizontally(View *view, int columns) {
  int shift = view->state.hOffset + columns;
  view->state.hOffset = shift < 0 ? 0 : shift;
  view->recomposeAndRepaint(24102);
}

// Ctrl+Page Up, Ctrl+Page Down, Ctrl+Home and Ctrl+End: by file in a collection of files.
void jumpByFile(View *view, int key) {
  bool fileMode = view->hasFileNames();
  // SHIFT, a filter mode or a single text: the whole text's start or end.
  bool wholeText = gShiftDown || view->filterMode || !fileMode;
  if (key == VK_PRIOR && fileMode) {
    trace("to file start");
    view->toFileStart();
  } else if (key == VK_PRIOR) {
    view->state.topLine = 0;
  } else if (key == VK_NEXT && fileMode) {
    trace("to next file");
    view->toNextFile();
  } else if (key == VK_NEXT) {
    int lines = view->lineCount(0) + view->headerRowCount();
    if (view->rows < lines) view->state.topLine = lines - view->rows;
  } else if (key == VK_HOME && wholeText) {
    view->state.topLine = 0;
  } else if (key == VK_HOME) {
    trace("to local file start");
    view->toFileStart();
  } else if (key == VK_END && !wholeText) {
    trace("to next file end");
    view->toFileEnd();
  }
  view->recomposeAndRepaint(24102);
}

void toggleCaseSearch(View *view) {
  uint8_t &sensitive = view->state.findExpr.caseSensitive;
  sensitive = !sensitive;
  view->showMessage(sensitive ? "searching case sensitive" : "case sensitive search disabled", true, false);
  view->restartSearchTimer(0);
}

void toggleSyntaxColouring(View *view) {
  gConfigFile.syntaxColoring = !gConfigFile.syntaxColoring;
  view->showMessageF("syntax highlighting %s", gConfigFile.syntaxColoring ? "on" : "off");
  view->recomposeAndRepaint(24102);
}

// The cursor keys and the page keys.
void onMoveKey(View *view, int key) {
  bool fileKey = gCtrlDown && (key == VK_HOME || key == VK_END || !hasSelection(view));
  if (fileKey && key != VK_LEFT && key != VK_RIGHT && key != VK_UP && key != VK_DOWN) {
    jumpByFile(view, key);
    return;
  }
  switch (key) {
    case VK_HOME:
    case VK_END:
      moveMaskCursor(view, key);
      break;
    case VK_LEFT:
    case VK_RIGHT:
      if (gCtrlDown)
        view->cycleViews(key == VK_LEFT ? -1 : 1);
      else if (gShiftDown)
        shiftHorizontally(view, key == VK_LEFT ? -10 : 10);
      else
        moveMaskCursor(view, key);
      break;
    case VK_UP:
      if (gCtrlDown && gConfigFile.jumpByCtrlCursor) view->findPrevious();
      break;
    case VK_DOWN:
      if (gCtrlDown && gConfigFile.jumpByCtrlCursor) view->findNext();
      break;
    default:
      break;
  }
}

void onFunctionKey(View *view, int key) {
  bool modified = gShiftDown || gCtrlDown;
  switch (key) {
    case VK_F1:
      if (gShiftDown) gMasterFrame.toggleMaximized();
      break;
    case VK_F2:
      if (!modified) gMasterFrame.toggleTiling();
      break;
    case VK_F3:
      if (modified)
        view->findPrevious();
      else
        view->findNext();
      break;
    case VK_F4:
      if (!modified) view->toggleFilter();
      break;
    case VK_F5:
      view->showMessage("reload of changed files is not available.", true, false);
      break;
    case VK_F6:
      view->toggleFileList();
      break;
    case VK_F7:
      if (gCtrlDown)
        toggleSyntaxColouring(view);
      else
        toggleCaseSearch(view);
      break;
    case VK_F9:
      view->executeCommand(2253, 0, 0);
      break;
    default:
      break;
  }
}

// Insert empties the focused mask; with SHIFT it pastes.
void onInsertKey(View *view) {
  if (gShiftDown) {
    view->pasteClipboard(false);
    return;
  }
  if (gCtrlDown) return;
  view->noteKeyTime(VK_INSERT);
  if (view->state.pathFieldActive)
    view->setPathMask("", false);
  else
    view->setFindMask("", false);
}

// Ctrl+1 to Ctrl+9 show the bookmarks again and switch to that bookmark set.
void onCtrlDigit(View *view, int digit) {
  if (digit < 1) return;
  gBookmarksHidden = 0;
  view->selectBookmarkSet(digit);
}

void onKeyDown(View *view, int key) {
  if (gCtrlDown && key >= '0' && key <= '9') {
    onCtrlDigit(view, key - '0');
    return;
  }
  switch (key) {
    case VK_TAB:
      if (gCtrlDown) {
        view->executeCommand(gShiftDown ? 2168 : 2167, 0, 0);
      } else if (view->pathLine) {
        view->state.pathFieldActive = !view->state.pathFieldActive;
        view->recomposeAndRepaint(24102);
      }
      break;
    case VK_PAUSE:
      view->cycleFindMaskAutoReset(false);
      break;
    case VK_ESCAPE:
      view->escapePressed = 1;
      break;
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
      onMoveKey(view, key);
      break;
    case VK_INSERT:
      onInsertKey(view);
      break;
    case VK_DELETE:
      if (isEditMode(view)) break;
      view->noteKeyTime(VK_DELETE);
      view->onFindKey(kDeleteKey);
      break;
    default:
      if (key >= VK_F1 && key <= VK_F12) onFunctionKey(view, key);
      break;
  }
}

// Alt+cursor keys edit the bookmark list unless a selection is scrolled.
bool onSysKeyDown(View *view, int key) {
  switch (key) {
    case VK_MENU:
      gAltDown = 1;
      return false;
    case VK_UP:
    case VK_DOWN:
      if (hasSelection(view)) return false;
      view->editBookmarkList(key == VK_UP ? 'u' : 'd', !gShiftDown);
      return true;
    case VK_LEFT:
    case VK_RIGHT:
      view->editBookmarkList(key == VK_LEFT ? 'l' : 'r', false);
      return true;
    default:
      return false;
  }
}

int nextPaleness(int pale) {
  switch (pale) {
    case 1: return 2;
    case 2: return 4;
    case 4: return 6;
    case 6: return 8;
    case 8: return 10;
    case 10: return 15;
    case 15: return 20;
    case 20: return 1;
    default: return 10;
  }
}

void stepBackgroundPaleness(View *view) {
  if (!gBackgroundImage.ready) return;
  gBackPale = nextPaleness(gBackPale);
  logMessage("backpale = %ld", (long)gBackPale);
  applyBackgroundPaleness(gBackPale);
  view->repaint(0);
}

// Ctrl+A to Ctrl+Z arrive as the characters 1 to 26.
void onCtrlLetter(View *view, int letter) {
  switch (letter) {
    case 'A':
      if (gShiftDown)
        view->toggleAutoFilter();
      else
        view->toggleFilter();
      break;
    case 'B':
      if (!gShiftDown) stepBackgroundPaleness(view);
      break;
    case 'D':
      view->toggleFilenamesInFilter();
      break;
    case 'F':
      if (!gShiftDown && gConfigFile.filterOnCtrlF) view->toggleFilter();
      break;
    case 'G':
      if (gShiftDown) view->toggleClipboardWordGroup();
      break;
    case 'M':
      view->setPathMask("", false);
      break;
    case 'N':
      view->narrowPathToFile(gShiftDown);
      break;
    case 'P':
      if (gShiftDown)
        applyPowerSettings();
      else
        view->cycleSearchDelay();
      break;
    case 'U':
      view->cutPathMask();
      break;
    case 'V':
      view->pasteClipboard(false);
      break;
    case 'Y':
      view->historyForward(false);
      break;
    case 'Z':
      if (gShiftDown)
        view->historyForward(false);
      else
        view->historyBack(false);
      break;
    default:
      break;
  }
}

}  // namespace

int View::stopAutoResetTimer(bool noRedraw) {
  if (hwnd) KillTimer(hwnd, kTimerFindReset);
  if (!findAutoResetShown) return 0;
  findAutoResetShown = 0;
  if (noRedraw) return 0;
  composeStatusLines();
  repaint(0);
  return 0;
}

LRESULT View::onKeyInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  int key = (int)wParam;
  int top = state.topLine;
  bool keepDefault = message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
  switch (message) {
    case WM_KEYDOWN:
      setTooltip(nullptr, 24102, false, 0, 0);
      gLastKeyCode = key;
      onKeyDown(this, key);
      break;
    case WM_KEYUP:
      if (iconPopup.mode() != 303) setTooltip(nullptr, 24102, false, 0, 0);
      if (key == VK_ESCAPE && escapePressed) {
        escapePressed = 0;
        if (closeOrExit(0)) return 0;
      }
      return 0;
    case WM_SYSKEYDOWN:
      if (onSysKeyDown(this, key)) keepDefault = false;
      break;
    case WM_CHAR:
      onCharacter(key & 255);
      return 0;
    case WM_SYSCHAR:
      return 0;
    default:
      break;
  }
  if (state.topLine != top) recomposeAndRepaint(24102);
  return keepDefault ? DefWindowProcA(window, message, wParam, lParam) : 0;
}

void View::onCharacter(int c) {
  noteKeyTime((signed char)c);
  if (gCtrlDown && c == ' ') {
    toggleOneClickSearchAll();
    return;
  }
  if (gCtrlDown && c >= 1 && c <= 26) {
    if (c == 10 && gLastKeyCode == VK_RETURN) {
      trace("skip ctrl+enter");
      return;
    }
    onCtrlLetter(this, 'A' + c - 1);
    return;
  }
  if (c == 13) {
    bool changed = state.hOffset || findAutoResetShown;
    if (state.hOffset)
      state.hOffset = 0;
    else
      findAutoResetShown = 0;
    if (changed) recomposeAndRepaint(24102);
  }
  if (c == '\t' || isEditMode(this)) return;
  onFindKey(c);
}
