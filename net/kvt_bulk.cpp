/*
 * Keeps one process-wide mode byte, 0 at start, stored unchanged by its setter.
 */
#include "net/kvt_bulk.h"

uint8_t gKvtBulkMode = 0;

void setKvtBulkMode(uint8_t on) { gKvtBulkMode = on; }
