#pragma once
// DOS date and time words of zip entries, and the age check of existing output files.
#include <cstdint>

struct UnzipState;

int32_t dosToUnixTime(uint32_t dosDateTime);
int checkForNewer(UnzipState *state, const char *path);
