/*
 * Decides whether the current bookmark set has to be saved, and turns only a save result above 1
 * into a logged error with answer 9; lower results pass as success.
 */
#include "interact/bookmark_sets.h"

#include "app/config_table.h"
#include "app/message_log.h"
#include "view/view.h"
#include "view/view_state.h"

bool bookmarkSetsInUse() { return gConfigTable.hasBookmarkPath(); }

int saveCurrentBookmarkSet(View *view, int callerCode) {
  if (!bookmarkSetsInUse() || gBookmarkSet < 1 || gBookmarkIndex < 0) return 0;
  if (view->saveBookmarkSet(gBookmarkSet, callerCode, 0) > 1) return logError(0, "cannot write bookmark file") + 9;
  return 0;
}

int View::saveBookmarkSet(int, int, int) { return 0; }

void View::selectBookmarkSet(int) {}

void View::loadBookmarkSet() {}
