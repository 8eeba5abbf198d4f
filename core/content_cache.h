#pragma once
// The content cache: items whose content is held in memory, by name. Only what the item
// needs so far: nothing is cached yet, and a cached item's content changes adjust the total.
#include <cstdint>

class Coi;

struct ContentCache {
  int64_t total;
  int64_t peak;

  // The cached item of that name with one reference for the caller, or null.
  Coi *get(const char *name);
  // For a cached item: total += newSize - oldSize; 9 for an item that is not cached.
  int adjustTotal(Coi *item, int64_t oldSize, int64_t newSize);
};

extern ContentCache gContentCache;
