// The keys of a view: non-character keys with their SHIFT, CTRL and ALT variants, the
// Ctrl+letter characters and the characters typed into the masks. CTRL here always means
// gCtrlDown, which ALT clears, so AltGr characters reach the masks.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "settings/config_file.h"
#include "settings/config_keywords.h"
#include "settings/config_table.h"
#include "log/message_log.h"
#include "view/reload_modes.h"
#include "core/numbers.h"
#include "interact/cross_view_jumps.h"
#include "interact/mask_input.h"
#include "interact/message_handler.h"
#include "interact/view_timers.h"
#include "view/background_image.h"
#include "view/master_frame.h"
#include "view/view.h"
#include "view/view_state.h"

namespace {

// A key offered by name to the user key commands of the configuration; true when handled.
bool userKey(View *view, const char *format, int number = 0) {
  // The name is cut after 19 characters. A format without %d ignores the number, while "num%ddown"
  // with 7 asks for the command "num7down".
  char name[20];
  snprintf(name, sizeof name, format, number);
  return view->runUserKeyCommand(name, 0);
}

bool isKeypadDigit(int key) { return key >= VK_NUMPAD0 && key <= VK_NUMPAD9; }

// Either coordinate at zero or above counts as a selection; only when both are negative is there
// none.
bool hasSelection(const View *view) { return view->selection.startLine >= 0 || view->selection.startColumn >= 0; }

void trace(const char *text) {
  if (gVerbose.trace) logMessage("%s", text);
}

// HOME, END, LEFT and RIGHT on the focused mask; the find mask first stops its automatic reset.
void moveMaskCursor(View *view, int key) {
  ViewState &state = view->state;
  bool path = state.pathFieldActive != 0;
  // This runs even when the cursor then turns out to stand at its limit, so a key press at the
  // edge still stops the reset.
  if (!path) view->stopAutoResetTimer(false);
  int32_t *cursor = path ? &state.pathCursor : &state.findCursor;
  int length = (int)strlen(path ? state.pathMask : state.findMask());
  int target = *cursor;
  if (key == VK_END) target = length;
  if (key == VK_HOME) target = 0;
  if (key == VK_LEFT && target > 0) target--;
  if (key == VK_RIGHT && target < length) target++;
  // The cursor stays within 0 and the mask length, the place behind the last character. LEFT at 0
  // or END at the end changes nothing and needs no repaint.
  if (target == *cursor) return;
  *cursor = target;
  view->scrollMaskFields();
  view->recomposeAndRepaint(24102);
}

void shiftHorizontally(View *view, int columns) {
  // An offset of 4 shifted by -10 would be -6 and becomes 0; to the right there is no limit here.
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
  } else if (key == VK_END && wholeText) {
    view->scrollToEnd(false);
  } else if (key == VK_END) {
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
  // The switch lies in the global configuration, not in the view, yet only this view is redrawn
  // here.
  gConfigFile.syntaxColoring = !gConfigFile.syntaxColoring;
  view->showMessageF("syntax highlighting %s", gConfigFile.syntaxColoring ? "on" : "off");
  view->recomposeAndRepaint(24102);
}

// The hold code of a cursor or page key: 1 LEFT, 2 RIGHT, 3 UP or PAGE UP, 4 DOWN or PAGE DOWN,
// 5 HOME, 6 END; 0 for other keys.
int cursorKeyCode(int key) {
  switch (key) {
    case VK_LEFT: return 1;
    case VK_RIGHT: return 2;
    case VK_UP:
    case VK_PRIOR: return 3;
    case VK_DOWN:
    case VK_NEXT: return 4;
    case VK_HOME: return 5;
    case VK_END: return 6;
    default: return 0;
  }
}

// The cursor keys and the page keys.
void onMoveKey(View *view, int key) {
  // Noted before any branch returns, so that each press is paired with the release that onKeyUp
  // notes under the same code.
  view->noteCursorKeyDown(cursorKeyCode(key));
  // Ctrl+Home and Ctrl+End jump by file in any case, but Ctrl with a page key only without a
  // selection; with one it scrolls by a page like the bare key.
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
      // CTRL is tested before SHIFT, so Ctrl+Shift+Left changes the view and does not shift the
      // text.
      if (gCtrlDown)
        view->cycleViews(key == VK_LEFT ? -1 : 1);
      else if (gShiftDown)
        shiftHorizontally(view, key == VK_LEFT ? -10 : 10);
      else
        moveMaskCursor(view, key);
      break;
    case VK_PRIOR:
      view->pageUp(view->pageRows());
      break;
    case VK_NEXT:
      view->pageDown(view->pageRows());
      break;
    case VK_UP:
      // With jumpByCtrlCursor off, Ctrl+Up scrolls just as Up does.
      if (gCtrlDown && gConfigFile.jumpByCtrlCursor)
        view->findPrevious();
      else
        view->scrollUp();
      break;
    case VK_DOWN:
      if (gCtrlDown && gConfigFile.jumpByCtrlCursor)
        view->findNext();
      else
        view->scrollDown(view->pageRows());
      break;
    default:
      break;
  }
}

