/*
 * Small checks shared by the tool commands: strict hex decoding, a content scan that keeps its
 * state between pieces, slash copies, option matching and a random seed. Apart from the scan's
 * fields, the state here is two static copy buffers and the skipped-file counter in gOptions.
 * Failures that need a message print it here, and the caller gets the return code.
 */
#include "toolcmd/tool_checks.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include "core/binary_text.h"
#include "core/coi.h"
#include "core/md5.h"
#include "core/options.h"
#include "core/printers.h"
#include "core/strings.h"
#include "core/wide_paths.h"

int hexToBytes(const char *text, unsigned char *out, int wanted) {
  int done = 0;
  for (; done < wanted && text[0]; text += 2) {
    // Tested before parsing, so "0a" and then "f" gives 1. Bytes decoded before a failure stay in
    // out.
    if (!text[1]) return 1;
    int value = parseHexByte(text);
    if (value < 0) return 2;
    out[done++] = static_cast<unsigned char>(value);
  }
  // "0aff" gives 0 with wanted 2, but 3 with wanted 1, as "ff" is left over.
  return text[0] || done < wanted ? 3 : 0;
}

void ContentScan::add(const char *bytes, int64_t length) {
  // The first two bytes are gathered across calls, so pieces of one byte still get their pair
  // checked once.
  for (int64_t i = 0; i < length && headLength < 2; i++) {
    head[headLength++] = bytes[i];
    binary = binary || (headLength == 2 && isBinaryContent(head, 2));
  }
  binary = binary || isBinaryContent(bytes, length, false);
  zero = zero || memchr(bytes, 0, static_cast<size_t>(length));
  tabs = tabs || memchr(bytes, '\t', static_cast<size_t>(length));
}

int skipBinaryFile(const char *name, bool zeroByte) {
  gOptions.tool.skippedBinaries++;
  return printWarning("[nopre] skip: %s - %s\n", name, zeroByte ? "text contains null byte(s)" : "binary file") + 5;
}

int checkArgCount(int present, int needed) {
  if (present >= needed) return 0;
  return printError("missing arguments. type \"pxk\" without parms for help.\n") + 9;
}

bool canWriteFile(const char *name) {
  // Mode "wb" empties an existing file, which is then deleted: pass only a name whose content may
  // be lost.
  FILE *file = openFile(name, "wb");
  if (!file) return false;
  fclose(file);
  return deleteFile(name);
}

const char *toBackslashCopy(const char *text) {
  // One buffer for all calls: a second call overwrites the first result.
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

bool isHelpOption(const char *argument) {
  for (const char *word : {"-h", "-help", "-?", "/?", "/help"})
    if (!strcmp(argument, word)) return true;
  return false;
}

bool getOptionValue(char **arguments, int count, int *index, const char *option, const char **value) {
  const char *argument = arguments[*index];
  if (argument[0] == '+') argument++;
  const char *name = option[0] == '-' || option[0] == '+' ? option + 1 : option;
  if (argument[0] == '-') argument++;
  size_t length = strlen(name);
  if (strncmp(argument, name, length)) return false;
  if (argument[length] == '=') {
    *value = argument + length + 1;
    return true;
  }
  // For "-to", the argument "-tox" passes the prefix test and is turned away here.
  if (argument[length]) return false;
  if (*index + 1 >= count) {
    printError("missing parameter after option %s\n", option);
    return false;
  }
  *value = arguments[++*index];
  return true;
}

void seedRandomFromText(const char *const *texts) {
  PXKMD5 digest;
  uint64_t now = static_cast<uint64_t>(time(nullptr));
  uint8_t bytes[8];
  // Lowest byte first, whatever the machine's byte order.
  for (int i = 0; i < 8; i++) bytes[i] = static_cast<uint8_t>(now >> (8 * i));
  digest.update(bytes, 8);
  for (; texts && *texts; texts++)
    if ((*texts)[0]) digest.update(*texts, static_cast<int64_t>(strlen(*texts)));
  const uint8_t *d = digest.digest();
  // The cast keeps a top byte of 128 or more from being shifted into the sign of an int.
  srand(static_cast<unsigned>(d[0] | d[1] << 8 | d[2] << 16 | static_cast<unsigned>(d[3]) << 24));
}
