#pragma once
// Intrusive doubly linked list; the caller owns the nodes and their payloads.

struct ListNode {
  ListNode *next;
  ListNode *prev;
  void *payload;

  ListNode() : next(nullptr), prev(nullptr), payload(nullptr) {}
  ~ListNode() {
    next = prev = nullptr;
    payload = nullptr;
  }
};

struct LinkedList {
  ListNode *first;
  ListNode *last;

  LinkedList() : first(nullptr), last(nullptr) {}
  // The nodes are the caller's; they are not touched.
  ~LinkedList() { first = last = nullptr; }

  void append(ListNode *node);
  void prepend(ListNode *node);
  void insertAfter(ListNode *after, ListNode *node);
  void unlink(ListNode *node);
};
