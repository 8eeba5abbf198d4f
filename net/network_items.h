#pragma once
// The network half of the item (http:// and ftp:// names, their listings, streams and whole
// loads) and the giving back of the pooled client an item holds.
#include <cstdint>

struct CoiData;

// Bit 0 enables http:// and ftp:// items.
extern uint32_t gNetFeatureMask;

int releaseFtp(CoiData *data);
int releasehttp(CoiData *data);
