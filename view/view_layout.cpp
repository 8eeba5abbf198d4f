// A view's size, its place in the frame and the layout questions the painter and the
// interaction layer ask of it.
#include <cstring>

#include "settings/config_table.h"
#include "log/message_log.h"
#include "store/text_set.h"
#include "core/numbers.h"
#include "view/master_frame.h"
#include "view/view.h"

// Holds a view's pixel geometry and turns it into rows, columns and scroll offsets. setRect stores
// the outer and inner size, recalcLayout derives the cell counts and focus rows from it, and
// moveTo does both around the actual window move. The width and bookmark questions compare these
// values with the tile sizes of gMasterFrame and with rectangles recorded elsewhere. Cell sizes of
// 0 mean that text cannot be measured yet, and the functions that divide by them check for that
// first.
int View::textColumns() const {
  if (!cellWidth) return 80;
  // A wide view gives up 50 pixels and a narrow one 30: an inner width of 850 with cells of 8
  // makes 100 columns when wide.
  int columns = (innerW - (isWideLayout() ? 50 : 30)) / cellWidth;
  // Beside a shown bookmark list the rows end three cells before it, as the painter ends them.
  int besideList = (bookColumnLeft - textLeft) / cellWidth - 3;
  // With the list at 430, the text at 30 and cells of 8, the row ends at 400 / 8 - 3 = 47 columns.
  // A result of 4 or less is ignored and the full width used.
  if (isBookmarkListShown() && bookColumnLeft > textLeft && besideList > 4 && besideList < columns) return besideList;
  return columns;
}

bool View::isWideLayout() const {
  return gMasterFrame.stackedTiling || maximized || winW >= gMasterFrame.tileWidth * 3 / 4;
}

bool View::spansFullHeight() const { return !gMasterFrame.stackedTiling || maximized; }

bool View::isWiderThanTwoThirds() const { return winW >= 2 * gMasterFrame.tileThird; }

bool View::isHalfWidth(bool exact) const {
  // The loose test accepts views up to 10 pixels narrower than half, and wider ones too.
  return exact ? winW == gMasterFrame.tileHalf : winW >= gMasterFrame.tileHalf - 10;
}

// The setting allows the column at any width; without it the view must span two thirds of the
// frame.
bool View::isBookmarkColumnAllowed() const { return configGetBool(kSettingScrollAll) || isWiderThanTwoThirds(); }

bool View::isOnBookmarkColumn(int x, int y) const {
  if (!isBookmarkColumnAllowed() || bookColumnLeft <= 0 || bookColumnTop >= bookListBottom) return false;
  return y >= bookColumnTop && y < bookListBottom && x >= bookColumnLeft && x <= bookColumnLeft + 20;
}

// Tells where a point lies: 5 column not allowed, 6 hidden, 7 left of it, 8 right of it, 1 above,
// 2 inside, 3 below. The sides are tested first, so a point both left and above gives 7.
int View::bookmarkColumnHit(int x, int y) const {
  if (!isBookmarkColumnAllowed()) return 5;
  const ButtonRect &rect = bookColumnRect;
  if (rect.left < 0) return 6;
  if (x < rect.left) return 7;
  if (x >= rect.right) return 8;
  if (y < rect.top) return 1;
  return y < rect.bottom ? 2 : 3;
}

// Zero means no. Otherwise a maximized view gives 1, and the last view gives 2 when it is wide
// enough and 1 when not.
int View::showsBookmarkColumnAlone() const {
  if (!gViewCount) return 0;
  if (maximized) return 1;
  if (viewIndex != gViewCount - 1) return 0;
  return isWiderThanTwoThirds() ? 2 : 1;
}

bool View::isBookmarkListShown() const {
  return bookmarkIndexValid() && (gMasterFrame.stackedTiling || showsBookmarkColumnAlone());
}

bool View::isBookmarkTarget() const { return viewIndex == gBookmarkTargetIndex; }

// Switching off does not change the frame's active index; that happens when another view is
// switched on.
void View::setActive(bool on) {
  active = on;
  if (on) {
    gMasterFrame.setActiveIndex(viewIndex);
    return;
  }
  closeIconPopup(0, false);
  hoverBookmark = -1;
}

