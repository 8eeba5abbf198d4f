#pragma once
// Which central directory entry a local header belongs to. The names and local header offsets
// of the whole central directory are read before extraction, so that an entry is never
// extracted from another entry's local header, whatever order its records stand in and
// whether one entry or all are extracted.
#include <cstdint>

struct UnzipState;

// Reads the central directory from the input's position into the state's table (what could be
// read of a damaged directory stays usable); the caller positions the input again afterwards.
void zipReadCentralOwners(UnzipState *state);
void zipFreeCentralOwners(UnzipState *state);
// Null when the local header named `localName` is the entry's own; else the name of the entry
// it belongs to: the entry of that local name, or the entry that shares its offset and comes
// first or carries the local name.
const char *zipLocalOwner(const UnzipState *state, uint32_t centralIndex, const char *localName);
