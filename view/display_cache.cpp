/*
 * Assigns the strips of a view's cache bitmap to display lines. slotFor first updates how many
 * strips fit, then finds the line's slot or takes another; if that is not valid, the caller draws
 * at stripTop and calls fill. Slots at or above usable are ignored, and useCounter orders the rest
 * by last use.
 */
#include "view/display_cache.h"

#include <climits>
#include <cstring>

#include "log/message_log.h"
#include "core/strings.h"
#include "view/view.h"

DisplayCache::DisplayCache(View *view) {
  // Zeroing must come before owner is set. It leaves usable at 0, so the first count that fits
  // triggers a clear.
  memset(static_cast<void *>(this), 0, sizeof *this);
  owner = view;
  clear();
}

void DisplayCache::clear() {
  for (CacheSlot &slot : slots) {
    slot.line = -1;
    slot.lastUse = 0;
    slot.stripTop = 0;
    slot.width = 0;
    slot.valid = 0;
  }
  useCounter = 1;
}

int DisplayCache::updateUsable() {
  int cellHeight = owner->cellHeight;
  int n = cellHeight > 0 ? owner->cacheHeight / cellHeight : 0;
  if (n < 5) {
    usable = 0;
    return 9;
  }
  // A bitmap 1000 high with 16-pixel cells holds 62 strips, of which 60 are used. Only 200 or more
  // is cut to 190; 195 stays.
  n -= 2;
  if (n >= kCacheSlots) {
    logMessage("[note] drawcache.full: %d/%d", n, kCacheSlots);
    n = kCacheUsableMax;
  }
  if (n != usable) {
    usable = n;
    clear();
  }
  return 0;
}

void DisplayCache::prepareStrip(CacheSlot *slot, int index) {
  touch(slot);
  slot->stripTop = index * owner->cellHeight;
  slot->width = 0;
}

CacheSlot *DisplayCache::slotFor(int line, int cells, const char *text, const char *attrs, int *outIndex) {
  updateUsable();
  *outIndex = -1;
  // Ages are differences of the counter: it starts over before it could overflow.
  if (useCounter == INT_MAX) clear();
  int oldest = -1, oldestAge = -1, firstInvalid = -1, found = -1;
  for (int i = 0; i < usable; i++) {
    const CacheSlot &slot = slots[i];
    if (!slot.valid) {
      if (firstInvalid < 0) firstInvalid = i;
      continue;
    }
    if (slot.line == line) {
      found = i;
      break;
    }
    // The strict comparison lets the lowest index win among equal ages.
    if (useCounter - slot.lastUse > oldestAge) {
      oldestAge = useCounter - slot.lastUse;
      oldest = i;
    }
  }
  if (found >= 0) {
    CacheSlot *slot = &slots[found];
    *outIndex = found;
    // A strip drawn for 80 cells serves a request for 60, but one for 100 has it drawn again.
    if (strncmp(slot->text, text, kCacheKeptText) || strncmp(slot->attrs, attrs, kCacheKeptText) ||
        slot->cells < cells) {
      slot->valid = 0;
      prepareStrip(slot, found);
    } else {
      touch(slot);
    }
    return slot;
  }
  int taken = firstInvalid >= 0 ? firstInvalid : oldest;
  // This happens only when usable is 0.
  if (taken < 0) return nullptr;
  CacheSlot *slot = &slots[taken];
  slot->line = line;
  slot->valid = 0;
  prepareStrip(slot, taken);
  *outIndex = taken;
  return slot;
}

void DisplayCache::fill(CacheSlot *slot, int width, int cells, const char *text, const char *attrs) {
  strcopy(slot->text, text, kCacheKeptText + 1);
  strcopy(slot->attrs, attrs, kCacheKeptText + 1);
  slot->width = width;
  slot->cells = cells;
  slot->valid = 1;
}
