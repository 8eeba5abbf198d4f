/*
 * Sets the starting values: a 300 MiB limit, both switches off.
 */
#include "core/library_flags.h"

int64_t gMemLimit = 314572800;
uint8_t gSelfTest = 0;
uint8_t gCoiTrace = 0;
