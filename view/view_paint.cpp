// The paint of a view: every layer is drawn into the view's back buffer in a fixed order, and
// the client part of the buffer goes to the window in one blit, so that the window never
// shows a half-drawn state. Later layers cover earlier ones.
#include <algorithm>

#include "settings/config_table.h"
#include "settings/fonts.h"
#include "view/interaction_state.h"
#include "view/back_buffer.h"
#include "view/builtin_pictures.h"
#include "store/busy_mode.h"
#include "view/cell_rows.h"
#include "view/paint_layers.h"
#include "view/pixel_image.h"
#include "view/view.h"
#include "view/view_paint.h"
#include "view/view_paint_bands.h"

namespace {

const uint32_t kHeaderFill = 0xFFFAFA;
const uint32_t kHeaderLine = 0xFFF0F0;
const uint32_t kHeaderShade = 0xFFFDFD;
const uint32_t kMaskSeparator = 0xFFCACA;
const uint32_t kHitBand = 0xBBFFFF;
const uint32_t kFocusBand = 0x50FFFF;
const int kEdge = 6;
// Upper bounds on the cells and rows that paintTextRows draws, whatever the window size.
const int kMaxCells = 799;
const int kMaxRows = 599;

// Blits a region of the sprite sheet at full opacity.
void blitSheet(HDC dc, int x, int y, int w, int h, int sx, int sy) {
  gSpriteSheet.blit(dc, x, y, w, h, sx, sy, -1, -1, 0);
}

// The characters that rowCells may cut from the end of a row; an unused zero cell counts as blank.
bool isBlankClass(char c) { return c == 0 || c == '\n' || c == '\r' || c == ' '; }

// Without the assist setting the band is just under one text row high. With it the height is fixed
// in pixels, and the icon sizes are left in the frame for paintHeaderIcons.
void paintHeaderBand(View *view, PaintFrame &frame) {
  HDC dc = frame.dc;
  int width = frame.width, top = frame.topMargin, cellHeight = view->cellHeight;
  if (!configGetBool(kSettingAssist)) {
    if (cellHeight <= 2) return;
    View::fillRect(dc, 0, top, width, top + cellHeight - 2, kHeaderFill);
    drawLine(dc, 0, top + cellHeight - 2, width, top + cellHeight - 2, kHeaderLine);
    return;
  }
  int header = view->headerRowCount();
  int band = header == 2 ? 28 : 20;
  frame.iconHeight = header == 2 ? 25 : 18;
  frame.iconGap = width < 330 ? 0 : 5;
  View::fillRect(dc, 0, top, width, top + band - 1, kHeaderFill);
  drawLine(dc, 0, top + band - 1, width, top + band - 1, kHeaderLine);
  drawLine(dc, 0, top + band, width, top + band, kHeaderShade);
  if (view->filterMode || view->state.topLine) {
    // For a scrolled or filtered view the fill goes on below the band: with top 0, two header rows
    // and cells 16 high it ends at 46, just inside the third row.
    int bottom = top - 2 + (header + 1) * cellHeight;
    View::fillRect(dc, 0, top + band + 1, width, bottom, kHeaderFill);
    drawLine(dc, 0, bottom, width, bottom, kHeaderLine);
  }
  paintHeaderIcons(view, frame);
}

// The rows of the hit line and of the result-focus line, when they are on screen.
void paintLineBands(View *view, const PaintFrame &frame) {
  int cellHeight = view->cellHeight, topLine = view->state.topLine;
  if (!cellHeight) return;
  // The focus band comes second, so it covers the hit band when both fall on the same line.
  for (const auto &band : {std::make_pair(view->hitLine, kHitBand), std::make_pair(view->resultFocusLine, kFocusBand)}) {
    int row = band.first - topLine;
    // The last two rows hold the masks and get no band: with 40 rows, row 37 is the last that can
    // be marked.
    if (band.first < topLine || row >= view->rows - 2) continue;
    int y = frame.topMargin + row * cellHeight;
    View::fillRect(frame.dc, 0, y, frame.width, y + cellHeight, band.second);
  }
}

// The six-pixel ring around the view, in the active look for the active view, the Find
// dialog's view and the view a bookmark click shows in.
void paintFrameEdges(View *view, const PaintFrame &frame) {
  bool lit = view->active || gFindDialogView == view->viewIndex || view->isBookmarkTarget();
  // The sheet holds one frame for each look. The side strips start 10 pixels in from its corner
  // and are repeated every length pixels to fill any window size.
  int origin = lit ? 221 : 200, end = lit ? 579 : 600, length = lit ? 320 : 380;
  HDC dc = frame.dc;
  int width = frame.width, height = frame.height;
  for (int x = kEdge; x < width; x += length) {
    blitSheet(dc, x, 0, length, kEdge, origin + 10, origin);
    blitSheet(dc, x, height - kEdge, length, kEdge, origin + 10, end - kEdge);
  }
  for (int y = kEdge; y < height; y += length) {
    blitSheet(dc, 0, y, kEdge, length, origin, origin + 10);
    blitSheet(dc, width - kEdge, y, kEdge, length, end - kEdge, origin + 10);
  }
  // The corners come last because the last strip of each side runs on past the window edge and
  // under them.
  blitSheet(dc, 0, 0, kEdge, kEdge, origin, origin);
  blitSheet(dc, width - kEdge, 0, kEdge, kEdge, end - kEdge, origin);
  blitSheet(dc, 0, height - kEdge, kEdge, kEdge, origin, end - kEdge);
  blitSheet(dc, width - kEdge, height - kEdge, kEdge, kEdge, end - kEdge, end - kEdge);
}

void paintIntroCard(View *view, const PaintFrame &frame) {
  // Centred across and 10 pixels above the middle: an 800 by 600 window puts the card at 260, 215.
  // Its place is recorded only when it is drawn; otherwise the -1 from resetButtonRects stands.
  int x = frame.width / 2 - 140, y = frame.height / 2 - 85;
  blitSheet(frame.dc, x, y, 280, 150, 280, 5);
  view->introRect.set(x, y, 280, 150);
}

void paintScrolledOutHint(View *view, const PaintFrame &frame) {
  int x = frame.leftMargin + frame.width / 2 - 22, y = frame.topMargin + frame.height / 4 - 25;
  blitSheet(frame.dc, x, y, 44, 50, 22, 560);
  view->scrolledOutRect.set(x, y, 44, 50);
}

int clampCells(int cells) { return std::min(std::max(cells, 0), kMaxCells); }

// The cells of a text row, kept clear of the scroll bar and of a shown bookmark list, where
// the row's text ends in blanks before them.
int rowCells(View *view, const PaintFrame &frame, int cells, const char *text, bool besideList) {
  int divisor = view->cellWidth ? view->cellWidth : 1, left = frame.leftMargin;
  if (view->isBookmarkColumnAllowed()) {
    int n = (frame.width - kScrollBarInset - left) / divisor;
    // The upper limit keeps n + 3 at 797 or less, so the cells read below stay under kMaxCells.
    if (n > 4 && n < 795) {
      int limit = n + 3;
      // Up to three cells beyond the scroll bar's edge are kept if they hold text. With n = 80 the
      // limit starts at 83 and drops to 80 only if all three are blank.
      for (int k = 0; k < 3 && isBlankClass(text[limit - 1]); k++) limit--;
      cells = std::min(cells, limit);
    }
  }
  if (besideList) {
    int n = (view->bookColumnLeft - left) / divisor - 3;
    if (n > 4 && n < 795) {
      bool dropped = false;
      // Text that reaches into the list is not cut, only the blanks after it, and one blank is
      // given back. With n = 40, 60 cells and text ending at cell 45, the loop stops at 45 and the
      // result is 46.
      for (; cells > 10 && n < cells && isBlankClass(text[cells - 1]); cells--) dropped = true;
      if (dropped) cells++;
    }
  }
  return cells;
}

int rowTypeOf(const View *view, int row, int header) {
  // The header test comes first, so in a view with very few rows it wins over the mask rows.
  if (row == header) return kHeaderRow;
  if (row == view->rows - 2) return kFindMaskRow;
  if (row == view->rows - 1) return kPathMaskRow;
  return kTextRow;
}

// Draws the text rows in the row font, which stays selected for the rest of the paint; the
// context's previous font is returned.
HGDIOBJ paintTextRows(View *view, const PaintFrame &frame) {
  // Returns the previous font on the early exit too, since the row font is already selected by
  // then and paintLayers has to undo that.
  HFONT font = rowFont();
  HGDIOBJ previous = font ? SelectObject(frame.dc, font) : nullptr;
  int cellWidth = view->cellWidth, cellHeight = view->cellHeight, rows = view->rows;
  if (!cellWidth || !cellHeight) return previous;
  int width = frame.width, left = frame.leftMargin, top = frame.topMargin;
  int wide = clampCells((width - left - (view->isWiderThanTwoThirds() ? 24 : 8)) / cellWidth);
  int narrow = clampCells((width - left - 8) / cellWidth);
  int header = view->headerRowCount();
  bool assist = configGetBool(kSettingAssist);
  bool listShown = view->isBookmarkListShown();
  for (int r = 0; r < std::min(rows, kMaxRows); r++) {
    // With the assist setting, paintHeaderBand has already filled this area with its icons, so the
    // header rows have no text.
    if (assist && r < header) continue;
    // The shift stays in top for the last row as well, so both mask rows move together. Without a
    // path line and with cells 16 high it is 4 + 8 = 12 pixels, and the last row is dropped.
    if (r == rows - 2) top += 4 + (view->pathLine ? 0 : cellHeight / 2);
    if (r == rows - 1 && !view->pathLine) break;
    int y = top + r * cellHeight;
    const char *text = view->screen.textRows[r];
    int clip = -1;
    // titleButtonsLeft was set to zero in paintLayers before the title buttons were drawn, so a
    // positive value comes from the current paint.
    if (r == 0 && view->titleButtonsLeft > 0) clip = view->titleButtonsLeft;
    // Rows below the list's bottom edge use the full width again. This needs paintBookmarkColumn
    // to have run first.
    bool besideList = r > 0 && listShown && y < view->bookListBottom;
    if (besideList && view->textOverBookmarks) clip = view->bookColumnLeft - cellWidth;
    int cells = rowCells(view, frame, r == 0 || r >= rows - 2 ? narrow : wide, text, besideList);
    // The mask rows end before the button bar and the controls beside it.
    if (r >= rows - 2 && view->maskRowLimit > left)
      cells = std::min(cells, (view->maskRowLimit - left) / cellWidth);
    view->drawCachedRow(frame.dc, view->cacheDc, font, view->state.topLine + r, left, y, 0, cellHeight, cells, clip,
                        text, view->screen.attrRows[r], true, rowTypeOf(view, r, header));
  }
  return previous;
}

}  // namespace