// Ctrl+F5: the file under the mouse only, when it changed on disk.
void reloadFileAtMouse(View *view) {
  if (view->currentFileName[0]) view->reloadTexts(kReloadManual, view->currentFileName, nullptr, 0, false);
}

void onFunctionKey(View *view, int key) {
  // F2 and F3 treat SHIFT and CTRL alike; the keys that tell them apart test the flags themselves.
  bool modified = gShiftDown || gCtrlDown;
  switch (key) {
    case VK_F1:
      if (gShiftDown)
        gMasterFrame.toggleMaximized();
      else
        view->toggleMaximize(false);
      break;
    case VK_F2:
      if (modified)
        view->cycleResultFocus();
      else
        gMasterFrame.toggleTiling();
      break;
    case VK_F3:
      if (modified)
        view->findPrevious();
      else
        view->findNext();
      break;
    case VK_F4:
      if (gCtrlDown)
        view->toggleSearchOperators();
      else if (gShiftDown)
        view->toggleWordSequence();
      else
        view->toggleFilter();
      break;
    case VK_F5:
      if (gCtrlDown)
        reloadFileAtMouse(view);
      else
        view->executeCommand(2017, 0, 0);
      break;
    case VK_F6:
      if (!userKey(view, "f6")) view->toggleFileList();
      break;
    case VK_F7:
      // The command name carries no modifier, so a user command for f7 replaces both F7 and
      // Ctrl+F7. The built-in action runs only when userKey answers false.
      if (userKey(view, "f7")) break;
      if (gCtrlDown)
        toggleSyntaxColouring(view);
      else
        toggleCaseSearch(view);
      break;
    case VK_F8:
    case VK_F11:
      // The codes of the function keys are consecutive: VK_F8 - VK_F1 + 1 is 8 and gives "f8". The
      // answer is ignored because these two keys have no built-in action.
      userKey(view, "f%d", key - VK_F1 + 1);
      break;
    case VK_F9:
      if (!userKey(view, "f9")) view->executeCommand(2253, 0, 0);
      break;
    case VK_F10:
      if (userKey(view, "f10")) view->recomposeAndRepaint(24102);
      break;
    case VK_F12:
      if (!userKey(view, "f12")) view->minimizeAll();
      break;
    default:
      break;
  }
}

// Insert empties the focused mask; with SHIFT it pastes.
void onInsertKey(View *view) {
  // SHIFT is tested first, so Ctrl+Shift+Insert pastes as well.
  if (gShiftDown) {
    view->pasteClipboard(false);
    return;
  }
  if (gCtrlDown) {
    view->copyToClipboard(gShiftDown);
    return;
  }
  view->noteKeyTime(VK_INSERT);
  if (view->state.pathFieldActive)
    view->setPathMask("", false);
  else
    view->setFindMask("", false);
}

