// The controls a view draws around its text: the header icons of assistance mode, the title
// buttons at the top right, the named button bars beside the mask lines with the hit counter,
// and the file-change panel. Each records its rectangle for the hit tests.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "settings/config_table.h"
#include "settings/fonts.h"
#include "log/message_log.h"
#include "store/text_set.h"
#include "view/drawn_buttons.h"
#include "view/master_frame.h"
#include "view/paint_layers.h"
#include "view/reload_modes.h"
#include "view/status_lines.h"
#include "view/view.h"
#include "view/view_operations.h"
#include "view/view_state.h"

uint8_t gReserveFullBar;

namespace {

const int kNamedStep = 44;
// The free room behind the find mask from which the full bar also shows the open and
// load-clipboard buttons: they widen it by up to three steps.
const int kRoomForLoadButtons = 484;
// What a bar takes from the view's right edge, the controls left of it included: a bar is
// drawn only where it fits whole (the file list switch, the filter switch, the hit arrows and
// the hit counter lie left of it).
const int kNavigationSpan = 11 + 22 + 35 + 5 + 62 + 14;
const int kFullBarSpan = 10 + 7 * kNamedStep + kNavigationSpan;
const int kCompactBarSpan = 6 + 2 * 35 + kNavigationSpan;
// The cells a bar leaves behind the find mask for the status text (" - 640 hits."): a bar
// that would take them is not drawn, so that the text before it stays readable.
const int kStatusCells = 12;

int backSprite(const PaintFrame &frame) { return frame.backPossible ? 44 : 38; }
int forwardSprite(const PaintFrame &frame) { return frame.forwardPossible ? 45 : 39; }
int nextHitSprite(const PaintFrame &frame) { return frame.findMaskSet ? 46 : 40; }
int previousHitSprite(const PaintFrame &frame) { return frame.findMaskSet ? 47 : 41; }

// A sprite of the title row at (x - its width - 5, y + 1), shrunk to scale / 200 of its
// height; answers x moved left by the drawn width + 5.
int paintLeftOf(View *view, HDC dc, int x, int y, int sprite, int id, int scale) {
  const SpriteRect *piece = spriteTable(sprite);
  if (!piece) return x;
  int height = piece->height() * scale / 200;
  int width = piece->height() ? piece->width() * height / piece->height() : piece->width();
  blitSprite(dc, x - width - 5, y + 1, sprite, view->button(id), height);
  return x - width - 5;
}

// The title row's forward and back icons from x leftwards, then a gap; answers the new x.
int paintHistoryIcons(View *view, const PaintFrame &frame, int x, int y) {
  x = paintLeftOf(view, frame.dc, x, y, forwardSprite(frame), kButtonForward, 115);
  x = paintLeftOf(view, frame.dc, x, y, backSprite(frame), kButtonBack, 115);
  return x;
}

bool reloadNoticePending(View *view) {
  return view->active && ((view->textSet && view->textSet->modifiedBlockCount() > 0) || gChangedFileCount > 0);
}

// The hit counter's digits right to left, 9 pixels apart; any other character is a dash.
void paintHitCounter(HDC dc, const char *text, int x, int y) {
  int length = (int)strlen(text);
  int px = x + 18 - (length < 3 ? (27 - 9 * length) / 2 : 0);
  for (int i = length - 1; i >= 0; i--, px -= 9) {
    int digit = text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : 10;
    View::drawButton(219 + 12 * digit, 172, 8, 14, dc, px, y + 5);
  }
}

// The controls left of a bar on its first row, from x; answers the bar's new left edge.
int paintBarNavigation(View *view, const PaintFrame &frame, int x, int y) {
  HDC dc = frame.dc;
  if (view->hasFileNames()) {
    x -= 22;
    View::drawButton(146, 559 + (view->isFileList() ? 32 : 0), 22, 26, dc, x, y - 2);
    view->button(kButtonFileList2)->set(x, y - 2, 35, 35);
  }
  x -= 35;
  int state = (view->filterModeOf(true) ? 1 : 0) + (view->autoFilter ? 2 : 0);
  View::drawButton(145, 428 + 32 * state, 35, 24, dc, x - 5, y - 1);
  view->button(kButtonFilter)->set(x - 5, y - 1, 35, 35);
  x -= 62;
  blitSprite(dc, x, y - 2, nextHitSprite(frame), view->button(kButtonNextResult2), 0);
  blitSprite(dc, x + 23, y - 2, previousHitSprite(frame), view->button(kButtonPreviousResult2), 0);
  x -= 14;
  paintHitCounter(dc, "--", x, y);
  view->button(kButtonStatistics)->set(x, y, 30, 24);
  return x;
}

// The result-focus button shows after a search with hits; while a search is on its way it
// keeps its last state.
bool resultFocusShown(View *view) {
  if (!view->searchProgress) view->rfocusShown = view->state.hitCount > 0;
  return view->rfocusShown;
}

bool findMaskHasStar(const char *mask) { return strchr(mask, '*') || strstr(mask, " AND "); }

// The options button, and where the mask rows have room for two more, the open and
// load-clipboard buttons: on the path-mask row left of "local". Answers the row's left edge.
int paintLoadButtons(View *view, HDC dc, int x, int y, bool roomy) {
  struct Named {
    const char *name;
    int id;
  } buttons[] = {{"setup", kButtonOptions}, {"clip", kButtonLoadClip}, {"open", kButtonOpen}};
  for (const Named &named : buttons) {
    if (named.id != kButtonOptions && !roomy) break;
    x -= kNamedStep;
    view->drawNamedButton(named.name, named.id == kButtonOpen && view->loadMenu.open, dc, x, y, view->button(named.id),
                          40);
  }
  return x;
}

// The full bar: named buttons on both mask rows. Answers its left edge.
int paintFullBar(View *view, const PaintFrame &frame, int y, bool ops, bool star, bool roomy) {
  HDC dc = frame.dc;
  int width = frame.width, x = width - 10;
  bool rfocus = resultFocusShown(view);
  if (star || gReserveFullBar) x -= kNamedStep;
  if (star) view->drawNamedButton("noseq", !view->searchOptions.wordSequence, dc, x, y, view->button(kButtonNoSeq), 40);
  x -= kNamedStep;
  bool hitHighlight = view->filterMode ? view->hitHighlightFilter : view->highResultLine;
  if (rfocus) view->drawNamedButton("shigh", hitHighlight, dc, x, y, view->button(kButtonShigh), 40);
  struct Named {
    const char *name;
    bool pressed;
    int id;
  } firstRow[] = {{"clear", false, kButtonClearFind},
                  {"showtab", view->showTabMarks != 0, kButtonShowTab},
                  {"reset", gAutoResetFind && gAutoResetFindDelay, kButtonReset},
                  {"case", view->state.findExpr.caseSensitive != 0, kButtonCase},
                  {"1click", view->oneClickSearch != 0, kButtonSearchSettings}};
  for (const Named &named : firstRow) {
    x -= kNamedStep;
    view->drawNamedButton(named.name, named.pressed, dc, x, y, view->button(named.id), 40);
  }
  int left = x;
  int y2 = y + 16;
  x = width - 32;
  if (gReserveFullBar) {
    x = width - 76;
    if (ops) view->drawNamedButton("noops", !view->searchOptions.operatorsOn, dc, x, y2, view->button(kButtonNoOps), 40);
  }
  x -= kNamedStep;
  if (rfocus) view->drawNamedButton("rfocus", false, dc, x, y2, view->button(kButtonRfocus), 40);
  for (const Named &named : {Named{"clear", false, kButtonClearPath}, Named{"pathup", false, kButtonPathUp},
                             Named{"local", false, kButtonLocal},
                             Named{"ukeys", gOneClickSearchAll != 0, kButtonUserKeys}}) {
    x -= kNamedStep;
    view->drawNamedButton(named.name, named.pressed, dc, x, y2, view->button(named.id), 40);
  }
  x = paintLoadButtons(view, dc, x, y2, roomy);
  return x < left ? x : left;
}

// The compact bar: 33 x 15 pieces, the pressed look 24 pixels lower. Answers its left edge.
int paintCompactBar(View *view, const PaintFrame &frame, int y, bool star) {
  HDC dc = frame.dc;
  int x = frame.width - 6 - 35;
  View::drawButton(253, 612 + (view->state.findExpr.caseSensitive ? 24 : 0), 33, 15, dc, x, y);
  view->button(kButtonCase)->set(x, y, 33, 15);
  x -= 35;
  View::drawButton(211, 612 + (view->oneClickSearch ? 24 : 0), 33, 15, dc, x, y);
  view->button(kButtonSearchSettings)->set(x, y, 33, 15);
  if (star) {
    int x2 = frame.width - 57;
    View::drawButton(379, 612 + (view->searchOptions.wordSequence ? 0 : 24), 33, 15, dc, x2, y + 16);
    view->button(kButtonNoSeq)->set(x2, y + 16, 33, 15);
  }
  return x;
}

}  // namespace

