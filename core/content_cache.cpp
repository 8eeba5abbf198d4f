// The memory side of the content cache: storing, eviction, dropping and clearing.
#include "core/content_cache.h"

#include <cstdio>
#include <new>

#include "core/coi.h"
#include "core/disk_cache.h"
#include "core/host_callbacks.h"
#include "core/init_order.h"
#include "core/general_options.h"
#include "core/numbers.h"
#include "core/options.h"
#include "core/printers.h"
#include "core/status_line.h"
#include "core/strings.h"

PXK_LIB_GLOBAL ContentCache gContentCache;

// Eviction looks at no more entries than this for one that only the cache references.
static const int kEvictionScan = 1001;

ContentCache::ContentCache() : total(0), peak(0), drops(0) { map.setCaseSensitive(1); }

ContentCache::~ContentCache() { clear(); }

static Coi *itemOf(ListNode *node) { return static_cast<Coi *>(node->payload); }

// Room is made before an older entry of the same name is dropped, so that entry still counts while
// makeRoom() decides what must go. The item is marked and referenced only once the map and the
// list both hold it, so a failure leaves it as it came.
int ContentCache::put(const char *name, Coi *item, const char *tag, bool noDiskSave) {
  if (!name) return printError("int. #208290634") + 9;
  if (!item) return printError("int. #208290635") + 9;
  if (item->isCached()) return printWarning("cache-put twice, ignoring: %s", name) + 1;
  makeRoom(item->memSize());
  if (!drop(name)) drops++;
  int rc = map.put(name, item);
  if (rc) return rc;
  ListNode *node = new (std::nothrow) ListNode();
  if (!node) {
    // Takes the name out again: makeRoom() and clear() work from the list and would not reach an
    // entry without a node.
    map.remove(name);
    return printError("out of memory: cache entry %s\n", name) + 9;
  }
  node->payload = item;
  list.append(node);
  item->incref("cput");
  item->cached = 1;
  item->cacheCharge = item->memSize();
  total += item->cacheCharge;
  if (total > peak) peak = total;
  if (!noDiskSave) offerToDisk(name, item, tag);
  return rc;
}

// Drops the oldest entries that only the cache holds until the new memory fits.
void ContentCache::makeRoom(int64_t needed) {
  // With a limit of 100 MB, 90 MB held and 20 MB needed, entries go until the total is 80 MB or
  // less. An item larger than the limit can empty the list and is stored all the same.
  while (list.first && total + needed > gMemLimit) {
    ListNode *chosen = nullptr;
    int examined = 0;
    // The first entry held by the cache alone is chosen. Entries with other holders are counted,
    // and the 1001st of them is taken although it is in use, which bounds the scan.
    for (ListNode *node = list.first; node && !chosen; node = node->next)
      if (itemOf(node)->refCount() <= 1 || ++examined == kEvictionScan) chosen = node;
    // Each entry has other holders and there are fewer than 1001 of them, so put() goes on and
    // exceeds the limit.
    if (!chosen) {
      printWarning("cache overflow (%d), try to increase -memlimit (current=%d).\n", map.size(),
                   static_cast<int>(gMemLimit / 1000000));
      return;
    }
    Coi *victim = itemOf(chosen);
    char name[4096] = "";
    // List nodes carry no name, so the key that drop() needs is found by the item's address.
    for (int i = 0; i < map.size(); i++) {
      const char *key = nullptr;
      if (map.at(i, &key) == victim) strcopy(name, key, sizeof name);
    }
    if (!gOptions.quiet) {
      char info[60];
      snprintf(info, sizeof info, "%u files %u mb", static_cast<unsigned>(map.size()),
               static_cast<unsigned>(total / 1000000));
      gStatusLine.set("free", name, info, 0);
    }
    if (drop(name)) {
      printError("int. #258282159 on cache drop");
      return;
    }
    drops++;
  }
}

