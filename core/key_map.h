#pragma once
// Sorted array maps from text keys to values, with binary search. KeyMap does not
// own its values; StringMap owns copies of its value texts; ColorTextMap keeps a
// text together with its colour-attribute string.
#include <cstdint>

// A 64-bit number as a KeyMap key: the byte 0x01 and 16 upper-case hex digits.
const char *numKey(int64_t number, char *buffer /* 18 bytes */);
uint64_t parseHex64(const char *text);

struct KeyMap {
  int32_t capacity;
  int32_t count;
  char **keys;   // owned copies
  void **values; // not owned
  uint8_t caseSensitive;
  uint8_t reverse;

  KeyMap() { init(); }
  ~KeyMap() { clear(); }
  KeyMap(const KeyMap &) = delete;
  KeyMap &operator=(const KeyMap &) = delete;

  void init();
  void clear();
  // Set these while the map is empty; the order is not rebuilt.
  void setCaseSensitive(uint8_t on) { caseSensitive = on; }
  void setReverse(uint8_t on) { reverse = on; }
  int grow(int n);
  int find(const char *key, int *index);
  int put(const char *key, void *value);
  void *get(const char *key, int *index = nullptr);
  bool has(const char *key);
  int remove(const char *key);
  int removeAt(int index);
  int size() const { return count; }
  void *at(int index, const char **key = nullptr);
  int putNum(int64_t number, void *value);
  void *getNum(int64_t number, int *index = nullptr);
  bool hasNum(int64_t number);
  int removeNum(int64_t number);
  void *numKeyAt(int index, int64_t *number);
};

struct StringMap : KeyMap {
  StringMap() {}
  ~StringMap() { clear(); }

  void clear();
  int put(const char *key, const char *value);
  const char *get(const char *key, const char *defaultValue);
  int remove(const char *key);
  const char *at(int index, const char **key = nullptr);
  int putNum(int64_t number, const char *value);
  const char *getNum(int64_t number, const char *defaultValue = nullptr);
  int removeNum(int64_t number);
  const char *numKeyAt(int index, int64_t *number);

protected:
  // Stores an owned value under the key, freeing an earlier one; frees it on failure.
  int store(const char *key, char *value);
};

// A block of the text, a NUL, the attribute string, a NUL and the byte 0xFF.
char *packColorText(const char *text, const char *attributes);
int unpackColorText(const char *block, const char **text, const char **attributes);

struct ColorTextMap : StringMap {
  int put(const char *key, const char *text, const char *attributes);
  int putNum(int64_t number, const char *text, const char *attributes);
  const char *get(const char *key, const char **attributes);
  const char *getNum(int64_t number, const char **attributes);
  const char *at(int index, const char **key, const char **attributes);
  const char *numKeyAt(int index, int64_t *number, const char **attributes);
};

int parseVersionRecord(const char *text, int length, StringMap *map);
