/*
 * Lays out a ring of sprite icons around a click or a selected word, fades it in, and turns a
 * click on an icon into a view command. Opening picks the kind from the owner's state and fills
 * the item array, which hovering, painting and hit testing then read. An icon's code is its kind
 * times 100 plus its place in that array, so the order of the place calls and the cases of execute
 * must change together. The owner must be set before opening. Closing just zeroes the kind; the
 * items stay until the next layout.
 */
#include "view/icon_popup.h"

#include <cstdlib>

#include "settings/config_table.h"
#include "core/numbers.h"
#include "view/interaction_state.h"
#include "view/master_frame.h"
#include "view/pixel_image.h"
#include "view/view.h"
#include "view/view_operations.h"

namespace {

const int kSiteIconPopup = 23107;
const int kHintMs = 3000;
const int kHintsPerRun = 3;
const int kTipDelayMs = 600;
const int kEditSprite = 29;  // "edit text in external editor", shown only with one set
// Stands in for the code by position: the edit icon is placed sixth, and its index 5 would give
// 205, which execute uses for copying with joined lines.
const int kEditCode = 206;

// Shared by all pop-ups, so each hint appears at its first three occasions in a run, whichever
// view they occur in.
int gClickHints, gNoResultHints;

int spriteWidth(int sprite) {
  const SpriteRect *piece = spriteTable(sprite);
  return piece ? piece->width() : 0;
}

// The left button counts only if it opened the pop-up; the right button counts in either case.
bool buttonHeld(const IconPopup &popup) { return gRightButtonDown || (gLeftButtonDown && popup.byLeftButton); }

// A text shorter than the prefix fails at its closing zero, so nothing behind it is read.
bool startsWith(const char *text, const char *prefix) {
  while (*prefix)
    if (*text++ != *prefix++) return false;
  return true;
}

}  // namespace

void IconItem::place(int px, int py, int sprite) {
  init(px, py, sprite);
  fixedSize = 0;
}

const char *iconTip(int sprite) {
  if (sprite == kEditSprite && configGetBool(kSettingPopupExtEditor)) return "edit text\nin external editor";
  const SpriteRect *piece = spriteTable(sprite);
  return piece ? piece->tip : "";
}

void IconPopup::close(int) { kind = 0; }

void IconPopup::open(int x, int y, int y2, bool leftButton, int openMode) {
  anchorX = openX = centreX = x;
  anchorY = y;
  openY2 = y2;
  byLeftButton = leftButton;
  fadePending = 1;
  pressCount = 0;
  // A selection wins over the filter state, and blank space is what remains when neither applies.
  kind = owner->selection.startLine >= 0 ? 2 : owner->filterModeOf(true) ? 3 : 1;
  // Bit 2 serves only to choose the click hint below. Dropping it keeps mode() comparable with
  // values such as 303, which is kind 3 with flags 3.
  flags = openMode & ~4;
  const char *hint = nullptr;
  if ((openMode & 4) && owner->state.hitCount > 0) {
    // The counter rises only when the conditions before it hold, so openings without hits do not
    // use up the hint.
    if (gClickHints++ < kHintsPerRun) hint = "!click into a line to jump.\nright click nearby text for more.\n";
  } else if (mode() == 303 && gNoResultHints++ < kHintsPerRun) {
    hint = owner->state.pathMask[0] ? "!no results found\nwithin current search path.\n"
                                    : "!no results found.\npress INSERT to type another word.\n";
  }
  if (hint) {
    owner->setTooltip(hint, kSiteIconPopup, false, anchorX, anchorY + 30);
    // Gives the hint three seconds before paintTooltipBox clears it.
    owner->tooltipDeadline = getTickCount64() + kHintMs;
  }
  layout();
  openTick = getTickCount64();
}

// Places the next icon; false when its sprite is missing, which ends the layout.
bool IconPopup::place(int sprite, int x, int y) {
  // The array's end is not checked here: a layout may place at most kIconPopupItems icons, and the
  // one for blank space uses all ten.
  if (!spriteTable(sprite)) return false;
  IconItem &item = items[itemCount++];
  item.place(x, y, sprite);
  item.hoverTick = 0;
  return true;
}

// Starts again from an empty ring, so a repeated layout also resets the hover state of the icons
// it places.
void IconPopup::layout() {
  itemCount = 0;
  int a = anchorX, b = anchorY;
  if (kind == 1) layOutBlankSpace(a, b);
  if (kind == 2) layOutSelection(b);
  if (kind == 3) layOutLocation(a, b);
}

