// The option panel of a view: its two columns of check boxes, what each box shows and
// switches, and when the mouse has left it.
#include "interact/option_panel.h"

#include <cstring>

#include "settings/config_file.h"
#include "settings/config_table.h"
#include "view/view.h"

namespace {

// The position in both label tables is the item number that itemByte, isChecked, toggleItem and
// onClick go by, so a new order has to be carried through all of them. The first six items form
// the left column.
const char *const kLongLabels[kOptionItems] = {
    "one click resize", "one click search", "high result line", "alt over highlight",
    "highlight tabs",   "auto filter mode", "gray excluded files", "ignore punctuation",
    "ignore accents",   "AND OR NOT = text", "ignore sequence", "case search"};
const char *const kShortLabels[kOptionItems] = {"o/c resize", "o/c find",  "high result", "alt over",
                                                "high tabs",  "auto filter", "gray unsel", "no punct",
                                                "no accent",  "no ops",    "no seq",      "case"};
const int kRowsPerColumn = 6;
const COLORREF kPanelGrey = RGB(240, 240, 240);
const COLORREF kTickOrange = RGB(255, 150, 50);
const COLORREF kMutedLabel = RGB(153, 153, 153);

bool inside(int x, int y, int left, int right, int top, int bottom) {
  return x >= left && x <= right && y >= top && y <= bottom;
}

// The view byte an item switches; null for the items that switch a setting.
uint8_t *itemByte(View *view, int item) {
  // Items 0 and 3 have no byte here; isChecked and toggleItem deal with them before they ask.
  switch (item) {
    case 1: return &view->oneClickSearch;
    case 2: return &view->highResultLine;
    case 4: return &view->showTabMarks;
    case 5: return &view->autoFilter;
    case 6: return &view->markExcluded;
    case 7: return &view->searchOptions.punctSensitive;
    case 8: return &view->searchOptions.accentSensitive;
    case 9: return &view->searchOptions.operatorsOn;
    case 10: return &view->searchOptions.wordSequence;
    case 11: return &view->state.findExpr.caseSensitive;
    default: return nullptr;
  }
}

// Items 7 to 10 show "ignore ...": ticked while the sensitivity byte behind them is clear.
bool isInverted(int item) { return item >= 7 && item <= 10; }

}  // namespace

OptionPanel::OptionPanel(View *ownerView) {
  // The whole object is cleared first; clearing it after the owner is stored would wipe that
  // pointer.
  memset(static_cast<void *>(this), 0, sizeof *this);
  owner = ownerView;
  setLabels(false);
}

void OptionPanel::setLabels(bool longSet) {
  longLabels = longSet;
  for (int i = 0; i < kOptionItems; i++) items[i].label = longSet ? kLongLabels[i] : kShortLabels[i];
}

const char *OptionPanel::label(int item) const { return items[item].label ? items[item].label : kShortLabels[item]; }

void OptionPanel::toggleOpen() {
  open = !open;
  hover = 0;
}

// Both columns share the width of the widest label, measured in the font passed in. With w 80 and
// h 16, a row is r = 20 high and g is 108. The rows lie r + 6 apart, so the sixth ends at anchorY
// - 4, and that distance stays 4 for any font height.
void OptionPanel::layout(int anchorX, int anchorY, int rightLimit, bool longSet, HDC dc, HFONT font) {
  setLabels(longSet);
  HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
  int w = 40, h = 10;
  for (int i = 0; i < kOptionItems; i++) {
    SIZE size = {};
    GetTextExtentPoint32A(dc, label(i), (int)strlen(label(i)), &size);
    if (size.cx > w) w = size.cx;
    if (size.cy > h) h = size.cy;
  }
  if (previous) SelectObject(dc, previous);
  int r = h + 4, g = w + h + 12;
  // A panel that would reach the right limit is moved left, but its anchor never goes below 0.
  if (anchorX + g >= rightLimit) anchorX = rightLimit - g > 0 ? rightLimit - g : 0;
  int panelTop = anchorY - (kRowsPerColumn * (r + 4) + 10);
  for (int i = 0; i < kOptionItems; i++) {
    OptionItem &item = items[i];
    bool leftColumn = i < kRowsPerColumn;
    int row = i % kRowsPerColumn;
    item.labelLeft = leftColumn ? anchorX - g - 7 : anchorX + 7;
    item.labelRight = item.labelLeft + g + 4;
    item.labelTop = panelTop + row * (r + 6);
    item.labelBottom = item.labelTop + r;
    // The boxes face the middle of the panel: at the right edge of the left column and at the left
    // edge of the right one. Each lies inside its label's rectangle, which matters for the order
    // of tests in onClick.
    item.boxLeft = leftColumn ? item.labelRight - r : item.labelLeft + 4;
    item.boxRight = leftColumn ? item.labelRight - 4 : item.labelLeft + r;
    item.boxTop = item.labelTop + 4;
    item.boxBottom = item.labelBottom - 4;
  }
  panelBottom = items[kRowsPerColumn - 1].labelBottom;
}

