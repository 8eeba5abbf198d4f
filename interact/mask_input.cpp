// Keys typed into a view's find or path mask, text inserted or pasted there, and the arming of
// timer 1: its delay follows the typing rate of the last second and the mask length, so that a
// fast typist is not slowed by a search after every key and a single key is answered quickly.
#include "interact/mask_input.h"

#include <cstdlib>
#include <cstring>

#include "settings/clipboard_holder.h"
#include "settings/config_file.h"
#include "settings/config_keywords.h"
#include "settings/config_table.h"
#include "log/message_log.h"
#include "log/timing.h"
#include "core/numbers.h"
#include "core/strings.h"
#include "interact/message_handler.h"
#include "interact/view_timers.h"
#include "store/busy_mode.h"
#include "view/master_frame.h"
#include "view/status_lines.h"
#include "view/view.h"

int32_t gNextSearchDelay;

namespace {

const int kFindMaskLimit = kFindMaskSize;      // characters typed into a find mask
const int kPathMaskLimit = kPathMaskSize - 1;  // the path mask keeps its terminator

// One key applied at the cursor of a mask; true when the text changed.
bool editMask(char *mask, int limit, int32_t *cursor, int32_t *scroll, int key) {
  int n = (int)strlen(mask);
  if (*cursor > n) *cursor = n;
  if (*cursor < 0) *cursor = 0;
  int at = *cursor;
  switch (key) {
    case 27:
    case 13:
      return false;
    case 8:
      if (at == 0) return false;
      memmove(mask + at - 1, mask + at, n - at + 1);
      (*cursor)--;
      if (*scroll > 0) (*scroll)--;
      return true;
    case kDeleteKey:
      if (at == n) return false;
      memmove(mask + at, mask + at + 1, n - at);
      return true;
    default:
      if (n >= limit) return false;
      memmove(mask + at + 1, mask + at, n - at + 1);
      mask[at] = (char)key;
      (*cursor)++;
      return true;
  }
}

// The text inserted at a mask's cursor, when it fits.
bool insertAt(char *mask, int limit, int32_t *cursor, const char *text) {
  int n = (int)strlen(mask), c = (int)strlen(text);
  if (n + c > limit) return false;
  int at = *cursor < 0 ? 0 : (*cursor > n ? n : *cursor);
  memmove(mask + at + c, mask + at, n - at + 1);
  memcpy(mask + at, text, c);
  *cursor = at + c;
  return true;
}

// How much of the base delay is used after k recent keys.
int ratePercent(int recentKeys, bool longBase) {
  static const int kShort[] = {1, 100, 60, 40, 30, 25};
  static const int kLong[] = {1, 100, 90, 80, 70, 70};
  int k = recentKeys > 5 ? 5 : recentKeys;
  return longBase ? kLong[k] : kShort[k];
}

// A short mask is searched slower: it matches more lines.
int lengthPercent(int length, bool longBase) {
  if (length <= 2) return 100;
  if (length == 3) return 90;
  if (length == 4) return longBase ? 80 : 70;
  return longBase ? 80 : 50;
}

void killViewTimer(View *view, int id) {
  if (view->hwnd) KillTimer(view->hwnd, id);
}

void setViewTimer(View *view, int id, int ms) {
  if (view->hwnd) SetTimer(view->hwnd, id, ms, nullptr);
}

}  // namespace

void View::onFindKey(int key) {
  if (isIntroText()) return;
  if (state.pathFieldActive)
    onPathMaskKey(key);
  else
    onFindMaskKey(key);
}

// SHIFT+Backspace empties the path mask; Delete always counts as a change.
void View::onPathMaskKey(int key) {
  invalidatePathMatch();
  bool emptied = key == 8 && gShiftDown;
  if (emptied) setPathMask("", true);
  if (!emptied && !editMask(state.pathMask, kPathMaskLimit, &state.pathCursor, &state.pathScroll, key) &&
      key != kDeleteKey)
    return;
  scrollMaskFields();
  state.pathFileCount = state.pathFirstLine = -1;
  state.pathLineSum = -1;
  restartSearchTimer(1);
}

