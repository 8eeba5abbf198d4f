/*
 * Keeps a growable array of pointers to item copies and owns those copies. Adding and replacing
 * copy the caller's item, so the caller keeps its own, and a null item is stored as null. Sorted
 * insertion scans for the position and leaves the storing to add. Removing, replacing and clearing
 * destroy the stored copies, so a pointer obtained from get must not be used afterwards.
 */
#include "core/coi_table.h"

#include <cstdlib>
#include <cstring>

#include "core/coi.h"
#include "core/masks.h"
#include "core/printers.h"
#include "core/tables.h"

// A copy of the item, or null for null; false when the copy failed.
static bool copyItem(const Coi *item, Coi **copy) {
  *copy = item ? item->copy() : nullptr;
  return !item || *copy;
}

int CoiTable::add(const Coi *item, int index) {
  Coi *copy;
  if (!copyItem(item, &copy)) return 9;
  int at = openSlotIn(items, capacity, count, index, 10);
  if (at < 0) {
    // The table did not take the copy, so it would leak here.
    Coi::destroy(copy);
    return 9;
  }
  items[at] = copy;
  return 0;
}

// Whether a stored item must follow the new one in the key's order.
static bool storedFollows(Coi *stored, Coi *item, char key, bool caseSensitive) {
  switch (key) {
    case 'N':
    case 'n': {
      int order = caseSensitive ? strcmp(stored->name(), item->name()) : stricmpText(stored->name(), item->name());
      // Strict comparison: an equal key does not count as following, so the new item lands behind
      // its equals.
      return key == 'N' ? order > 0 : order < 0;
    }
    case 'S': return stored->size() > item->size();
    case 's': return stored->size() < item->size();
    case 'T': return stored->time() > item->time();
    default: return stored->time() < item->time();
  }
}

int CoiTable::addSorted(Coi *item, char key, bool caseSensitive) {
  // strchr also finds the terminating zero, hence the extra test for a zero key.
  if (!strchr("NnSsTt", key) || !key) return printError("internal #141272256\n") + 9;
  int index = 0;
  while (index < count && !(items[index] && storedFollows(items[index], item, key, caseSensitive))) index++;
  return add(item, index);
}

Coi *CoiTable::get(int index, int tline) const {
  if (index < 0 || index >= count) {
    printError("illegal CoiTable index: %d tline %d\n", index, tline);
    return nullptr;
  }
  return items[index];
}

int CoiTable::set(int index, const Coi *item) {
  if (index < 0 || index >= count) return printError("illegal set index: %d\n", index) + 9;
  Coi *copy;
  // Copying before destroying keeps the old entry when the copy fails, and lets an entry be set to
  // itself.
  if (!copyItem(item, &copy)) return 9;
  Coi::destroy(items[index]);
  items[index] = copy;
  return 0;
}

int CoiTable::remove(int index) {
  if (index < 0 || index >= count) return printError("illegal remove index: %d\n", index) + 9;
  Coi::destroy(items[index]);
  memmove(items + index, items + index + 1, (count - index - 1) * sizeof(Coi *));
  count--;
  return 0;
}

bool CoiTable::isValidIndex(int index) const {
  if (index < 0) {
    printWarning("illegal index: %d\n", index);
    return false;
  }
  // An index past the end is a quiet false; only a negative one draws a warning.
  return index < count;
}

int CoiTable::grow(int n) {
  // The sum is taken in 64 bits so that it cannot overflow an int.
  void *grown = resizeArray(items, static_cast<int64_t>(capacity) + n, sizeof(Coi *));
  if (!grown) return 9;
  items = static_cast<Coi **>(grown);
  capacity += n;
  return 0;
}

void CoiTable::clear() {
  for (int i = 0; i < count; i++) Coi::destroy(items[i]);
  free(items);
  items = nullptr;
  capacity = count = 0;
}
