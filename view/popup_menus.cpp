/*
 * Lays out, paints and hit-tests the menus a view draws over its text. The load and clip-URL menus
 * measure their labels in the given font and place their entry rectangles; painting and hit tests
 * then work from those rectangles, so a layout must come before either. The search/replace menu
 * has no layout of its own: its rectangles arrive one at a time through setEntryRect, which also
 * opens it. Each menu's open flag gates its hit tests, and init must run first to set the labels
 * and clear the rectangles.
 */
#include "view/popup_menus.h"

#include <cstring>

#include "view/info_boxes.h"
#include "view/sprite_rects.h"

namespace {

struct LoadEntryText {
  const char *longLabel, *shortLabel, *tip;
};

const char kAppendTip[] = "Append further content after the already loaded text.";
const char kAppendFolderTip[] =
    "Append further content after the already loaded text.\nOn drag+drop from explorer, press CTRL to append.";

// The order is fixed by LoadMenu::layout: indices 0 to 4 form the left column, 5 to 9 the right
// one, and 10 the wide entry below both. A new entry in between shifts the numbers that itemAt
// answers and tip takes.
const LoadEntryText kLoadEntries[kLoadMenuEntries] = {
    {"load all text from a folder", "load folder",
     "You may also right click on Open,\nor drag+drop folders from explorer. @(10)"},
    {"load text from a single file", "load file", "Use this if the folder dialog cannot select a file."},
    {"load text from http:// URL", "load URL",
     "May require a \"proxy\" entry in the config file.\nYou may drag+drop URLs from Firefox."},
    {"load clipboard content", "load clip", "If the clipboard contains plain text, load it."},
    {"load from clipboard list", "load c/list",
     "If the clipboard contains a list of absolute filenames\nor http:// URLs, click here to load those contents."},
    {"append text from folder", "append folder", kAppendFolderTip},
    {"append text from a file", "append file", kAppendFolderTip},
    {"append text from an URL", "append URL",
     "Append further content after the already loaded text.\nOn drag+drop from Firefox, press CTRL to append."},
    {"append clipboard content", "append clip", kAppendTip},
    {"append from clipboard list", "append c/list", kAppendTip},
    {"configure loading filters and options", "filters and options", "Open the loading filters dialog."},
};

const char *const kClipUrlLabels[kClipUrlMenuEntries] = {"open from clip URLs", "append from clip URLs", "close menu",
                                                         "stop asking"};
const char *const kClipUrlTips[kClipUrlMenuEntries] = {
    "Open the file(s) or URL(s) listed in the clipboard.", "Append the file(s) or URL(s) listed in the clipboard.",
    "Load nothing and close this menu.", "Load nothing and ask no more."};

const char *const kSearchReplaceLabels[kSearchReplaceEntries] = {
    "instant replace previous (1 click)", "search/replace previous (2 clicks)", "search previous", "search next",
    "search/replace next (2 clicks)", "instant replace next (1 click)", "save all changes and exit edit mode",
    "drop all changes and exit edit mode", "continue recent edit"};

// The widest and the highest of the labels of entries [first, end), at least 100 x 10.
void measureLabels(HDC dc, HFONT font, const MenuEntry *entries, int end, int *outW, int *outH) {
  // Text is measured in the font selected into the device context, so the menu font goes in first
  // and the caller's font is put back afterwards.
  HGDIOBJ previous = SelectObject(dc, font);
  int w = 100, h = 10;
  for (int i = 0; i < end; i++) {
    SIZE size = textSize(dc, entries[i].label, (int)strlen(entries[i].label));
    if (size.cx > w) w = size.cx;
    if (size.cy > h) h = size.cy;
  }
  SelectObject(dc, previous);
  *outW = w;
  *outH = h;
}

void placeEntry(ButtonRect *rect, int left, int top, int right, int bottom) {
  rect->left = left;
  rect->top = top;
  rect->right = right;
  rect->bottom = bottom;
}

// An entry that is not laid out has no area: no point lies in it.
void collapseEntry(ButtonRect *rect, int previousBottom) { placeEntry(rect, 0, previousBottom + 1, 0, previousBottom); }

// A collapsed entry has left and right both 0 and so fails this test, which keeps paintEntries
// from drawing it.
bool isLaidOut(const ButtonRect &rect) { return rect.right > rect.left; }

// Entries [first, end) stacked under entry first - 1 with its left and right edges; skipped
// entries collapse. Answers the last bottom.
int stackColumn(MenuEntry *entries, int first, int end, int skipped, int entryHeight) {
  // The head entry must already be placed. With its bottom at 40 and an entry height of 20, the
  // next entries run from 46 to 66 and from 72 to 92.
  const ButtonRect &head = entries[first - 1].rect;
  int bottom = head.bottom;
  for (int i = first; i < end; i++) {
    // The running bottom does not move here, so the next entry takes the place the skipped one
    // would have had.
    if (i == skipped) {
      collapseEntry(&entries[i].rect, bottom);
      continue;
    }
    placeEntry(&entries[i].rect, head.left, bottom + 6, head.right, bottom + 6 + entryHeight);
    bottom += 6 + entryHeight;
  }
  return bottom;
}

// The entry of an open menu under the point, 0 for none; a hit closes the menu on request.
int menuItemAt(uint8_t *open, const MenuEntry *entries, int count, int x, int y, bool close) {
  // The flag comes by pointer so that a hit can close the menu; a caller that must not change its
  // menu passes a copy.
  if (!*open) return 0;
  for (int i = 0; i < count; i++)
    if (entries[i].rect.shown() && SpriteRect::contains(x, y, entries[i].rect)) {
      if (close) *open = 0;
      return i + 1;
    }
  return 0;
}

// Closes an open menu when the point lies more than 10 pixels outside its box or above top.
bool closeWhenOutside(uint8_t *open, int x, int y, int left, int right, int top, int bottom) {
  // The sides and the bottom have a margin of 10 pixels, the top has none: with left at 100, x =
  // 90 keeps the menu open and x = 89 closes it.
  if (!*open || !(x < left - 10 || x > right + 10 || y < top || y > bottom + 10)) return false;
  *open = 0;
  return true;
}

void paintEntry(HDC dc, const MenuEntry &entry, bool centred) {
  const ButtonRect &r = entry.rect;
  // The box reaches beyond the entry's rectangle by 4 pixels at the sides, 3 above and 1 below.
  // With the 6-pixel step between stacked entries, the edges of neighbouring boxes lie 2 pixels
  // apart.
  drawBox(dc, r.left - 4, r.top - 3, r.right + 4, r.bottom + 1, 0, 0xF0F0F0);
  RECT text = {centred ? r.left : r.left + 6, r.top, r.right, r.bottom};
  DrawTextA(dc, entry.label, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (centred ? DT_CENTER : DT_LEFT));
}

// Black labels on a transparent background in the font; centred(i) for entry i (from 0).
template <typename Centred>
void paintEntries(HDC dc, HFONT font, const MenuEntry *entries, int count, Centred centred) {
  // Font, background mode and text colour belong to the caller's device context and are restored
  // once the entries are drawn.
  HGDIOBJ previousFont = SelectObject(dc, font);
  int previousMode = SetBkMode(dc, TRANSPARENT);
  COLORREF previousColour = SetTextColor(dc, 0);
  for (int i = 0; i < count; i++)
    if (isLaidOut(entries[i].rect)) paintEntry(dc, entries[i], centred(i));
  SetTextColor(dc, previousColour);
  SetBkMode(dc, previousMode);
  SelectObject(dc, previousFont);
}

}  // namespace