void paintHeaderIcons(View *view, const PaintFrame &frame) {
  int x = frame.leftMargin, y = frame.topMargin, height = frame.iconHeight, gap = frame.iconGap;
  HDC dc = frame.dc;
  int width;
  if (gConfigTable.historyEnabled()) {
    if ((width = blitSprite(dc, x, y, backSprite(frame), view->button(kButtonBack), height)) < 0) return;
    x += width + gap + 2;
    if ((width = blitSprite(dc, x, y, forwardSprite(frame), view->button(kButtonForward), height)) < 0) return;
    x += width + gap;
  }
  if ((width = blitSprite(dc, x + 1, y, frame.filterIcon, view->button(kButtonFilterState), height)) < 0) return;
  x += width + gap;
  if ((width = blitSprite(dc, x, y, nextHitSprite(frame), view->button(kButtonNextResult), height)) < 0) return;
  x += width;
  if ((width = blitSprite(dc, x, y, previousHitSprite(frame), view->button(kButtonPreviousResult), height)) < 0)
    return;
  x += width + 1 + gap;
  if (!view->hasFileNames()) return;
  x += gap;
  blitSprite(dc, x + 1, y, view->isFileList() ? 56 : 55, view->button(kButtonFileList), height);
}

void paintTitleButtons(View *view, const PaintFrame &frame) {
  HDC dc = frame.dc;
  int width = frame.width;
  int x = view->isWiderThanTwoThirds() ? width - 39 : width - 25, y = 7, s = 0;
  bool narrow = false, assist = configGetBool(kSettingAssist), stacked = gMasterFrame.stackedTiling;
  if (assist) {
    narrow = width < 400;
    if (width < 320) s = 5;
    if (view->headerRowCount() == 2 && !narrow) y += 6;
  } else if (width < 450) {
    s = 5;
  }
  auto title = [&](int sx, int w, int h, int id) {
    View::drawButton(sx, 509, w, h, dc, x, y);
    view->button(id)->set(x, y, w, h);
  };
  title(486, 16, 14, kButtonClose);
  if (!gMasterFrame.isMasterMode()) {
    x -= 30 - s;
    title(459, 16, 14, kButtonMinimizeAll);
  }
  x -= 26 - s;
  title(stacked ? 355 : 433, 16, 14, kButtonFullscreen);
  if (hasTwoOrThreeViews()) {
    x -= 26 - s;
    title(stacked ? 378 : 404, 16, 14, kButtonTiling);
  }
  if (gViewCount < 3) {
    x -= 26 - s;
    title(332, 16, 14, kButtonNewView);
  }
  x -= 26 - s;
  title(305, 16, 17, kButtonFrameMode);
  if (gViewCount > 1) {
    x -= 23 - s;
    title(stacked ? 278 : 252, 15, 14, kButtonCycle);
    view->button(kButtonCycle)->set(x, y, 23, 14);
  }
  view->titleButtonsLeft = x;
  bool wide = view->isWideLayout();
  if (view->isHalfWidth(false) && (wide || !reloadNoticePending(view))) {
    x -= 48;
    view->drawNamedButton("help", false, dc, x, y, view->button(kButtonHelp), 40);
    view->titleButtonsLeft = x;
  }
  if (!wide) {
    if (narrow) {
      x = width - 7;
      y += 16;
    }
    if (!assist) x = paintHistoryIcons(view, frame, x, y) - 5;
    if (!narrow) view->titleButtonsLeft = x;
    return;
  }
  x -= 44;
  view->drawNamedButton("assist", assist, dc, x, y, view->button(kButtonAssist), 40);
  view->titleButtonsLeft = x;
  if (assist) return;
  x = paintLeftOf(view, dc, x, y, frame.filterIcon, kButtonFilterState, 130);
  if (gConfigTable.historyEnabled()) x = paintHistoryIcons(view, frame, x, y);
  view->titleButtonsLeft = x - 5;
}

