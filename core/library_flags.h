#pragma once
// Library flags and values of the general options that the item reads.
#include <cstdint>

extern int64_t gMemLimit;  // bytes; bounds the content cache and whole loads
extern uint8_t gSelfTest;  // "-stest": folder tests answer from the name alone
extern uint8_t gCoiTrace;  // "-coi": item traces on the console
