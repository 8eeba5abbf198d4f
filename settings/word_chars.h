#pragma once
// Word-character tables for the view's clipboard word-group marking, indexed by the
// unsigned character code; filled once at start-up.
#include <cstdint>

extern uint8_t gNonWordCharTable[256 + 10];
extern uint8_t gWordCharTable[256 + 10];

void fillWordCharTables();