void paintButtonBars(View *view, const PaintFrame &frame) {
  int cellWidth = view->cellWidth, cellHeight = view->cellHeight;
  int room = view->findFieldSpare, columns = cellWidth ? frame.width / cellWidth : 0;
  const char *mask = view->state.findMask();
  bool ops = maskUsesOperators(mask), star = findMaskHasStar(mask);
  bool wide = view->isWiderThanTwoThirds() || columns >= 80;
  int rowY = frame.topMargin + 4 + (view->rows - 2) * cellHeight;
  int x = 0, y = 3;
  int text = kStatusCells * cellWidth;
  if (room >= kFullBarSpan + text && cellHeight > 0 && wide) {
    if (ops || star) gReserveFullBar = 1;
    bool roomy = room >= kRoomForLoadButtons && room >= kFullBarSpan + 3 * kNamedStep + text;
    x = paintFullBar(view, frame, rowY, ops, star, roomy) - 11;
    y = rowY + 4;
  } else if (room >= kCompactBarSpan + text && cellHeight > 0 && columns >= 40) {
    x = paintCompactBar(view, frame, rowY, star) - 5;
    y = rowY + 3;
  }
  bool barDrawn = y != 3;
  int left = paintBarNavigation(view, frame, x, y);
  view->maskRowLimit = barDrawn ? left : 0;
}

