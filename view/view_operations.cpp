// Operations on a view as a whole: notifications, its neighbours in the frame's table, the
// title with its tiling prefix, activation, the jump position kept across layout changes,
// copying and moving contents between views, the top line kept across a reload and the
// word-highlight list.
#include <cstdio>
#include <cstring>

#include "settings/config_keywords.h"
#include "settings/config_table.h"
#include "log/message_log.h"
#include "store/text_set.h"
#include "core/init_order.h"
#include "core/strings.h"
#include "view/master_frame.h"
#include "view/view.h"
#include "view/view_operations.h"

// Stays null until wordHighlightList first needs the shared list, so code that reads it directly
// must allow for null.
StringTable *gGlobalWordHighlights;

// Types 1 and 2 belong together: 1 stores the jump position before a layout change and 2 puts it
// back afterwards. An unknown type is ignored, and the result is 0 in every case.
int View::notify(int type, int siteCode) {
  switch (type) {
    case 1: saveJumpPosition(); break;
    case 2: restoreJumpPosition(siteCode); break;
    case 3: repaint(0); break;
    case 4: composeStatusLines(); break;
    case 5: recomposeAndRepaint(siteCode); break;
    case 6: composeScreen(siteCode); break;
    default: break;
  }
  return 0;
}

// The table holds this view at position viewIndex + 1, so its left neighbour stands at
// position viewIndex and its right one at viewIndex + 2.
View *View::leftView() {
  if (viewIndex == 0) return nullptr;
  if (viewIndex >= gViewCount) {
    logError(0, "int. #21560622");
    return nullptr;
  }
  View *left = gViewTable[viewIndex];
  if (!left) {
    logError(0, "int. #21560623");
    return nullptr;
  }
  // A wrong index in the neighbour is only logged; the neighbour is still returned.
  if (left->viewIndex != viewIndex - 1) logError(0, "lview index error %d %d", left->viewIndex, viewIndex - 1);
  return left;
}

View *View::rightView() {
  if (viewIndex + 1 >= gViewCount) return nullptr;
  View *right = gViewTable[viewIndex + 2];
  if (!right) {
    logError(0, "int. #21560624");
    return nullptr;
  }
  if (right->viewIndex != viewIndex + 1) logError(0, "rview index error %d %d", right->viewIndex, viewIndex + 1);
  return right;
}

// The table entry at a one-based position, logging the place's code for an empty entry.
static View *viewAt(int position, const char *emptyText) {
  if (!gViewTable[position]) logError(0, "%s", emptyText);
  return gViewTable[position];
}

// Wraps around the table: with three views, the view with index 0 has no left neighbour and gets
// the entry at position 3. A single view gets null instead of itself.
View *View::leftOrLastView() {
  if (View *left = leftView()) return left;
  return gViewCount > 1 ? viewAt(gViewCount, "int. #217150537") : nullptr;
}

View *View::rightOrFirstView() {
  if (View *right = rightView()) return right;
  return gViewCount > 1 ? viewAt(1, "int. #217150538") : nullptr;
}

// In stacked tiling the offset follows from the focus mode and the current row count: with 40
// rows, modes 0, 1 and 2 give 6, 20 and 32. Otherwise the stored offset is used. Because it
// depends on rows, it can differ between saveJumpPosition and restoreJumpPosition.
int View::focusRowOffset() const {
  if (!gMasterFrame.stackedTiling || rows <= 0) return state.focusOffset;
  switch (state.focusMode & 3) {
    case 0: return 6;
    case 1: return rows / 2;
    case 2: return rows - 8;
    default: return 0;
  }
}

const char *View::textSetPrefix() const { return textSet ? textSet->prefixText() : ""; }

void View::takePrefixFlags(const TextSet &set) {
  uint8_t inUse = 0, onNameLine = 0;
  set.linePrefix(&inUse, &onNameLine);
  setPrefixFlags(inUse, onNameLine);
}

void View::setPrefixFlags(uint8_t inUse, uint8_t onNameLine) {
  prefixInUse = inUse;
  prefixOnNameLine = onNameLine;
  // This only switches file headers on; clearing the prefix flag leaves them as they were.
  if (inUse) fileHeaders = 1;
  if (!gFixedTabSize) state.tabSize = indentTabSize();
}

// The position within a group of three picks the sign, and a view without a right neighbour gets a
// closing one. Five views side by side get "< ", "| ", "> ", "< " and "> "; a single view gets
// none.
const char *View::tilePrefix() const {
  bool right = viewIndex + 1 < gViewCount;
  int r = viewIndex % 3;
  if (gMasterFrame.stackedTiling) return r == 0 ? (right ? "/\\ " : "") : r == 1 ? (right ? "= " : "\\/ ") : "\\/ ";
  return r == 0 ? (right ? "< " : "") : r == 1 ? (right ? "| " : "> ") : "> ";
}

// A null format keeps the stored title and only rebuilds the prefix, which is how
// restoreJumpPosition refreshes it. Without a window the title is stored but not shown.
void View::setTitle(bool withPrefix, const char *format, ...) {
  if (format) {
    va_list args;
    va_start(args, format);
    vsnprintf(title, sizeof title, format, args);
    va_end(args);
  }
  if (!withPrefix || !hwnd) return;
  snprintf(prefixedTitle, sizeof prefixedTitle, "%s%.199s", tilePrefix(), title);
  SetWindowTextA(hwnd, prefixedTitle);
  if (gMasterFrame.isMasterMode()) gMasterFrame.setTitle(title);
}