void View::closeIconPopup(int siteCode, bool onlyKind3) {
  if (!iconPopup.kind) return;
  if (onlyKind3 && iconPopup.kind != 3 && iconPopup.flags != 3) return;
  iconPopup.close(siteCode);
}

// Left and top edges belong to the control, right and bottom do not, so adjoining controls never
// both match.
bool View::hitButton(ButtonRect *rect, int x, int y, bool noStamp) {
  if (rect->left < 0 || x < rect->left || x >= rect->right || y < rect->top || y >= rect->bottom) return false;
  if (noStamp) return true;
  // Backdating by 10 s makes showTooltip see an ordinary tip's time as used up, so the tip stays
  // away after a click.
  rect->tick = getTickCount64() - 10000;
  clearMouseTrack();
  return true;
}

// The visible width of a line's row ends at the first button (or the bookmark column) that
// reaches into that row from beyond the first 100 pixels.
void View::ensureColumnVisible(int column, int line) {
  if (!cellWidth) {
    state.hOffset = 0;
    return;
  }
  // Three columns are held back at the right edge before the buttons narrow the row further.
  int width = innerW / cellWidth - 3;
  int rowTop = textTop + (line - state.topLine) * cellHeight;
  int rowBottom = rowTop + cellHeight;
  auto narrowTo = [&](const ButtonRect &rect) {
    if (rect.left > 100 && rect.top < rowBottom && rect.bottom > rowTop) {
      int columnsLeft = (rect.left - textLeft) / cellWidth;
      if (columnsLeft < width) width = columnsLeft;
    }
  };
  for (const ButtonRect &rect : buttons) narrowTo(rect);
  for (const ButtonRect &rect : extraButtons) narrowTo(rect);
  narrowTo(bookColumnRect);
  // Too little room is left for any useful scrolling, so the row starts at its first column.
  if (width < 3) {
    state.hOffset = 0;
    return;
  }
  int old = state.hOffset;
  // Keeps three columns of context on either side. With offset 0 and width 80, column 100 moves
  // the offset to 23; with offset 50, column 40 moves it to 37.
  if (column < state.hOffset + 3)
    state.hOffset = column > 3 ? column - 3 : 0;
  else if (column >= state.hOffset + width - 3)
    state.hOffset = column - width + 3;
  if (gVerbose.trace)
    logMessage("[blue] off.old=%ld off.new=%ld curu=%ld rmax=%ld", (long)old, (long)state.hOffset, (long)column,
               (long)width);
}

void View::stopAutoReload() {
  if (hwnd) KillTimer(hwnd, 16);
  fileMonitorOn = 0;
}

// Slots run from 1 to gViewCount and may be empty.
bool anyViewAutoReloading() {
  for (int i = 1; i <= gViewCount; i++)
    if (gViewTable[i] && gViewTable[i]->isAutoReloadOn()) return true;
  return false;
}

void stopAllAutoReload() {
  for (int i = 1; i <= gViewCount; i++)
    if (gViewTable[i]) gViewTable[i]->stopAutoReload();
}

static const char *skipBlanksAndTabs(const char *text) {
  while (*text == ' ' || *text == '\t') text++;
  return text;
}

static int trimmedLength(const char *text) {
  int n = (int)strlen(text);
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t')) n--;
  return n;
}

// Characters are compared through the search's findMap, so lines count as equal when the map makes
// them so. Two blank lines do not match, because a length of 0 is refused.
bool View::sameTextIgnoringOuterBlanks(const char *a, const char *b) const {
  a = skipBlanksAndTabs(a);
  b = skipBlanksAndTabs(b);
  int n = trimmedLength(a);
  if (!n || n != trimmedLength(b)) return false;
  const uint8_t *map = searchOptions.findMap;
  for (int i = 0; i < n; i++)
    if (map[(uint8_t)a[i]] != map[(uint8_t)b[i]]) return false;
  return true;
}

