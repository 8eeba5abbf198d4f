/*
 * Formats messages into a global log that keeps the newest line first and drops the oldest.
 * Errors, library messages and out-of-memory reports gain their prefixes here and all pass through
 * logMessage to storeLine, which turns some prefixes into a shifted time stamp. The display code
 * measures fading from that stamp. The history text is built from the same lines, oldest first.
 */
#include "log/message_log.h"

#include "core/init_order.h"
#include "core/numbers.h"
#include "core/printers.h"
#include "core/strings.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

TARN_APP_GLOBAL MessageLog gMessageLog;
char *gMessageHistoryText;
VerboseSwitches gVerbose;
std::atomic<bool> gOutOfMemory;
std::atomic<int> gOutOfMemoryReports;
OutOfMemoryBox gOutOfMemoryBox;

void clearMessageLog() {
  memset(gMessageLog.lines, 0, sizeof gMessageLog.lines);
  memset(gMessageLog.stamps, 0, sizeof gMessageLog.stamps);
  // With the mark left set, the next message would not move the lines down.
  gMessageLog.transient = 0;
}

// Strips a prefix at the start of *text; answers whether it was there.
static bool takePrefix(const char **text, const char *prefix, int length) {
  if (strncmp(*text, prefix, length) != 0) return false;
  *text += length;
  return true;
}

static void storeLine(MessageLog &log, const char *text) {
  // A transient line is not moved down, so the next message overwrites it.
  if (!log.transient) {
    memmove(log.lines[1], log.lines[0], sizeof log.lines[0] * (kMessageLogLines - 1));
    memmove(&log.stamps[1], &log.stamps[0], sizeof log.stamps[0] * (kMessageLogLines - 1));
  }
  bool transient = takePrefix(&text, "~", 1);
  int64_t offset = 0;
  // The stamp lies ahead by the offset, which delays the fading: 10 seconds for "!", 5 for an
  // error even behind "!". "[silent] " sets it 30 seconds back, so the message starts out faded.
  // "[error] " stays in the text, the other prefixes are cut off.
  if (takePrefix(&text, "!", 1)) offset = 10000;
  if (strncmp(text, "[error] ", 8) == 0) offset = 5000;
  if (takePrefix(&text, "[silent] ", 9)) offset -= 30000;
  size_t length = strlen(text);
  // The end of a long text is kept: of 250 characters the first 61 are skipped and 189 remain.
  if (length > (size_t)kMessageLineMax) text += length - kMessageLineMax;
  strcopy(log.lines[0], text, kMessageSlotSize);
  log.stamps[0] = getTickCount64() + offset;
  log.transient = transient;
}

void logMessage(const char *format, ...) {
  MessageLog &log = gMessageLog;
  va_list args;
  va_start(args, format);
  vsnprintf(log.format, kMessageFormatSize + 1, format, args);
  va_end(args);
  // An empty line marks an unused slot, so an empty message is stored as a blank.
  if (!log.format[0]) strcpy(log.format, " ");
  for (char *p = log.format; *p; p++)
    if (*p == '\t' || *p == '\n' || *p == '\r') *p = ' ';
  storeLine(log, log.format);
}

// Answers 0 in every case, so a caller can return the result directly. Kind 1 adds the system's
// last error text, kind 2 leaves out the word "error:".
int logError(int kind, const char *format, ...) {
  // Separate from the log's own format buffer, which logMessage overwrites while it reads this
  // text.
  static char buffer[kMessageFormatSize + 1];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (kind == 1) {
    size_t used = strlen(buffer);
    snprintf(buffer + used, sizeof buffer - used, "\n\n%s", lastErrorText());
  }
  if (kind == 2)
    logMessage("[error] %s", buffer);
  else
    logMessage("[error] error: %s", buffer);
  return 0;
}

// The text belongs to this module and stays valid until the next successful call frees it. When
// memory runs out the answer is an empty string and the previous text is kept.
const char *messageHistoryText() {
  size_t size = 1;
  // Two more bytes per line for the line end, and one in all for the closing zero.
  for (int i = 0; i < kMessageLogLines; i++) size += strlen(gMessageLog.lines[i]) + 2;
  char *text = (char *)malloc(size);
  if (!text) return "";
  char *end = text;
  for (int i = kMessageLogLines - 1; i >= 0; i--) {
    const char *line = gMessageLog.lines[i];
    if (!line[0]) continue;
    size_t length = strlen(line);
    memcpy(end, line, length);
    end += length;
    *end++ = '\r';
    *end++ = '\n';
  }
  *end = 0;
  free(gMessageHistoryText);
  gMessageHistoryText = text;
  return text;
}

int libraryMessageCallback(int kind, const char *text) {
  switch (kind) {
  case 1:
    logMessage("[error] error: %s", text);
    break;
  case 2:
    logMessage("[note] warn: %s", text);
    break;
  case 3:
    if (!startsWith(text, "cache cleared"))
      logMessage("[blue] %s", text);
    else if (gVerbose.trace)
      logMessage("%s", text);
    break;
  }
  return 0;
}

int reportOutOfMemory(long site, int64_t size) {
  char text[200];
  gOutOfMemory.store(true, std::memory_order_relaxed);
  if (size < 0)
    snprintf(text, sizeof text, "out of memory. (%ld)", site);
  else
    snprintf(text, sizeof text, "out of memory. (%ld, %ld)", site, (long)(int32_t)(uint32_t)size);
  strcat(text, "\n\nthe application may be unstable,\na restart is recommended.");
  // The old count is compared, so the first three reports show a box; later ones are only logged.
  if (gOutOfMemoryReports.fetch_add(1, std::memory_order_relaxed) < 3) {
    if (gOutOfMemoryBox)
      gOutOfMemoryBox(text, "error:");
    else
      MessageBoxA(NULL, text, "error:", MB_OK);
  }
  return logError(0, "%s", text);
}