// After the auto-reset mark a key starts a new mask, while Backspace and Enter keep the old one.
void View::onFindMaskKey(int key) {
  bool showAgain = false;
  if (findAutoResetShown) {
    findAutoResetShown = 0;
    if (key == 8 || key == 13) {
      key = 13;
      showAgain = true;
    } else {
      state.findMask()[0] = 0;
      state.findCursor = 0;
      scrollMaskFields();
    }
  }
  bool emptied = key == 8 && gShiftDown;
  if (emptied) setFindMask("", true);
  if (emptied || editMask(state.findMask(), kFindMaskLimit, &state.findCursor, &state.findScroll, key)) {
    scrollMaskFields();
    if (!gFirstFindKeyTick) gFirstFindKeyTick = getTickCount64();
    restartSearchTimer(1);
  } else if (showAgain) {
    composeStatusLines();
    repaint(0);
  }
}

void View::noteKeyTime(int key) {
  memmove(&keyRing[1], &keyRing[0], sizeof keyRing - sizeof keyRing[0]);
  keyRing[0].tick = getTickCount64();
  keyRing[0].key = key;
}

int View::adaptiveSearchDelay() {
  int hover = bookmarkHoverState();
  if (hoverBookmark >= 0 && hover > 0) return hover;
  int base = gSearchDelay;
  if (base <= 10) return 10;
  bool longBase = base >= 1000;
  int64_t now = getTickCount64();
  int recent = 0;
  bool insert = false;
  for (const KeyTime &entry : keyRing) {
    if (!entry.tick || now - entry.tick >= 1000) continue;
    if (entry.key == VK_INSERT)
      insert = true;
    else
      recent++;
  }
  int rate = insert ? 100 : ratePercent(recent, longBase);
  int delay = rate == 1 ? 10 : base * rate / 100;
  if (rate >= 50) {
    int length = (int)strlen(state.pathFieldActive ? state.pathMask : state.findMask());
    delay = delay * lengthPercent(length, longBase) / 100;
  }
  return delay < 10 ? 10 : delay;
}

void View::restartSearchTimer(int fromTyping) {
  fileListToFilter();
  closeIconPopup(24108, true);
  if (searchPending) {
    killViewTimer(this, kTimerSearch);
    searchPending = 0;
  }
  if (gAutoResetFind && gAutoResetFindDelay > 0) killViewTimer(this, kTimerFindReset);
  if (gBusyKind.load(std::memory_order_relaxed)) return;
  if (hoverBookmark >= 0) {
    int hover = bookmarkHoverState();
    if (hover < 0) {
      parseMasks(1);
      showMessage("mouse on bookmarks, no search.", true, true);
      return;
    }
    if (hover > 0) showMessage("mouse on bookmarks, waiting.", false, true);
  }
  searchOrigin = 1;
  refreshFindDialog();
  int delay;
  if (gNextSearchDelay && !fromTyping) {
    delay = 100;
  } else if (gNextSearchDelay) {
    delay = gNextSearchDelay;
  } else if (oneShotDelay) {
    delay = oneShotDelay;
    oneShotDelay = 0;
  } else {
    delay = adaptiveSearchDelay();
  }
  setViewTimer(this, kTimerSearch, delay);
  searchPending = 1;
  if (gAutoResetFind && gAutoResetFindDelay > 0) setViewTimer(this, kTimerFindReset, gAutoResetFindDelay);
  searchProgress = 1;
  takeSearchStamps();
  state.hitCount = 0;
  state.searchTicks = state.searchPerfMs = 0;
  state.searchedLines = 0;
  state.ignoreSearch = 0;
  parseMasks(1);
  composeStatusLines();
  repaint(0);
  if (gConfigFile.instanceName[0])
    setTitle(true, "%.100s_%lu: %.100s", gConfigFile.instanceName, (unsigned long)(viewIndex + 1), state.findMask());
  else
    setTitle(true, "%.100s", state.findMask());
}

