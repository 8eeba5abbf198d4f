#pragma once
// Closes an item on every way out of a scope when it is still open.
#include "core/coi.h"

class CoiCloseGuard {
 public:
  explicit CoiCloseGuard(Coi *item) : item(item) {}
  ~CoiCloseGuard() {
    if (item && item->isOpen()) item->close();
  }
  CoiCloseGuard(const CoiCloseGuard &) = delete;
  CoiCloseGuard &operator=(const CoiCloseGuard &) = delete;

 private:
  Coi *item;
};
