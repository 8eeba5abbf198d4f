/*
 * Keeps the table of open views and tiles them side by side or stacked, either as separate windows
 * over a screen area or inside one frame window (master mode). Widths are first worked out in
 * relative units from the views' weights, then turned into pixels of the current area, so a change
 * of count or weight needs both steps in that order. The table counts from 1, while viewIndex,
 * activeIndex and the index parameters count from 0. Switching modes destroys and recreates the
 * windows but keeps the View objects. Moving or sizing the frame window retiles the views and
 * writes the new margins to the configuration.
 */
#include "view/master_frame.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "settings/config_file.h"
#include "settings/config_keywords.h"
#include "settings/config_table.h"
#include "log/message_log.h"
#include "store/text_set.h"
#include "core/init_order.h"
#include "core/numbers.h"
#include "core/strings.h"
#include "store/busy_mode.h"
#include "view/interaction_state.h"
#include "view/view.h"
#include "view/view_hooks.h"
#include "view/view_operations.h"
#include "view/window_classes.h"

TARN_APP_GLOBAL MasterFrame gMasterFrame;
// Slot 0 stays unused, hence the extra element. Views fill slots 1 to gViewCount without gaps, and
// the loops below use those entries without a null check.
View *gViewTable[kMaxViews + 1];
int32_t gViewCount;
int32_t gViewMarginX, gViewMarginY;
int64_t gMenuSelectTick;
// Meaningful only after findOverlappingWindow returned true, because 0 is both the reset value and
// the first view.
int32_t gOverlapIndex;
char gOverlapName[200];

MasterFrame::MasterFrame() {
  // Clears the whole object bytewise, so its members must stay plain data: a virtual function or a
  // member with its own constructor would be wiped out here.
  memset(static_cast<void *>(this), 0, sizeof *this);
  // Fixed start geometry, in force until initArea measures the real screen.
  areaX = areaY = 20;
  areaWidth = 800;
  areaHeight = 600;
  areaExtra = 20;
  tileWidth = 760;
  tileThird = 200;
  tileHalf = 300;
  referenceHeight = 500;
}

void MasterFrame::readWorkArea() {
  // Starts from the whole desktop and cuts it down to the part the taskbar leaves free. If the
  // system call fails, the full desktop stays in force.
  GetWindowRect(GetDesktopWindow(), &workRect);
  RECT area;
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0)) return;
  if (workRect.left < area.left) workRect.left = area.left;
  if (workRect.top < area.top) workRect.top = area.top;
  if (workRect.right > area.right) workRect.right = area.right;
  if (workRect.bottom > area.bottom) workRect.bottom = area.bottom;
}

// Has to follow every change of areaWidth, because the three widths are stored and not computed on
// demand.
void MasterFrame::setTileWidths() {
  tileWidth = areaWidth;
  tileThird = areaWidth / 3;
  tileHalf = areaWidth / 2;
}

void MasterFrame::initArea() {
  frameMode = gStartMasterMode;
  readWorkArea();
  workWidth = workRect.right - workRect.left;
  workHeight = workRect.bottom - workRect.top;
  areaX = workRect.left + 20;
  areaY = workRect.top + 20;
  // Leaves 20 pixels at the left, right and top, and 40 at the bottom. A work area of 1920 by 1040
  // gives 1880 by 980.
  areaWidth = workWidth - 40;
  areaHeight = workHeight - 60;
  setTileWidths();
  // Rounds down to whole steps of 15, then adds one step and 20: a height of 980 gives 61 * 15 +
  // 20 = 935.
  referenceHeight = ((areaHeight - 80) / 15 + 1) * 15 + 20;
}

// The lower bound is tested last and wins when the bounds cross, as happens when the smallest
// allowed width exceeds the work area. The position then stays at the left or top limit.
static int clampTo(int value, int low, int high) {
  if (value > high) value = high;
  return value < low ? low : value;
}

