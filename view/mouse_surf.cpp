/*
 * Turns each mouse move into a scroll step of the owning view, so setOwner has to come before
 * onMouse. onMouse drops jitter, then lets testDirection choose the axis when horizontal surf is
 * enabled, or takes the vertical one at a vertical move. surfVertical or surfHorizontal changes
 * the view's topLine or hOffset, and the cursor is put back so that the next move starts from the
 * same point. The axis is open to change again once more than 200 ms pass without a step along it,
 * or when a horizontal surf reaches column 0.
 */
#include "view/mouse_surf.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "settings/config_file.h"
#include "settings/config_table.h"
#include "view/cursors.h"
#include "log/message_log.h"
#include "core/numbers.h"
#include "view/interaction_state.h"
#include "view/master_frame.h"
#include "view/view.h"
#include "view/window_classes.h"

namespace {

// With these two, vSpeed passes 1 after 30 moves (30 * 0.02 + 435 * 0.001 = 1.035), so the 31st
// move in one direction is the first to scroll two lines.
const double kStartAcceleration = 0.02;
const double kAccelerationStep = 0.001;
const double kHorizontalSpeedStep = 0.05;
const int kPauseMs = 200;
const int kJitterMs = 40;
const int kClickTolerance = 3;
const int kClickForgetMs = 500;
const int kMenuQuietMs = 200;
const int kSiteSurf = 23108;

void setSurfCursor(int state) {
  if (!gCursors.arrow) loadCursors(gInstanceHandle);
  SetCursor(state == kSurfVertical ? gCursors.sizeNorthSouth : gCursors.sizeWestEast);
}

}  // namespace

void MouseSurf::reset() {
  state = kSurfIdle;
  hDirection = vDirection = 0;
  hSpeed = vSpeed = 0.0;
  vAcceleration = kStartAcceleration;
}

ViewState *MouseSurf::ownerState() const { return &surfOwner->state; }

// A one-pixel step that reverses the last one within 40 ms is a shake of the hand.
bool MouseSurf::isJitter(int delta, int32_t *last, int64_t now) {
  if (abs(delta) != 1) return false;
  if (now - smallMoveTick >= kJitterMs || delta + *last != 0) {
    smallMoveTick = now;
    *last = delta;
    return false;
  }
  jitterTick = now;
  // With the tick at 0 the next one-pixel step passes: after +1 at 1000 ms, a -1 at 1020 is
  // swallowed but another -1 at 1030 counts, so a real reversal loses one step only.
  smallMoveTick = 0;
  return true;
}

void MouseSurf::resetVertical() {
  vSpeed = 0;
  vAcceleration = kStartAcceleration;
}

// Decides between vertical and horizontal surf once the mouse moved the threshold away from
// the origin; the vertical test comes first.
void MouseSurf::testDirection(int x, int y, int64_t now) {
  int ox = x - startX, oy = y - startY;
  // During a surf the cursor is put back after a move, which keeps a single offset small; the sum
  // of the offsets since the last origin is tested instead.
  if (state == kSurfVertical || state == kSurfHorizontal) {
    totalX += ox;
    totalY += oy;
    ox = totalX;
    oy = totalY;
  }
  int threshold = gConfigFile.surfSensitivity;
  int next = abs(oy) >= threshold ? kSurfVertical : abs(ox) >= threshold ? kSurfHorizontal : 0;
  if (next && next != state) {
    if (next == kSurfVertical) {
      vDirection = 0;
      resetVertical();
    } else {
      hDirection = 0;
      hSpeed = 0;
    }
  }
  if (next) {
    state = next;
    // Without an origin onMouse skips this test, which locks the axis until a pause sets a new
    // origin.
    startX = startY = 0;
  }
  lastActivity = now;
}

// The speed never passes the visible rows, so that a step never jumps over a screen.
void MouseSurf::accelerate(int visible) {
  if (visible > vSpeed) {
    vSpeed += vAcceleration;
    vAcceleration += kAccelerationStep;
  }
  if (vSpeed > visible) vSpeed = visible;
}

