#pragma once
// A balanced search tree of text keys with one integer value per key. Keys are ordered first
// by a packed prefix of their first four characters, then by the compare function.
#include <cstddef>
#include <cstdint>

struct RedBlackTree;

typedef int (*TreeCompare)(RedBlackTree *tree, const char *a, const char *b);
typedef void (*TreeKeyFree)(void *key);
typedef void (*TreeValueDestroy)(int32_t value);

const int kInlineKeyMax = 17;

struct RedBlackNode {
  char *key;
  int32_t keyPrefix;
  char inlineKey[kInlineKeyMax + 1];
  int32_t value;
  uint8_t red;
  RedBlackNode *left;
  RedBlackNode *right;
  RedBlackNode *parent;
};

struct RedBlackTree {
  int32_t caseSensitive;
  TreeCompare compare;
  TreeKeyFree keyFree;
  TreeValueDestroy valueDestroy;
  RedBlackNode *nil;
  RedBlackNode *root;  // sentinel whose left child is the real root

  static RedBlackTree *create(int caseSensitive, TreeCompare compare, TreeKeyFree keyFree,
                              TreeValueDestroy valueDestroy);
  static void destroy(RedBlackTree *tree);
  // The new node, or null when the key was present (its value then grows by one).
  RedBlackNode *insert(const char *key, int32_t value);
  RedBlackNode *find(const char *key);
  RedBlackNode *successor(RedBlackNode *node);
  RedBlackNode *predecessor(RedBlackNode *node);
  int32_t packPrefix(const char *key) const;
};

void RBDelete(RedBlackTree *tree, RedBlackNode *node);
// Allocation that ends the process when memory is exhausted.
void *SafeMalloc(size_t size);
