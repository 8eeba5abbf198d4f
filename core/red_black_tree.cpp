/*
 * A red-black tree with string keys and an integer value per node. Two sentinel nodes remove the
 * special cases: nil stands for every missing child, and root is a dummy whose left child is the
 * real top node. Searches compare a packed four-byte prefix first and call the compare callback
 * only on a tie. Insertion and deletion change the links first and then restore the colours by
 * recolouring and rotating. The nil node must stay black throughout, which the assertions check by
 * ending the program.
 */
#include "core/red_black_tree.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Ends the program instead of returning null, so the callers here use the block unchecked.
void *SafeMalloc(size_t size) {
  void *block = malloc(size);
  if (block) return block;
  printf("memory overflow: malloc failed in SafeMalloc.");
  printf("  Exiting Program.\n");
  exit(-1);
}

static void assertTree(bool condition, const char *text) {
  if (condition) return;
  printf("Assertion Failed: %s\n", text);
  exit(-1);
}

RedBlackTree *RedBlackTree::create(int caseSensitive, TreeCompare compare, TreeKeyFree keyFree,
                                   TreeValueDestroy valueDestroy) {
  RedBlackTree *tree = static_cast<RedBlackTree *>(SafeMalloc(sizeof(RedBlackTree)));
  tree->caseSensitive = caseSensitive;
  tree->compare = compare;
  tree->keyFree = keyFree;
  tree->valueDestroy = valueDestroy;
  RedBlackNode *nil = static_cast<RedBlackNode *>(SafeMalloc(sizeof(RedBlackNode)));
  memset(nil, 0, sizeof *nil);
  // The zeroed sentinel is black, and its links lead back to itself, so reading a child of nil is
  // harmless.
  nil->left = nil->right = nil->parent = nil;
  RedBlackNode *root = static_cast<RedBlackNode *>(SafeMalloc(sizeof(RedBlackNode)));
  memset(root, 0, sizeof *root);
  root->left = root->right = root->parent = nil;
  tree->nil = nil;
  tree->root = root;
  return tree;
}

// Unsigned characters, so that keys above 127 order the same by prefix as by strcmp.
int32_t RedBlackTree::packPrefix(const char *key) const {
  uint32_t packed = 0;
  for (int i = 0; i < 4; i++) {
    unsigned char c = static_cast<unsigned char>(key[i]);
    if (!c) {
      // A short key is padded with zero bytes, so it sorts before its extensions: "ab" gives
      // 0x61620000 and "abc" gives 0x61626300. Stopping here also avoids reading past the
      // terminator.
      packed <<= 8 * (4 - i);
      break;
    }
    if (!caseSensitive) c = static_cast<unsigned char>(tolower(c));
    packed = packed << 8 | c;
  }
  return static_cast<int32_t>(packed);
}

// The prefix is stored signed but must order as unsigned, or keys starting with a byte above 127
// would come out negative and sort first.
static int comparePrefixes(int32_t a, int32_t b) {
  uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
  return ua < ub ? -1 : ua > ub ? 1 : 0;
}

static void leftRotate(RedBlackTree *tree, RedBlackNode *x) {
  RedBlackNode *nil = tree->nil;
  RedBlackNode *y = x->right;
  x->right = y->left;
  // The parent of nil is left untouched, because deleteFixUp may be working from a nil node whose
  // parent RBDelete has just set.
  if (y->left != nil) y->left->parent = x;
  y->parent = x->parent;
  // For the top node the parent is the root sentinel, whose left link is updated like that of an
  // ordinary parent.
  if (x == x->parent->left)
    x->parent->left = y;
  else
    x->parent->right = y;
  y->left = x;
  x->parent = y;
  assertTree(!nil->red, "nil not red in LeftRotate");
}

static void rightRotate(RedBlackTree *tree, RedBlackNode *y) {
  RedBlackNode *nil = tree->nil;
  RedBlackNode *x = y->left;
  y->left = x->right;
  if (nil != x->right) x->right->parent = y;
  x->parent = y->parent;
  if (y == y->parent->left)
    y->parent->left = x;
  else
    y->parent->right = x;
  x->right = y;
  y->parent = x;
  assertTree(!nil->red, "nil not red in RightRotate");
}

