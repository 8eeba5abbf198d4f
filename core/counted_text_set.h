#pragma once
// A set of texts with a count per text, kept in a red-black tree, with an in-order snapshot
// for access by index.
#include <cstdint>

#include "core/red_black_tree.h"

typedef void (*TextCountVisitor)(const char *key, int32_t value, void *user, RedBlackNode *node);

struct TextCountSet {
  RedBlackTree *tree;
  int32_t snapshotCount;  // -1 without a snapshot
  int32_t snapshotFill;
  RedBlackNode **snapshotNodes;

  TextCountSet();
  ~TextCountSet();
  TextCountSet(const TextCountSet &) = delete;
  TextCountSet &operator=(const TextCountSet &) = delete;

  void reset();
  void setCaseSensitive(uint8_t on);
  // 0 when the text was new, 1 when it was present (its count then grew by one).
  int add(const char *text, int32_t value);
  int32_t count(const char *text);
  bool has(const char *text);
  // 1 when absent, else 0 after removing it.
  int remove(const char *text);
  void forEach(TextCountVisitor visitor, void *user);
  int snapshot();
  int32_t at(int index, const char **key);

 private:
  void dropSnapshot();
};
