/*
 * Keeps the load limit, 300,000,000 bytes until setMaxLoadSize replaces it.
 */
#include "archive/load_limit.h"

int64_t gMaxLoadSize = 300000000;

uint32_t setMaxLoadSize(uint32_t low, uint32_t high) {
  gMaxLoadSize = (int64_t)(((uint64_t)high << 32) | low);
  return low;
}
