/*
 * Steps over leading lines tagged for the other platform or hidden, then strips the next line's
 * prefix; untagged text comes back unchanged.
 */
#include "view/platform_lines.h"

#include <cstring>

const char *skipUserCommandLines(const char *text, bool linuxMode) {
  const char *skipped = linuxMode ? "w:" : "u:";
  while (strncmp(text, skipped, 2) == 0 || strncmp(text, "b:", 2) == 0) {
    const char *end = strchr(text, '\n');
    // A skipped last line yields the empty string, not null.
    if (!end) return text + strlen(text);
    text = end + 1;
  }
  const char *kept = linuxMode ? "u:" : "w:";
  if (strncmp(text, kept, 2) == 0 || strncmp(text, "x:", 2) == 0) return text + 2;
  return text;
}
