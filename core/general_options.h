#pragma once
// Library flags and values that the general options set.
#include <cstdint>

extern int32_t gTraceSel;       // bit 1: trace the folder and file mask decisions
extern uint8_t gIgnore3600;     // write times one hour apart count as equal for stale files
extern int32_t gKeepStaleDays;  // age in days above which a file counts as stale