// Limits the area to the screen unless tracing is on, which takes the numbers as given. initArea
// must have run before, since workWidth and workHeight are set there.
int MasterFrame::setArea(int x, int y, int w, int h, int extra, bool exactHeight) {
  if (!gVerbose.trace) {
    RECT screen = virtualScreenRect();
    w = w < 450 ? 450 : w > workWidth ? workWidth : w;
    h = h < 200 ? 200 : h > workHeight ? workHeight : h;
    // Negative positions are allowed as far as a monitor lies left of or above the primary one.
    // With a work width of 1920 and w of 800, x ends at 1120.
    x = clampTo(x, screen.left < 0 ? screen.left : 0, workWidth - w);
    y = clampTo(y, screen.top < 0 ? screen.top : 0, workHeight - h);
  }
  areaX = x;
  areaY = y;
  areaWidth = w;
  areaHeight = h;
  areaExtra = extra;
  setTileWidths();
  // Without exactHeight the value moves in steps of 15: a height of 600 gives 39 * 15 + 20 = 605.
  referenceHeight = exactHeight ? h : ((h - 15) / 15) * 15 + 20;
  return 0;
}

// Needs at least x, y, width and height. The fifth number may be missing and is then 20. With
// fewer than four it answers 9 and changes nothing.
int MasterFrame::setAreaFromText(const char *text) {
  int v[5] = {0, 0, 0, 0, 20};
  if (readColonNumbers(text, v, 5) < 4) return 9;
  return setArea(v[0], v[1], v[2], v[3], v[4], false);
}

int MasterFrame::setSpaceFromText(const char *text) {
  int v[4] = {20, 20, 20, 20};
  int n = readColonNumbers(text, v, 4);
  if (n < 1) return 9;
  // One to four numbers are spread as in a CSS margin: all sides, then vertical and horizontal,
  // then top, sides and bottom, then clockwise from the top.
  int top = 20, right = 20, bottom = 20, left = 20;
  if (n == 1) top = right = bottom = left = v[0];
  if (n == 2) top = bottom = v[0], left = right = v[1];
  if (n == 3) top = v[0], left = right = v[1], bottom = v[2];
  if (n == 4) top = v[0], right = v[1], bottom = v[2], left = v[3];
  readWorkArea();
  if (top >= workRect.bottom || left >= workRect.right) return 9;
  int x = workRect.left + left, y = workRect.top + top;
  // With a work area of 1920 by 1040 at the origin, "10:30" gives x 30, y 10, width 1860 and
  // height 1020. Results under 100 by 50 are refused, and setArea raises smaller ones that pass to
  // its own minimum of 450 by 200.
  int width = workRect.right - right - x, height = workRect.bottom - bottom - y;
  if (width < 100 || height < 50) return 9;
  return setArea(x, y, width, height, 20, false);
}

// In master mode positions count from the frame's client area, so the origin is 0. Otherwise they
// are screen coordinates.
int MasterFrame::frameX() const { return isMasterMode() ? 0 : areaX; }
int MasterFrame::frameY() const { return isMasterMode() ? 0 : areaY; }
int MasterFrame::frameWidth() const { return isMasterMode() ? clientRect.right - clientRect.left : areaWidth; }
int MasterFrame::frameHeight() const { return isMasterMode() ? clientRect.bottom - clientRect.top : areaHeight; }

int MasterFrame::marginsOf(int *top, int *right, int *bottom, int *left) const {
  *top = areaY;
  *right = workRect.right - (areaX + areaWidth);
  *bottom = workRect.bottom - (areaY + areaHeight);
  *left = areaX;
  return 0;
}

// Multiplies in 64 bits before dividing, so that neither precision nor the product's high bits are
// lost. The fraction is dropped.
int MasterFrame::relToPixelsX(int64_t rel) const { return (int)(rel * frameWidth() / kRelativeUnits); }
int MasterFrame::relToPixelsY(int64_t rel) const { return (int)(rel * frameHeight() / kRelativeUnits); }

View *MasterFrame::activeView() const {
  for (int i = 1; i <= gViewCount; i++)
    if (gViewTable[i] && gViewTable[i]->active) return gViewTable[i];
  return nullptr;
}

void MasterFrame::notifyAll(int type, int a, int b) { broadcastNotify(type, a, b); }

void MasterFrame::toggleTiling() {
  if (gViewCount == 1) {
    gViewTable[1]->showMessageF("horizontal tiling requires two views");
    return;
  }
  // The relative placements stay as they are, because placeViews swaps the axes when it reads
  // them. The notifications 1 and 2 enclose the move.
  stackedTiling = !stackedTiling;
  notifyAll(1, 0, 0);
  placeViews(true);
  notifyAll(2, 0, 0);
}

