#include "core/content_cache.h"

#include "core/coi.h"

ContentCache gContentCache;

Coi *ContentCache::get(const char *) { return nullptr; }

int ContentCache::adjustTotal(Coi *item, int64_t oldSize, int64_t newSize) {
  if (!item || !item->isCached()) return 9;
  total += newSize - oldSize;
  if (total > peak) peak = total;
  return 0;
}
