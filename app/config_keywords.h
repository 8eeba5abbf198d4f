#pragma once
// Values the configuration keywords set beyond the setting table.
#include <cstdint>

extern int32_t gFixedTabSize;  // "tabsize"; 0 chooses the tab size from the loaded texts
