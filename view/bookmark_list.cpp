// The one bookmark list: up to 100 view states, remarks among them, indented into a tree
// by leading blanks, and how an entry (or a history slot) is applied to a view.
#include <cctype>
#include <cstring>

#include "settings/config_file.h"
#include "settings/config_table.h"
#include "core/numbers.h"
#include "core/strings.h"
#include "view/interaction_state.h"
#include "view/master_frame.h"
#include "view/view.h"

BookmarkList gBookmarkList;
int32_t gBookmarkIndex = -1;
int32_t gBookmarkSet = -1;
uint8_t gBookmarksHidden;
uint8_t gBookmarksChanged;
uint8_t gBookmarkHintPending = 1;
char gBookmarkTextA[510];
char gBookmarkTextB[510];
uint8_t gAutoResetFind;
int32_t gAutoResetFindDelay = 2000;

void clearBookmarkList() {
  memset(static_cast<void *>(&gBookmarkList), 0, sizeof gBookmarkList);
  memset(gBookmarkTextA, 0, sizeof gBookmarkTextA);
  memset(gBookmarkTextB, 0, sizeof gBookmarkTextB);
  gAutoResetFindDelay = gConfigFile.findResetTime;
  gAutoResetFind = gAutoResetFindDelay != 0;
}

bool bookmarkIndexValid() { return gBookmarkSet != -1 && !gBookmarksHidden; }

bool hasBookmarks(bool needChanged) {
  return gBookmarkSet >= 0 && gBookmarkList.slots[0].valid && (!needChanged || gBookmarksChanged);
}

int bookmarkHoverState() {
  if (!configGetBool(kSettingEnableMouseBookDelay)) return 0;
  int delay = gConfigFile.bookmarkSearchDelay;
  return delay == -1 || (delay >= 50 && delay <= 30000) ? delay : 5000;
}

void BookmarkList::swap(int a, int b, ViewState *scratch) {
  if (a < 0 || a >= kBookmarksUsed || b < 0 || b >= kBookmarksUsed) return;
  scratch->copyFrom(slots[a]);
  slots[a].copyFrom(slots[b]);
  slots[b].copyFrom(*scratch);
}

int View::selectBookmarkIndex(int index) {
  if (index < 0 || index >= kBookmarksUsed || !gBookmarkList.slots[index].valid) return 1;
  gBookmarkIndex = index;
  repaint(0);
  return 0;
}

// A second click on the current remark within 400 ms edits it: the remark comes into the
// dialog through the find mask, a changed remark goes back into the entry, and the view's own
// state is put back afterwards.
static void openRemarkEditor(View *view, ViewState *entry) {
  if (view->hwnd) KillTimer(view->hwnd, 1);
  view->searchPending = 0;
  view->oneShotDelay = 0;
  view->normalState.copyFrom(view->state);
  strcopy(view->state.findMask(), entry->spotText, kFindMaskSize);
  if (view->editRemark(1) == 0) {
    strcopy(entry->spotText, view->state.findMask(), kSpotTextSize);
    gBookmarksChanged = 1;
  }
  view->state.copyFrom(view->normalState);
  view->composeStatusLines();
  view->repaint(0);
  view->notifyOptionsChanged();
}

static void takeFileAsPathMask(View *view, const ViewState *entry) {
  int firstLine = 0;
  const char *name = view->bookmarkFileOf(entry, &firstLine);
  if (!name) return;
  ViewState &state = view->state;
  strcopy(state.pathMask, name, kPathMaskSize);
  view->invalidatePathMatch();
  state.pathCursor = (int)strlen(state.pathMask);
  state.pathFileCount = 1;
  state.pathFirstLine = firstLine;
  state.pathLineSum = -1;
  state.pathFieldActive = 0;
  view->scrollMaskFields();
}

