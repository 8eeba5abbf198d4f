/*
 * Keeps growable arrays of owned texts and of integers. Inserts go through openSlot, which checks
 * the index, enlarges the array and shifts the tail; the typed table then fills the opened slot.
 * Texts are copied before a table is touched, so a failed insert or replacement leaves the entries
 * as they were. Most changing methods answer 0 for success, and pointers to stored texts last only
 * until that entry is replaced, removed or cleared. Two global string tables collect printed lines
 * and distinct names.
 */
#include "core/tables.h"

#include "core/init_order.h"
#include "core/options.h"
#include "core/printers.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

PXK_LIB_GLOBAL StringTable gCollectedLines;
PXK_LIB_GLOBAL StringTable gUniqueNames;

// Dividing PTRDIFF_MAX by the element size tests the byte count without multiplying, so the test
// itself cannot overflow.
void *resizeArray(void *array, int64_t newCapacity, int elemSize) {
  // Counts are 32-bit; on a 32-bit process the byte size must not wrap either.
  if (newCapacity <= 0 || newCapacity > INT32_MAX ||
      (uint64_t)newCapacity > PTRDIFF_MAX / (uint64_t)elemSize) {
    printError("out of memory: table of %lld entries\n", (long long)newCapacity);
    return nullptr;
  }
  void *resized = realloc(array, (size_t)newCapacity * elemSize);
  if (!resized) printError("out of memory: table of %lld entries\n", (long long)newCapacity);
  return resized;
}

// The index is checked before anything grows, so a refused call changes nothing. The slot it opens
// still holds old bytes and is already counted, so the caller must fill it at once.
int openSlot(void **array, int32_t *capacity, int32_t *count, int elemSize, int index, int firstCapacity) {
  if (index < -1 || index > *count) {
    printError("illegal insert index: %d\n", index);
    return -1;
  }
  if (*count >= *capacity) {
    // With a firstCapacity of 10 the array grows to 10, 20, 40 and so on. The doubling is done in
    // 64 bits, so resizeArray sees the true size and can refuse it.
    int64_t wanted = *capacity ? (int64_t)*capacity * 2 : firstCapacity;
    void *grown = resizeArray(*array, wanted, elemSize);
    if (!grown) return -1;
    *array = grown;
    *capacity = (int32_t)wanted;
  }
  if (index < 0) index = *count;
  char *base = static_cast<char *>(*array);
  char *slot = base + (size_t)index * elemSize;
  // With count 5 and index 2, three elements move up by one; an append moves none. The ranges
  // overlap, so memcpy would not do.
  memmove(slot + elemSize, slot, (size_t)(*count - index) * elemSize);
  ++*count;
  return index;
}

// Grows a table array by n elements; the shared body of every table's grow.
template <typename T> static int growBy(T *&array, int32_t &capacity, int n) {
  // Only the capacity rises, not the count. Array and capacity are updated after success, so a
  // failed resize leaves both valid.
  void *grown = resizeArray(array, (int64_t)capacity + n, sizeof(T));
  if (!grown) return 9;
  array = static_cast<T *>(grown);
  capacity += n;
  return 0;
}

// A copy of the text, or of the type letter followed by the text; null stays null.
static int copyText(const char *text, char type, char **copy) {
  *copy = nullptr;
  if (!text) return 0;
  size_t length = strlen(text);
  *copy = static_cast<char *>(malloc(length + 2));
  if (!*copy) return printError("out of memory: text of %lld bytes\n", (long long)length) + 9;
  char *p = *copy;
  if (type) *p++ = type;
  memcpy(p, text, length + 1);
  return 0;
}

// Null text is stored as a null entry and counts as success. When no slot can be opened, the copy
// has no owner yet and is freed here.
static int insertCopy(StringTable &table, const char *text, char type, int index, char **stored) {
  char *copy;
  if (copyText(text, type, &copy)) return 9;
  int at = openSlotIn(table.items, table.capacity, table.count, index, 10);
  if (at < 0) {
    free(copy);
    return 9;
  }
  table.items[at] = copy;
  if (stored) *stored = copy;
  return 0;
}

static int replaceCopy(StringTable &table, int index, const char *text, char type) {
  if (index < 0 || index >= table.count) return printError("illegal set index: %d\n", index) + 9;
  char *copy;
  if (copyText(text, type, &copy)) return 9;
  // The old text is freed only after the copy exists, so text may point into the very entry being
  // replaced.
  free(table.items[index]);
  table.items[index] = copy;
  return 0;
}

// Leaves an empty table that can be filled again or cleared twice, since free accepts null.
void StringTable::clear() {
  for (int i = 0; i < count; i++) free(items[i]);
  free(items);
  items = nullptr;
  capacity = count = 0;
}

int StringTable::grow(int n) { return growBy(items, capacity, n); }

// The pointer handed out through stored remains the table's property. It is null after a failure,
// and also after null text.
int StringTable::insert(const char *text, int index, char **stored) {
  if (stored) *stored = nullptr;
  return insertCopy(*this, text, 0, index, stored);
}