// True for a blank line or when an equal line lies near the visible rows. outOffset is written
// only for exactly one match, negative when it lies above, so the caller must preset it.
bool View::countSameLinesNearby(int line, int *outOffset, int *outAttr) {
  *outAttr = 29;
  const char *text = lineText(line, 0);
  if (!*skipBlanksAndTabs(text)) return true;
  int count = lineCount(0);
  int from = state.topLine - 10, to = state.topLine + rows + 10;
  if (from < 0) from = 0;
  if (to > count) to = count;
  int found = 0, distance = 0;
  for (int i = from; i < to; i++) {
    if (i == line || !sameTextIgnoringOuterBlanks(lineText(i, 0), text)) continue;
    found++;
    distance = i - line;
  }
  if (!found) return false;
  if (found == 1) *outOffset = distance;
  return true;
}

// Nothing is stored unless all four values pass; failure returns a nonzero code.
int View::setRelativePlacement(int64_t x, int64_t y, int64_t w, int64_t h) {
  auto inRange = [](int64_t v) { return v >= 0 && v <= kRelativeUnits; };
  if (!inRange(x) || !inRange(y) || !inRange(w) || !inRange(h))
    return logError(0, "setrelpos: wrong position x=%d y=%d w=%d h=%d", (int)(x / 1000), (int)(y / 1000),
                    (int)(w / 1000), (int)(h / 1000)) + 9;
  // Each value is already within range, so the sums cannot overflow.
  if (x + w > kRelativeUnits || y + h > kRelativeUnits)
    return logError(0, "setrelpos: wrong size x=%d y=%d w=%d h=%d", (int)(x / 1000), (int)(y / 1000),
                    (int)(w / 1000), (int)(h / 1000)) + 9;
  relX = x;
  relY = y;
  relW = w;
  relH = h;
  return 0;
}

// Only records the geometry; the window itself is moved by moveTo. The minimums keep later
// divisions and subtractions from working with tiny or negative sizes.
void View::setRect(int x, int y, int w, int h) {
  winX = x;
  winY = y;
  winW = w < 100 ? 100 : w;
  winH = h < 100 ? 100 : h;
  innerW = winW - gViewMarginX < 10 ? 10 : winW - gViewMarginX;
  innerH = winH - gViewMarginY < 10 ? 10 : winH - gViewMarginY;
  if (cellHeight) recalcLayout();
  state.densityHeight = 0;
  scrollMaskFields();
}

void View::moveTo(int x, int y, int w, int h) {
  if (!hwnd) return;
  setRect(x, y, w, h);
  // The system can deliver size and move messages before the call below returns; the flag marks
  // that time.
  moving = 1;
  if (gMasterFrame.isMasterMode())
    MoveWindow(hwnd, winX, winY, winW, winH, TRUE);
  else
    SetWindowPos(hwnd, maximized ? HWND_TOPMOST : HWND_NOTOPMOST, winX, winY, winW, winH,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
  moving = 0;
  // setRect measured the window before it moved; its rows follow the new client size.
  if (cellHeight) recalcLayout();
  scrollMaskFields();
  recomposeAndRepaint(21010);
}

void View::recalcLayout() {
  // Before the window exists the stored inner size stands in for the client area.
  RECT client = {0, 0, innerW, innerH};
  if (hwnd) GetClientRect(hwnd, &client);
  int height = client.bottom - client.top < 100 ? 100 : client.bottom - client.top;
  int width = client.right - client.left;
  if (!cellWidth || !cellHeight) {
    logMessage("recalc.y failed");
    return;
  }
  columns = (width - 18) / cellWidth;
  if (columns > 790) columns = 790;
  rows = (height - 18) / cellHeight;
  if (rows > 590) rows = 590;
  if (height - 18 - rows * cellHeight >= cellHeight) rows++;
  // A view only a few cells high keeps its focus rows at the top instead of below zero.
  int lines = height / cellHeight;
  focusOffsets[0] = 6;
  // With 40 lines the three offsets are 6, 19 and 30: near the top, about the middle and ten above
  // the bottom.
  focusOffsets[1] = lines > 2 ? (lines - 2) / 2 : 0;
  focusOffsets[2] = lines > 10 ? lines - 10 : 0;
  int mode = state.focusMode & 3;
  // Mode 3 has no entry in the table and leaves the offset as it is.
  if (mode < 3) state.focusOffset = focusOffsets[mode];
  // A height of 100 with cells of 30 yields 2 rows, which is logged and replaced by 20.
  if (rows < 3 || rows > 700) {
    logError(0, "vertical size overflow");
    rows = 20;
  }
}
