// The timer handler of a view window, the mouse-settle timer that keeps fading messages and
// popups drawn, and the time schedules of the configuration.
#include "interact/view_timers.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "view/background_picture.h"
#include "settings/config_file.h"
#include "log/message_log.h"
#include "log/timing.h"
#include "core/numbers.h"
#include "core/strings.h"
#include "interact/mask_input.h"
#include "store/busy_mode.h"
#include "view/master_frame.h"
#include "view/view_operations.h"
#include "view/view.h"

namespace {

const int kScheduleEntrySize = 190;

// A view without a window starts nothing. With no callback given, the tick arrives as a window
// message, and setting an id that still runs restarts it with the new period.
void setViewTimer(View *view, int id, int ms) {
  if (view->hwnd) SetTimer(view->hwnd, id, ms, nullptr);
}

// The youngest message's age in percent of the six seconds it takes to fade; 100 or more
// means every message has faded.
int youngestMessageAge(int64_t now) {
  // The log fills from the front, so the first empty line ends the scan.
  int youngest = 100;
  for (int i = 0; i < kMessageLogLines && gMessageLog.lines[i][0]; i++) {
    // Whole seconds are taken first: 2500 ms gives 2 * 100 / 6 = 33. A stamp in the future, as "!"
    // and "[error]" messages get, gives a negative age, so such a message takes longer to reach
    // 100.
    int64_t age = (now - gMessageLog.stamps[i]) / 1000 * 100 / 6;
    if (age < youngest) youngest = (int)age;
  }
  return youngest;
}

// A schedule entry's time of day in minutes, or -1 when it is not "HH:MM".
int scheduleMinutes(const char *time) {
  if (strlen(time) != 5) return -1;
  // "07:30" gives 7 * 60 + 30 = 450.
  return ((time[0] - '0') * 10 + (time[1] - '0')) * 60 + (time[3] - '0') * 10 + (time[4] - '0');
}

}  // namespace

char *splitFirstWord(char *text) {
  if (!*text || *text == ' ') return nullptr;
  char *blank = strchr(text, ' ');
  // A last word answers the empty end of the text, not null; only the next call, made on that end,
  // answers null.
  if (!blank) return text + strlen(text);
  *blank = 0;
  char *rest = blank + 1;
  while (*rest == ' ') rest++;
  return rest;
}

bool isCursorInWindow(HWND window) {
  POINT point;
  RECT rect;
  if (!GetCursorPos(&point) || !GetWindowRect(window, &rect)) return true;
  return point.x >= rect.left && point.x <= rect.right && point.y >= rect.top && point.y <= rect.bottom;
}

// The timer is stopped before its work, so it fires once per start. The schedule and the network
// log go on only because their cases set the timer again.
void View::onTimer(int id) {
  if (hwnd) KillTimer(hwnd, id);
  switch (id) {
    case kTimerSearch:
      runSearchStep();
      break;
    case kTimerMouseSettle:
      // Cleared before the repaint, so that a new start is not held back by the 200 ms rule of
      // startMouseSettleTimer.
      mouseSettleTick = 0;
      if (mouseLeft) {
        mouseLeft = 0;
        // The pointer may have come back meanwhile. An unknown position counts as inside and keeps
        // the old coordinates.
        if (!isCursorInWindow(hwnd)) mouseX = mouseY = 0;
      }
      repaint(0);
      break;
    case kTimerTooltip:
      updateTooltip(mouseX, mouseY);
      break;
    case kTimerReload:
      executeCommand(2017, 0, 0);
      break;
    case kTimerConfigReload:
      reloadConfigOnActivation();
      break;
    case kTimerBookmarkHover: {
      int entry = -1;
      // A drag begins only while the button is still held and the entry under the mouse is the
      // hovered one.
      if (gLeftButtonDown && hoverBookmark >= 0 && mouseX > 0 && onBookmarkClick(mouseX, mouseY, false, 0, &entry) &&
          entry == hoverBookmark)
        beginBookmarkDrag(mouseX, mouseY);
      break;
    }
    case kTimerSchedule:
      runTimeSchedule();
      setViewTimer(this, kTimerSchedule, 10000);
      break;
    case kTimerWordMark:
      clearWordSelection();
      recomposeAndRepaint(24109);
      break;
    case kTimerMouseRest:
      forEachView([](View *view) { view->mouseRested = 1; });
      repaintAllViews(false);
      break;
    case kTimerButtonMark:
      markedButton = 0;
      repaint(0);
      break;
    case kTimerFindReset:
      findAutoResetShown = 1;
      composeStatusLines();
      repaint(0);
      break;
    case kTimerFlash:
      // Ends the flash that cycleResultFocus began.
      flashLine = -1;
      recomposeAndRepaint(24109);
      break;
    case kTimerNetLog: {
      uint64_t start = perfCounterNow();
      int period = 500;
      if (updateNetLog()) {
        int64_t took = elapsedMs(start);
        if (gVerbose.trace) logMessage("netlog update %d msec", (int)took);
        // An update slower than the period stretches the pause to its own length: after 800 ms of
        // work the next one waits 800 ms.
        if (took > period) period = (int)took;
      }
      setViewTimer(this, kTimerNetLog, period);
      break;
    }
    default:
      // The clipboard automation, the file monitor tick and the idle hook have no work yet.
      break;
  }
}