// After the table: keypad digits, Ctrl+Q and Ctrl+digits; true when a user key command took
// the key.
bool afterKeyDown(View *view, int key) {
  // Answering true makes onKeyInput return at once, without its check for a changed top line.
  if (isKeypadDigit(key) && userKey(view, "num%ddown", key - VK_NUMPAD0)) return true;
  if (!gCtrlDown) return false;
  // The built-in action of Ctrl+Q gives way to a configured one. 'Q' then fails the digit test
  // below and the function answers false.
  if (key == 'Q' && !gConfigFile.hasUserCommand("key ctrl+q")) view->toggleBookmarkColumn(false);
  if (key < '0' || key > '9') return false;
  // A user command for a digit wins over the bookmark set of that number; Ctrl+0 has no other use.
  if (userKey(view, "%d", key - '0')) return true;
  if (key == '0') return false;
  // Ctrl+1 to Ctrl+9 show the bookmarks again and switch to that bookmark set.
  gBookmarksHidden = 0;
  view->textOverBookmarks = 2;
  view->selectBookmarkSet(key - '0');
  return false;
}

void onKeyDown(View *view, int key) {
  switch (key) {
    case VK_TAB:
      if (gCtrlDown) {
        view->executeCommand(gShiftDown ? 2168 : 2167, 0, 0);
      } else if (view->pathLine) {
        // The TAB character that follows this key press is dropped by onCharacter, so switching
        // masks types nothing into them.
        view->state.pathFieldActive = !view->state.pathFieldActive;
        view->recomposeAndRepaint(24102);
      }
      break;
    case VK_CONTROL:
      view->onCtrlDown();
      break;
    case VK_PAUSE:
      view->cycleFindMaskAutoReset(false);
      break;
    case VK_ESCAPE:
      // The press is only remembered; onKeyUp does the closing when the key is released.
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
      // Windows sends no character message for Delete, so it is handed to the masks here under its
      // own code instead of through onCharacter.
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
      // The flag is set on the press; the release goes through onModifierUp to onAltUp.
      gAltDown = 1;
      return false;
    case VK_PRIOR:
      view->pageUp(view->pageRows());
      return false;
    case VK_NEXT:
      view->pageDown(view->pageRows());
      return false;
    case VK_UP:
    case VK_DOWN:
      if (hasSelection(view) && key == VK_UP) view->scrollUp();
      if (hasSelection(view) && key == VK_DOWN) view->scrollDown(view->pageRows());
      if (hasSelection(view)) return false;
      view->editBookmarkList(key == VK_UP ? 'u' : 'd', !gShiftDown);
      return true;
    // Windows sends a bare F10 as a system key to activate the menu bar. Answering true keeps the
    // default handling from starting that, whether or not a user command exists.
    case VK_F10:
      userKey(view, "f10");
      return true;
    case VK_LEFT:
    case VK_RIGHT:
      view->editBookmarkList(key == VK_LEFT ? 'l' : 'r', false);
      return true;
    default:
      return false;
  }
}

// The steps run 1, 2, 4, 6, 8, 10, 15, 20 and back to 1. A value outside this row, such as 7,
// enters it at 10.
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
  // Without a ready image the stored value must stay as it is, or key presses with no visible
  // effect would move it on.
  if (!gBackgroundImage.ready) return;
  gBackPale = nextPaleness(gBackPale);
  logMessage("backpale = %ld", (long)gBackPale);
  applyBackgroundPaleness(gBackPale);
  view->repaint(0);
}