int StringTable::addTyped(const char *text, char type) {
  char *stored = nullptr;
  int rc = insertCopy(*this, text, type, -1, &stored);
  if (!rc && gOptions.debug) printf("]  stringtable %p added %s, have %d\n", (void *)this, stored, count);
  return rc;
}

int StringTable::set(int index, const char *text) { return replaceCopy(*this, index, text, 0); }

int StringTable::setTyped(int index, const char *text, char type) {
  int rc = replaceCopy(*this, index, text, type);
  if (!rc && gOptions.debug) printf("]  stringtable %p set %s, have %d\n", (void *)this, items[index], count);
  return rc;
}

int StringTable::remove(int index) {
  if (index < 0 || index >= count) return printError("illegal remove index: %d\n", index) + 9;
  free(items[index]);
  // Removing index 1 of 5 moves three pointers down. The capacity stays for later inserts.
  memmove(items + index, items + index + 1, (count - index - 1) * sizeof *items);
  count--;
  return 0;
}

char *StringTable::get(int index, int tline) const {
  if (index < 0 || index >= count) {
    printError("illegal StringTable index: %d tline %d\n", index, tline);
    return nullptr;
  }
  return items[index];
}

// A negative index draws a warning, while one at or past count is answered false without a
// message.
bool StringTable::isValidIndex(int index) const {
  if (index < 0) {
    printWarning("illegal index: %d\n", index);
    return false;
  }
  return index < count;
}

// A linear, case-sensitive search that passes over null entries and answers the first match.
int StringTable::find(const char *text) const {
  for (int i = 0; i < count; i++)
    if (items[i] && !strcmp(items[i], text)) return i;
  return -1;
}

void StringTable::dump(int indent) const {
  if (indent > 96) indent = 96;
  // printf treats a negative precision as absent, which would print the whole run of blanks.
  if (indent < 0) indent = 0;
  static const char kBlanks[] =
      "                                                                                                ";
  printf("] %.*sstringtable %p, %d entries:\n", indent, kBlanks, (void *)this, count);
  for (int i = 0; i < count; i++) printf("]   %.*s%s\n", indent, kBlanks, items[i] ? items[i] : "<null>");
}

void LongTable::clear() {
  free(values);
  values = nullptr;
  capacity = count = 0;
}

int LongTable::grow(int n) { return growBy(values, capacity, n); }

int LongTable::insert(int32_t value, int index) {
  int at = openSlotIn(values, capacity, count, index, 10);
  if (at < 0) return 9;
  values[at] = value;
  return 0;
}

int LongTable::updateEntry(int32_t value, int index) {
  if (index < 0 || index >= count) return printError("wrong index for updateEntry: %d\n", index) + 9;
  values[index] = value;
  return 0;
}

// The failure answer is an ordinary integer that an entry could also hold, so a caller who must
// tell them apart compares the index with size() first. NumTable::get works the same way.
int32_t LongTable::get(int index, int tline) const {
  if (index < 0 || index >= count)
    return printError("illegal LongTable index: %d %d tline %d\n", index, count, tline) - 1;
  return values[index];
}

void NumTable::clear() {
  free(values);
  values = nullptr;
  capacity = count = 0;
}

int NumTable::grow(int n) { return growBy(values, capacity, n); }

int NumTable::insert(int64_t value, int index) {
  int at = openSlotIn(values, capacity, count, index, 10);
  if (at < 0) return 9;
  values[at] = value;
  return 0;
}

int NumTable::updateEntry(int64_t value, int index) {
  if (index < 0 || index >= count) return printError("illegal index for updateEntry: %d\n", index) + 9;
  values[index] = value;
  return 0;
}

int64_t NumTable::get(int index, int tline) const {
  if (index < 0 || index >= count)
    return printError("illegal NumTable index: %d %d tline %d\n", index, count, tline) - 1;
  return values[index];
}

// Cuts the line at 4095 characters. It is printed with a line end but collected without one, and
// it has already been printed when collecting fails.
int printAndCollect(const char *format, ...) {
  char line[4096];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  printf("%s\n", line);
  return gCollectedLines.insert(line, -1);
}

const char *skipDotBackslash(const char *text) {
  return (text[0] == '.' && text[1] == '\\') ? text + 2 : text;
}

// One leading ".\" is dropped before the search, so ".\a.txt" and "a.txt" count as one name. The
// answer is 0 whether the name was known or newly added.
int addUniqueName(const char *name) {
  name = skipDotBackslash(name);
  if (gUniqueNames.find(name) >= 0) return 0;
  return gUniqueNames.insert(name, -1);
}

bool endsWithBackslash(const char *text, bool slashToo) {
  size_t length = strlen(text);
  // Without this test, length - 1 would wrap around for an empty text.
  if (!length) return false;
  char last = text[length - 1];
  return last == '\\' || (slashToo && last == '/');
}

bool endsWithColon(const char *text) {
  size_t length = strlen(text);
  return length && text[length - 1] == ':';
}
