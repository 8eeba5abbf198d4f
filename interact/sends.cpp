// Handing a text or a position to another view: the left neighbour (middle button), the
// right neighbour or a new view to the right, or the first view when the right side ends.
// An empty text without flag 16 clones this view's state into the target.
#include "core/strings.h"
#include "interact/message_handler.h"
#include "view/master_frame.h"
#include "view/view.h"
#include "view/view_operations.h"

namespace {

const int kKeepTargetState = 16;

// What a prepared target receives: this view's state when it takes over, then the text as
// its find mask or the position as its top and marked lines.
View *deliver(View *source, View *target, const char *text, int topLine, int markedLine, int flags, bool takeOver,
              int siteCode) {
  if (target->filterMode && (topLine >= 0 || (takeOver && !source->state.findMask()[0])))
    target->leaveFilterMode(false);
  if (!(flags & kKeepTargetState) || takeOver) {
    target->copyStateFrom(source, takeOver);
    if (source->filterMode) {
      target->prefixInUse = source->filterEntry.prefixInUse;
      target->prefixOnNameLine = source->filterEntry.prefixOnNameLine;
    }
  }
  if (flags & 1) target->state.hOffset = 0;
  if (*text) {
    target->setFindMask(text, false);
  } else {
    if (topLine >= 0) {
      int focus = target->focusRowOffset();
      if (gMasterFrame.stackedTiling && markedLine >= focus) topLine = markedLine - focus;
      target->state.topLine = topLine;
      target->targetLine = markedLine;
      if (markedLine >= 0) target->state.currentLine = markedLine;
    }
    target->recomposeAndRepaint(siteCode);
  }
  if (!(flags & 2)) target->activate(false);
  return target;
}

// A target stops watching its file and leaves its list when this view shows plain text.
void prepareTarget(View *source, View *target, const char *reason, int siteCode) {
  if (target->fileMonitorOn) target->stopAutoReload();
  if (!source->filterMode && target->filterMode) target->leaveFilterMode(false);
  target->saveHistoryStep(reason, siteCode);
}

}  // namespace

View *View::sendToView(const char *text, int code, int flags) {
  if (code == 'm') {
    View *left = leftOrLastView();
    return left ? sendToLeftView(text, -1, -1, code, flags, 24112, left) : nullptr;
  }
  if (code == 'y') {
    View *editor = nextEditorView();
    if (!editor) {
      showMessageF("no nearby editor found.");
      return nullptr;
    }
    return sendToLeftView(text, -1, -1, code, flags, 24112, editor);
  }
  // With one view there is no target to ask for: asking never opens one.
  if (gViewCount < 2 && (flags & kKeepTargetState) && !*text) return nullptr;
  View *right = rightView();
  bool newView = (code == 'l' && gRightButtonDown) || (code == 'r' && gLeftButtonDown) || code == 'b';
  // Searching to the right from the rightmost of two views opens a third one there.
  bool rightOfTwo = code == 'r' && !right && gViewCount == 2;
  if (right || gViewCount < 2 || newView || rightOfTwo) return sendToRightView(text, -1, -1, code, flags, 24112);
  return sendToLeftView(text, -1, -1, code, flags, 24112, nullptr);
}

// No view of this system edits text.
View *View::nextEditorView() { return nullptr; }

View *View::sendToLeftView(const char *text, int topLine, int markedLine, int, int flags, int siteCode,
                           View *target) {
  if (maximized) toggleMaximize(true);
  if (!target) target = rightView();
  if (!target) target = firstView();
  if (!target) return nullptr;
  prepareTarget(this, target, "lsel", siteCode);
  bool takeOver = !(flags & kKeepTargetState) && !*text;
  return deliver(this, target, text, topLine, markedLine, flags, takeOver, siteCode);
}

View *View::sendToRightView(const char *text, int topLine, int markedLine, int, int flags, int siteCode) {
  if (maximized) toggleMaximize(true);
  View *target = rightView();
  bool takeOver = !(flags & kKeepTargetState) && !*text;
  if ((flags & 8) || !target) {
    target = gMasterFrame.insertView(viewIndex + 1);
    if (!target) return nullptr;
    updateAllViewTitles();
    takeOver = true;
  } else {
    prepareTarget(this, target, "rsel", siteCode);
  }
  return deliver(this, target, text, topLine, markedLine, flags, takeOver, siteCode);
}
