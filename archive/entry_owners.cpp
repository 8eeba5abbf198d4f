/*
 * Builds a table of the names and local header offsets in the central directory and answers which
 * entry a local header belongs to. zipReadCentralOwners scans the directory through a callback,
 * then sorts two index arrays so that zipLocalOwner can search by name and by offset. The table
 * hangs on the UnzipState, is replaced by a new read and lives until zipFreeCentralOwners. With no
 * table, zipLocalOwner reports no other owner.
 */
#include "archive/entry_owners.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "archive/engine_input.h"
#include "archive/zip_engine.h"
#include "archive/zip_listing.h"

struct CentralOwners {
  uint32_t count;
  uint32_t capacity;
  uint32_t *offsets;   // by central index
  char **names;        // by central index
  uint32_t *byName;    // central indexes in name order
  uint32_t *byOffset;  // central indexes in offset order, equal offsets by index
};

// The count rises only after the name copy succeeded, so the free loop meets valid names only.
static bool addOwner(CentralOwners *owners, uint32_t offset, const char *name) {
  if (owners->count == owners->capacity) {
    uint32_t capacity = owners->capacity ? owners->capacity * 2 : 64;
    // Each grown array is stored at once because realloc has already released the old one; the
    // capacity changes only when both have grown.
    uint32_t *offsets = (uint32_t *)realloc(owners->offsets, capacity * sizeof *offsets);
    if (offsets)
      owners->offsets = offsets;
    char **names = (char **)realloc(owners->names, capacity * sizeof *names);
    if (names)
      owners->names = names;
    if (!offsets || !names)
      return false;
    owners->capacity = capacity;
  }
  char *copy = strdup(name);
  if (!copy)
    return false;
  owners->offsets[owners->count] = offset;
  owners->names[owners->count++] = copy;
  return true;
}

static bool sortOwners(CentralOwners *owners) {
  uint32_t count = owners->count;
  // The extra element keeps the request above zero for an empty directory, where malloc may return
  // null and look like a failure.
  owners->byName = (uint32_t *)malloc((count + 1) * sizeof(uint32_t));
  owners->byOffset = (uint32_t *)malloc((count + 1) * sizeof(uint32_t));
  if (!owners->byName || !owners->byOffset)
    return false;
  for (uint32_t i = 0; i < count; i++)
    owners->byName[i] = owners->byOffset[i] = i;
  char **names = owners->names;
  uint32_t *offsets = owners->offsets;
  std::sort(owners->byName, owners->byName + count,
            [names](uint32_t a, uint32_t b) { return strcmp(names[a], names[b]) < 0; });
  std::sort(owners->byOffset, owners->byOffset + count, [offsets](uint32_t a, uint32_t b) {
    return offsets[a] != offsets[b] ? offsets[a] < offsets[b] : a < b;
  });
  return true;
}

struct OwnersScan {
  CentralOwners *owners;
  bool complete;
};

static int addScannedEntry(UnzipState *state, void *user) {
  OwnersScan *scan = (OwnersScan *)user;
  // After one failed add nothing more is added, since a gap would shift the central indexes of
  // later entries. The comment is still skipped so that the scan can go on.
  scan->complete = scan->complete && addOwner(scan->owners, state->centralHeader.localOffset, state->filename);
  return zipReadString(state, state->centralHeader.commentLength, kStringSkip);
}

void zipReadCentralOwners(UnzipState *state) {
  zipFreeCentralOwners(state);
  CentralOwners *owners = (CentralOwners *)calloc(1, sizeof(CentralOwners));
  if (!owners)
    return;
  OwnersScan scan = {owners, true};
  // The scan must visit all entries even when the user chose a few, so the selection is overridden
  // and put back afterwards.
  int32_t savedAll = state->processAll;
  state->processAll = 1;
  state->quietNames = 1;
  zipScanCentral(state, addScannedEntry, &scan);
  state->processAll = savedAll;
  state->quietNames = 0;
  // The table is attached before sorting so that zipFreeCentralOwners can release a partly built
  // one; calloc left its unset arrays null.
  state->owners = owners;
  // Without the whole table (memory ran short) no entry can be judged: none is refused.
  if (!scan.complete || !sortOwners(owners))
    zipFreeCentralOwners(state);
}

void zipFreeCentralOwners(UnzipState *state) {
  CentralOwners *owners = state->owners;
  if (!owners)
    return;
  for (uint32_t i = 0; i < owners->count; i++)
    free(owners->names[i]);
  free(owners->names);
  free(owners->offsets);
  free(owners->byName);
  free(owners->byOffset);
  free(owners);
  state->owners = nullptr;
}

const char *zipLocalOwner(const UnzipState *state, uint32_t centralIndex, const char *localName) {
  const CentralOwners *owners = state->owners;
  if (!owners || centralIndex >= owners->count)
    return nullptr;
  char *const *names = owners->names;
  // A local name that differs from the entry's own is looked up among all names first; if another
  // entry bears it, that entry is the owner whatever its offset.
  if (strcmp(localName, names[centralIndex]) != 0) {
    const uint32_t *begin = owners->byName, *end = begin + owners->count;
    const uint32_t *named = std::lower_bound(begin, end, localName,
                                             [names](uint32_t a, const char *b) { return strcmp(names[a], b) < 0; });
    if (named != end && strcmp(names[*named], localName) == 0)
      return names[*named];
  }
  // Of the entries that share the offset, the first that carries the local name owns it, else
  // the first of them.
  uint32_t offset = owners->offsets[centralIndex];
  const uint32_t *offsets = owners->offsets, *begin = owners->byOffset, *end = begin + owners->count;
  const uint32_t *first = std::lower_bound(begin, end, offset,
                                           [offsets](uint32_t a, uint32_t b) { return offsets[a] < b; });
  // The search cannot end past the array, because the entry's own offset is in it. If entries 0
  // and 1 share an offset and neither has the local name, 0 owns the header: index 0 gets null and
  // index 1 gets the name of 0.
  uint32_t owner = *first;
  for (const uint32_t *at = first; at != end && offsets[*at] == offset; at++)
    if (strcmp(names[*at], localName) == 0) {
      owner = *at;
      break;
    }
  return owner == centralIndex ? nullptr : names[owner];
}
