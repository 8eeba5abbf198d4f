// A view's status message with its hold time, and the setters of its two masks.
#include <cstdio>
#include <cstring>

#include "log/message_log.h"
#include "core/numbers.h"
#include "core/strings.h"
#include "view/view.h"

// Replaces the deadline outright, so it can shorten a running hold as well as lengthen it;
// showMessage only ever lengthens.
void View::setMessageHold(int ms) { messageDeadline = getTickCount64() + ms; }

// Strips the markers in a fixed order: "#!text" is logged as "!text" and shown as "text". A colour
// tag such as "[blue] " reaches the log but not the screen, because it is cut off after logging.
void View::showMessage(const char *text, bool repaintNow, bool noLog) {
  if (*text == '#') text++;
  if (!noLog) logMessage("%s", *text == '#' ? text + 1 : text);
  if (*text == '!') text++;
  if (startsWith(text, "[blue] ") || startsWith(text, "[info] ") || startsWith(text, "[note] ")) text += 7;
  strcopy(statusText, text, sizeof statusText);
  int64_t deadline = getTickCount64() + 500;
  // Every message holds for at least 500 ms, but a longer hold set beforehand by setMessageHold
  // survives.
  if (messageDeadline < deadline) messageDeadline = deadline;
  if (!repaintNow) return;
  composeStatusLines();
  repaint(0);
}

// Formats into the shared messageBuffer, cutting long text to its size, so no argument may point
// into that buffer. The caller still has to end args.
void View::showFormatted(bool repaintNow, bool noLog, const char *format, va_list args) {
  vsnprintf(messageBuffer, sizeof messageBuffer, format, args);
  showMessage(messageBuffer, repaintNow, noLog);
}

void View::showMessageF(const char *format, ...) {
  va_list args;
  va_start(args, format);
  showFormatted(true, false, format, args);
  va_end(args);
}

void View::showMessageNoRepaintF(const char *format, ...) {
  va_list args;
  va_start(args, format);
  showFormatted(false, false, format, args);
  va_end(args);
}

void View::showMessageNoLogF(const char *format, ...) {
  va_list args;
  va_start(args, format);
  showFormatted(true, true, format, args);
  va_end(args);
}

void View::showBlueMessage(const char *text, bool repaintNow, bool noLog) {
  snprintf(messageBuffer, sizeof messageBuffer, "[blue] %s", text);
  // Set before showMessage, whose 500 ms minimum then leaves the 1500 ms in force.
  setMessageHold(1500);
  showMessage(messageBuffer, repaintNow, noLog);
}

void View::showBlueMessageF(const char *format, ...) {
  va_list args;
  va_start(args, format);
  vsnprintf(messageBuffer, sizeof messageBuffer, format, args);
  va_end(args);
  // Logged here with the tag, as messageBuffer holds the bare text; showMessage is therefore told
  // not to log it again.
  logMessage("[blue] %s", messageBuffer);
  setMessageHold(1500);
  showMessage(messageBuffer, true, true);
}

void View::showMessage5s(const char *format, ...) {
  char text[191];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // Written directly because showMessage would strip the leading '#', which has to stay in
  // statusText here.
  snprintf(statusText, sizeof statusText, "#%s", text);
  logError(0, "%s", text);
  setMessageHold(5000);
  recomposeAndRepaint(23105);
}

// Typing into the find mask stops a pending automatic reset of it.
static void stopFindMaskAutoReset(View *view) {
  // Without a window there is no timer to stop; KillTimer with a null handle would address a timer
  // that belongs to no window.
  if (view->hwnd) KillTimer(view->hwnd, 14);
  view->findAutoResetShown = 0;
}

// Changes only findInput and its cursor; the mask in state stays as it is until something else
// takes the input over.
void View::setFindMaskInput(const char *text, int cursor) {
  findInputCursor = cursor;
  strcopy(findInput, text, kFindMaskSize);
  stopFindMaskAutoReset(this);
  restartSearchTimer(0);
}

// Answers 1 and changes nothing while the intro text is shown, else 0. Input still waiting in
// findInput is dropped, so it cannot compete with the mask set here.
int View::setFindMask(const char *text, bool repaintOnly) {
  if (isIntroText()) return 1;
  strcopy(state.findMask(), text, kFindMaskSize);
  state.findCursor = (int)strlen(state.findMask());
  findInput[0] = 0;
  stopFindMaskAutoReset(this);
  scrollMaskFields();
  if (repaintOnly)
    repaint(0);
  else
    restartSearchTimer(0);
  return 0;
}

int View::setPathMask(const char *text, bool noSearch) {
  if (isIntroText()) return 1;
  strcopy(state.pathMask, text, kPathMaskSize);
  invalidatePathMatch();
  // Measured on the stored copy, not on the argument, so the cursor stays inside the field.
  state.pathCursor = (int)strlen(state.pathMask);
  // These values belong to the old mask; -1 keeps them apart from a real result of 0.
  state.pathFileCount = state.pathFirstLine = -1;
  state.pathLineSum = -1;
  scrollMaskFields();
  if (!noSearch) restartSearchTimer(0);
  return 0;
}

void View::setClipText(const char *text) { strcopy(clipText, text, sizeof clipText); }
