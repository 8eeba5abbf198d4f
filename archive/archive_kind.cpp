#include "archive/archive_kind.h"

#include <cstring>

static bool endsWith(const char *name, const char *ending) {
  size_t length = strlen(name);
  size_t endingLength = strlen(ending);
  return length >= endingLength && strcmp(name + length - endingLength, ending) == 0;
}

static bool endsWithAny(const char *name, const char *const *endings) {
  for (; *endings; endings++)
    if (endsWith(name, *endings))
      return true;
  return false;
}

void archiveKind(const char *name, bool *tar, bool *gzip, bool *bzip2) {
  static const char *const kTar[] = {".tar", ".tgz", ".tar.gz", ".tar.bz2", ".tbz2", nullptr};
  static const char *const kGzip[] = {".gz", ".tgz", nullptr};
  static const char *const kBzip2[] = {".bz2", ".tbz2", nullptr};
  if (!name)
    name = "";
  *tar = endsWithAny(name, kTar);
  *gzip = endsWithAny(name, kGzip);
  *bzip2 = endsWithAny(name, kBzip2);
}

bool isTarFamilyName(const char *name) {
  bool tar, gzip, bzip2;
  archiveKind(name, &tar, &gzip, &bzip2);
  return tar || gzip || bzip2;
}