void View::destroyWindow() {
  if (!hwnd) return;
  // DestroyWindow sends messages to the window procedure before it returns, so the stored pointer
  // is cleared first and can't be picked up from the window during the teardown.
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
  DestroyWindow(hwnd);
  hwnd = nullptr;
}

// Outside master mode and without force, the window is made active but gets neither the focus nor
// an enable, and the active view stays as it is.
void View::activate(bool force) {
  bool master = gMasterFrame.isMasterMode();
  if (hwnd) {
    // A disabled window can't take the keyboard focus, so enabling comes before SetFocus.
    if (master || force) EnableWindow(hwnd, TRUE);
    SetActiveWindow(hwnd);
    if (master || force) SetFocus(hwnd);
  }
  if (master) setActiveView(this);
}

bool View::isHiddenByMaximized() const {
  if (!gMasterFrame.isMasterMode()) return false;
  if (hiddenByMaximize) return true;
  // The maximized view itself is visible; the loop below then hides a view as soon as some other
  // one is maximized.
  if (maximized) return false;
  for (int i = 1; i <= gViewCount && gViewTable[i]; i++)
    if (gViewTable[i]->maximized) return true;
  return false;
}

void View::saveJumpPosition() {
  int line = state.topLine + focusRowOffset();
  jumpLine = line < lineCount(2) ? line : state.topLine;
  jumpRowOffset = filteredRowOffset;
}

// A filtered view keeps the jump line at the same distance from its result rows.
void View::restoreJumpPosition(int siteCode) {
  if (filterMode && state.hitCount < rows) updateFilterList(true, true, siteCode);
  int top = jumpLine - focusRowOffset();
  if (filterMode) top += filteredRowOffset - jumpRowOffset;
  state.topLine = clampLine(top);
  setTitle(true, nullptr);
  composeScreen(siteCode);
  repaint(0);
}

// Without full, only the prefix flags are taken over. The filterMode tested here is this view's
// own, not the other's.
void View::copyStateFrom(View *other, bool full) {
  prefixInUse = other->prefixInUse;
  prefixOnNameLine = other->prefixOnNameLine;
  if (full) {
    memcpy(focusOffsets, other->focusOffsets, sizeof focusOffsets);
    // state.copyFrom overwrites the top line, so a filtering view saves its own first. Its hit
    // count is then set to 0, which makes a later restoreJumpPosition refill the filter list.
    int keptTop = state.topLine;
    state.copyFrom(other->state);
    state.suppressNoHit = filterMode ? 1 : 0;
    if (filterMode) {
      state.topLine = keptTop;
      state.hitCount = 0;
    }
    filterCentreLines = other->filterCentreLines;
    autoFilter = other->autoFilter;
    // Only per-view lists need copying; otherwise both views already use the shared one.
    if (usesOwnWordHighlights()) {
      wordHighlights.clear();
      for (int i = 0; i < other->wordHighlights.size(); i++) wordHighlights.insert(other->wordHighlights.items[i], -1);
    }
    markCase = other->markCase;
  }
  invalidatePathMatch();
  copied = 1;
}

// The filtered list moves without copying: the other view no longer owns it. The cycle
// mark moves with the content, so a content in transit through the spare view keeps it.
void View::swapContentWith(View *other) {
  // Despite the name this moves one way: the other view ends with an empty filter list and no
  // filter mode. The state is copied while filterMode still holds this view's old value, so the
  // order of these steps matters.
  copyStateFrom(other, true);
  filteredLines = other->filteredLines;
  filteredAttrs = other->filteredAttrs;
  filteredCount = other->filteredCount;
  filteredRowOffset = other->filteredRowOffset;
  normalState.copyFrom(other->normalState);
  filterMode = other->filterMode;
  cycleTarget = other->active || other->cycleTarget;
  other->filteredLines = nullptr;
  other->filteredAttrs = nullptr;
  other->filteredCount = 0;
  other->filteredRowOffset = 0;
  memset(static_cast<void *>(&other->normalState), 0, sizeof other->normalState);
  other->filterMode = 0;
  other->cycleTarget = 0;
  invalidatePathMatch();
  other->invalidatePathMatch();
}

void View::rememberTopLine() {
  // The pair 0/0 means that nothing is remembered, and it stands after each early return below. A
  // top line at the very start of block 0 gives the same pair, and restoreTopLine then leaves the
  // top line alone.
  rememberedBlock = rememberedOffset = 0;
  bool missing = false;
  int index = textSet->blockIndexOfLine(state.topLine, &missing);
  if (missing || index < 0) return;
  int offset = state.topLine - textSet->blockAt(index)->firstLine;
  if (offset < 0) return;
  rememberedBlock = index;
  rememberedOffset = offset;
}

void View::restoreTopLine() {
  if (rememberedBlock || rememberedOffset) state.topLine = textSet->blockAt(rememberedBlock)->firstLine + rememberedOffset;
  rememberedBlock = rememberedOffset = 0;
}

bool View::usesOwnWordHighlights() const { return configGetBool(kSettingLocalHighlight); }

// The setting is read on each call, so the answer can change between calls and the pointer
// shouldn't be kept.
StringTable *View::wordHighlightList() {
  if (usesOwnWordHighlights()) return &wordHighlights;
  if (!gGlobalWordHighlights) gGlobalWordHighlights = new StringTable();
  return gGlobalWordHighlights;
}