void ContentCache::unlinkNode(Coi *item) {
  for (ListNode *node = list.first; node; node = node->next) {
    if (itemOf(node) != item) continue;
    list.unlink(node);
    delete node;
    return;
  }
  printError("int. 187282050");
}

// An item that others still hold leaves the cache all the same: its memory no longer
// counts and its last holder deletes it.
void ContentCache::releaseEntry(Coi *item) {
  // Exactly what was counted: the item's own records can grow after the put.
  total -= item->cacheCharge;
  // Cleared before the release, because that call may delete the item.
  item->cacheCharge = 0;
  item->cached = 0;
  Coi::release(item);
}

// The cache's own reference keeps the item alive while its key and node are removed, so
// releaseEntry() comes last.
int ContentCache::drop(const char *name) {
  Coi *item = static_cast<Coi *>(map.get(name));
  if (!item) return 1;
  if (item->refCount() > 1 && !gAbortFlag.load(std::memory_order_relaxed))
    printNote("cannot drop cache entry with %d refs: %s", item->refCount(), name);
  int rc = map.remove(name);
  unlinkNode(item);
  releaseEntry(item);
  return rc;
}

// Items are released by way of the list, so until map.clear() the map still holds pointers to
// items that may be gone.
void ContentCache::clear() {
  int64_t leftToHolders = 0;
  while (ListNode *node = list.first) {
    Coi *item = itemOf(node);
    list.unlink(node);
    delete node;
    if (item->refCount() > 1) {
      leftToHolders += item->memSize();
      if (!gAbortFlag.load(std::memory_order_relaxed))
        printNote("cannot drop cache entry with %d refs: %s (%p)\n", item->refCount(), item->name(),
                  static_cast<void *>(item));
    }
    releaseEntry(item);
  }
  map.clear();
  if (gHostMessageCallback) {
    if (leftToHolders)
      printNote("cache cleared (%s)\n", numToDec(leftToHolders));
    else
      printNote("cache cleared.\n");
  }
  total = 0;
}

// The total and the item's charge move together so that the later release subtracts the right
// amount: growth from 100 to 150 adds 50 to both. Nothing is evicted here, even above the limit.
int ContentCache::adjustTotal(Coi *item, int64_t oldSize, int64_t newSize) {
  if (!item || !item->isCached()) return 9;
  total += newSize - oldSize;
  item->cacheCharge += newSize - oldSize;
  if (total > peak) peak = total;
  return 0;
}

int64_t ContentCache::loadedBytes(bool recount) {
  if (!recount) return total;
  int64_t sum = 0;
  for (int i = 0; i < map.size(); i++) {
    Coi *item = static_cast<Coi *>(map.at(i));
    if (!item) {
      printError("int. #108281302");
      continue;
    }
    if (item->hasData()) sum += item->memSize();
  }
  return sum;
}

// A hit does not move the list node, so eviction follows the order of storing, not of last use.
Coi *ContentCache::get(const char *name) {
  if (Coi *item = static_cast<Coi *>(map.get(name))) {
    item->incref("cget");
    return item;
  }
  if (!isDownloadName(name) || !diskCacheEnabled()) return nullptr;
  return loadFromDisk(name);
}

// A download with its archive mark goes to the disk cache when the user allows it: the
// host is asked once, and its answer stays the switch.
void ContentCache::offerToDisk(const char *name, Coi *item, const char *tag) {
  if (!item->isNet() || !item->archiveMark() || item->archiveEntryKind() || !item->hasContent()) return;
  // The pointer is cleared before the call, so a put() made from inside the callback does not ask
  // again.
  if (HostYesNoCallback ask = gHostYesNoCallback) {
    gHostYesNoCallback = nullptr;
    setDiskCacheEnabled(ask() ? 1 : 0);
  }
  if (diskCacheEnabled()) {
    saveToDisk(name, item, tag);
    return;
  }
  static bool noted = false;
  if (noted) return;
  noted = true;
  printWarning("[nopre] enable the disk cache to save downloads.\n");
  printWarning("[nopre] ... see \"file loading filters and options\".\n");
}