// Each view's width is the unit scaled by its weight, less what its right neighbour took by
// a weight above normal; the remainders of the divisions stay undistributed.
int MasterFrame::computeViewWidths() {
  if (gViewCount <= 0) return 1;
  int64_t unit = kRelativeUnits / gViewCount;
  int64_t pos = 0;
  for (int i = 1; i <= gViewCount; i++) {
    View *view = gViewTable[i];
    int64_t w = view->weight;
    // With two views, the second at one and a half times the normal weight, the first gets half a
    // unit and the second one and a half, so together they still fill the frame.
    if (i < gViewCount) w += kNormalWeight - gViewTable[i + 1]->weight;
    int64_t width = unit * w / kNormalWeight;
    // A maximized view covers the whole frame, yet pos advances by its normal width below, so the
    // others keep their places.
    if (view->maximized)
      view->setRelativePlacement(0, 0, kRelativeUnits, kRelativeUnits);
    else if (gLeanStart && !isMasterMode() && gViewCount == 1)
      view->setRelativePlacement(30000, 0, 40000, kRelativeUnits);
    else
      view->setRelativePlacement(pos, 0, width, kRelativeUnits);
    pos += width;
  }
  return 0;
}

// Works from the stored relative placement, so after a change of count or weight computeViewWidths
// comes first. Without redraw it just sets the rectangles, which is how it is called before the
// windows are created.
int MasterFrame::placeViews(bool redraw) {
  if (gViewCount <= 0) return 1;
  for (int i = 1; i <= gViewCount; i++) {
    View *view = gViewTable[i];
    int64_t x = view->relX, y = view->relY, w = view->relW, h = view->relH;
    // Swapping position and size between the axes turns columns into rows. The views' stored
    // values are not touched.
    if (stackedTiling) {
      int64_t t = x;
      x = y;
      y = t;
      t = w;
      w = h;
      h = t;
    }
    int left = frameX() + relToPixelsX(x), top = frameY() + relToPixelsY(y);
    if (redraw)
      view->moveTo(left, top, relToPixelsX(w), relToPixelsY(h));
    else
      view->setRect(left, top, relToPixelsX(w), relToPixelsY(h));
  }
  return 0;
}

// EnumWindows goes from the topmost window down. A window met before a view's own window therefore
// lies above it, and if the two rectangles intersect it covers part of the view.
static BOOL CALLBACK enumOverlapProc(HWND window, LPARAM found) {
  RECT rect;
  if (!IsWindowVisible(window) || !GetWindowRect(window, &rect) || IsRectEmpty(&rect)) return TRUE;
  for (int i = 1; i <= gViewCount; i++) {
    View *view = gViewTable[i];
    if (view->overlapState) continue;
    // Once a view's own window comes up, everything later lies beneath it, so state 1 takes the
    // view out of the test.
    if (window == view->hwnd) {
      view->overlapState = 1;
      continue;
    }
    RECT own, common;
    if (!view->hwnd || !GetWindowRect(view->hwnd, &own) || !IntersectRect(&common, &rect, &own)) continue;
    GetWindowTextA(window, gOverlapName, 191);
    view->overlapState = 2;
    gOverlapIndex = i - 1;
    *reinterpret_cast<bool *>(found) = true;
    // Ends the enumeration, so just the first overlap found is reported.
    return FALSE;
  }
  return TRUE;
}

bool MasterFrame::findOverlappingWindow() {
  bool found = false;
  gOverlapIndex = 0;
  memset(gOverlapName, 0, sizeof gOverlapName);
  // The states must be 0 before the enumeration, which skips any view with another value.
  for (int i = 1; i <= gViewCount; i++) gViewTable[i]->overlapState = 0;
  if (isMasterMode()) return false;
  EnumWindows(enumOverlapProc, reinterpret_cast<LPARAM>(&found));
  return found;
}

void MasterFrame::setTitle(const char *text) {
  if (frameWindow) SetWindowTextA(frameWindow, text);
}