// A left of -1 marks a rectangle as not shown. Each paint starts from this state and the layers
// fill in what they draw, so no place from an earlier paint is left over.
void View::resetButtonRects() {
  for (ButtonRect &rect : buttons) rect.left = -1;
  for (ButtonRect &rect : extraButtons) rect.left = -1;
  for (ButtonRect *rect : {&bookColumnRect, &tooltipRect, &introRect, &scrolledOutRect}) rect->left = -1;
  for (ButtonRect *rect : {&infoBoxRect, &logButtonRect, &stopButtonRect}) rect->left = -1;
  for (ButtonRect *rect : {&scrollRect, &thumbRect, &infoCloseRect}) rect->left = -1;
  bookColumnLeft = bookColumnTop = bookListBottom = bookColumnRight = bookRowHeight = bookFirstShown = 0;
  setButtonsLeft = setButtonsTop = 0;
}

// Some steps depend on earlier ones beyond mere covering: paintTextRows reads the title buttons'
// left edge, the bookmark column's geometry and the mask row limit, so the layers that produce
// these must come before it.
int paintLayers(View *view, PaintFrame &frame) {
  HDC dc = frame.dc;
  int width = frame.width, height = frame.height, cellHeight = view->cellHeight;
  View::fillRect(dc, 0, 0, width, height, kWhite);
  view->titleButtonsLeft = 0;
  paintHeaderBand(view, frame);
  int maskTop = frame.topMargin + (view->rows - 2) * cellHeight;
  drawLine(dc, 0, maskTop, width - frame.leftMargin, maskTop, kMaskSeparator);
  paintLineBands(view, frame);
  // The preview divides by the cell width and steps down by the cell height; a zero height would
  // keep its loop from ending.
  if (gBusyKind.load(std::memory_order_relaxed) && view->cellWidth && cellHeight && gMainFont)
    paintLoadPreview(view, frame);
  if (gSpareBitmap.bitmap) paintHelpPictures(view, frame);
  if (view->isBookmarkListShown()) paintBookmarkColumn(view, frame);
  paintFrameEdges(view, frame);
  if (cellHeight && view->isBookmarkColumnAllowed() && !view->scrollDrag) paintScrollBar(view, frame);
  if (view->isWideLayout() && view->isIntroText()) paintIntroCard(view, frame);
  if (cellHeight && view->isWiderThanTwoThirds()) paintMessageOverlay(view, frame);
  paintTitleButtons(view, frame);
  // Kept to detect whether paintButtonBars moves the limit during this paint.
  int maskRowLimit = view->maskRowLimit;
  paintButtonBars(view, frame);
  // The status texts stand left of the bar; composed against where it stood before, they could run into it.
  if (view->maskRowLimit != maskRowLimit) view->composeStatusLines();
  HGDIOBJ previousFont = paintTextRows(view, frame);
  // While the bar is being dragged it is drawn here instead of before the text, so it lies over
  // the rows.
  if (view->scrollDrag) paintScrollBar(view, frame);
  paintFileChangePanel(view, frame);
  paintInfoBox(view, frame);
  paintPopups(view, frame);
  int status = paintLoadingBoxes(view, frame);
  // Shown only when the screen came out blank and the view is scrolled sideways, and not when the
  // loading boxes reported a failure.
  if (!status && view->lastBlankScreen && view->state.hOffset > 0) paintScrolledOutHint(view, frame);
  // Runs for a failed status too, so the buffer's context doesn't keep the row font selected.
  if (previousFont) SelectObject(dc, previousFont);
  return status;
}

