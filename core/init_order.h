#pragma once
// Global objects are built in a fixed order across files: first the browser's own,
// then the library's, and destroyed in reverse. Lower priorities are constructed first.
#define TARN_APP_GLOBAL __attribute__((init_priority(1000)))
#define PXK_LIB_GLOBAL __attribute__((init_priority(2000)))
