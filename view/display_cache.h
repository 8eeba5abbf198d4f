#pragma once
// Rendered text rows of a view kept as pixel strips in the view's cache bitmap, one strip per
// display line, so that a row whose text and attributes did not change is copied instead of
// drawn again. Slots age by a use counter; an empty or outdated slot is reused first.
#include <cstdint>

struct View;

const int kCacheSlots = 200;
const int kCacheSlotText = 820;
const int kCacheKeptText = 809;  // characters of text and attributes a slot compares
const int kCacheUsableMax = 190;

struct CacheSlot {
  int32_t line;  // -1 empty
  int32_t lastUse;
  int32_t stripTop;  // y of the strip in the cache bitmap
  int32_t width;     // pixels drawn into the strip
  int32_t cells;
  uint8_t valid;  // the strip holds a finished drawing of the line
  char text[kCacheSlotText];
  char attrs[kCacheSlotText];
};

struct DisplayCache {
  CacheSlot slots[kCacheSlots];
  int32_t useCounter;
  int32_t usable;  // slots that fit into the cache bitmap
  View *owner;

  explicit DisplayCache(View *view);
  void clear();
  // 0, or 9 when no slot fits; a changed count clears the cache.
  int updateUsable();
  // The slot that holds, or is to hold, the strip of the line; null when no slot is usable.
  // A slot returned with valid 0 must be drawn by the caller.
  CacheSlot *slotFor(int line, int cells, const char *text, const char *attrs, int *outIndex);
  // Stores what was drawn into a slot and marks it valid.
  void fill(CacheSlot *slot, int width, int cells, const char *text, const char *attrs);

 private:
  void touch(CacheSlot *slot) { slot->lastUse = useCounter++; }
  void prepareStrip(CacheSlot *slot, int index);
};
