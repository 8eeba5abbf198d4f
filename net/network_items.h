#pragma once
// The network half of the item and the pooled clients an item holds. The clients come with
// the network work; until then no client can be obtained, so every request that needs one
// fails with "unable to http to: %s" or "unable to ftp to: %s".
#include <cstdint>

struct CoiData;

// Bit 0 enables http:// and ftp:// items; every bit starts set.
extern uint32_t gNetFeatureMask;

int releaseFtp(CoiData *data);
int releasehttp(CoiData *data);
