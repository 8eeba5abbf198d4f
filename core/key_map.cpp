/*
 * Keeps text keys in a sorted array beside a parallel array of values and searches it by halving.
 * Lookups, insertions and removals by key go through find, whose sign and index also tell where a
 * missing key belongs. Numbers become fixed-width hex text first, so they share that search. The
 * string and colour maps add ownership of the values: a colour entry is one packed block, which
 * the string map stores and frees like a plain string.
 */
#include "core/key_map.h"

#include "core/masks.h"
#include "core/numbers.h"
#include "core/printers.h"
#include "core/tables.h"

#include <cstdlib>
#include <cstring>

const char *numKey(int64_t number, char *buffer) {
  buffer[0] = 1;
  numToHex(number, 16, buffer + 1);
  return buffer;
}

// Stops at the first character that is no hex digit: "1F" gives 1, then 1 * 16 + 15 = 31, and
// empty text gives 0. Beyond 16 digits the leading ones are shifted out.
uint64_t parseHex64(const char *text) {
  uint64_t value = 0;
  for (;; text++) {
    char c = *text;
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return value;
    value = value << 4 | digit;
  }
}

// Frees nothing, so it suits only raw or already emptied maps. Since clear ends here, clearing
// also resets case sensitivity and direction, which must then be set again.
void KeyMap::init() {
  capacity = count = 0;
  keys = nullptr;
  values = nullptr;
  caseSensitive = 1;
  reverse = 0;
}

void KeyMap::clear() {
  for (int i = 0; i < count; i++) free(keys[i]);
  free(keys);
  free(values);
  init();
}

// Adds n slots to the capacity rather than growing to n.
int KeyMap::grow(int n) {
  int64_t wanted = (int64_t)capacity + n;
  void *grownKeys = resizeArray(keys, wanted, sizeof *keys);
  if (!grownKeys) return 9;
  keys = static_cast<char **>(grownKeys);
  void *grownValues = resizeArray(values, wanted, sizeof *values);
  if (!grownValues) return 9; // the larger key array is harmless: capacity stays
  values = static_cast<void **>(grownValues);
  capacity = (int32_t)wanted;
  return 0;
}

// Returns 0 on a hit, otherwise the sign of the last comparison, with *index at the last probed
// slot. In a, c, e the key "d" ends at index 2 with a negative answer, so it belongs at 2; "f"
// ends at index 2 with a positive one, so it belongs at 3. An empty map gives -1 and index 0.
int KeyMap::find(const char *key, int *index) {
  int lo = 0, hi = count, mid = 0, answer = -1;
  while (hi > lo) {
    mid = lo + (hi - lo) / 2;
    answer = caseSensitive ? strcmp(key, keys[mid]) : stricmpText(key, keys[mid]);
    if (reverse) answer = -answer;
    if (answer < 0)
      hi = mid;
    else if (answer > 0)
      lo = mid + 1;
    else
      break;
  }
  *index = mid;
  return answer;
}

int KeyMap::put(const char *key, void *value) {
  // Doubles while at least ten slots are still free: capacity 20 at first, 40 once 10 keys are
  // held, 80 at 30.
  if (count >= capacity - 10 && grow(capacity ? capacity : 20)) return 9;
  int at;
  int answer = find(key, &at);
  if (answer) {
    if (answer > 0) at++;
    // Copied before anything moves, so running out of memory leaves the entries as they were.
    char *copy = strdup(key);
    if (!copy) return printError("out of memory: key %.40s\n", key) + 9;
    memmove(keys + at + 1, keys + at, (count - at) * sizeof *keys);
    memmove(values + at + 1, values + at, (count - at) * sizeof *values);
    keys[at] = copy;
    count++;
  }
  // For an existing key only the pointer is replaced; the earlier value is not freed here.
  values[at] = value;
  return 0;
}

// A null answer means a missing key or a stored null; has tells the two apart. After a miss *index
// is merely the last probed slot.
void *KeyMap::get(const char *key, int *index) {
  int at;
  int answer = find(key, &at);
  if (index) *index = at;
  return answer ? nullptr : values[at];
}

bool KeyMap::has(const char *key) {
  int at;
  return find(key, &at) == 0;
}

int KeyMap::remove(const char *key) {
  int at;
  return find(key, &at) ? 1 : removeAt(at);
}

int KeyMap::removeAt(int index) {
  if (index < 0 || index >= count) return 1;
  free(keys[index]);
  int tail = count - index - 1;
  memmove(keys + index, keys + index + 1, tail * sizeof *keys);
  memmove(values + index, values + index + 1, tail * sizeof *values);
  count--;
  return 0;
}

// Out of range, the key is set to null too, which is how numKeyAt recognises a bad index.
void *KeyMap::at(int index, const char **key) {
  bool inside = index >= 0 && index < count;
  if (key) *key = inside ? keys[index] : nullptr;
  return inside ? values[index] : nullptr;
}

int KeyMap::putNum(int64_t number, void *value) {
  char key[18];
  return put(numKey(number, key), value);
}

void *KeyMap::getNum(int64_t number, int *index) {
  char key[18];
  return get(numKey(number, key), index);
}

bool KeyMap::hasNum(int64_t number) {
  char key[18];
  return has(numKey(number, key));
}

int KeyMap::removeNum(int64_t number) {
  char key[18];
  return remove(numKey(number, key));
}

void *KeyMap::numKeyAt(int index, int64_t *number) {
  const char *key;
  void *value = at(index, &key);
  *number = 0;
  if (!key) return nullptr;
  // A key without the marker byte is reported and leaves the number 0, yet its value is still
  // returned.
  if (key[0] != 1)
    printError("wrong keymap key for index %d", index);
  else
    *number = (int64_t)parseHex64(key + 1);
  return value;
}

