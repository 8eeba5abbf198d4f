#pragma once
// The mouse over the bookmark column: its two widths.
#include <cstdint>

#include "view/interaction_state.h"

