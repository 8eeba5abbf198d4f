/*
 * Formats messages into fixed buffers and sends them either to the host callback, as kind 1, 2 or
 * 3 without a line end, or to standard error with a coloured label. An option silences each kind
 * before anything is formatted or counted. Errors also set the seen flag that lastErrorText
 * depends on, and end in the optional echo and pause. The buffers are static and not locked; only
 * the flag and the counters are atomic.
 */
#include "core/printers.h"

#include <windows.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/console.h"
#include "core/host_callbacks.h"
#include "core/options.h"
#include "core/output_buffer.h"
#include "core/status_line.h"
#include "core/strings.h"

std::atomic<bool> gErrorSeen(false);
std::atomic<int32_t> gErrorCount(0);
std::atomic<int32_t> gWarningCount(0);
uint8_t gWaitOnError = 0;

static const int kPrintLimit = 4096;
static const char kNoPrefix[] = "[nopre] ";
static const int kNoPrefixLength = 8;

// Errors and warnings share one buffer: it is also the last error text. Two spare bytes
// leave room for the line end added on the console.
static char gErrorBuffer[kPrintLimit + 2];
static char gNoteBuffer[kPrintLimit + 1];

// Cuts longer messages to 4096 characters plus the zero, so the buffer must hold at least 4097
// bytes.
static void formatInto(char *buffer, const char *format, va_list args) {
  vsnprintf(buffer, kPrintLimit + 1, format, args);
}

// Looks for a line end anywhere in the text, not just at its end. A full message of 4096
// characters grows to 4098 bytes here, counting the zero, which is exactly the size of
// gErrorBuffer.
static void appendLineEnd(char *text) {
  if (!strchr(text, '\n')) strcat(text, "\n");
}

// Null means the marker is absent, so callers use the result both as the test and as the text to
// print.
static const char *afterNoPrefix(const char *text) {
  return startsWith(text, kNoPrefix) ? text + kNoPrefixLength : nullptr;
}

// Writes a labelled message to standard error in a role colour, the status line erased first
// and the output before it written, so that both streams into one file keep their order.
static void printLabelled(int color, const char *label, const char *text) {
  flushStdout();
  gStatusLine.clear();
  setTextColor(color);
  fprintf(stderr, "%s%s", label, text);
  setTextColor(-1);
}

int printError(const char *format, ...) {
  if (gOptions.noErrors) return 0;
  va_list args;
  va_start(args, format);
  formatInto(gErrorBuffer, format, args);
  va_end(args);
  if (gHostMessageCallback) {
    cutLineEnd(gErrorBuffer);
    gHostMessageCallback(1, gErrorBuffer);
  } else {
    appendLineEnd(gErrorBuffer);
    printLabelled(gColorError, "error: ", gErrorBuffer);
  }
  gErrorSeen.store(true, std::memory_order_relaxed);
  gErrorCount.fetch_add(1, std::memory_order_relaxed);
  afterErrorPause();
  return 0;
}

int printWarning(const char *format, ...) {
  if (gOptions.noWarnings) return 0;
  va_list args;
  va_start(args, format);
  formatInto(gErrorBuffer, format, args);
  va_end(args);
  if (gHostMessageCallback) {
    cutLineEnd(gErrorBuffer);
    // The rest lies in the same buffer, so the move must allow overlap; the extra byte carries the
    // zero.
    if (const char *rest = afterNoPrefix(gErrorBuffer)) memmove(gErrorBuffer, rest, strlen(rest) + 1);
    gHostMessageCallback(2, gErrorBuffer);
  } else {
    appendLineEnd(gErrorBuffer);
    const char *rest = afterNoPrefix(gErrorBuffer);
    printLabelled(gColorWarning, rest ? "" : "warn : ", rest ? rest : gErrorBuffer);
  }
  gWarningCount.fetch_add(1, std::memory_order_relaxed);
  return 0;
}

// Notes have a buffer of their own, so they leave the last error text alone. On the console no
// line end is added: the format has to bring it.
int printNote(const char *format, ...) {
  if (gOptions.noNotes) return 0;
  va_list args;
  va_start(args, format);
  formatInto(gNoteBuffer, format, args);
  va_end(args);
  if (gHostMessageCallback) {
    cutLineEnd(gNoteBuffer);
    gHostMessageCallback(3, gNoteBuffer);
  } else {
    const char *rest = afterNoPrefix(gNoteBuffer);
    printLabelled(gColorTime, rest ? "" : "note : ", rest ? rest : gNoteBuffer);
  }
  return 0;
}

// A warning fills the buffer without setting the flag, so the answer stays empty until an error
// has been printed.
const char *lastErrorText() { return gErrorSeen.load(std::memory_order_relaxed) ? gErrorBuffer : ""; }

void systemErrorText(unsigned long code, char *text, int size) {
  // Leaves an empty string when the system has no text for the code.
  text[0] = 0;
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, size, nullptr);
  cutLineEnd(text);
}

int printSystemError(const char *operation) {
  // Both codes are saved first, because the printing calls below may change them.
  int cerno = errno;
  DWORD werno = GetLastError();
  if (strcmp(operation, "fwrite") == 0) {
    printNote("the target volume may have no space left on the device.\n");
    printNote("if the target is a network drive, a file size limit may apply.\n");
  }
  char systemText[1024];
  systemErrorText(werno, systemText, sizeof systemText);
  gStatusLine.clear();
  setTextColor(gColorWarning);
  fprintf(stderr, "cerno: %d,%s\n", cerno, strerror(cerno));
  fprintf(stderr, "werno: %u,%s\n", static_cast<unsigned>(werno), systemText);
  setTextColor(-1);
  return 0;
}

int afterErrorPause() {
  if (gOptions.echoOnError) {
    if (gOptions.argCount > 0 && gOptions.argValues) {
      fputs("[cmd]: ", stderr);
      for (int i = 0; i < gOptions.argCount; i++) fprintf(stderr, "%s ", gOptions.argValues[i]);
      fputs("\n", stderr);
    } else {
      fputs("cmd  : [none]\n", stderr);
    }
  }
  if (gWaitOnError) {
    fputs("Press ENTER to continue.\n", stderr);
    int c;
    // Swallows the rest of the line, and stops at end of input so that a closed or redirected
    // stdin can't hang the loop.
    do c = getchar();
    while (c != '\n' && c != EOF);
  }
  return 0;
}

int printConsole(const char *format, ...) {
  va_list args;
  va_start(args, format);
  vprintf(format, args);
  va_end(args);
  return 0;
}