void MasterFrame::onMenuCommand(int id) {
  // An active index past the end falls back to the first view. With no views that entry is null,
  // and then only command 2110 has an effect.
  View *view = activeIndex < gViewCount ? gViewTable[activeIndex + 1] : gViewTable[1];
  if (id == 2110)
    toggleMaximized();
  else if (view)
    view->executeCommand(id, 0, 0);
}

static void toggleShowState(HWND window, UINT shownAs, int otherwise) {
  WINDOWPLACEMENT placement = {};
  // GetWindowPlacement requires the length to be filled in beforehand.
  placement.length = sizeof placement;
  if (!window || !GetWindowPlacement(window, &placement)) return;
  ShowWindow(window, placement.showCmd == shownAs ? SW_RESTORE : otherwise);
}

void MasterFrame::toggleMinimized() {
  if (isMasterMode()) toggleShowState(frameWindow, SW_SHOWMINIMIZED, SW_MINIMIZE);
}

void MasterFrame::toggleMaximized() {
  if (isMasterMode()) toggleShowState(frameWindow, SW_SHOWMAXIMIZED, SW_MAXIMIZE);
}

int MasterFrame::createWindow() {
  frameWindow = CreateWindowExA(0, "TarnwellMasterFrame", "Tarnwell", WS_VISIBLE | WS_OVERLAPPEDWINDOW, areaX, areaY,
                                areaWidth, areaHeight, nullptr, nullptr, gInstanceHandle, nullptr);
  // In master mode frameWidth and frameHeight read clientRect, so it has to be known before the
  // next placeViews. A failed creation shows in frameWindow staying null, not in the result.
  if (frameWindow) GetClientRect(frameWindow, &clientRect);
  return 0;
}

void MasterFrame::retile() {
  computeViewWidths();
  placeViews(true);
}

// Takes a view out of the table at a 0-based index: the later ones move down, are
// renumbered and go back to the normal weight.
static void removeFromTable(int index) {
  for (int i = index + 1; i < gViewCount; i++) {
    gViewTable[i] = gViewTable[i + 1];
    gViewTable[i]->viewIndex = i - 1;
    gViewTable[i]->weight = kNormalWeight;
  }
  // The removed View is not freed, so the caller must have taken its pointer beforehand. Taking
  // index 0 out of three moves slots 2 and 3 to 1 and 2 and clears slot 3.
  gViewTable[gViewCount--] = nullptr;
}

// An index out of range appends the view. The answer is null when the table is full, memory runs
// out or the window cannot be created.
View *MasterFrame::insertView(int index) {
  if (gViewCount >= kMaxViews) {
    logError(0, "cannot open more than %d views", kMaxViews);
    return nullptr;
  }
  if (index < 0 || index > gViewCount) index = gViewCount;
  if (isMasterMode() && !frameWindow) createWindow();
  uint8_t inUse = 0, onNameLine = 0;
  gTextSet.linePrefix(&inUse, &onNameLine);
  View *view = new (std::nothrow) View();
  if (!view) {
    reportOutOfMemory(2154630, sizeof(View));
    return nullptr;
  }
  view->setPrefixFlags(inUse, onNameLine);
  // Runs from the end so that no entry is overwritten before it has moved: inserting at index 1
  // among three views moves slot 3 to 4, then 2 to 3, and frees slot 2.
  for (int i = gViewCount; i > index; i--) {
    gViewTable[i + 1] = gViewTable[i];
    gViewTable[i + 1]->viewIndex = i;
  }
  gViewTable[index + 1] = view;
  view->viewIndex = index;
  gViewCount++;
  // The new view must be counted and placed first, since its window is created with the rectangle
  // set here.
  computeViewWidths();
  placeViews(false);
  if (view->createWindow(isMasterMode() ? frameWindow : nullptr, view->winX, view->winY, view->winW, view->winH)) {
    showMessageBox(nullptr, "cannot create window.", "error", MB_OK);
    // Undoes the insertion: the view leaves the table before it is deleted, and the others are
    // spread over the freed space.
    removeFromTable(index);
    delete view;
    retile();
    return nullptr;
  }
  placeViews(true);
  return view;
}