// StringMap keys of numbers are the 16 digits without the marker byte.
static const char *textNumKey(int64_t number, char *buffer) { return numKey(number, buffer) + 1; }

// The values must go first, because the base clear frees their array and sets count to 0.
void StringMap::clear() {
  for (int i = 0; i < count; i++) free(values[i]);
  KeyMap::clear();
}

int StringMap::store(const char *key, char *value) {
  int at;
  if (!find(key, &at)) {
    free(values[at]);
    values[at] = value;
    return 0;
  }
  // The key is known to be absent here, so this inserts. On failure the value is freed, and
  // callers must not free it again.
  if (!KeyMap::put(key, value)) return 0;
  free(value);
  return 9;
}

int StringMap::put(const char *key, const char *value) {
  char *copy = nullptr;
  // Copying before store frees the old value lets a caller pass in the text this entry already
  // holds. A null value is stored as null, and get then answers the default.
  if (value && !(copy = strdup(value))) return printError("out of memory: value of %.40s\n", key) + 9;
  return store(key, copy);
}

const char *StringMap::get(const char *key, const char *defaultValue) {
  const char *value = static_cast<const char *>(KeyMap::get(key));
  return value ? value : defaultValue;
}

int StringMap::remove(const char *key) {
  int at;
  if (find(key, &at)) return 1;
  free(values[at]);
  return removeAt(at);
}

const char *StringMap::at(int index, const char **key) {
  return static_cast<const char *>(KeyMap::at(index, key));
}

int StringMap::putNum(int64_t number, const char *value) {
  char key[18];
  return put(textNumKey(number, key), value);
}

const char *StringMap::getNum(int64_t number, const char *defaultValue) {
  char key[18];
  return get(textNumKey(number, key), defaultValue);
}

int StringMap::removeNum(int64_t number) {
  char key[18];
  return remove(textNumKey(number, key));
}

const char *StringMap::numKeyAt(int index, int64_t *number) {
  const char *key;
  const char *value = at(index, &key);
  *number = key ? (int64_t)parseHex64(key) : 0;
  return value;
}

// Text "ab" with attributes "x" takes 2 + 1 + 3 = 6 bytes, the end byte at offset 5. The caller
// owns the block; null means no memory.
char *packColorText(const char *text, const char *attributes) {
  size_t textLength = strlen(text), attrLength = strlen(attributes);
  char *block = static_cast<char *>(malloc(textLength + attrLength + 3));
  if (!block) return nullptr;
  memcpy(block, text, textLength + 1);
  memcpy(block + textLength + 1, attributes, attrLength + 1);
  block[textLength + attrLength + 2] = (char)0xFF;
  return block;
}

// Copies nothing: both results point into the block and last only as long as it does. A missing
// end byte gives 9, though both pointers are already set by then.
int unpackColorText(const char *block, const char **text, const char **attributes) {
  *text = block;
  *attributes = block + strlen(block) + 1;
  const char *end = *attributes + strlen(*attributes) + 1;
  if ((uint8_t)*end == 0xFF) return 0;
  return printError("color string failure, %p \"%.10s\" \"%.10s\" \"%.10s\"", (const void *)block, *text,
                    *attributes, end) +
         9;
}

// Turns a missing entry or a malformed block into null for both text and attributes.
static const char *unpackOrNull(const char *block, const char **attributes) {
  const char *text = nullptr, *attr = nullptr;
  if (block && unpackColorText(block, &text, &attr)) text = attr = nullptr;
  if (attributes) *attributes = attr;
  return text;
}

int ColorTextMap::put(const char *key, const char *text, const char *attributes) {
  char *block = packColorText(text, attributes);
  if (!block) return printError("out of memory: value of %.40s\n", key) + 9;
  return store(key, block);
}

int ColorTextMap::putNum(int64_t number, const char *text, const char *attributes) {
  char key[18];
  return put(textNumKey(number, key), text, attributes);
}

const char *ColorTextMap::get(const char *key, const char **attributes) {
  return unpackOrNull(StringMap::get(key, nullptr), attributes);
}

const char *ColorTextMap::getNum(int64_t number, const char **attributes) {
  return unpackOrNull(StringMap::getNum(number), attributes);
}

const char *ColorTextMap::at(int index, const char **key, const char **attributes) {
  return unpackOrNull(StringMap::at(index, key), attributes);
}

const char *ColorTextMap::numKeyAt(int index, int64_t *number, const char **attributes) {
  return unpackOrNull(StringMap::numKeyAt(index, number), attributes);
}

// Reads "$version:a=1,b=2$" as a = 1 and b = 2. Gives 9 without the prefix, otherwise 0, even if
// no pair was found.
int parseVersionRecord(const char *text, int length, StringMap *map) {
  static const char kPrefix[] = "$version:";
  char record[291];
  // Longer input is cut at 290 bytes, and a value that loses its closing comma or dollar sign this
  // way is not stored.
  int used = length < 290 ? length : 290;
  if (used < 0) used = 0;
  memcpy(record, text, used);
  record[used] = 0;
  if (strncmp(record, kPrefix, sizeof kPrefix - 1)) return 9;
  char *cursor = record + sizeof kPrefix - 1;
  for (;;) {
    char *key = cursor;
    char *equals = strchr(key, '=');
    if (!equals) return 0;
    *equals = 0;
    char *value = equals + 1;
    char *end = strpbrk(value, ",$");
    if (!end) return 0;
    cursor = end + 1;
    *end = 0;
    map->put(key, value);
  }
}
