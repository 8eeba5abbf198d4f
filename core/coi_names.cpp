// Name helpers of the item: archive extensions, paths joined and made relative.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/coi.h"
#include "core/init_order.h"
#include "core/masks.h"
#include "core/printers.h"
#include "core/strings.h"

// The last slot stays null as the end mark that the scans stop at, so the 13 built-in entries
// leave room for 31 more.
static const int kExtensionSlots = 45;
static const char *gArchiveExtensions[kExtensionSlots] = {
    ".zip", ".jar", ".ear", ".war", ".aar", ".xpi", ".tar.gz", ".tar", ".tgz", ".tar.bz2", ".tbz2", ".gz", ".bz2"};
// Backing store of the added extensions: the table points into it, so it must outlive every
// lookup.
static char gExtraExtensions[190];

const char *archiveExtension(int index) {
  return index >= 0 && index < kExtensionSlots ? gArchiveExtensions[index] : nullptr;
}

void loadArchiveExtensions() {
  const char *value = getenv("PXK_ZIP_EXT");
  if (!value) return;
  strcopy(gExtraExtensions, value, sizeof gExtraExtensions);
  int used = 0;
  while (gArchiveExtensions[used]) used++;
  char *p = gExtraExtensions;
  while (*p) {
    if (*p != '.') {
      p++;
      continue;
    }
    if (used >= kExtensionSlots - 1) {
      fprintf(stderr, "Error: too many extensions in PXK_ZIP_EXT\n");
      return;
    }
    // The entry points at the dot in the buffer. In ".foo,.bar" the comma becomes the terminator
    // of ".foo".
    gArchiveExtensions[used++] = p++;
    while (isalnum(static_cast<unsigned char>(*p))) p++;
    if (!*p) return;
    *p++ = 0;
  }
}

namespace {
struct ArchiveExtensionLoader {
  ArchiveExtensionLoader() { loadArchiveExtensions(); }
};
}  // namespace
PXK_LIB_GLOBAL static ArchiveExtensionLoader gArchiveExtensionLoader;

bool isArchiveName(const char *name) {
  const char *end = name + strlen(name);
  if (!strncmp(name, "http://", 7)) {
    if (const char *query = strrchr(name, '?')) end = query;
  }
  int length = static_cast<int>(end - name);
  for (int i = 0; gArchiveExtensions[i]; i++) {
    int extensionLength = static_cast<int>(strlen(gArchiveExtensions[i]));
    // The length test keeps the comparison from starting before the name.
    if (extensionLength <= length && !strnicmpText(end - extensionLength, gArchiveExtensions[i], extensionLength))
      return true;
  }
  return false;
}

bool isArchiveMask(const char *mask) { return !isNegationChar(mask[0]) && isArchiveName(mask); }

bool isAbsolutePath(const char *path) {
  return (isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') || path[0] == '\\';
}

char *joinPath(char *buffer, int size, const char *folder, const char *name) {
  // Stopping short of the full size leaves room for the separator, the terminator and at least a
  // few characters of the name.
  strcopy(buffer, folder, size - 4);
  int length = static_cast<int>(strlen(buffer));
  if (length && buffer[length - 1] != ':' && buffer[length - 1] != '\\') buffer[length++] = '\\';
  strcopy(buffer + length, name, size - length);
  return buffer;
}

char *shadowPath(char *buffer, int size, const char *folder, const char *name) {
  joinPath(buffer, size, folder, "zz-shadow-01");
  int length = static_cast<int>(strlen(buffer));
  // A folder of "\\" already ends in a separator, so joinPath adds exactly one between the shadow
  // folder and the name.
  joinPath(buffer + length, size - length, "\\", name);
  return buffer;
}

const char *lastPathPart(const char *path) {
  if (const char *slash = strrchr(path, '\\')) return slash + 1;
  if (const char *colon = strrchr(path, ':')) return colon + 1;
  return path;
}

// The answer points into name, so it lives only as long as name does. A name equal to the root
// gives an empty string.
const char *relativeToRoot(const char *root, const char *name) {
  if (!root || !*root || !strncmp(root, "http://", 7) || !strcmp(root, ".")) return name;
  if (!strcmp(name, root)) return name + strlen(name);
  bool url = !strncmp(root, "ftp://", 6);
  char separator = url ? '/' : '\\';
  int n = static_cast<int>(strlen(root));
  // Without its trailing separator the root "C:\src\" has n = 6, and "C:\src\a.c" gives "a.c" just
  // as for "C:\src".
  if (root[n - 1] == separator) n--;
  if (strncmp(name, root, n)) {
    printWarning("%s not relative to %s (1)\n", name, root);
    return name;
  }
  if (n > 0 && root[n - 1] == ':') return name + n;
  if (name[n] == separator) return name + n + 1;
  // The prefix matches but ends inside a path part, as with root "C:\src" and name "C:\src2\a.c".
  printWarning("%s not relative to \"%s\" (2) %c\n", name, root, name[n]);
  return name;
}

void toBackslashes(char *text) {
  for (; *text; text++)
    if (*text == '/') *text = '\\';
}

void backslashesToSlashes(char *text) {
  for (; *text; text++)
    if (*text == '\\') *text = '/';
}