// Links a new node below the last node passed; null when the key is present.
static RedBlackNode *treeInsertHelp(RedBlackTree *tree, const char *key, int32_t value) {
  RedBlackNode *nil = tree->nil;
  int32_t prefix = tree->packPrefix(key);
  RedBlackNode *parent = tree->root;
  RedBlackNode *x = tree->root->left;
  int side = -1;
  while (x != nil) {
    parent = x;
    side = comparePrefixes(prefix, x->keyPrefix);
    // Equal prefixes prove only that the first four bytes match, so the full keys decide. The
    // callback has to order keys the same way as the prefixes, or lookups would take the wrong
    // branch.
    if (!side) side = tree->compare(tree, key, x->key);
    if (!side) {
      // A repeated key counts up the stored value and ignores the one passed in.
      x->value++;
      return nullptr;
    }
    x = side < 0 ? x->left : x->right;
  }
  RedBlackNode *node = static_cast<RedBlackNode *>(SafeMalloc(sizeof(RedBlackNode)));
  memset(node, 0, sizeof *node);
  size_t length = strlen(key);
  // Short keys live inside the node and save an allocation; freeNode tells the two cases apart by
  // comparing key with inlineKey.
  if (length <= static_cast<size_t>(kInlineKeyMax)) {
    memcpy(node->inlineKey, key, length + 1);
    node->key = node->inlineKey;
  } else {
    node->key = static_cast<char *>(SafeMalloc(length + 1));
    memcpy(node->key, key, length + 1);
  }
  node->keyPrefix = prefix;
  node->value = value;
  node->left = node->right = nil;
  node->parent = parent;
  // In an empty tree the parent is still the root sentinel, and the top node must hang on its
  // left.
  if (parent == tree->root || side < 0)
    parent->left = node;
  else
    parent->right = node;
  assertTree(!nil->red, "nil not red in TreeInsertHelp");
  return node;
}

// Returns null for a key already present. A new node starts red, which keeps the black heights but
// may put red under red. Inserting "a", "b", "c" shows the repair: "c" lands red below red "b"
// with a black nil uncle, so "b" turns black, "a" red, and a left rotation puts "b" on top.
RedBlackNode *RedBlackTree::insert(const char *key, int32_t value) {
  RedBlackNode *node = treeInsertHelp(this, key, value);
  if (!node) return nullptr;
  RedBlackNode *x = node;
  x->red = 1;
  while (x->parent->red) {
    RedBlackNode *grand = x->parent->parent;
    bool parentIsLeft = x->parent == grand->left;
    RedBlackNode *uncle = parentIsLeft ? grand->right : grand->left;
    // With a red uncle recolouring is enough, but the grandparent is now red and may clash with
    // its own parent, so the loop goes on from there.
    if (uncle->red) {
      x->parent->red = 0;
      uncle->red = 0;
      grand->red = 1;
      x = grand;
      continue;
    }
    // An inner grandchild is first rotated to the outside, since the final rotation only repairs
    // an outer one.
    if (parentIsLeft && x == x->parent->right) {
      x = x->parent;
      leftRotate(this, x);
    } else if (!parentIsLeft && x == x->parent->left) {
      x = x->parent;
      rightRotate(this, x);
    }
    x->parent->red = 0;
    x->parent->parent->red = 1;
    if (parentIsLeft)
      rightRotate(this, x->parent->parent);
    else
      leftRotate(this, x->parent->parent);
  }
  // Recolouring may have reddened the top node; blackening it adds one to every path alike.
  root->left->red = 0;
  return node;
}

// A missing key gives null, while successor and predecessor answer nil at the ends of the order.
RedBlackNode *RedBlackTree::find(const char *key) {
  int32_t prefix = packPrefix(key);
  RedBlackNode *x = root->left;
  while (x != nil) {
    int side = comparePrefixes(prefix, x->keyPrefix);
    if (!side) side = compare(this, key, x->key);
    if (!side) return x;
    x = side < 0 ? x->left : x->right;
  }
  return nullptr;
}

RedBlackNode *RedBlackTree::successor(RedBlackNode *x) {
  RedBlackNode *y = x->right;
  if (y != nil) {
    while (y->left != nil) y = y->left;
    return y;
  }
  y = x->parent;
  // Climbs while x is a right child. The root sentinel has nil on its right, so the climb stops
  // there at the latest.
  while (x == y->right) {
    x = y;
    y = y->parent;
  }
  return y == root ? nil : y;
}