void IconPopup::layOutBlankSpace(int a, int b) {
  bool stacked = gMasterFrame.stackedTiling;
  int side = stacked ? 22 : 20;
  struct Spot {
    int sprite, x, y;
  } spots[] = {{15, a - 64, b + 30},
               {16, a - 64, b - 38},
               {23, a + 38, b - 33},
               {25, a + 39, b + 36},
               {stacked ? 21 : 19, a + 30, b},
               {side, stacked ? a - spriteWidth(22) - 40 : a + 10 - spriteWidth(20) - 40, stacked ? b - 1 : b + 2},
               {27, a - spriteWidth(27) / 2 - 12, b - 35},
               {28, a - spriteWidth(28) / 2 - 12, b + 50},
               {18, a + 8, b + 43},
               {17, a, b - 48}};
  for (const Spot &spot : spots)
    if (!place(spot.sprite, spot.x, spot.y)) return;
}

// Around the selected word, kept inside the view: near an edge the gap closes first, then
// the ring moves inwards.
void IconPopup::layOutSelection(int b) {
  if (!spriteTable(29)) return;
  View &view = *owner;
  const Selection &selection = view.selection;
  int columns = selection.endColumn > selection.startColumn ? selection.endColumn - selection.startColumn : 0;
  // The pixel column of the selection's middle. A selection that ends at or left of its starting
  // column, as one over several lines can, counts as zero columns wide.
  int c = view.textLeft + selection.startColumn * view.cellWidth + columns * view.cellWidth / 2;
  int gap = 12, wl = spriteWidth(1), wr = spriteWidth(2);
  // With an icon width of 30, a centre at 50 would put the left icon at -7, so the gap closes and
  // it starts at 5. A centre at 40 would still give -5, so the centre moves to 46 and the icon
  // starts at 1.
  if (c - wl / 2 - wl - 12 < 0) {
    gap = 0;
    if (c - wl / 2 - wl <= 0) c = wl + wl / 2 + 1;
  }
  // The same for the right edge, where a moved ring ends one pixel inside innerW. This runs
  // second, so in a view too narrow for both sides the right edge decides.
  if (c + wr / 2 + wr + gap > view.innerW) {
    gap = 0;
    if (c + wr / 2 + wr >= view.innerW) c -= c + wr / 2 + wr - view.innerW + 1;
  }
  // farFromAnchor measures from this shifted centre, not from the click.
  centreX = c;
  bool stacked = gMasterFrame.stackedTiling;
  int right = stacked ? 4 : 2, left = stacked ? 3 : 1;
  // These five take codes 200 to 204 in the order placed. scalePercent also relies on the order,
  // since it scales from index 3 on.
  if (!place(0, c - spriteWidth(0) / 2, b - 42)) return;
  if (!place(right, c + spriteWidth(right) / 2 + gap, b - 22)) return;
  int w = spriteWidth(left);
  if (!place(left, c - w / 2 - w - gap, b - 22)) return;
  if (!place(9, c - spriteWidth(9) / 2 - 24, b + 30)) return;
  if (!place(8, c - spriteWidth(8) / 2 + 24, b + 30)) return;
  // Editing is offered only where it can happen: in the external editor, when one is set.
  if (configGetBool(kSettingPopupExtEditor)) place(kEditSprite, c + 24, b - 66);
}

void IconPopup::layOutLocation(int a, int b) {
  // Without flags five icons surround the line, codes 300 to 304. With flags there are three, and
  // 302 then belongs to the filter icon, which execute tells apart by openMode.
  if (!flags) {
    int h = owner->cellHeight / 2 - 4, w5 = spriteWidth(5);
    if (!place(16, a + 5, b - 35)) return;
    if (!place(17, a - spriteWidth(17) - 5, b - 42)) return;
    if (!place(5, a - w5 / 2, b + h - 5)) return;
    if (!place(7, a + w5 / 2 + 2, b + h)) return;
    place(6, a - w5 / 2 - spriteWidth(6) - 7, b + h);
    return;
  }
  if (!place(16, a + 25, b - 15)) return;
  if (!place(17, a - spriteWidth(17) - 25, b - 22)) return;
  bool filtered = owner->filterModeOf(true) != 0;
  // Picks one of sprites 11 to 14: automatic filtering adds 2 and an active filter adds 1, so both
  // together give 14.
  place((owner->autoFilter ? 13 : 11) + (filtered ? 1 : 0), a - spriteWidth(5) / 2 - 8, b - 42);
}

