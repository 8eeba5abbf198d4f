/*
 * Collects formatted messages in one global table and shows them together in a message box. The
 * table is created by the first message, emptied between uses and deleted at the end. Both entry
 * points share one helper and differ only in whether the text is also logged. The box is built
 * from a copy of all messages that fit its buffer.
 */
#include "interact/bookmark_messages.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "log/message_log.h"
#include "view/view.h"
#include "view/window_classes.h"

StringTable *gBookmarkMessages;

namespace {

const int kMessageSize = 4096;
const int kDetailsSize = 100000;
const int kDetailsLimit = 99979;

// Text beyond 4095 characters is cut. A message is logged only after it was stored, so a failed
// insert returns before the log line.
int keepMessage(bool log, const char *format, va_list args) {
  char text[kMessageSize];
  vsnprintf(text, sizeof text, format, args);
  if (!gBookmarkMessages) gBookmarkMessages = new (std::nothrow) StringTable();
  if (!gBookmarkMessages) return reportOutOfMemory(2118001, sizeof(StringTable)) + 9;
  if (gBookmarkMessages->insert(text, -1)) return reportOutOfMemory(2118002, kMessageSize) + 9;
  if (log) logMessage("[blue] %s", text);
  return 0;
}

}  // namespace

int addBookmarkMessage(const char *format, ...) {
  va_list args;
  va_start(args, format);
  int rc = keepMessage(true, format, args);
  va_end(args);
  return rc;
}

int recordBookmarkMessage(const char *format, ...) {
  va_list args;
  va_start(args, format);
  int rc = keepMessage(false, format, args);
  va_end(args);
  return rc;
}

bool hasBookmarkMessages() { return gBookmarkMessages && gBookmarkMessages->size() > 0; }

void clearBookmarkMessages() {
  if (gBookmarkMessages) gBookmarkMessages->clear();
}

void freeBookmarkMessages() {
  delete gBookmarkMessages;
  // The null pointer lets a later message create a new table and makes a second call harmless.
  gBookmarkMessages = nullptr;
}

// Every message on one line of its own, with an empty line after it, as long as they fit.
void View::showBookmarkMessages() {
  if (!hasBookmarkMessages()) {
    showMessageF("there are no messages.");
    return;
  }
  char *details = (char *)malloc(kDetailsSize);
  if (!details) {
    reportOutOfMemory(2118003, kDetailsSize);
    return;
  }
  int length = 0;
  details[0] = 0;
  for (int i = 0; i < gBookmarkMessages->size(); i++) {
    const char *message = gBookmarkMessages->get(i, 2118004);
    int n = (int)strlen(message);
    // Stops at the first message that does not fit; shorter ones after it are not tried. The limit
    // lies below the buffer size, which leaves room for the terminator.
    if (length + n + 2 > kDetailsLimit) break;
    // Newlines inside a message become blanks, as only the two added below may separate messages.
    for (int k = 0; k < n; k++) details[length++] = message[k] == '\n' ? ' ' : message[k];
    details[length++] = '\n';
    details[length++] = '\n';
    details[length] = 0;
  }
  showMessageBox(hwnd, details, "last error details", MB_OK);
  free(details);
}