void View::takeSearchStamps() {
  searchStartTick = getTickCount64();
  searchStartPerf = perfCounterNow();
}

void View::insertIntoMask(const char *text) {
  strcopy(state.selectionText, text, kBookmarkTextSize);
  cutLineEnd(state.selectionText);
  bool fits = state.pathFieldActive
                  ? insertAt(state.pathMask, kPathMaskLimit, &state.pathCursor, state.selectionText)
                  : insertAt(state.findMask(), kFindMaskLimit, &state.findCursor, state.selectionText);
  if (!fits) logError(0, "insert text too long");
  scrollMaskFields();
  composeStatusLines();
  repaint(0);
}

// The program's own copy serves a paste only while it is still what the clipboard holds: a
// text copied elsewhere since then is taken from the system clipboard.
void View::pasteClipboard(bool strict) {
  HWND owner = gClipboardHolder.owner ? gClipboardHolder.owner() : nullptr;
  bool changedElsewhere = !owner || GetClipboardOwner() != owner;
  char *text = gClipboardHolder.getText(nullptr, changedElsewhere, nullptr, false);
  if (!text) return;
  if (pasteBookmarkList(text, strict)) {
    // A bookmark list was imported, or refused in strict mode.
  } else if (maskInsertMode) {
    insertIntoMask(text);
  } else {
    strcopy(state.selectionText, text, kBookmarkTextSize);
    cutLineEnd(state.selectionText);
    if (state.pathFieldActive)
      setPathMask(state.selectionText, false);
    else
      setFindMask(state.selectionText, false);
  }
  free(text);
}

void View::cutPathMask() {
  char *mask = state.pathMask;
  char *slash = strrchr(mask, '\\'), *star = strrchr(mask, '*');
  char *cut = slash > star ? slash : star;
  if (cut)
    *cut = 0;
  else
    mask[0] = 0;
  state.pathCursor = (int)strlen(mask);
  state.pathFileCount = state.pathFirstLine = -1;
  state.pathLineSum = -1;
  invalidatePathMatch();
  restartSearchTimer(0);
}

void View::fileListToFilter() {
  if (filterMode == 2) filterMode = 1;
}

// Ctrl+P: 1200 (or the configured delay), 800, 400, 200 and round again.
void View::cycleSearchDelay() {
  if (gSearchDelayDefault == 200 || gSearchDelayDefault == 400 || gSearchDelayDefault == 800)
    gSearchDelayDefault = 1200;
  if (gSearchDelay == gSearchDelayDefault)
    gSearchDelay = 800;
  else if (gSearchDelay == 800)
    gSearchDelay = 400;
  else if (gSearchDelay == 400)
    gSearchDelay = 200;
  else
    gSearchDelay = gSearchDelayDefault;
  showMessageF(" %ld msec max delay after typing", (long)gSearchDelay);
}

// Ctrl+Shift+P: the settings for fast searching in every view.
void applyPowerSettings() {
  gConfigTable.setInt(kSettingAssist, 0);
  gConfigTable.setAutoReload(true);
  gSearchDelay = 400;
  gConfigTable.setInt(kSettingScrollAll, 0);
  logMessage("[blue] power settings.");
  logMessage("autoreload, autofilter, noassist.");
  logMessage("nocase, noseq, noaccent, nopunct.");
  logMessage("no scrollbar with vertical tiling.");
  logMessage("reduced delay after typing.");
  for (int i = 1; i <= gViewCount; i++) {
    View *view = gViewTable[i];
    view->autoFilter = 1;
    view->state.findExpr.caseSensitive = 0;
    view->searchOptions.accentSensitive = 0;
    view->searchOptions.punctSensitive = 0;
    view->searchOptions.wordSequence = 0;
    view->repaint(0);
  }
}
