#pragma once
// DOS date and time words of zip entries, and the age check of existing output files.
#include <cstdint>

struct UnzipState;

// A DOS date and time, read as local time, in seconds since 1970; 0x7FFFFFFF for a time the
// runtime cannot convert.
int64_t dosTimeToTime(uint32_t dos);
// The same within 32 bits: later times also give 0x7FFFFFFF.
int32_t dosToUnixTime(uint32_t dosDateTime);
int checkForNewer(UnzipState *state, const char *path);
