/*
 * Decides a text's type byte from its name's extension, and looks at the first line only when the
 * name gives nothing. Markup bits are added to the list type, so ".jsp" gives 2 | 0x40 = 0x42.
 */
#include "store/syntax_type.h"

#include <cstring>

#include "core/masks.h"

namespace {

// File types by extension (".ext "); a later list wins.
const struct {
  const char *extensions;
  int type;
} kTypeLists[] = {{".h .hpp .hxx .c .cpp .cc .cxx .c++ .m .mm ", kSyntaxC},
                  {".jav .java .jsp ", kSyntaxJava},
                  {".sql ", kSyntaxSql},
                  {".css ", kSyntaxCss},
                  {".js .htm .html .shtml ", kSyntaxScript}};

}  // namespace

int syntaxTypeOf(const char *name, const char *firstLine) {
  int type = 0;
  const char *dot = name ? strrchr(name, '.') : nullptr;
  if (dot) {
    char extension[kSyntaxWordMax + 3] = ".";
    int n = 1;
    // Stopping at the first other character also drops the blank that ends a stored name line.
    // Dot, 40 characters, blank and zero just fill the buffer.
    for (const char *p = dot + 1; n <= kSyntaxWordMax && isSyntaxWordChar(*p); p++)
      extension[n++] = (char)(*p >= 'A' && *p <= 'Z' ? *p + 32 : *p);
    // The closing blank makes the search match whole extensions: ".h " is not found in ".html ".
    extension[n++] = ' ';
    extension[n] = 0;
    for (const auto &list : kTypeLists)
      if (strstr(list.extensions, extension)) type = list.type;
    if (strstr(".xml ", extension)) type |= kSyntaxXmlBit;
    if (strstr(".htm .html .xml .dtd .php .shtml .jsp ", extension)) type |= kSyntaxMarkupBit;
  }
  if (name && !strncmp(name, "// help", 7)) type = kSyntaxHelp;
  if (type || !firstLine) return type;
  if (!strncmp(firstLine, "<?xml ", 6)) return kSyntaxXmlBit | kSyntaxMarkupBit;
  if (startsWithNoCase(firstLine, "<!doctype html") || startsWithNoCase(firstLine, "<html")) return kSyntaxMarkupBit;
  return 0;
}
