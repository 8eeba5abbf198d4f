/*
 * Counts texts in a red-black tree and gives access by index through a separate array of node
 * pointers. at() answers only after snapshot(), which walks the tree in key order. remove() and
 * reset() discard that array, while add() leaves it as it is, so new texts stay out of it until
 * the next snapshot().
 */
#include "core/counted_text_set.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

static int compareTexts(RedBlackTree *tree, const char *a, const char *b) {
  return tree->caseSensitive ? strcmp(a, b) : _stricmp(a, b);
}

static void freeKey(void *key) { free(key); }

TextCountSet::TextCountSet() : tree(nullptr), snapshotCount(-1), snapshotFill(0), snapshotNodes(nullptr) { reset(); }

TextCountSet::~TextCountSet() {
  dropSnapshot();
  RedBlackTree::destroy(tree);
}

void TextCountSet::dropSnapshot() {
  free(snapshotNodes);
  snapshotNodes = nullptr;
  snapshotCount = -1;
  snapshotFill = 0;
}

void TextCountSet::reset() {
  dropSnapshot();
  RedBlackTree::destroy(tree);
  tree = RedBlackTree::create(1, compareTexts, freeKey, nullptr);
}

// Belongs before the first add(): nodes already in the tree keep their places, and searches with
// the other comparison could miss them.
void TextCountSet::setCaseSensitive(uint8_t on) { tree->caseSensitive = on; }

int TextCountSet::add(const char *text, int32_t value) { return tree->insert(text, value) ? 0 : 1; }

int32_t TextCountSet::count(const char *text) {
  RedBlackNode *node = tree->find(text);
  return node ? node->value : 0;
}

bool TextCountSet::has(const char *text) { return tree->find(text) != nullptr; }

int TextCountSet::remove(const char *text) {
  RedBlackNode *node = tree->find(text);
  if (!node) return 1;
  // The snapshot would point at the freed node.
  dropSnapshot();
  RBDelete(tree, node);
  return 0;
}

// Starts at the leftmost node below the root sentinel. The successor is read after the visitor
// returns, so the visitor must not remove its node.
void TextCountSet::forEach(TextCountVisitor visitor, void *user) {
  RedBlackNode *node = tree->root->left;
  if (node == tree->nil) return;
  while (node->left != tree->nil) node = node->left;
  for (; node != tree->nil; node = tree->successor(node)) visitor(node->key, node->value, user, node);
}

static void countNode(const char *, int32_t, void *user, RedBlackNode *) { ++*static_cast<int *>(user); }

static void storeNode(const char *, int32_t, void *user, RedBlackNode *node) {
  TextCountSet *set = static_cast<TextCountSet *>(user);
  set->snapshotNodes[set->snapshotFill++] = node;
}

int TextCountSet::snapshot() {
  dropSnapshot();
  int nodes = 0;
  forEach(countNode, &nodes);
  // One walk counts the nodes and a second stores them; the 40 spare slots keep the request above
  // zero bytes for an empty set.
  snapshotNodes = static_cast<RedBlackNode **>(SafeMalloc((nodes + 40) * sizeof(RedBlackNode *)));
  forEach(storeNode, this);
  snapshotCount = nodes;
  return 0;
}

// A failed call returns 0, just like a stored zero, and leaves *key untouched.
int32_t TextCountSet::at(int index, const char **key) {
  if (snapshotCount < 0) {
    fprintf(stderr, "ERROR: internal #77290735\n");
    return 0;
  }
  if (index < 0 || index >= snapshotCount) {
    fprintf(stderr, "ERROR: internal #77290736\n");
    return 0;
  }
  RedBlackNode *node = snapshotNodes[index];
  if (key) *key = node->key;
  return node->value;
}
