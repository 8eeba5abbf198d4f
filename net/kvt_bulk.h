#pragma once
// Whether the kvt client fetches in bulk mode (option "-bulk").
#include <cstdint>

extern uint8_t gKvtBulkMode;

void setKvtBulkMode(uint8_t on);