// Ctrl+A to Ctrl+Z arrive as the characters 1 to 26.
void onCtrlLetter(View *view, int letter) {
  // Called only when no user command took the letter, which is upper case here. R and S never
  // arrive because onCharacter drops them, and the built-in action of Q is in afterKeyDown.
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
    case 'C':
      view->copyToClipboard(gShiftDown);
      break;
    case 'D':
      if (view->isEditorFile())
        view->executeCommand(2023, 0, 0);
      else
        view->toggleFilenamesInFilter();
      break;
    case 'E':
      view->onCtrlE();
      break;
    case 'F':
      if (!gShiftDown && gConfigFile.filterOnCtrlF)
        view->toggleFilter();
      else
        view->openFindDialog(0);
      break;
    case 'G':
      // Without SHIFT the jump at the mouse is tried first; only its answer 1 leads on to the
      // dialog.
      if (gShiftDown)
        view->toggleClipboardWordGroup();
      else if (view->jumpToLocationAtMouse(false) == 1)
        view->gotoLineDialog();
      break;
    case 'H':
      if (gShiftDown)
        view->toggleHitHighlight();
      else
        view->askHighlightWord();
      break;
    case 'I':
      if (gShiftDown && isEditMode(view)) {
        // The toggle happens while the message is being built; its answer is the new state that
        // the text names.
        view->showMessageF("auto indent %s", gConfigTable.toggle(kSettingAutoIndent) ? "on" : "off");
        break;
      }
      view->togglePositionHighlight();
      view->repaint(0);
      break;
    case 'J':
      if (gShiftDown)
        view->toggleLargeBookmarkFont();
      else
        view->toggleLargeMainFont();
      break;
    case 'L':
      if (gShiftDown) view->onCtrlShiftL();
      break;
    case 'M':
      view->setPathMask("", false);
      break;
    case 'N':
      view->narrowPathToFile(gShiftDown);
      break;
    case 'O':
      view->openZipFile(8, nullptr);
      break;
    case 'P':
      if (gShiftDown)
        applyPowerSettings();
      else
        view->cycleSearchDelay();
      break;
    case 'T':
      view->toggleTabMarks();
      break;
    case 'U':
      view->cutPathMask();
      break;
    case 'V':
      view->pasteClipboard(false);
      break;
    case 'W':
      if (isEditMode(view))
        view->showMessage("[blue] cannot wrap while editing.", true, false);
      else
        view->reloadCurrentFile(gShiftDown);
      break;
    case 'X':
      if (view->jumpToLocationAtMouse(gShiftDown) == 1) jumpToSameFileInOtherWindow(view);
      break;
    case 'Y':
      view->historyForward(false);
      break;
    case 'Z':
      // Ctrl+Shift+Z does the same as Ctrl+Y.
      if (gShiftDown)
        view->historyForward(false);
      else
        view->historyBack(false);
      break;
    default:
      break;
  }
}

// In Linux mode a held cursor key may repeat as characters: they are dropped for a second
// after its press; later the hold is forgotten.
bool isCursorKeyHeld(View *view) {
  if (!gConfigFile.linuxMode || !view->cursorKeyBits) return false;
  // A character 400 ms after the press is dropped. One after 1200 ms clears the bits and is let
  // through, and those behind it pass at the first test until a cursor key is noted again.
  int64_t elapsed = getTickCount64() - view->cursorKeyTick;
  if (elapsed < 1000) return true;
  view->cursorKeyBits = 0;
  logMessage("cursor key state reset.1 (%ld)", (long)elapsed);
  return false;
}

// Serves both WM_KEYUP and WM_SYSKEYUP, because a key released while ALT is held arrives as a
// system key.
void onModifierUp(View *view, int key) {
  if (key == VK_SHIFT) view->onShiftUp();
  if (key == VK_CONTROL) view->onCtrlUp();
  if (key == VK_MENU) view->onAltUp();
}

// Only an Escape that went down in this view closes it.
LRESULT onKeyUp(View *view, int key) {
  onModifierUp(view, key);
  if (cursorKeyCode(key)) view->noteCursorKeyUp(cursorKeyCode(key));
  if (key == VK_ESCAPE && view->escapePressed) {
    // The flag is cleared before the call, and neither this function nor onKeyInput touches the
    // view after it, since closing may end the view.
    view->escapePressed = 0;
    view->closeOrExit(0);
    return 0;
  }
  if (isKeypadDigit(key) && userKey(view, "num%dup", key - VK_NUMPAD0)) return 1;
  return 0;
}

}  // namespace