void LoadMenu::init() {
  open = 0;
  for (MenuEntry &entry : entries) entry.rect.init();
  setLabels(false);
  leftBottom = 0;
}

// The labels point into the constant table, so switching between long and short texts allocates
// and frees nothing.
void LoadMenu::setLabels(bool longLabels) {
  for (int i = 0; i < kLoadMenuEntries; i++)
    entries[i].label = longLabels ? kLoadEntries[i].longLabel : kLoadEntries[i].shortLabel;
}

// Entries 3 and 8 (the URL loads) are never laid out; the entries below them close up.
void LoadMenu::layout(int x, int y, bool longLabels, HDC dc, HFONT font) {
  // The labels must be chosen before they are measured, as the column width follows from them.
  setLabels(longLabels);
  int w, h;
  // Both columns share one width, taken from the first ten labels, including the two that are not
  // laid out. The eleventh is left out because it spans both columns.
  measureLabels(dc, font, entries, 10, &w, &h);
  int entryWidth = w + 6, entryHeight = h + 6;
  // With x = 300 and a widest label of 100, the left column runs from 187 to 297 and the right one
  // starts at 307.
  int left = x - w - 13, top = y + 6;
  placeEntry(&entries[0].rect, left, top, left + entryWidth + 4, top + entryHeight + 4);
  leftBottom = stackColumn(entries, 1, 5, 2, entryHeight);
  placeEntry(&entries[5].rect, x + 7, top, x + 7 + entryWidth + 4, top + entryHeight + 4);
  stackColumn(entries, 6, 10, 7, entryHeight);
  // Each column skips one of its four stacked entries, so both end at the same height and
  // leftBottom serves for the pair.
  placeEntry(&entries[10].rect, left, leftBottom + 6, entries[5].rect.right, leftBottom + 6 + entryHeight);
}