void OptionPanel::paint(HDC dc, HFONT font) {
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HBRUSH grey = CreateSolidBrush(kPanelGrey);
  HBRUSH orange = CreateSolidBrush(kTickOrange);
  HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, grey);
  HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
  int oldMode = SetBkMode(dc, TRANSPARENT);
  bool assist = configGetBool(kSettingAssist);
  for (int i = 0; i < kOptionItems; i++) {
    const OptionItem &item = items[i];
    Rectangle(dc, item.labelLeft - 4, item.labelTop - 3, item.labelRight + 4, item.labelBottom + 1);
    Rectangle(dc, item.boxLeft, item.boxTop, item.boxRight, item.boxBottom);
    if (isChecked(i)) {
      RECT tick = {item.boxLeft + 2, item.boxTop + 2, item.boxRight - 2, item.boxBottom - 2};
      FillRect(dc, &tick, orange);
    }
    // With assistance on, the labels of items 2 and 3 are only drawn paler; onClick still switches
    // them.
    SetTextColor(dc, assist && (i == 2 || i == 3) ? kMutedLabel : RGB(0, 0, 0));
    RECT text = {item.labelLeft + 2, item.labelTop, item.boxLeft - 6, item.labelBottom};
    if (i >= kRowsPerColumn) text = {item.boxRight + 6, item.labelTop, item.labelRight, item.labelBottom};
    DrawTextA(dc, label(i), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  SetBkMode(dc, oldMode);
  if (oldFont) SelectObject(dc, oldFont);
  // The old brush and pen go back into the device context before the new ones are deleted, because
  // GDI objects must not be deleted while they are selected.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(orange);
  DeleteObject(grey);
  DeleteObject(pen);
}

// True only when this call closes the panel; false means it was closed already or the mouse is
// still within bounds.
bool OptionPanel::hitTest(int x, int y, int lowerWhileHovering, int lowerBefore) {
  if (!open) return false;
  int left = items[0].labelLeft, right = items[0].labelRight;
  for (const OptionItem &item : items) {
    if (item.labelLeft < left) left = item.labelLeft;
    if (item.labelRight > right) right = item.labelRight;
  }
  // Until the mouse has been above lowerWhileHovering, lowerBefore is the lower limit. Once hover
  // is set the other limit holds, so moving below it closes the panel.
  int lower = hover ? lowerWhileHovering : lowerBefore;
  if (x >= left - 10 && x <= right + 10 && y >= items[0].labelTop - 10 && y <= lower) {
    if (y < lowerWhileHovering) hover = 1;
    return false;
  }
  open = 0;
  hover = 0;
  return true;
}

bool OptionPanel::isChecked(int item) const {
  if (item == 0) return configGetBool(kSettingOneClickResize);
  if (item == 3) return gConfigFile.wordShowDelay > 0;
  const uint8_t *byte = itemByte(owner, item);
  if (!byte) return false;
  return isInverted(item) ? *byte == 0 : *byte != 0;
}

void OptionPanel::toggleItem(int item) {
  if (item == 0) {
    gConfigTable.toggle(kSettingOneClickResize);
  } else if (item == 3) {
    int &delay = gConfigFile.wordShowDelay;
    // The sign carries the on/off state and the amount survives: 250 becomes -250 and then 250
    // again. A delay of 0 has no amount to bring back and starts at 100.
    delay = delay ? -delay : 100;
    gConfigFile.touch(kPseudoWordShowDelay);
  } else if (uint8_t *byte = itemByte(owner, item)) {
    *byte = !*byte;
    // Switching one click search on switches kSettingOneClickEdit off; switching it off does not
    // bring that setting back.
    if (item == 1 && *byte) configSetBool(kSettingOneClickEdit, false);
  }
}

// A click on a box answers -1 and leaves the panel open for more; a click on a label switches the
// item, closes the panel and reports the new state.
int OptionPanel::onClick(int x, int y) {
  if (!open) return 0;
  for (int i = 0; i < kOptionItems; i++) {
    const OptionItem &item = items[i];
    // The box is tested before the label because it lies inside the label's rectangle; the other
    // way round each box click would close the panel.
    if (inside(x, y, item.boxLeft, item.boxRight, item.boxTop, item.boxBottom)) {
      toggleItem(i);
      if (i == 2 || i == 4 || i == 6) owner->recomposeAndRepaint(24122);
      return -1;
    }
    if (inside(x, y, item.labelLeft, item.labelRight, item.labelTop, item.labelBottom)) {
      toggleItem(i);
      open = 0;
      hover = 0;
      owner->showMessageF("%s = %s", label(i), isChecked(i) ? "ON" : "OFF");
      // One is added so that item 0 differs from the 0 that stands for a miss.
      return i + 1;
    }
  }
  return 0;
}
