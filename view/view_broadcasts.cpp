// Notifications, commands and repaints sent to all views, and the operations that move
// things between all views at once: activation, cycling contents, filter modes and top
// lines across a reload.
#include <cstdlib>
#include <cstring>

#include "log/message_log.h"
#include "core/counted_text_set.h"
#include "view/view.h"
#include "view/view_operations.h"

// Hands a small lambda to forEachView to reach the views with one request, or works on the 1-based
// gViewTable where slot numbers matter. Some calls belong in pairs, with their state kept in the
// views in between: suspendFilterModes stores the mode that resumeFilterModes uses up, and
// rememberAllTopLines goes before restoreAllTopLines. cycleViews passes contents round the table
// through gSpareView, which zeroSpareView empties before a view is activated.
void broadcastNotify(int type, int a, int) {
  forEachView([&](View *view) { view->notify(type, a); });
}

void View::broadcastNotifyOthers(int type, int a, int) {
  forEachView([&](View *view) {
    if (view != this) view->notify(type, a);
  });
}

void broadcastCommand(int id, int kind, int value) {
  forEachView([&](View *view) { view->executeCommand(id, kind, value); });
}

static void repaintOne(View *view, bool noRecompose) {
  if (!noRecompose) view->composeScreen(23103);
  view->repaint(0);
}

void repaintAllViews(bool noRecompose) {
  forEachView([&](View *view) { repaintOne(view, noRecompose); });
}

void repaintViewByIndex(int index, bool noRecompose) {
  forEachView([&](View *view) {
    if (view->viewIndex == index) repaintOne(view, noRecompose);
  });
}

void broadcastClearMarks() {
  forEachView([](View *view) {
    // Read before the clearing, so only views that had a mark repaint.
    bool had = view->hoverMark != 0;
    view->hoverMark = 0;
    if (had) view->repaint(0);
  });
}

bool anyViewEditing() {
  bool editing = false;
  forEachView([&](View *view) { editing = editing || isEditMode(view); });
  return editing;
}

void suspendFilterModes(bool remember) {
  forEachView([&](View *view) {
    // Saved before leaveFilterMode can change filterMode; without remember, an older saved mode is
    // dropped too.
    view->suspendedFilterMode = remember ? view->filterMode : 0;
    if (view->filterMode) view->leaveFilterMode(remember);
  });
}

void resumeFilterModes(bool silent) {
  forEachView([&](View *view) {
    // A view already back in a filter mode keeps it, and its saved mode is still cleared.
    if (view->suspendedFilterMode && !view->filterMode) view->switchFilter(view->suspendedFilterMode, silent, 23103);
    view->suspendedFilterMode = 0;
  });
}

View *viewByNumber(int k) {
  // Out of range is a quiet nullptr, while an empty slot in range is logged.
  if (k < 1 || k > gViewCount) return nullptr;
  if (!gViewTable[k]) logError(0, "int. #217150539");
  return gViewTable[k];
}

void setActiveView(View *active) {
  forEachView([&](View *view) {
    uint8_t was = view->active;
    view->setActive(view == active);
    if (view->active != was) view->repaint(0);
  });
}

void rememberAllTopLines() {
  forEachView([](View *view) { view->rememberTopLine(); });
}

void restoreAllTopLines(bool recompose) {
  forEachView([&](View *view) {
    view->restoreTopLine();
    if (recompose) view->composeScreen(23103);
  });
}

// The spare view holds only a content in transit; zeroing it frees what that content owned.
static void zeroSpareView() {
  // Must come before the memset, which would wipe the pointers and leak the memory.
  gSpareView.wordHighlights.clear();
  free(gSpareView.pathMatchSet.bytes);
  delete gSpareView.clipWordGroup;
  memset(static_cast<void *>(&gSpareView), 0, sizeof gSpareView);
}

void View::cycleViews(int direction) {
  int n = 0;
  forEachView([&](View *view) {
    view->cycleTarget = 0;
    n++;
  });
  if (n < 2) {
    showMessageF("need more than one window to cycle");
    return;
  }
  // With contents A, B, C a negative direction parks A in the spare view and ends as B, C, A;
  // otherwise the result is C, A, B.
  if (direction < 0) {
    gSpareView.swapContentWith(gViewTable[1]);
    for (int i = 1; i < n; i++) gViewTable[i]->swapContentWith(gViewTable[i + 1]);
    gViewTable[n]->swapContentWith(&gSpareView);
  } else {
    gSpareView.swapContentWith(gViewTable[n]);
    for (int i = n; i > 1; i--) gViewTable[i]->swapContentWith(gViewTable[i - 1]);
    gViewTable[1]->swapContentWith(&gSpareView);
  }
  zeroSpareView();
  View *target = nullptr;
  forEachView([&](View *view) {
    if (view->cycleTarget) target = view;
  });
  if (target) target->activate(false);
  repaintAllViews(false);
}