int MouseSurf::surfVertical(int dy, int64_t now) {
  View &view = *surfOwner;
  int &topLine = view.state.topLine;
  int lines = view.lineCount(2), overscroll = view.overscrollRows;
  int visible = view.cellHeight ? (view.innerH - view.textTop) / view.cellHeight - overscroll - 1 : 600;
  int direction = dy < 0 ? -1 : 1;
  lastActivity = now;
  if (vDirection != direction) {
    vDirection = direction;
    resetVertical();
  }
  int speed = (int)vSpeed;
  // The step is speed + 1 lines, hence the strict comparisons: at speed 2, topLine 3 moves up
  // exactly to 0, while topLine 2 has no room and is set to the end below.
  bool room = direction < 0 ? speed < topLine : topLine + visible + speed < lines + overscroll;
  if (room) {
    int step = (int)(vSpeed + 1.0);
    topLine += direction * step;
    if (gShiftDown) view.scrollPartnerView(direction * step, false);
    accelerate(visible);
    return 2;
  }
  int end = direction < 0 ? 0 : lines + overscroll - visible;
  // A text shorter than the view would give a negative end.
  if (end < 0) end = 0;
  if (topLine == end) return 0;
  topLine = end;
  resetVertical();
  return 2;
}

int MouseSurf::surfHorizontal(int dx, int64_t now) {
  int32_t &offset = surfOwner->state.hOffset;
  int direction = dx < 0 ? -1 : 1;
  lastActivity = now;
  if (hDirection != direction) {
    hDirection = direction;
    hSpeed = 0;
  }
  int step = (int)hSpeed + 1;
  if (direction < 0) {
    if ((int)hSpeed < offset) {
      offset -= step;
      hSpeed += kHorizontalSpeedStep;
    } else {
      // Column 0 ends the surf: the state goes idle, so onMouse leaves the cursor alone and the
      // next move starts a new choice of axis.
      offset = 0;
      reset();
    }
    return 2;
  }
  if (offset >= kSurfMaxColumn) return 0;
  offset = offset + step < kSurfMaxColumn ? offset + step : kSurfMaxColumn;
  hSpeed += kHorizontalSpeedStep;
  return 2;
}

int MouseSurf::onMouse(int x, int y, int prevX, int prevY) {
  View &view = *surfOwner;
  int64_t now = getTickCount64();
  int dx = x - prevX, dy = y - prevY;
  int oldVSpeed = (int)vSpeed, oldHSpeed = (int)hSpeed;
  bool ignored = isJitter(dy, &lastDy, now);
  bool horizontalSurf = configGetBool(kSettingEnableHorizontalSurf);
  if (horizontalSurf) {
    // isJitter stands before the || so that lastDx is kept up to date even when the vertical step
    // was already ignored.
    ignored = isJitter(dx, &lastDx, now) || ignored;
    if (!ignored) {
      if (state == kSurfIdle) {
        state = kSurfUndecided;
        startX = x;
        startY = y;
        totalX = totalY = 0;
      } else if (state == kSurfUndecided) {
        testDirection(x, y, now);
      } else if (lastActivity && now - lastActivity <= kPauseMs) {
        if (startX || startY) testDirection(x, y, now);
      } else {
        startX = x;
        startY = y;
        totalX = totalY = 0;
        lastActivity = now;
      }
    }
  } else if (dy) {
    state = kSurfVertical;
  }
  int result = 0;
  if (!ignored && state == kSurfVertical && dy) result = surfVertical(dy, now);
  if (!ignored && state == kSurfHorizontal && dx) result = surfHorizontal(dx, now);
  if (gVerbose.trace && ((int)vSpeed != oldVSpeed || (int)hSpeed != oldHSpeed))
    logMessage("speed %ld", (long)vSpeed);
  // An undecided surf leaves here with the cursor free to travel; put back each time, it could not
  // build up the distance that testDirection needs.
  if (state != kSurfVertical && state != kSurfHorizontal) return result;
  setSurfCursor(state);
  if (((horizontalSurf && dx) || dy) && now - gMenuSelectTick > kMenuQuietMs) {
    view.mouseX = prevX < 0 ? x : prevX;
    view.mouseY = prevY < 0 ? y : prevY;
    POINT point = {view.mouseX, view.mouseY};
    if (view.hwnd && ClientToScreen(view.hwnd, &point)) SetCursorPos(point.x, point.y);
  }
  int tolerance = kClickTolerance + 1;
  // A press survives a distance of 4 pixels; 5 pixels on either axis, or more than 500 ms, clear
  // it.
  if (abs(x - view.pressX) > tolerance || abs(y - view.pressY) > tolerance || now - view.pressTick > kClickForgetMs) {
    view.pressX = view.pressY = -1;
    view.pressTick = -1;
  }
  view.closeIconPopup(kSiteSurf, false);
  return result;
}
