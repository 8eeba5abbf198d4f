/*
 * Rewrites the last component of a path into a plain form, prints the old and new name unless
 * quiet, and renames the file only when assumeYes is set.
 */
#include "toolcmd/name_fix.h"

#include <windows.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/options.h"
#include "core/printers.h"
#include "core/strings.h"
#include "core/wide_paths.h"

// The plain form of a name part in place: lower-case letters, digits and dots, or blanks as '_'.
static void plainName(char *part) {
  // The result never outgrows the input, so it can be written back into the string being read: "My
  // File-1.TXT" becomes "myfile1.txt" in lower-case mode and "My_File-1.TXT" otherwise.
  char *out = part;
  for (const char *c = part; *c; c++) {
    unsigned char ch = static_cast<unsigned char>(*c);
    if (!gOptions.tool.fixLowerCase) {
      *out++ = ch == ' ' ? '_' : static_cast<char>(ch);
      continue;
    }
    ch = static_cast<unsigned char>(tolower(ch));
    // The backslash passes because fixFileName hands over the name with its leading separator.
    if (ch == '.' || ch == '\\' || (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z')) *out++ = static_cast<char>(ch);
  }
  *out = 0;
}

int fixFileName(const char *name) {
  char fixed[4097];
  strcopy(fixed, name, sizeof fixed);
  char *slash = strrchr(fixed, '\\');
  plainName(slash ? slash : fixed);
  if (!strcmp(fixed, name)) return 0;
  if (!gOptions.quiet) printf("%s -> %s\n", name, fixed);
  if (gOptions.assumeYes && !movePath(name, fixed, 0)) return printError("rename failed on %s\n", name) + 1;
  return 0;
}