// The configuration is read again when its file changed; without a file there is nothing to
// watch on activation any more.
void View::reloadConfigOnActivation() {
  if (!gConfigFile.reloadOnActivate) return;
  bool exists = true;
  reloadConfig(&exists, false);
  if (!exists) gConfigFile.reloadOnActivate = 0;
}

// Asks for one later repaint while a message fades, the pointer has left or an icon popup is open.
// A start less than 200 ms old stands, a later call restarts the timer, and a tick of 0 means none
// is pending.
void View::startMouseSettleTimer() {
  int64_t now = getTickCount64();
  if (mouseSettleTick && now - mouseSettleTick >= 0 && now - mouseSettleTick < 200) return;
  mouseSettleTick = 0;
  if (gBusyKind.load(std::memory_order_relaxed)) return;
  if (youngestMessageAge(now) >= 100 && !mouseLeft && !iconPopup.kind) return;
  mouseSettleTick = now;
  setViewTimer(this, kTimerMouseSettle, iconPopup.kind ? 100 : 500);
}

bool chooseScheduledPicture(StringTable *commands, int minutesNow, char *picture, int pictureSize) {
  picture[0] = 0;
  int best = -1;
  for (int i = 0; i < commands->size(); i++) {
    const char *command = commands->get(i, 24109);
    if (!command || !startsWith(command, "time")) continue;
    // splitFirstWord writes into its text, so the words are cut in a copy and the table keeps its
    // entry whole.
    char entry[kScheduleEntrySize];
    strcopy(entry, command, sizeof entry);
    // "time 08:00 background a.png" is cut into "time", "08:00", "background" and "a.png"; with a
    // part missing, the chain ends in null or an empty rest.
    char *time = splitFirstWord(entry);
    char *action = time ? splitFirstWord(time) : nullptr;
    char *rest = action ? splitFirstWord(action) : nullptr;
    if (!rest || !*rest) continue;  // fewer than four parts
    // The entry now holds just its first word, so one such as "timer", which passed the prefix
    // test, is reported here.
    if (strcmp(entry, "time")) {
      logMessage("config: wrong syntax: on %s", entry);
      continue;
    }
    int minutes = scheduleMinutes(time);
    if (minutes < 0) {
      logMessage("config: wrong syntax: on time %s", time);
      continue;
    }
    // The entries need no order: at minute 600, those of 08:00 (480) and 09:30 (570) leave 570 as
    // the best, and one of 12:00 (720) is passed over.
    if (minutes > minutesNow || minutes < best) continue;
    best = minutes;
    if (strcmp(action, "background")) {
      logMessage("config: wrong on syntax: %s", action);
      continue;
    }
    strcopy(picture, rest, pictureSize);
    // The file name ends at its first blank.
    picture[strcspn(picture, " ")] = 0;
  }
  return picture[0] != 0;
}

// The image is loaded only when the chosen name differs from the current one, though the timer
// comes every ten seconds. Before the first entry of the day nothing applies and the current
// picture stays.
void View::runTimeSchedule() {
  // Static, because gConfigFile keeps pointing to it after the method returns.
  static char scheduledPicture[kScheduleEntrySize];
  if (!gConfigFile.userCommands) return;
  time_t clock = time(nullptr);
  struct tm *local = localtime(&clock);
  char picture[kScheduleEntrySize];
  const char *current = gConfigFile.backgroundPicture;
  if (local &&
      chooseScheduledPicture(gConfigFile.userCommands, local->tm_hour * 60 + local->tm_min, picture, sizeof picture) &&
      (!current || strcmp(current, picture))) {
    strcopy(scheduledPicture, picture, sizeof scheduledPicture);
    gConfigFile.backgroundPicture = scheduledPicture;
    if (loadBackgroundImage() == 0) createConfiguredBackground();
  }
  repaint(0);
}

// The network log view is not kept yet: nothing to update.
bool View::updateNetLog() { return false; }
