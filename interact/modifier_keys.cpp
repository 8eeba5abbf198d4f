// Releasing SHIFT, ALT or CTRL finishes a mouse selection made while it was held: SHIFT
// searches it, ALT bookmarks it, CTRL copies it (or highlights it, by the gesture). CTRL
// tapped twice within a second over an unmoved mouse toggles the word there as a highlight.
#include "settings/config_keywords.h"
#include "log/message_log.h"
#include "core/numbers.h"
#include "interact/message_handler.h"
#include "interact/user_key_commands.h"
#include "view/view.h"

namespace {

const int kTapMs = 1000;

void forgetCtrlTap(View *view) {
  view->ctrlTapX = view->ctrlTapY = -1;
  view->ctrlTapTick = 0;
}

// After the action the selection, the mouse tracking and the screen are reset.
void finishSelection(View *view) {
  view->resetSelection(24112);
  view->clearMouseTrack();
  view->recomposeAndRepaint(24112);
}

}  // namespace

void View::onShiftUp() {
  if (locked) {
    locked = 0;
    updateCursor();
  }
  if (gCtrlDown) return;
  if (selection.startLine < 0) return;
  selectionAction(true, false, 's', 0);
  finishSelection(this);
}

void View::onAltUp() {
  if (backgroundChanged) {
    backgroundChanged = 0;
    logMessage("backpale = %ld", (long)gBackPale);
  }
  if (selection.startLine < 0) return;
  selectionAction(false, true, 'a', 0);
  finishSelection(this);
}

void View::onCtrlDown() { ctrlPressTick = gAltDown ? 0 : getTickCount64(); }

void View::onCtrlUp() {
  ctrlPending = 0;
  if (selection.startLine >= 0) {
    int gesture = selection.kind;
    if (gShiftDown)
      selectionAction(true, false, 'c', 0);
    else if (gesture == 5)
      selectionAction(false, false, 'y', 0);
    else if (gesture == 2)
      selectionAction(false, false, 'w', 0);
    else
      selectionAction(false, gesture & 1, 'c', 0);
    finishSelection(this);
    ctrlTapTick = 0;
    return;
  }
  int64_t now = getTickCount64();
  if (gAltDown) {
    forgetCtrlTap(this);
    return;
  }
  if (ctrlTapTick && mouseX == ctrlTapX && mouseY == ctrlTapY && gLastMouseView == this && now < ctrlTapTick + kTapMs) {
    int row = cellHeight ? (mouseY - textTop) / cellHeight : 0;
    int column = cellWidth ? (mouseX - textLeft) / cellWidth : 0;
    toggleHighlightAtMouse(row, column, gShiftDown);
    forgetCtrlTap(this);
    return;
  }
  if (ctrlPressTick && now <= ctrlPressTick + kTapMs) {
    ctrlTapX = mouseX;
    ctrlTapY = mouseY;
    ctrlTapTick = now;
  } else {
    forgetCtrlTap(this);
  }
}

// A CTRL key combination never counts as a CTRL tap.
bool View::runUserKeyCommand(const char *keyName, int) {
  if (gCtrlDown) forgetCtrlTap(this);
  return runBoundUserCommand(this, keyName);
}
