#pragma once
// The mouse over the bookmark column: its two widths.
#include <cstdint>

// The column's width in views at least two thirds of the frame wide, and in narrower ones.
extern int32_t gBookColumnWide, gBookColumnNarrow;