int MasterFrame::closeView(int index) {
  if (gBusyKind.load(std::memory_order_relaxed)) return logError(0, "close blocked, load ongoing") + 9;
  if (index < 0 || index >= gViewCount) return logError(0, "int. #2154636") + 9;
  View *closed = gViewTable[index + 1];
  if (!closed) return logError(0, "int. #2154637") + 9;
  // The view leaves the table before its window is destroyed, so a loop over the table started by
  // a message in between does not meet it.
  removeFromTable(index);
  // The view that moved into the gap becomes the next one, or the last view if the closed one was
  // at the end: closing index 2 of three gives 1.
  int next = index;
  while (next > 0 && next >= gViewCount) next--;
  closed->destroyWindow();
  delete closed;
  if (isMasterMode()) {
    // The closed view may have been maximized over the others, so all are shown again. SW_SHOWNA
    // shows the rest without taking activation from the chosen one.
    for (int i = 1; i <= gViewCount; i++) {
      View *view = gViewTable[i];
      view->hiddenByMaximize = 0;
      bool chosen = i - 1 == next;
      if (chosen && view->hwnd) SetFocus(view->hwnd);
      view->setActive(chosen);
      if (view->hwnd) ShowWindow(view->hwnd, chosen ? SW_SHOW : SW_SHOWNA);
    }
  }
  for (int i = 1; i <= gViewCount; i++) gViewTable[i]->clearPaintMark();
  retile();
  updateAllViewTitles();
  return 0;
}

void MasterFrame::destroyViewWindows() {
  for (int i = 1; i <= gViewCount; i++) gViewTable[i]->destroyWindow();
}

// Uses each view's stored rectangle, so placeViews has to run first, already in the new mode.
void MasterFrame::recreateViewWindows(HWND parent) {
  for (int i = 1; i <= gViewCount; i++) {
    View *view = gViewTable[i];
    view->createWindow(parent, view->winX, view->winY, view->winW, view->winH);
  }
}

static void traceArea(const MasterFrame &frame) {
  if (gVerbose.trace)
    logMessage("area %d %d %d %d", frame.areaX, frame.areaY, frame.areaWidth, frame.areaHeight);
}

void MasterFrame::toggleFrameMode(bool overscan) {
  if (isMasterMode()) {
    RECT rect = {areaX, areaY, areaX + areaWidth, areaY + areaHeight};
    if (frameWindow) GetWindowRect(frameWindow, &rect);
    readWorkArea();
    // The separate windows take over the place of the frame window, cut to the work area.
    IntersectRect(&rect, &rect, &workRect);
    areaX = rect.left;
    areaY = rect.top;
    areaWidth = rect.right - rect.left;
    areaHeight = rect.bottom - rect.top;
    traceArea(*this);
    setTileWidths();
    rebuilding = 1;
    // The views' windows go first, because destroying the frame would take its child windows with
    // it.
    destroyViewWindows();
    if (frameWindow) DestroyWindow(frameWindow);
    frameWindow = nullptr;
    // The mode changes before placeViews, which then computes in screen coordinates. The overscan
    // argument has an effect in this direction only.
    frameMode = 0;
    gIsolatedMode = !overscan;
    placeViews(false);
    recreateViewWindows(nullptr);
  } else {
    rebuilding = 1;
    destroyViewWindows();
    frameMode = 1;
    gViewMarginX = gViewMarginY = 0;
    // The frame must exist before the views are placed, because their sizes come from its client
    // area and it becomes their parent.
    createWindow();
    placeViews(false);
    recreateViewWindows(frameWindow);
    traceArea(*this);
  }
  rebuilding = 0;
  gConfigFile.touch(kPseudoFrameMode);
  notifyAll(5, 0, 0);
}

// Answers 1 outside master mode, 2 without a menu and 3 without its second submenu. Entries are
// addressed by position, so reordering the menu means changing the numbers here.
int MasterFrame::updateMenu() {
  if (!isMasterMode()) return 1;
  HMENU menu = frameWindow ? GetMenu(frameWindow) : nullptr;
  if (!menu) return 2;
  HMENU search = GetSubMenu(menu, 1);
  if (!search) return 3;
  UINT state = MF_BYPOSITION | (configGetBool(kSettingAssist) ? MF_ENABLED : MF_GRAYED);
  EnableMenuItem(search, 0, state);
  EnableMenuItem(search, 1, state);
  DrawMenuBar(frameWindow);
  return 0;
}

