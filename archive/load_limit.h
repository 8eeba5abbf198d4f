#pragma once
// The largest archive entry that any archive reader loads into memory.
#include <cstdint>

extern int64_t gMaxLoadSize;
void setMaxLoadSize(uint32_t low, uint32_t high);