void paintFileChangePanel(View *view, const PaintFrame &frame) {
  bool assist = configGetBool(kSettingAssist);
  int y = 38 + (view->headerRowCount() == 2 ? view->cellHeight : 0) + (!view->isIntroText() && assist ? 4 : 0);
  int x = view->isBookmarkColumnAllowed() ? frame.width - 34 - 3 : frame.width - 15;
  if (view->isBookmarkListShown() && view->bookColumnLeft > 0) {
    if (x > view->bookColumnLeft - 10) x = view->bookColumnLeft - 10;
    if (view->bookListBottom <= view->bookColumnTop) y += 20;
  }
  x -= 80;
  HDC dc = frame.dc;
  int modified = view->active && view->textSet ? view->textSet->modifiedBlockCount() : 0;
  // Without texts in edit, the files changed on disk since they were read.
  if (!modified && view->active) modified = gChangedFileCount;
  if (modified > 0) {
    bool several = modified > 1;
    int iconHeight = several ? 35 : 29;
    View::drawButton(several ? 614 : 649, several ? 119 : 105, several ? 34 : 28, iconHeight, dc, x, y);
    view->button(kButtonChangedFiles)->set(x, y, several ? 34 : 28, iconHeight);
    View::drawButton(several ? 718 : 683, several ? 119 : 105, several ? 34 : 26, iconHeight, dc, x + 40, y);
    view->button(kButtonChangedFiles2)->set(x + 40, y, several ? 34 : 26, iconHeight);
    char text[60];
    if (gVerbose.trace)
      snprintf(text, sizeof text, "%ld chg, %ld edit", (long)modified, (long)gTextAttachmentCount);
    else
      snprintf(text, sizeof text, "%ld file%s", (long)modified, several ? "s" : "");
    int top = y + iconHeight + 5, bottom = top + 3 * view->bookLineHeight;
    RECT box = {x + 37 - 55, top, x + 37 + 55, bottom};
    HGDIOBJ previousFont = gBookFont ? SelectObject(dc, gBookFont) : nullptr;
    int previousMode = SetBkMode(dc, TRANSPARENT);
    COLORREF previousColour = SetTextColor(dc, 0x999999);
    DrawTextA(dc, text, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SetTextColor(dc, previousColour);
    SetBkMode(dc, previousMode);
    if (previousFont) SelectObject(dc, previousFont);
    int reloadX = several ? x : x + 25;
    View::drawButton(650, 152, 27, 31, dc, reloadX, bottom);
    view->button(kButtonReload)->set(reloadX, bottom, 27, 31);
    y = bottom + 31;
  }
  if (view->reloadSkippedCount > 0) {
    View::drawButton(650, 152, 27, 31, dc, x + 25, y);
    view->button(kButtonReloadLarge)->set(x + 25, y, 27, 31);
    y += 31;
  }
  if (!view->isAutoReloadOn()) return;
  View::drawButton(660, 205, 39, 34, dc, x + 20, y + 4);
  view->button(kButtonStopMonitor)->set(x + 20, y + 4, 39, 34);
}
