#include "core/file_list.h"

#include "core/masks.h"
#include "core/options.h"

#include <cstdint>
#include <cstring>

namespace {

// Names that begin with a number k are compared without their first k + 6
// characters, when they are longer than that.
const char *sortPartOf(const char *name) {
  int64_t k = 0;
  for (const char *p = name; *p >= '0' && *p <= '9' && k < INT32_MAX; p++) k = k * 10 + (*p - '0');
  return (int64_t)strlen(name) > k + 6 ? name + k + 6 : name;
}

int compareNames(const char *a, const char *b) {
  a = sortPartOf(a);
  b = sortPartOf(b);
  return gOptions.caseSensitive ? strcmp(a, b) : stricmpText(a, b);
}

// True when the new entry belongs before entry i under the sort key.
bool goesBefore(const FileList &list, int i, const char *name, int64_t time, int64_t size, char key) {
  switch (key) {
  case 'T': return list.times.values[i] > time;
  case 't': return list.times.values[i] < time;
  case 'S': return list.sizes.values[i] > size;
  case 's': return list.sizes.values[i] < size;
  case 'N': return compareNames(list.names.items[i], name) > 0;
  case 'n': return compareNames(list.names.items[i], name) < 0;
  default: return false;
  }
}

// Each table gets its room first, so that a failed growth leaves the four in step.
template <typename T> int reserveOne(T &table) {
  return table.count < table.capacity ? 0 : table.grow(table.capacity ? table.capacity : 10);
}

} // namespace

void FileList::clear() {
  names.clear();
  attributes.clear();
  times.clear();
  sizes.clear();
}

int FileList::add(const char *name, const char *attributeText, int64_t time, int64_t size, char sortKey) {
  name = skipDotBackslash(name);
  if (reserveOne(names) || reserveOne(attributes) || reserveOne(times) || reserveOne(sizes)) return 9;
  // Without a sort key the entry goes last: the walkers add every file this way.
  int at = strchr("TtSsNn", sortKey) && sortKey ? 0 : names.count;
  while (at < names.count && !goesBefore(*this, at, name, time, size, sortKey)) at++;
  if (names.insert(name, at)) return 9;
  if (attributes.insert(attributeText, at)) {
    names.remove(at);
    return 9;
  }
  times.insert(time, at);
  sizes.insert(size, at);
  return 0;
}

int FileList::checkSize(const char *name, int64_t size) {
  for (int i = 0; i < names.count; i++) {
    char *entry = names.items[i];
    if (!entry || !entry[0] || strcmp(entry, name)) continue;
    if (sizes.values[i] != size) return 2;
    entry[0] = 0;
    return 0;
  }
  return 1;
}
