#include "toolcmd/text_lines.h"

#include <cstring>

bool TextLines::next(const char **line, int64_t *length) {
  if (at >= end) return false;
  *line = at;
  const char *stop = static_cast<const char *>(memchr(at, '\n', end - at));
  if (stop) {
    at = stop + 1;
    ending = "\n";
    if (stop > *line && stop[-1] == '\r') {
      stop--;
      ending = "\r\n";
    }
  } else {
    stop = static_cast<const char *>(memchr(at, '\r', end - at));
    at = stop ? stop + 1 : end;
    ending = stop ? "\r" : "";
    if (!stop) stop = end;
  }
  *length = stop - *line;
  return true;
}
