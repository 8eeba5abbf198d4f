/*
 * Converts DOS date words to Unix seconds and judges whether a file on disk is at least as new as
 * the current entry. An exact modification time from the extra field wins over the two-second DOS
 * time.
 */
#include "archive/engine_time.h"

#include <ctime>

#include "archive/engine_port.h"
#include "archive/extra_field.h"
#include "archive/zip_engine.h"

int64_t dosTimeToTime(uint32_t dos) {
  struct tm parts = {};
  parts.tm_year = 80 + static_cast<int>(dos >> 25);
  parts.tm_mon = static_cast<int>((dos >> 21) & 0x0F) - 1;
  parts.tm_mday = static_cast<int>((dos >> 16) & 0x1F);
  parts.tm_hour = static_cast<int>((dos >> 11) & 0x1F);
  parts.tm_min = static_cast<int>((dos >> 5) & 0x3F);
  parts.tm_sec = static_cast<int>(dos & 0x1F) * 2;
  parts.tm_isdst = -1;
  int64_t result = _mktime64(&parts);
  // 0x74320000 is 18 January 2038, so a small result for such a word has wrapped; a failed
  // conversion gives -1.
  if ((dos >= 0x74320000u && result < 0x70000000) || result < 0) return 0x7FFFFFFF;
  return result;
}

int32_t dosToUnixTime(uint32_t dosDateTime) {
  int64_t seconds = dosTimeToTime(dosDateTime);
  return seconds > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(seconds);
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
  // DOS times are even, so an odd file time such as 1001 is raised to 1002 before comparing.
  if ((fileTime & 1) && fileTime < 0x7FFFFFFF)
    fileTime++;
  return fileTime >= dosToUnixTime(state->localHeader.dateTime);
}