// The close rules by distance from the opening point; a ring around a wide selection keeps
// open along the selection and closes 30 pixels beyond its ends.
bool IconPopup::farFromAnchor(int x, int y) {
  View &view = *owner;
  int dx = abs(x - centreX), dy = abs(y - anchorY), dl = 0, dr = 0;
  const Selection &selection = view.selection;
  int selectionLeft = view.textLeft + (selection.startColumn - view.state.hOffset) * view.cellWidth;
  int selectionRight = view.textLeft + (selection.endColumn - view.state.hOffset) * view.cellWidth;
  // Applies when the selection reaches at least 100 pixels to both sides of the centre. For one
  // from 200 to 700, a mouse at 180 gives dl 20 and the ring stays; at 160 dl is 40 and it closes.
  if (selectionLeft <= centreX - 100 && selectionRight >= centreX + 100) {
    dl = selectionLeft - x;
    dr = x - selectionRight;
    dx = 0;
  }
  switch (kind) {
    case 1: return dx > 100 || dy > 80;
    case 2: return dx > 100 || dl > 30 || dr > 30 || dy > 70;
    // With flags set, distance does not close the location icons.
    case 3: return !flags && (dx > 80 || dy > 50);
    default: return false;
  }
}

// Hover ticks of the icons; the tip shows after the mouse rested 600 ms on an icon. True when
// an icon is hovered.
bool IconPopup::hoverIcons(int x, int y) {
  int64_t now = getTickCount64();
  bool hovered = false;
  for (int i = 0; i < itemCount; i++) {
    IconItem &item = items[i];
    if (!item.contains(x, y)) {
      item.hoverTick = 0;
      continue;
    }
    hovered = true;
    // The first call over an icon notes the time, and the first one more than 600 ms later shows
    // the tip. The -1 then stops further calls from setting it again until the mouse leaves the
    // icon.
    if (!item.hoverTick) {
      item.hoverTick = now;
    } else if (item.hoverTick > 0 && now - item.hoverTick > kTipDelayMs) {
      item.hoverTick = -1;
      owner->setTooltip(iconTip(item.spriteId), kSiteIconPopup, false, x + 10, y + 10);
    }
  }
  return hovered;
}

void IconPopup::onMouseMove(int x, int y) {
  mouseX = x;
  mouseY = y;
  // While the button is held the distance rules are skipped and the ring is laid out anew from the
  // current selection columns, so it follows a drag that changes them.
  if (kind == 2 && buttonHeld(*this)) {
    anchorX = x;
    layout();
  } else if (farFromAnchor(x, y)) {
    // Closing zeroes the kind, which is still needed to decide whether the selection must go too.
    int closedKind = kind;
    close(kSiteIconPopup);
    if (closedKind == 2) {
      owner->resetSelection(kSiteIconPopup);
      owner->recomposeAndRepaint(kSiteIconPopup);
    }
    return;
  }
  if (hoverIcons(x, y)) return;
  const char *tip = owner->tooltipText;
  // The opening hints survive mouse moves over empty space while their mode lasts; other tooltips
  // are cleared once no icon is hovered.
  bool keep = (mode() == 303 && startsWith(tip, "!no results")) || (mode() >= 300 && startsWith(tip, "!click into"));
  if (!keep) owner->setTooltip(nullptr, kSiteIconPopup, false, 0, 0);
}

// The percentage an icon is drawn at, 100 for icons that never scale.
int IconPopup::scalePercent(int index) const {
  const IconItem &item = items[index];
  if (item.fixedSize) return 100;
  // Index 2 is the filter icon here, drawn at a constant 80 percent.
  if (kind == 3 && flags) return index == 2 ? 80 : 100;
  bool scales = kind == 1 || (kind == 2 && index >= 3) || (kind == 3 && index <= 1);
  if (!scales) return 100;
  // Scaling icons rest at 60 percent. Both a running hover time and the -1 after the tip count as
  // hovered.
  return item.hoverTick ? 100 : 60;
}

void IconPopup::paint(HDC dc) {
  int64_t now = getTickCount64();
  // Nothing is drawn while the button is down, and the start time moves along, so the fade begins
  // at the release.
  if (buttonHeld(*this)) {
    openTick = now;
    return;
  }
  fadePending = 0;
  int64_t elapsed = now - openTick;
  if (elapsed < 100) return;
  // After 100 ms the icons appear at 213 and grow more solid, for example 191 at 150 ms, until
  // they stay at 128 from 300 ms on.
  int transparency = elapsed < 300 ? (int)(255 - elapsed * 128 / 300) : 128;
  for (int i = 0; i < itemCount; i++) {
    const IconItem &item = items[i];
    const SpriteRect *piece = spriteTable(item.spriteId);
    if (!piece) continue;
    int percent = scalePercent(i);
    int w = item.width * percent / 100, h = item.height * percent / 100;
    // Shrinks around the icon's centre: 40 pixels at 60 percent become 24, shifted by 8. Hit tests
    // keep using the full size, so growing under the mouse does not change what is hovered.
    int x = item.x + (item.width - w) / 2, y = item.y + (item.height - h) / 2;
    gSpriteSheet.blit(dc, x, y, w, h, piece->left, piece->top, piece->width(), piece->height(),
                      item.hoverTick ? 0 : transparency);
  }
}

