#pragma once
// An owning table of item copies: archive, page and folder listings keep their children in
// it, the file-tool commands their file lists.
#include <cstdint>

class Coi;

struct CoiTable {
  int32_t capacity;
  int32_t count;
  Coi **items;

  CoiTable() : capacity(0), count(0), items(nullptr) {}
  ~CoiTable() { clear(); }
  CoiTable(const CoiTable &) = delete;
  CoiTable &operator=(const CoiTable &) = delete;

  int size() const { return count; }
  // Stores a copy at the index (-1 appends); an index outside 0..count is refused.
  int add(const Coi *item, int index);
  // Keys: 'N'/'n' name, 'S'/'s' size, 'T'/'t' time; upper case ascending. Equal keys keep
  // their insertion order.
  int addSorted(Coi *item, char key, bool caseSensitive);
  Coi *get(int index, int tline) const;
  int set(int index, const Coi *item);
  int remove(int index);
  bool isValidIndex(int index) const;
  int grow(int n);
  void clear();
};
