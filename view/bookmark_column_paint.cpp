// The bookmark list beside the text: the row of set buttons, one row per entry in the bookmark
// font with the current entry on a pale band, and the geometry that the column's mouse
// handling hit-tests, so that what is drawn and what is clicked agree.
#include <cstring>

#include "settings/config_table.h"
#include "settings/fonts.h"
#include "view/interaction_state.h"
#include "view/view_hooks.h"
#include "view/cell_rows.h"
#include "view/drawn_buttons.h"
#include "view/info_boxes.h"
#include "view/master_frame.h"
#include "view/paint_layers.h"
#include "view/view.h"

namespace {

const uint32_t kEntryColour = 0x000000;
const uint32_t kRemarkColour = 0x0060C0;
const uint32_t kLostColour = 0x999999;
const uint32_t kCurrentBand = 0xFFE4C8;
const uint32_t kSetOutline = 0xB0B0B0;
const uint32_t kSetPressed = 0xE0C090;
const int kSetButtonHeight = 12;
const int kSetRowGap = 4;
const int kTextInset = 2;
const int kScrollBarClearance = 40;  // the scroll bar's left edge lies 34 pixels in

HFONT bookFont() { return usesSecondBookFont() && gBookFont2 ? gBookFont2 : gBookFont; }

// Below the title buttons, and below the assistance header where that is shown: stacked views
// showing the list leave it out.
int columnTop() {
  if (!configGetBool(kSettingAssist)) return 34;
  return 40 + (gMasterFrame.stackedTiling ? 0 : 14);
}

// In stacked tiling the list goes on where the view above left off.
int firstShownEntry(View *view) {
  if (!gMasterFrame.stackedTiling || view->spansFullHeight() || view->bookLineHeight <= 0) return 0;
  View *above = view->leftView();
  if (!above) return 0;
  return above->bookFirstShown + (above->bookListBottom - above->bookColumnTop) / view->bookLineHeight;
}

// One button per set that exists (and the current one), left to right, as the mouse handling
// counts them; the current set pressed. The height the row takes, 0 when it has no button.
int paintSetButtons(View *view, HDC dc, int left, int top) {
  uint32_t sets = gViewHooks.existingBookmarkSets();
  if (gBookmarkSet >= 1 && gBookmarkSet <= kBookmarkSets) sets |= 1u << (gBookmarkSet - 1);
  view->bookmarkSets = (uint16_t)sets;
  if (!sets) return 0;
  view->setButtonsLeft = left;
  view->setButtonsTop = top;
  for (int set = 1, shown = 0; set <= kBookmarkSets; set++) {
    if (!(sets & 1u << (set - 1))) continue;
    int x = left + shown++ * 213 / 10;
    uint32_t fill = set == gBookmarkSet ? kSetPressed : kWhite;
    drawBox(dc, x, top, x + 20, top + kSetButtonHeight + 1, kSetOutline, fill);
    char label[2] = {(char)('0' + set), 0};
    RECT box = {x, top, x + 20, top + kSetButtonHeight + 1};
    SetTextColor(dc, kEntryColour);
    DrawTextA(dc, label, 1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  return kSetButtonHeight + kSetRowGap;
}

// Above the list: the set buttons, and at the right end of their row the button that copies
// the set to the clipboard while the list has an entry (below them where the row is full).
// The height they take.
int paintListButtons(View *view, HDC dc, int left, int right, int top) {
  int height = gViewHooks.bookmarkSetsInUse() ? paintSetButtons(view, dc, left, top) : 0;
  if (!gBookmarkList.slots[0].valid) return height;
  int sets = 0;
  for (int set = 0; set < kBookmarkSets; set++) sets += view->bookmarkSets >> set & 1;
  int x = right - kNamedButtonWidth, y = top;
  if (height && left + (sets - 1) * 213 / 10 + 20 + kSetRowGap > x) y += height;
  view->drawNamedButton("copy", false, dc, x, y, view->button(kButtonCopyBookSet), kNamedButtonWidth);
  int below = y - top + kNamedButtonHeight + kSetRowGap;
  return height > below ? height : below;
}

// The entry's text without its leading blanks, TABs and other controls shown as blanks; the
// blanks of its spot text are its depth in the tree.
int entryText(const ViewState &entry, char *out, int size) {
  const char *text = entry.spotText[0] ? entry.spotText : entry.lineText;
  int depth = entry.spotText[0] ? (int)strspn(text, " ") : 0;
  text += strspn(text, " \t");
  int n = 0;
  for (; text[n] && n < size - 1; n++) out[n] = (unsigned char)text[n] < ' ' ? ' ' : text[n];
  out[n] = 0;
  return depth;
}

void paintEntry(View *view, HDC dc, const ViewState &entry, bool current, RECT row) {
  if (current) View::fillRect(dc, row.left, row.top, row.right, row.bottom, kCurrentBand);
  char text[kSpotTextSize];
  int depth = entryText(entry, text, sizeof text);
  SetTextColor(dc, entry.remark ? kRemarkColour : entry.relocateFailed ? kLostColour : kEntryColour);
  int x = row.left + kTextInset + depth * view->bookCharWidth;
  ExtTextOutA(dc, x, row.top, ETO_CLIPPED, &row, text, (UINT)strlen(text), nullptr);
}

}  // namespace

void paintBookmarkColumn(View *view, const PaintFrame &frame) {
  int rowHeight = view->bookLineHeight;
  if (rowHeight <= 0 || view->cellHeight <= 0) return;
  bool wide = view->isWiderThanTwoThirds();
  // A narrower view keeps the texts clear of the scroll bar beside them.
  int right = frame.width - (wide ? 78 : kScrollBarClearance);
  int left = right - (wide ? gBookColumnWide : gBookColumnNarrow);
  int top = columnTop(), first = firstShownEntry(view);
  int limit = frame.topMargin + (view->rows - 2) * view->cellHeight - rowHeight;
  HDC dc = frame.dc;
  HFONT font = bookFont();
  HGDIOBJ previousFont = font ? SelectObject(dc, font) : nullptr;
  int previousMode = SetBkMode(dc, TRANSPARENT);
  COLORREF previousColour = GetTextColor(dc);
  int listTop = top;
  if (first == 0 && view->isHalfWidth(false)) listTop += paintListButtons(view, dc, left, right, top);
  int bottom = listTop;
  for (int entry = first; entry < kBookmarksUsed && gBookmarkList.slots[entry].valid; entry++) {
    if (bottom + rowHeight > limit) break;
    RECT row = {left, bottom, right, bottom + rowHeight};
    paintEntry(view, dc, gBookmarkList.slots[entry], entry == gBookmarkIndex, row);
    bottom += rowHeight;
  }
  SetTextColor(dc, previousColour);
  SetBkMode(dc, previousMode);
  if (previousFont) SelectObject(dc, previousFont);
  view->bookColumnLeft = left;
  view->bookColumnRight = right;
  view->bookColumnTop = listTop;
  view->bookListBottom = bottom;
  view->bookRowHeight = rowHeight;
  view->bookFirstShown = first;
  view->bookColumnRect.set(left, top, right - left, bottom - top);
}
