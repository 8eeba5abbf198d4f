/*
 * Turns date, time and size texts into numbers, and times back into text. parseDateTime() picks a
 * layout mainly by the text's length, checks the field ranges, converts the fields and then
 * settles a missing year. parseTimeKeyword() handles words such as "today" and spans back from
 * now; both take the present from nowTime(), which gTimeSource can replace. formatTime() returns a
 * shared buffer, so its result must be used or copied before the next call.
 */
#include "core/date_parse.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/numbers.h"
#include "core/options.h"
#include "core/printers.h"

TimeSource gTimeSource = nullptr;

namespace {

const int64_t kSecondsPerDay = 86400;

char gTimeText[190];

struct DateFields {
  unsigned year, month, day, hour, minute, second;
};

int64_t nowTime() { return gTimeSource ? gTimeSource() : currentTime64(); }

// 1..12 for the month name the text begins with, 0 for none.
unsigned monthNumber(const char *text) {
  static const char *const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (int i = 0; i < 12; i++)
    if (!strncmp(text, kMonths[i], 3)) return i + 1;
  return 0;
}

int currentYear() {
  __time64_t now = nowTime();
  struct tm *local = _localtime64(&now);
  return local ? local->tm_year + 1900 : 1970;
}

// Listing dates after a month name: "day hh:mm" in the current year, or "day year" (the
// blank in the format also takes the two blanks of a 12-character date).
bool readMonthDayForm(const char *text, DateFields *f, bool *yearless) {
  unsigned day, hour, minute;
  // "Dec 25 14:30" fills all three values. In "Dec 25  2019" the second %2u takes 20 and the colon
  // then fails to match, so the format further down reads day and year. The locals keep the failed
  // attempt out of *f.
  if (sscanf(text + 4, "%2u %2u:%2u", &day, &hour, &minute) == 3) {
    f->day = day;
    f->hour = hour;
    f->minute = minute;
    f->year = currentYear();
    *yearless = true;
    return true;
  }
  return sscanf(text + 4, "%2u %4u", &f->day, &f->year) == 2;
}

int64_t convertFields(const DateFields &f, bool utc) {
  struct tm t = {};
  t.tm_year = f.year - 1900;
  t.tm_mon = f.month - 1;
  t.tm_mday = f.day;
  t.tm_hour = f.hour;
  t.tm_min = f.minute;
  t.tm_sec = f.second;
  // -1 lets the runtime work out whether daylight saving applies on that date.
  t.tm_isdst = -1;
  return utc ? _mkgmtime64(&t) : _mktime64(&t);
}

// The day limit is 31 for every month, so 2023-02-31 passes and the conversion carries it over to
// 3 March.
int checkRanges(const DateFields &f, const char *text, int length) {
  if (f.year < 1970) return printError("unexpected year: %u\n", f.year) + 9;
  if (f.month < 1 || f.month > 12)
    return printError("unexpected month: %u in \"%s\" %d\n", f.month, text, length) + 9;
  if (f.day < 1 || f.day > 31) return printError("unexpected day: %u\n", f.day) + 9;
  if (f.hour > 23) return printError("unexpected hour: %u\n", f.hour) + 9;
  if (f.minute > 59) return printError("unexpected minute: %u\n", f.minute) + 9;
  if (f.second > 59) return printError("unexpected second: %u\n", f.second) + 9;
  return 0;
}

// Reads the layout chosen by the text's length; 0 or 9 after the format error.
int readLayout(const char *text, int length, DateFields *f, bool *utc, bool *yearless) {
  switch (length) {
    case 24:
    case 26:
    case 30:
      // "05 Mar 2024 12:30:00 GMT" has 24 characters: the month starts at index 3, the year at 7,
      // and the zone follows index 20.
      f->month = monthNumber(text + 3);
      if (!f->month || sscanf(text, "%2u", &f->day) != 1 ||
          sscanf(text + 7, "%4u %2u:%2u:%2u", &f->year, &f->hour, &f->minute, &f->second) != 4)
        return printError("wrong date/time format.0: %s\n", text) + 9;
      // Server dates carry their zone: GMT means the value is not local time.
      *utc = strstr(text + 20, "GMT") || strstr(text + 20, "UTC");
      return 0;
    case 19:
      if (sscanf(text, "%4u-%2u-%2u %2u:%2u:%2u", &f->year, &f->month, &f->day, &f->hour,
                 &f->minute, &f->second) != 6)
        return printError("wrong date/time format.1: %s\n", text) + 9;
      return 0;
    case 14:
      if (sscanf(text, "%4u%2u%2u%2u%2u%2u", &f->year, &f->month, &f->day, &f->hour, &f->minute,
                 &f->second) != 6)
        return printError("wrong date/time format.2: %s\n", text) + 9;
      return 0;
    case 12:
      f->month = monthNumber(text);
      if (!f->month) return printError("wrong date/time format.3: %s\n", text) + 9;
      if (!readMonthDayForm(text, f, yearless))
        return printError("wrong date/time format.4: %s\n", text) + 9;
      return 0;
    case 10:
      // "2024-03-05" and "Mar 5 2024" both have 10 characters, so the month name decides between
      // them.
      if (!monthNumber(text)) {
        if (sscanf(text, "%4u-%2u-%2u", &f->year, &f->month, &f->day) != 3)
          return printError("wrong date format.7: %s\n", text) + 9;
        return 0;
      }
      [[fallthrough]];  // a listing date of a day below 10, joined with single blanks
    case 11:
      f->month = monthNumber(text);
      if (!f->month) return printError("wrong date/time format.5: %s\n", text) + 9;
      if (!readMonthDayForm(text, f, yearless))
        return printError("wrong date/time format.6: %s\n", text) + 9;
      return 0;
    case 8:
      // The time fields keep the zeros set by parseDateTime(), which means midnight.
      if (sscanf(text, "%4u%2u%2u", &f->year, &f->month, &f->day) != 3)
        return printError("wrong date format.8: %s\n", text) + 9;
      return 0;
  }
  return printError("wrong date and/or time format.9: \"%s\"\n", text) + 9;
}

// Upper-case suffixes are powers of 1024 and lower-case ones powers of 1000: 5M is 5242880, 5m is
// 5000000. 0 marks an unknown suffix.
int64_t sizeScale(char last) {
  if ((last >= '0' && last <= '9') || last == 'b') return 1;
  switch (last) {
    case 'K': return 1024;
    case 'M': return 1048576;
    case 'G': return 1073741824;
    case 'k': return 1000;
    case 'm': return 1000000;
    case 'g': return 1000000000;
  }
  return 0;
}

}  // namespace