// The timer is killed even when the mark is not shown. Passing true for noRedraw leaves the
// redrawing to the caller; the answer is 0 on each path.
int View::stopAutoResetTimer(bool noRedraw) {
  if (hwnd) KillTimer(hwnd, kTimerFindReset);
  if (!findAutoResetShown) return 0;
  findAutoResetShown = 0;
  if (noRedraw) return 0;
  composeStatusLines();
  repaint(0);
  return 0;
}

// A key press runs through onKeyDown and then afterKeyDown, and its character arrives later as
// WM_CHAR for onCharacter. Key releases and characters return directly, so only the key-down
// messages and WM_SYSKEYUP reach the check of the top line at the end.
LRESULT View::onKeyInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  int key = (int)wParam;
  int top = state.topLine;
  // System keys go on to DefWindowProcA unless onSysKeyDown took them, which keeps Alt+F4 and the
  // like working.
  bool keepDefault = message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
  switch (message) {
    case WM_KEYDOWN:
      setTooltip(nullptr, 24102, false, 0, 0);
      // Must be set before the WM_CHAR of the same press, where onCharacter needs it to tell
      // Ctrl+Enter from Ctrl+J.
      gLastKeyCode = key;
      onKeyDown(this, key);
      if (afterKeyDown(this, key)) return 1;
      break;
    case WM_KEYUP:
      if (iconPopup.mode() != 303) setTooltip(nullptr, 24102, false, 0, 0);
      return onKeyUp(this, key);
    case WM_SYSKEYDOWN:
      if (onSysKeyDown(this, key)) keepDefault = false;
      // Alt+1 to Alt+6 use the same command names as Ctrl+1 to Ctrl+6, so one configured command
      // serves both.
      if (key >= '1' && key <= '6' && userKey(this, "%d", key - '0')) return 1;
      break;
    case WM_SYSKEYUP:
      onModifierUp(this, key);
      break;
    case WM_CHAR:
      if (isCursorKeyHeld(this)) return 1;
      onCharacter(key & 255);
      return 0;
    case WM_SYSCHAR:
      // Swallowed, because DefWindowProcA would look for a menu entry with this letter and beep
      // when it finds none.
      return 0;
    default:
      break;
  }
  // A handler may just move the top line; the change is noticed here and drawn.
  if (state.topLine != top) recomposeAndRepaint(24102);
  return keepDefault ? DefWindowProcA(window, message, wParam, lParam) : 0;
}

void View::onCharacter(int c) {
  // The key ring gets the code as a signed value: 228 is noted as -28.
  noteKeyTime((signed char)c);
  if (gCtrlDown && c == ' ') {
    toggleOneClickSearchAll();
    return;
  }
  if (gCtrlDown && c >= 1 && c <= 26) {
    // Ctrl+Enter and Ctrl+J both send 10. Without the look at the last key, Ctrl+Enter would
    // change the font.
    if (c == 10 && gLastKeyCode == VK_RETURN) {
      trace("skip ctrl+enter");
      return;
    }
    char letter = (char)('a' + c - 1);
    // Dropped before the user commands are asked, so a command named "r" or "s" is not run from
    // here.
    if (letter == 'r' || letter == 's') return;
    char name[2] = {letter, 0};
    // Code 3 asks for the user command "c" first and then falls back to the built-in 'C'.
    if (!runUserKeyCommand(name, 0)) onCtrlLetter(this, 'A' + c - 1);
    return;
  }
  if (c == 13) {
    // Enter undoes one thing per press: with an offset of 30 and the reset mark shown, the first
    // press clears the offset and the second the mark. The state is read before it is cleared, so
    // that the redraw is not missed. Enter then still goes on to onFindKey outside edit mode.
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
