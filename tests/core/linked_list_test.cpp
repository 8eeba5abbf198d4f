/*
 * Takes a doubly linked list through adding, inserting and unlinking, and compares the forward and
 * backward walks after the main steps. The list links nodes that live in the test's own array, so
 * the array must stay alive while the list is used.
 */
#include "core/linked_list.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The payload letters from first to last, checked against the walk from last to first.
std::string order(const LinkedList &list) {
  std::string forward, backward;
  for (ListNode *n = list.first; n; n = n->next) forward += *static_cast<const char *>(n->payload);
  for (ListNode *n = list.last; n; n = n->prev) backward.insert(0, 1, *static_cast<const char *>(n->payload));
  return forward == backward ? forward : forward + "|" + backward;
}

} // namespace

TEST(LinkedList, AppendPrependInsertAndUnlink) {
  static const char letters[] = "abcde";
  ListNode nodes[5];
  for (int i = 0; i < 5; i++) nodes[i].payload = (void *)(letters + i);
  LinkedList list;
  list.append(&nodes[1]);
  list.prepend(&nodes[0]);
  list.append(&nodes[3]);
  list.insertAfter(&nodes[1], &nodes[2]);
  // Inserting after the last node must also move list.last, here from nodes[3] to nodes[4].
  list.insertAfter(&nodes[3], &nodes[4]);
  EXPECT_EQ("abcde", order(list));
  EXPECT_EQ(&nodes[4], list.last);

  list.unlink(&nodes[2]);
  EXPECT_EQ(nullptr, nodes[2].next);
  EXPECT_EQ(nullptr, nodes[2].prev);
  list.unlink(&nodes[0]);
  list.unlink(&nodes[4]);
  EXPECT_EQ("bd", order(list));
  EXPECT_EQ(&nodes[1], list.first);
  EXPECT_EQ(&nodes[3], list.last);
  list.unlink(&nodes[1]);
  list.unlink(&nodes[3]);
  EXPECT_EQ(nullptr, list.first);
  EXPECT_EQ(nullptr, list.last);
  // An unlinked node can be linked again; in an empty list it becomes both first and last.
  list.prepend(&nodes[2]);
  EXPECT_EQ("c", order(list));
}