// The margins to the work area become the configuration's "space" text.
void MasterFrame::storeSpaceText() {
  int top, right, bottom, left;
  marginsOf(&top, &right, &bottom, &left);
  // The order is top, right, bottom, left, the one setSpaceFromText expects for four numbers.
  snprintf(gConfigFile.space, sizeof gConfigFile.space, "%d:%d:%d:%d", top, right, bottom, left);
  gConfigFile.touch(kPseudoArea);
  gConfigFile.touch(kPseudoSpace);
}

LRESULT MasterFrame::onMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  RECT rect;
  switch (message) {
    case WM_SIZE:
      // Minimizing is ignored, as its rectangle would overwrite the stored area.
      if (wParam != SIZE_RESTORED && wParam != SIZE_MAXIMIZED) return 0;
      GetClientRect(hwnd, &clientRect);
      readWorkArea();
      GetWindowRect(hwnd, &rect);
      // A maximized window reaches past the screen edges by its border. A rectangle from -8 to
      // 1928 starts at 0 and is cut to a work width of 1920.
      areaX = rect.left < 0 ? 0 : rect.left;
      areaY = rect.top < 0 ? 0 : rect.top;
      areaWidth = rect.right - rect.left;
      areaHeight = rect.bottom - rect.top;
      if (areaWidth > workRect.right - workRect.left) areaWidth = workRect.right - workRect.left;
      if (areaHeight > workRect.bottom - workRect.top) areaHeight = workRect.bottom - workRect.top;
      setTileWidths();
      retile();
      storeSpaceText();
      return 0;
    case WM_EXITSIZEMOVE:
      // Covers a plain move too, which brings no size change. The position is taken as it is, so
      // negative coordinates on a monitor to the left survive.
      GetWindowRect(hwnd, &rect);
      areaX = rect.left;
      areaY = rect.top;
      areaWidth = rect.right - rect.left;
      areaHeight = rect.bottom - rect.top;
      setTileWidths();
      retile();
      storeSpaceText();
      return 0;
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP: {
      if (!isMasterMode() || !gViewCount) return 0;
      View *view = activeIndex < gViewCount ? gViewTable[activeIndex + 1] : nullptr;
      if (!view) view = activeView();
      if (!view) view = gViewTable[1];
      // The low word is 0 on deactivation, and then the focus is left alone. The message goes on
      // to the view's own procedure in either case.
      if (LOWORD(wParam) && view->hwnd) SetFocus(view->hwnd);
      return view->hwnd ? viewWndProc(view->hwnd, message, wParam, lParam) : 0;
    }
    case WM_CLOSE:
      // The first view handles the closing while views exist, and returning 0 keeps the default
      // handling from destroying the frame at once.
      if (gViewCount) {
        gShiftDown = 1;
        gViewTable[1]->closeOrExit(1);
      } else {
        DestroyWindow(hwnd);
      }
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) >= 2000) onMenuCommand(LOWORD(wParam));
      return 0;
    case WM_MENUSELECT:
      gMenuSelectTick = getTickCount64();
      return 0;
    case WM_ENDSESSION:
      // A zero wParam means the session end was cancelled, so nothing is saved.
      if (wParam) gViewHooks.saveAtSessionEnd();
      return 0;
    default:
      return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

LRESULT CALLBACK frameWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return gMasterFrame.onMessage(hwnd, message, wParam, lParam);
}

// Spans all monitors. Left and top are negative when one lies left of or above the primary, which
// setArea relies on.
RECT virtualScreenRect() {
  RECT rect;
  rect.left = GetSystemMetrics(SM_XVIRTUALSCREEN);
  rect.top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  rect.right = rect.left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
  rect.bottom = rect.top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
  return rect;
}

bool hasTwoOrThreeViews() { return gViewCount == 2 || gViewCount == 3; }

void updateAllViewTitles() {
  for (int i = 1; i <= gViewCount && gViewTable[i]; i++) gViewTable[i]->setTitle(true, nullptr);
}

View *firstView() { return gViewCount > 0 ? gViewTable[1] : nullptr; }
