#pragma once
// Time texts of options and servers: keywords, relative ages, date layouts; time output;
// size values of options.
#include <cstdint>

// The clock behind "now", the keywords and the year of year-less listing dates. Null means
// the real calendar time; tests set a fixed one so that dates around the new year are
// reproducible.
typedef int64_t (*TimeSource)();
extern TimeSource gTimeSource;

// Flags of formatTime.
enum {
  kTimeCompact = 1,    // "%Y%m%d%H%M%S"
  kTimeSeparated = 2,  // with kTimeCompact: "%Y%m%d %H%M%S"
  kTimeTab = 4         // the separator between date and time is a tab
};

const char *formatTime(int64_t time, int flags);
bool parseTimeKeyword(const char *text, int64_t *out);
int parseDateTime(const char *text, int64_t *out);
int64_t parseSizeValue(const char *text, const char *name);