void LoadMenu::paint(HDC dc, HFONT font, bool centred) {
  // The last entry is centred whatever the caller asks, since it spans both columns.
  paintEntries(dc, font, entries, kLoadMenuEntries, [&](int i) { return centred || i == 10; });
}

// A menu laid out above its button reaches above the button's top.
static int menuTop(int topLimit, const ButtonRect &first) { return first.top - 10 < topLimit ? first.top - 10 : topLimit; }

// The box is taken from the first entry of each column and the wide bottom entry, so the
// rectangles of the last layout decide.
bool LoadMenu::hitTest(int x, int y, int topLimit) {
  return closeWhenOutside(&open, x, y, entries[0].rect.left, entries[5].rect.right, menuTop(topLimit, entries[0].rect),
                          entries[10].rect.bottom);
}

int LoadMenu::itemAt(int x, int y, bool close) { return menuItemAt(&open, entries, kLoadMenuEntries, x, y, close); }

// Numbers outside the menu, among them the 0 that itemAt gives for no entry, yield an empty text
// instead of null.
const char *LoadMenu::tip(int item) { return item >= 1 && item <= kLoadMenuEntries ? kLoadEntries[item - 1].tip : ""; }

void ClipUrlMenu::init() {
  open = 0;
  for (int i = 0; i < kClipUrlMenuEntries; i++) {
    entries[i].rect.init();
    entries[i].label = kClipUrlLabels[i];
  }
  firstBottom = 0;
}

void ClipUrlMenu::layout(int x, int y, HDC dc, HFONT font) {
  int w, h;
  // The fourth label does not count towards the width: it must stay shorter than the widest of the
  // others to fit its column.
  measureLabels(dc, font, entries, 3, &w, &h);
  int entryWidth = w + 6, entryHeight = h + 6;
  int left = x - w - 13, top = y + 6, bottom = top + entryHeight + 4;
  placeEntry(&entries[0].rect, left, top, left + entryWidth + 4, bottom);
  placeEntry(&entries[1].rect, x + 7, top, x + 7 + entryWidth + 4, bottom);
  // Index 2 goes under index 0 and index 3 under index 1, each with the edges of the entry above
  // it.
  for (int i = 2; i < 4; i++) {
    const ButtonRect &above = entries[i - 2].rect;
    placeEntry(&entries[i].rect, above.left, bottom + 6, above.right, bottom + 6 + entryHeight);
  }
  firstBottom = bottom;
}

void ClipUrlMenu::paint(HDC dc, HFONT font) {
  paintEntries(dc, font, entries, kClipUrlMenuEntries, [](int) { return true; });
}

bool ClipUrlMenu::hitTestOutside(int x, int y, int topLimit) {
  return closeWhenOutside(&open, x, y, entries[0].rect.left, entries[1].rect.right, menuTop(topLimit, entries[0].rect),
                          entries[3].rect.bottom);
}

int ClipUrlMenu::itemAt(int x, int y, bool close) {
  return menuItemAt(&open, entries, kClipUrlMenuEntries, x, y, close);
}

const char *ClipUrlMenu::tip(int item) {
  return item >= 1 && item <= kClipUrlMenuEntries ? kClipUrlTips[item - 1] : "";
}

void SearchReplaceMenu::init() {
  open = toggle = 0;
  for (int i = 0; i < kSearchReplaceEntries; i++) entries[i].label = kSearchReplaceLabels[i];
  clearRects();
  clearMarks();
}

void SearchReplaceMenu::clearRects() {
  for (MenuEntry &entry : entries) entry.rect.init();
}

void SearchReplaceMenu::clearMarks() { memset(marks, 0, sizeof marks); }

// marks has more elements than there are entries, so the bound is the entry count and any other
// index reads as unmarked.
int SearchReplaceMenu::mark(int index) const { return index >= 0 && index < kSearchReplaceEntries ? marks[index] : 0; }

void SearchReplaceMenu::setEntryRect(int index, const RECT &rect) {
  // An index out of range neither places an entry nor opens the menu.
  if (index < 0 || index >= kSearchReplaceEntries) return;
  entries[index].rect.fromRect(rect);
  open = 1;
}

int SearchReplaceMenu::entryAt(int x, int y) const {
  // menuItemAt wants a flag it may write, so this const method hands it a copy. Subtracting 1
  // turns its numbers from 1 into indices, and its 0 for no hit into -1.
  uint8_t shown = open;
  return menuItemAt(&shown, entries, kSearchReplaceEntries, x, y, false) - 1;
}

int SearchReplaceMenu::entryAtMarking(int x, int y) {
  // With toggle at 0 the earlier marks go first, even when the point misses, so at most one entry
  // stays marked. Otherwise the other marks remain and the hit entry's mark becomes 0.
  if (!toggle) clearMarks();
  int index = entryAt(x, y);
  if (index >= 0) marks[index] = !toggle;
  return index;
}
