#pragma once
// The content cache: items whose content is held in memory, by name, within the memory
// limit (the oldest unreferenced entries leave first), backed by the disk cache for
// downloaded archives. The cache holds one reference on each of its items.
#include <cstdint>

#include "core/key_map.h"
#include "core/linked_list.h"

class Coi;

struct ContentCache {
  KeyMap map;        // name to item; values not owned
  LinkedList list;   // one node per entry, oldest first; the payload is the item
  int64_t total;     // memory of the entries (Coi::memSize)
  int64_t peak;
  int64_t drops;

  ContentCache();
  ~ContentCache();
  ContentCache(const ContentCache &) = delete;
  ContentCache &operator=(const ContentCache &) = delete;

  // 0, 1 when the item is cached already, the map's failure, or 9 without name or item.
  int put(const char *name, Coi *item, const char *tag, bool noDiskSave);
  // The item of that name with one reference for the caller, an item loaded from the disk
  // cache, or null.
  Coi *get(const char *name);
  // 1 when the name is not cached, else the map's removal result.
  int drop(const char *name);
  void clear();
  // For a cached item: total += newSize - oldSize; 9 for an item that is not cached.
  int adjustTotal(Coi *item, int64_t oldSize, int64_t newSize);
  int64_t loadedBytes(bool recount);
  int64_t peakBytes() const { return peak; }
  int64_t dropCount() const { return drops; }

  // The disk file of an "http://" or "ftp://" name, or null; *prefixLength (when given)
  // receives the length of the cache folder with its scheme folder.
  char *diskFileName(const char *name, char *buffer, int size, int *prefixLength);
  // 0, 5 after a reported failure, 9 without content.
  int saveToDisk(const char *name, Coi *item, const char *tag);

 private:
  void makeRoom(int64_t needed);
  void unlinkNode(Coi *item);
  // Takes the item out of the cache; the last of its holders deletes it.
  void releaseEntry(Coi *item);
  void offerToDisk(const char *name, Coi *item, const char *tag);
  Coi *loadFromDisk(const char *name);
};

extern ContentCache gContentCache;
