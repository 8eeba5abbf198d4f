#include "archive/engine_time.h"

#include <ctime>

#include "archive/engine_port.h"
#include "archive/extra_field.h"
#include "archive/zip_engine.h"

int32_t dosToUnixTime(uint32_t dosDateTime) {
  __time64_t now = _time64(nullptr);
  struct tm calendar = {};
  struct tm *local = _localtime64(&now);
  if (local)
    calendar = *local;
  calendar.tm_isdst = -1;
  calendar.tm_year = (int)((dosDateTime >> 25) & 0x7F) + 80;
  calendar.tm_mon = (int)((dosDateTime >> 21) & 0x0F) - 1;
  calendar.tm_mday = (int)((dosDateTime >> 16) & 0x1F);
  calendar.tm_hour = (int)((dosDateTime >> 11) & 0x1F);
  calendar.tm_min = (int)((dosDateTime >> 5) & 0x3F);
  calendar.tm_sec = (int)(dosDateTime & 0x1F) * 2;
  int64_t seconds = _mktime64(&calendar);
  if ((dosDateTime >= 0x74320000u && seconds < 0x70000000) || seconds < 0 ||
      seconds > 0x7FFFFFFF)
    return 0x7FFFFFFF;
  return (int32_t)seconds;
}

int checkForNewer(UnzipState *state, const char *path) {
  FileStatus status;
  if (statWin32(state, path, &status) != 0)
    return -1;
  int32_t times[3];
  if (state->extraField &&
      (zipScanExtraTime(state->extraField, state->extraLength, 0,
                        state->localHeader.dateTime, times, nullptr) &
       kExtraModTime))
    return status.modTime >= times[0];
  int64_t fileTime = status.modTime;
  if ((fileTime & 1) && fileTime < 0x7FFFFFFF)
    fileTime++;
  return fileTime >= dosToUnixTime(state->localHeader.dateTime);
}