// Applies the current history slot (index -1) or a bookmark entry; 1 when there is none.
int View::selectBookmark(int index, bool withFileContext, bool saveBefore) {
  int tabSize = state.tabSize;
  if (fileMonitorOn) stopAutoReload();
  endEditing(3104);
  const char *source = "bookmark";
  if (index == -1) {
    int slotIndex = history.index = historyWrap(history.index, historyDepth());
    ViewState *slot = &history.slots[slotIndex];
    if (!slot->valid) {
      showMessageF("no undo position set");
      return 1;
    }
    if (filterMode) leaveFilterMode(false);
    restoreFileLine(slot);
    if (!slot->valid) {
      showMessageF("no undo position");
      return 1;
    }
    state.copyFrom(*slot);
    source = "undo";
  } else {
    if (index < 0 || index >= kBookmarksUsed || !gBookmarkList.slots[index].valid) return 1;
    const ViewState *entry = &gBookmarkList.slots[index];
    if (!entry->remark) {
      if (saveBefore) saveHistoryStep("before BM select", 3104);
      if (filterMode) leaveFilterMode(false);
      if (entry->hasSearchContext()) {
        state.copyFrom(*entry);
        state.relocateFailed = 0;
      } else {
        ViewState::copyPosition(&state, entry);
      }
      if (gMasterFrame.stackedTiling && !spansFullHeight())
        state.topLine = clampLine(state.currentLine - focusRowOffset());
    }
    state.remark = 0;
    const char *spot = entry->spotText + strspn(entry->spotText, " ");
    if (entry->remark) {
      // The second click of a double click on a remark edits it; a third starts anew.
      int64_t now = getTickCount64();
      bool second = index == gBookmarkIndex && now - lastBookmarkClick < 400;
      lastBookmarkClick = second ? -1 : now;
      if (second)
        openRemarkEditor(this, &gBookmarkList.slots[index]);
      else
        showMessageF("%.4056s", spot);
    }
    if (withFileContext) takeFileAsPathMask(this, entry);
    if (gBookmarkHintPending) {
      gBookmarkHintPending = 0;
      if (!entry->remark) showMessageNoRepaintF("bookmark. ctrl+q to hide list.");
    }
    gBookmarkIndex = index;
  }
  stepCounter = 0;
  searchProgress = 0;
  if (searchPending) {
    if (hwnd) KillTimer(hwnd, 1);
    searchPending = 0;
  }
  if (!configGetBool(kSettingBookmarkTabSize))
    state.tabSize = tabSize;
  else if (state.tabSize != tabSize)
    showMessageNoRepaintF("Tab size %ld set by %s.", (long)state.tabSize, source);
  state.suppressNoHit = 1;
  searchOrigin = 2;
  recomposeAndRepaint(3104);
  return 0;
}

static int leadingBlanks(const char *text) {
  if (!isprint((unsigned char)text[0])) return 0;
  return (int)strspn(text, " ");
}

// Indents ('r') or outdents ('l') the current entry and the entries below it that are at
// least as deep as the one before them; with CTRL only the current entry.
static void indentEntries(int key) {
  int previous = 0;
  for (int i = gBookmarkIndex; i < kBookmarksUsed; i++) {
    char *text = gBookmarkList.slots[i].spotText;
    int blanks = leadingBlanks(text);
    if (i > gBookmarkIndex && (blanks == 0 || blanks < previous)) return;
    previous = blanks;
    if (key == 'l') {
      if (text[0] != ' ') return;
      memmove(text, text + 1, strlen(text));
    } else {
      size_t length = strlen(text);
      if (length >= kBookmarkTextSize) return;
      memmove(text + 1, text, length + 1);
      text[0] = ' ';
    }
    if (gCtrlDown) return;
  }
}

void View::editBookmarkList(int key, bool selectOnly) {
  int index = gBookmarkIndex;
  if (index < 0 || index >= 95 || !gBookmarkList.slots[index].valid) return;
  ViewState *slots = gBookmarkList.slots;
  if (selectOnly && key == 'u' && index > 0 && slots[index - 1].valid) {
    gBookmarkIndex--;
    repaint(0);
    return;
  }
  if (selectOnly && key == 'd' && slots[index + 1].valid) {
    gBookmarkIndex++;
    repaint(0);
    return;
  }
  if (key == 'u' && index > 0) {
    gBookmarkList.swap(index, index - 1, &swapState);
    gBookmarkIndex--;
  } else if (key == 'd' && slots[index + 1].valid) {
    gBookmarkList.swap(index, index + 1, &swapState);
    gBookmarkIndex++;
  } else if (key == 'l' || key == 'r') {
    indentEntries(key);
  }
  gBookmarksChanged = 1;
  repaint(0);
}
