/*
 * Links caller-owned nodes into a doubly linked chain; each operation patches both neighbours or,
 * where one is absent, the first or last pointer.
 */
#include "core/linked_list.h"

void LinkedList::append(ListNode *node) {
  node->next = nullptr;
  node->prev = last;
  if (last)
    last->next = node;
  else
    first = node;
  last = node;
}

void LinkedList::prepend(ListNode *node) {
  node->prev = nullptr;
  node->next = first;
  if (first)
    first->prev = node;
  else
    last = node;
  first = node;
}

void LinkedList::insertAfter(ListNode *after, ListNode *node) {
  node->prev = after;
  node->next = after->next;
  if (after->next)
    after->next->prev = node;
  else
    last = node;
  // Comes last because the lines above still need the old successor.
  after->next = node;
}

void LinkedList::unlink(ListNode *node) {
  if (node->prev)
    node->prev->next = node->next;
  else
    first = node->next;
  if (node->next)
    node->next->prev = node->prev;
  else
    last = node->prev;
  node->next = node->prev = nullptr;
}