const char *formatTime(int64_t time, int flags) {
  __time64_t value = time;
  struct tm *t = gOptions.utcTimes ? _gmtime64(&value) : _localtime64(&value);
  // Used when the runtime cannot convert the time: the offsets added while printing turn it into
  // "0000-00-00 00:00:00".
  struct tm zero = {};
  zero.tm_year = -1900;
  zero.tm_mon = -1;
  if (!t) t = &zero;
  const char *format = "%04d-%02d-%02d %02d:%02d:%02d";
  // Index of the blank between date and time, 10 or 8, which kTimeTab replaces with a tab. -1
  // means the digits run together and there is nothing to replace.
  int separator = 10;
  if (flags & kTimeCompact) {
    format = (flags & kTimeSeparated) ? "%04d%02d%02d %02d%02d%02d" : "%04d%02d%02d%02d%02d%02d";
    separator = (flags & kTimeSeparated) ? 8 : -1;
  }
  snprintf(gTimeText, sizeof gTimeText, format, t->tm_year + 1900, t->tm_mon + 1, t->tm_mday,
           t->tm_hour, t->tm_min, t->tm_sec);
  if ((flags & kTimeTab) && separator >= 0) gTimeText[separator] = '\t';
  return gTimeText;
}

// False means either that the text is no keyword or, after an error message, that its time could
// not be calculated; in the second case *out already holds the present time.
bool parseTimeKeyword(const char *text, int64_t *out) {
  int length = strlen(text);
  const char *unitChar = length >= 2 && length <= 4 ? strchr("dhms", text[length - 1]) : nullptr;
  bool today = !strcmp(text, "today"), tomonth = !strcmp(text, "tomonth");
  bool toyear = !strcmp(text, "toyear");
  if (!unitChar && !today && !tomonth && !toyear && strcmp(text, "now")) return false;
  int64_t now = nowTime();
  *out = now;
  int64_t value = -1;
  if (unitChar) {
    static const int64_t kUnits[4] = {kSecondsPerDay, 3600, 60, 1};
    value = now - strtoll(text, nullptr, 10) * kUnits[unitChar - "dhms"];
  } else {
    __time64_t nowValue = now;
    struct tm *local = _localtime64(&nowValue);
    if (local) {
      struct tm t = *local;
      // The new date may lie on the other side of a daylight saving change, so the present flag is
      // not reused. On 2024-08-15 "toyear" gives 2024-01-01 00:00:00 local time.
      t.tm_isdst = -1;
      if (today || tomonth || toyear) t.tm_hour = t.tm_min = t.tm_sec = 0;
      if (tomonth || toyear) t.tm_mday = 1;
      if (toyear) t.tm_mon = 0;
      value = _mktime64(&t);
    }
  }
  if (value <= 0) {
    printError("cannot calc time: %s\n", text);
    return false;
  }
  *out = value;
  return true;
}

int parseDateTime(const char *text, int64_t *out) {
  DateFields f = {};
  bool utc = false, yearless = false;
  int length = strlen(text);
  if (readLayout(text, length, &f, &utc, &yearless)) return 9;
  if (checkRanges(f, text, length)) return 9;
  int64_t value = convertFields(f, utc);
  // A listing shows the time instead of the year only for recent files; a date ahead of
  // now belongs to last year (December files listed in January).
  if (yearless && value > nowTime() + kSecondsPerDay) {
    // "Dec 30 10:00" read on 2 January 2025 first becomes December 2025, more than a day ahead,
    // and so ends up in 2024. A time up to one day ahead keeps the current year.
    f.year--;
    value = convertFields(f, utc);
  }
  // Zero is accepted only for the epoch day itself; a negative value covers a failed conversion as
  // well as a time before the epoch.
  bool epochDay = f.year == 1970 && f.month == 1 && f.day == 1;
  if (value < 0 || (value == 0 && !epochDay))
    return printError("invalid date/time: %s (%d %d %d)\n", text, (int)f.year - 1900,
                      (int)f.month - 1, (int)f.day) + 9;
  *out = value;
  return 0;
}

int64_t parseSizeValue(const char *text, const char *name) {
  int length = strlen(text);
  // Hexadecimal goes first because its last digit is no suffix: sizeScale() would refuse "0x1c".
  if (!strncmp(text, "0x", 2)) return parseNum64Any(text);
  int64_t scale = length ? sizeScale(text[length - 1]) : 0;
  // "500k" becomes 500 * 1000. An empty text has scale 0 and ends at -1, with a message only when
  // a name is given.
  if (scale) return parseNum64Any(text) * scale;
  if (name) {
    printError("unexpected %s value: %s", name, text);
    printNote("supply a value like 1000 500k 100m 5M [k=kbyte,m=mbyte]\n");
  }
  return -1;
}
