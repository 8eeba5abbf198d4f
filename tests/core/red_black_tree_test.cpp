/*
 * Checks a red-black tree keyed by text, the counting set that is built on it, and the CPU record.
 * The tree tests insert shuffled keys, verify colours and black heights recursively, compare an
 * in-order walk with a sorted list, and repeat the balance check after deletions. The set tests
 * look at counts, key storage and the snapshot, which must be taken before entries can be read by
 * index.
 */
#include "core/red_black_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base_test_support.h"
#include "core/counted_text_set.h"
#include "core/cpu_info.h"

namespace {

// strcmp compares bytes as unsigned, so characters above 127 sort after the letters.
int byStrcmp(RedBlackTree *, const char *a, const char *b) { return strcmp(a, b); }
void freeKey(void *key) { free(key); }

// Black height of the subtree; fails the test on a red node with a red child.
int checkedBlackHeight(RedBlackTree *tree, RedBlackNode *node) {
  // The shared nil node counts as one black level, so a lone red node has height 1 and a lone
  // black one 2.
  if (node == tree->nil) return 1;
  if (node->red) {
    EXPECT_FALSE(node->left->red || node->right->red) << node->key;
  }
  int left = checkedBlackHeight(tree, node->left);
  int right = checkedBlackHeight(tree, node->right);
  EXPECT_EQ(left, right) << node->key;
  return left + (node->red ? 0 : 1);
}

std::vector<std::string> inOrder(RedBlackTree *tree) {
  std::vector<std::string> keys;
  // tree->root is a sentinel above the tree; the topmost real node is its left child.
  RedBlackNode *node = tree->root->left;
  if (node == tree->nil) return keys;
  while (node->left != tree->nil) node = node->left;
  for (; node != tree->nil; node = tree->successor(node)) keys.push_back(node->key);
  return keys;
}

// Keys with characters above 127 in their first four places, short and long (inline and copied).
std::vector<std::string> mixedKeys(int count) {
  // The fixed seed gives the same keys on each run, so a failure can be repeated.
  std::mt19937 random(7);
  std::vector<std::string> keys;
  for (int i = 0; i < count; i++) {
    std::string key;
    int length = 1 + random() % 24;
    // High characters run from 0x80 to 0xFE and the others from a to d. No zero byte can occur,
    // which strcmp would take for the end of the key.
    for (int j = 0; j < length; j++)
      key += static_cast<char>(j < 4 && random() % 2 ? 0x80 + random() % 127 : 'a' + random() % 4);
    keys.push_back(key);
  }
  std::sort(keys.begin(), keys.end());
  // unique removes only neighbours, hence the sort before it. Duplicates must go because inserting
  // a present key answers null; the shuffle then undoes the sorted order.
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  std::shuffle(keys.begin(), keys.end(), random);
  return keys;
}

}  // namespace

TEST(RedBlackTreeTest, HighCharacterKeysAreFoundOrderedAndDeletedInBalance) {
  RedBlackTree *tree = RedBlackTree::create(1, byStrcmp, freeKey, nullptr);
  std::vector<std::string> keys = mixedKeys(600);
  for (const std::string &key : keys) ASSERT_NE(nullptr, tree->insert(key.c_str(), 1));
  checkedBlackHeight(tree, tree->root->left);
  for (const std::string &key : keys) ASSERT_NE(nullptr, tree->find(key.c_str())) << key;

  std::vector<std::string> sorted = keys;
  std::sort(sorted.begin(), sorted.end(),
            [](const std::string &a, const std::string &b) { return strcmp(a.c_str(), b.c_str()) < 0; });
  EXPECT_EQ(sorted, inOrder(tree));

  // Every second key goes, starting with index 0, so the odd indices must still be found below.
  for (size_t i = 0; i < keys.size(); i += 2) RBDelete(tree, tree->find(keys[i].c_str()));
  checkedBlackHeight(tree, tree->root->left);
  for (size_t i = 0; i < keys.size(); i++) EXPECT_EQ(i % 2 == 1, tree->find(keys[i].c_str()) != nullptr) << keys[i];
  RedBlackTree::destroy(tree);
}