int IconPopup::hitTest(int x, int y, bool keepOpen) {
  int code = 0;
  // Icons starting left of pixel 1 cannot be clicked, and where two overlap the earlier one wins.
  // The code is formed before close, which would zero the kind it is built from.
  for (int i = 0; i < itemCount && !code; i++)
    if (items[i].x >= 1 && items[i].contains(x, y))
      code = items[i].spriteId == kEditSprite ? kEditCode : kind * 100 + i;
  if (!keepOpen) close(kSiteIconPopup);
  return code;
}

// Works from the code and the stored points without reading the kind, so it can run after hitTest
// has closed the pop-up.
int IconPopup::execute(View *view, int code, int openMode) {
  int column = view->cellWidth ? anchorX / view->cellWidth : 0;
  int row = view->cellHeight ? anchorY / view->cellHeight : 0;
  switch (code) {
    case 100: view->narrowPathToFile(gShiftDown); break;
    case 101:
    case 300: view->cutPathMask(); break;
    case 102: view->toFileStart(); break;
    case 103:
      // The first press since opening goes to the end of the file, and each later one to the next
      // file.
      if (pressCount++)
        view->toNextFile();
      else
        view->toFileEnd();
      break;
    case 104: view->sendToView("", 'r', 0); break;
    case 105: view->sendToView("", gViewCount >= 2 ? 'm' : 'r', 0); break;
    case 106:
    case 107:
      // The selection is dropped before searching, and the early return skips the common reset and
      // repaint at the end.
      view->resetSelection(kSiteIconPopup);
      if (code == 106)
        view->findPrevious();
      else
        view->findNext();
      return 0;
    case 108: {
      view->wordHighlightList()->clear();
      // Other views are repainted only when this one has no word highlights of its own.
      bool shared = !view->usesOwnWordHighlights();
      view->resetSelection(kSiteIconPopup);
      view->recomposeAndRepaint(kSiteIconPopup);
      if (shared) repaintAllViews(false);
      return 0;
    }
    case 109:
      if (view->state.pathMask[0])
        view->setPathMask("", false);
      else
        view->showMessage("path is empty already.", false, false);
      break;
    case 200:
      if (isEditMode(view)) {
        view->selectionAction(false, false, 'x', 0);
        // The find mask must be taken from spotText before the next line empties it.
        view->setFindMask(view->state.spotText, true);
        view->state.spotText[0] = 0;
        view->resetSelection(kSiteIconPopup);
        view->endEditing(kSiteIconPopup);
        view->restartSearchTimer(0);
      } else {
        view->selection.endLine = -1;
        view->selectionAction(true, false, 'l', 0);
      }
      break;
    case 201: view->selectionAction(true, false, 'r', 0); break;
    case 202: view->selectionAction(true, false, 'm', 0); break;
    case 203: view->selectionAction(false, false, 'w', 0); break;
    case 204: view->selectionAction(false, false, 'c', 0); break;
    case 205: view->selectionAction(false, false, 'c', kJoinLines); break;
    case kEditCode: {
      // Uses the opening point, which stays fixed, whereas anchorX moves with a drag.
      view->mouseX = openX;
      view->mouseY = openY2;
      TextBlock *block = nullptr;
      view->fileAtMouse(view->mouseX, view->mouseY, &block);
      view->onCtrlE();
      view->clearWordSelection();
      view->recomposeAndRepaint(kSiteIconPopup);
      break;
    }
    case 301: view->setPathMask("", false); break;
    case 302:
      if (openMode <= 300)
        view->enterTextFromFilteredLine(row, column, false);
      else
        view->switchFilter(1, false, kSiteIconPopup);
      break;
    case 303: view->enterTextInOtherView(row, column, ' ', false); break;
    case 304: view->enterTextInOtherView(row, column, 'm', false); break;
    default: break;
  }
  view->resetSelection(kSiteIconPopup);
  view->recomposeAndRepaint(kSiteIconPopup);
  return 0;
}
