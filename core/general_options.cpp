#include "core/general_options.h"

int32_t gTraceSel = 0;
uint8_t gIgnore3600 = 0;
int32_t gKeepStaleDays = 30;
