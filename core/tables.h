#pragma once
// The library's growable tables: owned text copies (StringTable) and 32-bit and
// 64-bit integers (LongTable, NumTable). A bad index is reported with the caller's
// trace-line number ("tline") and answered with a neutral value.
#include <cstdint>

// Resizes a table array to newCapacity elements; reports and answers null when the
// size does not fit the address space or memory is short (the old array stays valid).
void *resizeArray(void *array, int64_t newCapacity, int elemSize);

// Makes room for one element at index (-1 appends) in a table that grows by its
// capacity, or to firstCapacity when empty; answers the index used, or -1 when the
// table cannot grow or the index lies outside 0..count (both reported).
int openSlot(void **array, int32_t *capacity, int32_t *count, int elemSize, int index, int firstCapacity);

template <typename T>
int openSlotIn(T *&array, int32_t &capacity, int32_t &count, int index, int firstCapacity) {
  void *raw = array;
  int at = openSlot(&raw, &capacity, &count, sizeof(T), index, firstCapacity);
  array = static_cast<T *>(raw);
  return at;
}

struct StringTable {
  int32_t capacity;
  int32_t count;
  char **items;

  StringTable() : capacity(0), count(0), items(nullptr) {}
  ~StringTable() { clear(); }
  StringTable(const StringTable &) = delete;
  StringTable &operator=(const StringTable &) = delete;

  void clear();
  int size() const { return count; }
  int grow(int n);
  int insert(const char *text, int index, char **stored = nullptr);
  int addTyped(const char *text, char type);
  int set(int index, const char *text);
  int setTyped(int index, const char *text, char type);
  int remove(int index);
  char *get(int index, int tline) const;
  bool isValidIndex(int index) const;
  int find(const char *text) const;
  void dump(int indent) const;
};

struct LongTable {
  int32_t capacity;
  int32_t count;
  int32_t *values;

  LongTable() : capacity(0), count(0), values(nullptr) {}
  ~LongTable() { clear(); }
  LongTable(const LongTable &) = delete;
  LongTable &operator=(const LongTable &) = delete;

  void clear();
  int size() const { return count; }
  int grow(int n);
  int insert(int32_t value, int index);
  int updateEntry(int32_t value, int index);
  int32_t get(int index, int tline) const;
};

struct NumTable {
  int32_t capacity;
  int32_t count;
  int64_t *values;

  NumTable() : capacity(0), count(0), values(nullptr) {}
  ~NumTable() { clear(); }
  NumTable(const NumTable &) = delete;
  NumTable &operator=(const NumTable &) = delete;

  void clear();
  int size() const { return count; }
  int grow(int n);
  int insert(int64_t value, int index);
  int updateEntry(int64_t value, int index);
  int64_t get(int index, int tline) const;
};

extern StringTable gCollectedLines;
extern StringTable gUniqueNames;

int printAndCollect(const char *format, ...) __attribute__((format(gnu_printf, 1, 2)));
const char *skipDotBackslash(const char *text);
int addUniqueName(const char *name);
bool endsWithBackslash(const char *text, bool slashToo);
bool endsWithColon(const char *text);
