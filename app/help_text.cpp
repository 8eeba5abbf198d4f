/*
 * Unpacks the built-in help text on first use and keeps the line numbers of its anchors. helpText
 * allocates a buffer, lets unpackRunLength fill it and hands out the same pointer from then on;
 * helpLinkAdd and helpLinkLine store and look up anchors in gHelpLinks.
 */
#include "app/help_text.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "log/message_log.h"
#include "core/strings.h"

KeyMap gHelpLinks;

namespace {

const char kGuardByte = 0x5A;
char *gHelpBuffer;

}  // namespace

int unpackRunLength(const unsigned char *packed, int32_t packedSize, char *out, int32_t size, int32_t *outLength) {
  int32_t read = 0, written = 0;
  int status = 0;
  while (read < packedSize) {
    int n = packed[read++];
    // A byte of 5 copies the next 5 bytes once; 133 is 2 * 64 + 5, so the next 2 bytes are written
    // 5 times, 10 bytes in all.
    int unit = n < 64 ? n : n / 64;
    int count = n < 64 ? 1 : n % 64;
    if (unit > packedSize - read) {
      status = 9;
      break;
    }
    if ((int64_t)unit * count > size - written) {
      status = 9;
      break;
    }
    for (int i = 0; i < count; i++, written += unit) memcpy(out + written, packed + read, unit);
    read += unit;
  }
  // Set after an error too, so the caller knows how much of the output is valid.
  if (outLength) *outLength = written;
  return status;
}

int unpackHelpText(char *out, int32_t size) {
  return unpackRunLength(gPackedHelpText, gPackedHelpSize, out, size, nullptr);
}

const char *helpText() {
  if (gHelpBuffer) return gHelpBuffer;
  // The text, its terminating zero and the guard byte; kept for the whole process.
  char *buffer = (char *)malloc((size_t)gHelpTextSize + 2);
  if (!buffer) {
    reportOutOfMemory(2108, gHelpTextSize + 2);
    return nullptr;
  }
  memset(buffer, 0, (size_t)gHelpTextSize + 1);
  buffer[gHelpTextSize + 1] = kGuardByte;
  int32_t length = 0;
  // The limit passed leaves out the last two bytes, so length is at most gHelpTextSize and the
  // zero below stays in front of the guard. After an error the part unpacked so far is kept and
  // returned.
  if (unpackRunLength(gPackedHelpText, gPackedHelpSize, buffer, gHelpTextSize, &length)) logError(0, "failed to load help");
  buffer[length] = 0;
  if (buffer[gHelpTextSize + 1] != kGuardByte) logError(0, "help buffer overflow");
  gHelpBuffer = buffer;
  return gHelpBuffer;
}

void helpLinkAdd(const char *name, int length, int line) {
  char key[kHelpLinkNameMax + 1];
  // strcopy's size counts the terminating zero, hence the 1 added to the cut length.
  strcopy(key, name, (length < kHelpLinkNameMax ? length : kHelpLinkNameMax) + 1);
  gHelpLinks.put(key, (void *)(intptr_t)line);
}

int helpLinkLine(const char *name) {
  int at;
  if (gHelpLinks.find(name, &at)) {
    logError(0, "broken help link: %s", name);
    return -1;
  }
  return (int)(intptr_t)gHelpLinks.values[at];
}
