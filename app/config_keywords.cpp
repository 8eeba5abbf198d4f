/*
 * Gives the keyword values their storage and their starting state.
 */
#include "app/config_keywords.h"

int32_t gFixedTabSize = 0;