int View::paint(HWND window, int leftMargin, int topMargin) {
  PAINTSTRUCT paintStruct;
  if (hiddenByMaximize) {
    // An empty BeginPaint and EndPaint pair still validates the window; without it Windows would
    // go on sending paint messages.
    BeginPaint(window, &paintStruct);
    EndPaint(window, &paintStruct);
    return 0;
  }
  PaintFrame frame = {};
  // A filtered view counts as able to go back even without history.
  frame.backPossible = historyBack(true) || filterMode;
  frame.forwardPossible = historyForward(true);
  frame.findMaskSet = state.findMask()[0] != 0;
  // The two conditions add up to an icon from 50 to 53: filter mode alone gives 51, the automatic
  // filter alone 52, both 53.
  frame.filterIcon = 50 + (filterModeOf(true) ? 1 : 0) + (autoFilter ? 2 : 0);
  HDC paintDc = BeginPaint(window, &paintStruct);
  // The metrics need a device context, so they are worked out in the first paint that finds them
  // missing.
  if (paintDc && (!cellWidth || !bookCharWidth)) updateCellMetrics(paintDc, 23651);
  if (!paintDc || prepareBackBuffer(this, paintDc)) {
    // EndPaint must follow BeginPaint on the failure path as well.
    EndPaint(window, &paintStruct);
    return -1;
  }
  RECT client;
  GetClientRect(window, &client);
  resetButtonRects();
  frame.dc = backDc;
  frame.width = client.right - client.left;
  frame.height = client.bottom - client.top;
  frame.leftMargin = leftMargin;
  frame.topMargin = topMargin;
  HGDIOBJ previousBitmap = SelectObject(backDc, backBitmap);
  int status = paintLayers(this, frame);
  // With a nonzero status the buffer is not copied and the unfinished picture stays off the
  // window.
  if (!status) BitBlt(paintDc, 0, 0, frame.width, frame.height, backDc, 0, 0, SRCCOPY);
  // The bitmap is in the context only while painting, because GDI allows a bitmap in just one
  // device context at a time.
  SelectObject(backDc, previousBitmap);
  EndPaint(window, &paintStruct);
  return status;
}