TEST(RedBlackTreeTest, EndsOfTheOrderAnswerNil) {
  RedBlackTree *tree = RedBlackTree::create(1, byStrcmp, freeKey, nullptr);
  for (const char *key : {"m", "c", "x"}) tree->insert(key, 0);
  EXPECT_EQ(tree->nil, tree->predecessor(tree->find("c")));
  EXPECT_EQ(tree->nil, tree->successor(tree->find("x")));
  EXPECT_STREQ("m", tree->successor(tree->find("c"))->key);
  EXPECT_STREQ("m", tree->predecessor(tree->find("x"))->key);
  // Inserting a key again answers null but still counts: the value of "m" goes from 0 to 1.
  EXPECT_EQ(nullptr, tree->insert("m", 0));
  EXPECT_EQ(1, tree->find("m")->value);
  RedBlackTree::destroy(tree);
}

TEST(TextCountSetTest, CountsInlineAndCopiedKeysAndSnapshots) {
  TextCountSet set;
  EXPECT_EQ(0, set.add("alpha", 5));
  EXPECT_EQ(1, set.add("alpha", 5));
  // A repeated add raises the count by one and ignores its number: 5, then 6, then 7, not 19.
  EXPECT_EQ(1, set.add("alpha", 9));
  EXPECT_EQ(7, set.count("alpha"));

  // Seventeen characters are the longest key kept inside the node; with eighteen, the key points
  // to a copy elsewhere.
  std::string inlineKey(17, 'k'), copiedKey(18, 'k');
  set.add(inlineKey.c_str(), 1);
  set.add(copiedKey.c_str(), 2);
  RedBlackNode *stored = set.tree->find(inlineKey.c_str());
  EXPECT_EQ(stored->inlineKey, stored->key);
  stored = set.tree->find(copiedKey.c_str());
  EXPECT_NE(stored->inlineKey, stored->key);
  EXPECT_EQ(2, set.count(copiedKey.c_str()));

  EXPECT_FALSE(set.has("ALPHA"));
  EXPECT_EQ(0, set.count("missing"));
  set.snapshot();
  const char *key = nullptr;
  EXPECT_EQ(7, set.at(0, &key));
  EXPECT_STREQ("alpha", key);
  // Snapshot indices follow key order: alpha, then the key of 17 k, then the longer one at index
  // 2.
  EXPECT_EQ(2, set.at(2, &key));
  EXPECT_EQ(copiedKey, key);

  EXPECT_EQ(1, set.remove("missing"));
  EXPECT_EQ(0, set.remove("alpha"));
  EXPECT_FALSE(set.has("alpha"));
}

TEST(TextCountSetTest, SnapshotErrorsAndCaseInsensitiveSet) {
  TextCountSet set;
  set.add("x", 1);
  basetest::OutputCapture capture(stderr);
  // Without a snapshot the answer is 0 and the first error number. An index past the end of a
  // snapshot, here 1 with one key, gives the other number.
  EXPECT_EQ(0, set.at(0, nullptr));
  set.snapshot();
  EXPECT_EQ(0, set.at(1, nullptr));
  set.remove("x");
  EXPECT_EQ(0, set.at(0, nullptr));  // a removal drops the snapshot
  EXPECT_EQ("ERROR: internal #77290735\nERROR: internal #77290736\nERROR: internal #77290735\n", capture.text());

  set.reset();
  set.setCaseSensitive(0);
  set.add("Mixed\xC4", 1);
  EXPECT_TRUE(set.has("mIXED\xC4"));
  EXPECT_EQ(1, set.add("MIXED\xC4", 0));
}

TEST(CpuInfoTest, RefusesAWrongSizeAndFillsTheVendor) {
  CpuInfo record;
  // The fill pattern shows whether a refused call wrote anything. It also makes the length check
  // below prove that the vendor text was ended with a zero.
  memset(&record, 0x5A, sizeof record);
  EXPECT_EQ(9, readCpuInfo(&record, 81));
  EXPECT_EQ(0x5A, static_cast<unsigned char>(record.vendor[0]));
  EXPECT_EQ(0, readCpuInfo(&record, 82));
  EXPECT_EQ(12u, strlen(record.vendor));
  EXPECT_EQ(0, record.reserved[0]);
}
