/*
 * Formats the archive readers' messages into one shared buffer and hands the text to the host's
 * callback, or prints it with a prefix chosen by level when no callback is set. The two helpers
 * for passed-over entries build their own text first, raise gSkippedEntries and then go through
 * zipLog.
 */
#include "archive/zip_log.h"

#include <cstdarg>
#include <cstdio>

ZipLogCallback gZipLogCallback;
int64_t gSkippedEntries = 0;

// One archive job at a time, so one shared text buffer is enough.
static char gZipLogText[1001];

void setZipLogCallback(ZipLogCallback callback) { gZipLogCallback = callback; }

int zipLog(int level, const char *format, ...) {
  va_list args;
  va_start(args, format);
  vsnprintf(gZipLogText, sizeof gZipLogText, format, args);
  va_end(args);
  // The callback gets the shared buffer itself, which the next zipLog call overwrites, so a host
  // that keeps the text must copy it.
  if (gZipLogCallback) {
    gZipLogCallback(level, gZipLogText);
    return 0;
  }
  const char *prefix = nullptr;
  if (level >= 0 && level <= 5)
    prefix = "zdeb";
  else if (level == 7)
    prefix = "zinf";
  else if (level == 8)
    prefix = "zwrn";
  else if (level == 9)
    prefix = "zerr";
  // Level 6 and levels outside 0 to 9 have no prefix, so without a callback they print nothing.
  if (prefix)
    printf("%s: %s\n", prefix, gZipLogText);
  return 0;
}

int zipSkipEntry(int level, const char *entry, const char *archive, const char *reasonFormat, ...) {
  char reason[200];
  va_list args;
  va_start(args, reasonFormat);
  vsnprintf(reason, sizeof reason, reasonFormat, args);
  va_end(args);
  gSkippedEntries++;
  return zipLog(level, "%s, skipping: %s within %s", reason, entry, archive);
}

int zipEntryNotRead(const char *format, ...) {
  char text[1001];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  gSkippedEntries++;
  return zipLog(8, "%s", text);
}
