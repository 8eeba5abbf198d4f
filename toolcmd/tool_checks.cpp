#include "toolcmd/tool_checks.h"

#include <windows.h>

#include <cstdio>

#include "core/coi.h"
#include "core/printers.h"
#include "core/strings.h"

int hexToBytes(const char *text, unsigned char *out, int wanted) {
  int done = 0;
  for (; done < wanted && text[0]; text += 2) {
    if (!text[1]) return 1;
    int value = parseHexByte(text);
    if (value < 0) return 2;
    out[done++] = static_cast<unsigned char>(value);
  }
  return text[0] || done < wanted ? 3 : 0;
}

int checkArgCount(int present, int needed) {
  if (present >= needed) return 0;
  return printError("missing arguments. type \"pxk\" without parms for help.\n") + 9;
}

bool canWriteFile(const char *name) {
  FILE *file = fopen(name, "wb");
  if (!file) return false;
  fclose(file);
  return DeleteFileA(name) != 0;
}

const char *toBackslashCopy(const char *text) {
  static char copy[512];
  strcopy(copy, text, sizeof copy);
  toBackslashes(copy);
  return copy;
}

const char *toSlashCopy(const char *text) {
  static char copy[1014];
  strcopy(copy, text, sizeof copy);
  backslashesToSlashes(copy);
  return copy;
}