RedBlackNode *RedBlackTree::predecessor(RedBlackNode *x) {
  RedBlackNode *y = x->left;
  if (y != nil) {
    while (y->right != nil) y = y->right;
    return y;
  }
  y = x->parent;
  while (x == y->left) {
    // The top node is a left child of the sentinel, so this climb needs its own stop.
    if (y == root) return nil;
    x = y;
    y = y->parent;
  }
  return y;
}

// Paths through x are one black node short. The loop moves that shortage up or settles it by
// rotation; a red x simply turns black.
static void deleteFixUp(RedBlackTree *tree, RedBlackNode *x) {
  RedBlackNode *realRoot = tree->root->left;
  while (!x->red && realRoot != x) {
    bool isLeft = x == x->parent->left;
    RedBlackNode *w = isLeft ? x->parent->right : x->parent->left;
    // A red sibling is rotated above the parent, which leaves x with a black sibling for the cases
    // below.
    if (w->red) {
      w->red = 0;
      x->parent->red = 1;
      if (isLeft)
        leftRotate(tree, x->parent);
      else
        rightRotate(tree, x->parent);
      w = isLeft ? x->parent->right : x->parent->left;
    }
    // Reddening the sibling shortens its side too, so the shortage passes to the parent.
    if (!w->right->red && !w->left->red) {
      w->red = 1;
      x = x->parent;
      continue;
    }
    RedBlackNode *farChild = isLeft ? w->right : w->left;
    // Only the near child is red here; the rotation moves the red to the far side, where the last
    // step needs it.
    if (!farChild->red) {
      (isLeft ? w->left : w->right)->red = 0;
      w->red = 1;
      if (isLeft)
        rightRotate(tree, w);
      else
        leftRotate(tree, w);
      w = isLeft ? x->parent->right : x->parent->left;
    }
    w->red = x->parent->red;
    x->parent->red = 0;
    (isLeft ? w->right : w->left)->red = 0;
    if (isLeft)
      leftRotate(tree, x->parent);
    else
      rightRotate(tree, x->parent);
    x = realRoot;
  }
  x->red = 0;
  assertTree(!tree->nil->red, "nil not black in RBDeleteFixUp");
}

static void freeNode(RedBlackTree *tree, RedBlackNode *node) {
  if (node->key != node->inlineKey && tree->keyFree) tree->keyFree(node->key);
  if (tree->valueDestroy) tree->valueDestroy(node->value);
  free(node);
}

// The node spliced out is the deleted one or its successor; a successor takes over the
// deleted node's place in the tree, so that outside node pointers stay valid.
void RBDelete(RedBlackTree *tree, RedBlackNode *z) {
  RedBlackNode *nil = tree->nil;
  RedBlackNode *root = tree->root;
  RedBlackNode *y = (z->left == nil || z->right == nil) ? z : tree->successor(z);
  RedBlackNode *x = y->left == nil ? y->right : y->left;
  // Set even when x is nil, because deleteFixUp finds its way up through this link.
  x->parent = y->parent;
  if (root == x->parent) {
    root->left = x;
  } else if (y == y->parent->left) {
    y->parent->left = x;
  } else {
    y->parent->right = x;
  }
  if (y != z) {
    assertTree(y != nil, "y is nil in RBDelete\n");
    // The repair must run while z is still linked in and y still has its own colour; afterwards y
    // takes over z's links and colour.
    if (!y->red) deleteFixUp(tree, x);
    y->left = z->left;
    y->right = z->right;
    y->parent = z->parent;
    y->red = z->red;
    z->left->parent = z->right->parent = y;
    if (z == z->parent->left)
      z->parent->left = y;
    else
      z->parent->right = y;
  } else if (!y->red) {
    deleteFixUp(tree, x);
  }
  freeNode(tree, z);
  assertTree(!nil->red, "nil not black in RBDelete");
}

static void destroySubtree(RedBlackTree *tree, RedBlackNode *x) {
  while (x != tree->nil) {
    destroySubtree(tree, x->left);
    // Read before the node is freed. Only left subtrees recurse, the right ones continue in the
    // loop.
    RedBlackNode *right = x->right;
    freeNode(tree, x);
    x = right;
  }
}

void RedBlackTree::destroy(RedBlackTree *tree) {
  if (!tree) return;
  destroySubtree(tree, tree->root->left);
  // The sentinels own no key or value, so they are freed without the callbacks.
  free(tree->root);
  free(tree->nil);
  free(tree);
}
