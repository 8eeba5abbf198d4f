/*
 * Checks how file status is read from disk, compared and written back. Tests that need a file
 * build it with makeFile, which fixes size and times, so results can be compared with kOldTime;
 * statOf then runs getFileStat in one of its two modes. The comparison tests need no files, as
 * statAt fills a FileStat by hand. Error paths are checked by their return code and often, through
 * MessageCapture, by the one message they give. gIgnore3600 is global and steers the time
 * comparison, so the table test resets it at its end.
 */
#include "core/file_status.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/utime.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "core/chunked_io.h"
#include "core/general_options.h"
#include "core/numbers.h"
#include "core/options.h"
#include "message_capture.h"
#include "tests/test_paths.h"

namespace {


// tm_year counts from 1900 and tm_mon from 0, so utc(2015, 6, 1, 12) fills in 115 and 5.
// _mkgmtime64 reads the fields as UTC, which keeps the results free of the local time zone.
int64_t utc(int year, int month, int day, int hour = 0) {
  struct tm t = {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  return _mkgmtime64(&t);
}

const int64_t kOldTime = utc(2015, 6, 1, 12);

// A file of the given size with modification and access time kOldTime.
std::string makeFile(const char *name, int size) {
  std::string path = testTempPath(name);
  // A read-only file left by an earlier run would make fopen with "wb" fail.
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  FILE *file = fopen(path.c_str(), "wb");
  EXPECT_TRUE(file != nullptr) << path;
  if (!file) return path;
  for (int i = 0; i < size; i++) fputc('a' + i % 26, file);
  fclose(file);
  // Set after fclose, as writing the file would put the current time back.
  struct __utimbuf64 times = {kOldTime, kOldTime};
  EXPECT_EQ(0, _utime64(path.c_str(), &times));
  return path;
}

struct StatResult {
  int rc, folder, readable, writable;
  int64_t mtime, size;
  FileTimes times;
};

StatResult statOf(const std::string &path, int flags) {
  // Zeroed first, so a field that getFileStat does not fill reads as 0 in the checks.
  StatResult r = {};
  r.rc = getFileStat(path.c_str(), &r.folder, &r.readable, &r.writable, &r.mtime, &r.size, &r.times,
                     nullptr, 0, flags);
  return r;
}

TEST(GetFileStat, FileFolderAndMissingPathInBothModes) {
  std::string file = makeFile("status_plain.txt", 1234);
  std::string folder = testTempPath("status_folder");
  CreateDirectoryA(folder.c_str(), nullptr);
  for (int flags : {0, (int)kStatByAttributes}) {
    StatResult r = statOf(file, flags);
    EXPECT_EQ(0, r.rc) << flags;
    EXPECT_EQ(0, r.folder) << flags;
    EXPECT_EQ(1, r.readable) << flags;
    EXPECT_EQ(1, r.writable) << flags;
    EXPECT_EQ(1234, r.size) << flags;
    EXPECT_EQ(kOldTime, r.mtime) << flags;
    EXPECT_EQ(kOldTime, r.times.atime) << flags;
    // makeFile can set only modification and access time, so the creation time is known just to be
    // positive.
    EXPECT_GT(r.times.ctime, 0) << flags;

    r = statOf(folder, flags);
    EXPECT_EQ(0, r.rc) << flags;
    EXPECT_EQ(1, r.folder) << flags;

    EXPECT_EQ(-1, statOf(testTempPath("status_missing.txt"), flags).rc) << flags;
  }
  EXPECT_EQ(1234, getFileSize(file.c_str()));
  EXPECT_EQ(kOldTime, getFileTime(file.c_str()));
  // For a path that does not exist the size helper answers -1 but the time helper 0.
  EXPECT_EQ(-1, getFileSize(testTempPath("status_missing.txt").c_str()));
  EXPECT_EQ(0, getFileTime(testTempPath("status_missing.txt").c_str()));
}

TEST(GetFileStat, ReadOnlyFileIsNotWritable) {
  std::string file = makeFile("status_readonly.txt", 10);
  ASSERT_TRUE(SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(0, statOf(file, 0).writable);
  EXPECT_EQ(0, statOf(file, kStatByAttributes).writable);
  SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(GetFileStat, CopiesTheStatusRecordIntoABigEnoughBuffer) {
  std::string file = makeFile("status_copy.txt", 77);
  int folder, readable, writable;
  int64_t mtime, size;
  unsigned char buffer[64];
  memset(buffer, 0xAA, sizeof buffer);
  ASSERT_EQ(0, getFileStat(file.c_str(), &folder, &readable, &writable, &mtime, &size, nullptr,
                           buffer, sizeof buffer, 0));
  struct _stat64 copied;
  memcpy(&copied, buffer, sizeof copied);
  EXPECT_EQ(77, copied.st_size);
  EXPECT_EQ(kOldTime, copied.st_mtime);
  // The buffer was filled with 0xAA, so a 0 in its last byte shows that the space behind the
  // record is cleared as well.
  EXPECT_EQ(0, buffer[63]);

  MessageCapture capture;
  memset(buffer, 0xAA, sizeof buffer);
  // With a stated length of 40 the call fails, yet byte 39 is cleared while byte 40 keeps 0xAA, so
  // the write stops at the stated length.
  EXPECT_EQ(9, getFileStat(file.c_str(), &folder, &readable, &writable, &mtime, &size, nullptr,
                           buffer, 40, 0));
  EXPECT_EQ("internal #1090: statbuf too small", capture.only());
  EXPECT_EQ(0, buffer[39]);
  EXPECT_EQ(0xAA, buffer[40]);
}

TEST(GetFileStat, UncPathNamingOnlyAServerIsUnreadable) {
  EXPECT_EQ(-1, statOf("\\\\server", 0).rc);
  EXPECT_EQ(-1, statOf("//server/", kStatByAttributes).rc);
  int64_t total, freeBytes;
  char fileSystem[50], text[50];
  uint32_t serial;
  EXPECT_EQ(-1, getVolumeInfoForPath("\\\\server\\share\\x", &total, &freeBytes, fileSystem,
                                     sizeof fileSystem, text, sizeof text, &serial));
}

TEST(ReadFileStat, FillsStatusWindowsTimesAndVolume) {
  std::string file = makeFile("status_read.txt", 300);
  FileStat stat;
  ASSERT_EQ(0, readFileStat(stat, file.c_str(), true, false)) << file;
  EXPECT_EQ(300, stat.size);
  EXPECT_EQ(kOldTime, stat.mtime);
  EXPECT_EQ(2, stat.winTimesKind);
  EXPECT_EQ(kOldTime, fileTimeToTime64(stat.winMtime));
  EXPECT_NE(0u, stat.attributes);
  // Needs the test folder to lie on drive Z:.
  EXPECT_STREQ("Z:\\", stat.volumeRoot);
  EXPECT_NE('\0', stat.fileSystem[0]);
  EXPECT_EQ(' ', stat.volumeText[8]);
  EXPECT_STREQ("aw-- ", stat.attributeLetters());

  EXPECT_EQ(10, readFileStat(stat, testTempPath("status_missing.txt").c_str(), false, false));
  // The same record was filled above; a failed read must not leave the old time in it.
  EXPECT_EQ(0, stat.mtime);
}

// Builds a record without touching the disk. With windowsTimes the comparison takes the Windows
// times and its texts say "wft"; without them it falls back on mtime and says "uft".
FileStat statAt(int64_t seconds, bool windowsTimes, int64_t size = 100, uint32_t attributes = 0x20) {
  FileStat stat;
  stat.mtime = seconds;
  stat.size = size;
  stat.readable = 1;
  stat.writable = 1;
  stat.attributes = attributes;
  if (windowsTimes) {
    timeToFileTime(seconds, &stat.winMtime);
    stat.winTimesKind = 2;
  }
  return stat;
}

struct CompareCase {
  int64_t mine, other;  // modification times
  bool windows, ignore3600, newer;
  int expected;
  const char *diffText;
  int olderKind;
};

TEST(CompareFileTimes, TimeRules) {
  const int64_t old = utc(2000, 1, 1), recent = currentTime64() - 86400;
  // The difference is mine minus other. Two seconds either way count as equal, so old + 2 passes
  // and old + 3 does not. With gIgnore3600 a difference of about an hour passes too: 3601 does,
  // 3604 does not, and for a file changed a day ago even 3600 is reported. Newer mode reports only
  // a later mine; an earlier one gives kStatSame and leaves a hint in olderKind, 1 for 100 seconds
  // and 2 for an hour.
  const CompareCase cases[] = {
      {old, old, true, false, false, kStatSame, "", 0},
      {old + 2, old, true, false, false, kStatSame, "", 0},
      {old - 2, old, false, false, false, kStatSame, "", 0},
      {old + 3, old, true, false, false, kStatTimeWft, "time, wft by 3 sec", 0},
      {old - 3600, old, true, false, false, kStatTimeWft, "time, wft by -3600 sec", 1},
      {old + 3600, old, true, false, false, kStatTimeWft, "time, wft by 3600 sec", 0},
      // One hour off counts as equal only with -ignore3600 and for stale files.
      {old + 3600, old, true, true, false, kStatSame, "", 0},
      {old + 3601, old, false, true, false, kStatSame, "", 0},
      {old + 3604, old, true, true, false, kStatTimeWft, "time, wft by 3604 sec", 0},
      {recent + 3600, recent, true, true, false, kStatTimeWft, "time, wft by 3600 sec", 0},
      {old + 100, old, false, false, false, kStatTimeUft, "time, uft by 100 sec", 0},
      // Newer mode.
      {old + 10, old, true, false, true, kStatNewerWft, "newer, wft by 10 sec", 0},
      {old + 10, old, false, false, true, kStatNewerUft, "newer, uft by 10 sec", 0},
      {old - 3600, old, true, false, true, kStatSame, "", 2},
      {old - 100, old, false, false, true, kStatSame, "", 1},
      {old + 1, old, true, false, true, kStatSame, "", 0},
  };
  for (const CompareCase &c : cases) {
    gIgnore3600 = c.ignore3600;
    FileStat mine = statAt(c.mine, c.windows), other = statAt(c.other, c.windows);
    int olderKind = 0;
    std::string label = std::to_string(c.mine - c.other) + (c.windows ? " wft" : " uft") +
                        (c.ignore3600 ? " ignore" : "") + (c.newer ? " newer" : "");
    EXPECT_EQ(c.expected, compareFileTimes(mine, other, c.newer, &olderKind)) << label;
    EXPECT_STREQ(c.diffText, mine.diffText) << label;
    EXPECT_EQ(c.olderKind, olderKind) << label;
  }
  gIgnore3600 = 0;
}

TEST(CompareFileTimes, SizeFlagsAndAttributesInPlainMode) {
  const int64_t time = utc(2010, 5, 5);
  FileStat base = statAt(time, true);
  FileStat other = statAt(time, true, 101);
  EXPECT_EQ(kStatSize, compareFileTimes(base, other, false, nullptr));
  EXPECT_STREQ("size", base.resultName(kStatSize));
  other = statAt(time, true);
  other.readable = 0;
  EXPECT_EQ(kStatReadable, compareFileTimes(base, other, false, nullptr));
  other = statAt(time, true);
  other.writable = 0;
  EXPECT_EQ(kStatWritable, compareFileTimes(base, other, false, nullptr));
  other = statAt(time, true, 100, 0x20 | FILE_ATTRIBUTE_HIDDEN);
  // The hidden bit 0x02 lies in the low five bits and is seen. 0x80 against 0x20 below differs
  // only in 0xA0, and 0xA0 & 0x1F is 0.
  EXPECT_EQ(kStatAttributes, compareFileTimes(base, other, false, nullptr));
  // Only the low five attribute bits count.
  other = statAt(time, true, 100, 0x80);
  EXPECT_EQ(kStatSame, compareFileTimes(base, other, false, nullptr));
  EXPECT_STREQ("none", base.resultName(kStatSame));
  // A size difference outranks a time difference; the name keeps the time reason.
  other = statAt(time + 60, true, 5);
  EXPECT_EQ(kStatSize, compareFileTimes(base, other, false, nullptr));
  EXPECT_STREQ("time, wft by -60 sec", base.resultName(kStatSize));
  // Newer mode looks at the time only.
  EXPECT_EQ(kStatSame, compareFileTimes(base, statAt(time, true, 5), true, nullptr));
}

TEST(FileStatRecord, RawImageAndNames) {
  FileStat source = statAt(12345, true, 678, 0x21);
  int size = 0;
  const void *image = source.rawImage(&size);
  EXPECT_GT(size, 0);
  FileStat target;
  EXPECT_EQ(0, target.setRawImage(image, size));
  EXPECT_EQ(12345, target.mtime);
  EXPECT_EQ(678, target.size);
  EXPECT_EQ(0x21u, target.attributes);
  EXPECT_EQ(2, target.winTimesKind);
  MessageCapture capture;
  EXPECT_EQ(9, target.setRawImage(image, size - 1));
  EXPECT_EQ("internal 612112005", capture.only());
  // The index is the comparison result code. Codes 2, 6 and 11 have no name, and since this record
  // has no diffText from a comparison, the time codes show no count of seconds.
  const char *names[] = {"none", "size", "unknown", "isreadable", "iswriteable", "attributes",
                         "unknown", "time, wft", "newer, wft", "newer, uft", "time, uft", "unknown"};
  FileStat empty;
  for (int i = 0; i < 12; i++) EXPECT_STREQ(names[i], empty.resultName(i)) << i;
  // The band is 3600 plus or minus 2, both ends included.
  EXPECT_TRUE(isAboutOneHour(3598));
  EXPECT_TRUE(isAboutOneHour(3602));
  EXPECT_FALSE(isAboutOneHour(3597));
  EXPECT_FALSE(isAboutOneHour(3603));
}

TEST(ApplyFileStat, CopiesTimesAndAttributes) {
  std::string source = makeFile("status_source.txt", 5);
  std::string target = testTempPath("status_target.txt");
  SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  FILE *file = fopen(target.c_str(), "wb");
  ASSERT_TRUE(file != nullptr);
  fclose(file);
  // Read-only makes the copied attribute visible on the target, and the target was written just
  // now, so kOldTime on it can only come from the source.
  ASSERT_TRUE(SetFileAttributesA(source.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(0, copyFileAttributes(source.c_str(), target.c_str()));
  EXPECT_EQ(kOldTime, getFileTime(target.c_str()));
  EXPECT_EQ(0, statOf(target, 0).writable);
  SetFileAttributesA(source.c_str(), FILE_ATTRIBUTE_NORMAL);
  SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);

  // Without Windows times the second times are converted.
  FileStat stat;
  stat.mtime = utc(2012, 2, 2, 2);
  stat.attributes = FILE_ATTRIBUTE_ARCHIVE;
  EXPECT_EQ(0, stat.applyTo(target.c_str()));
  EXPECT_EQ(utc(2012, 2, 2, 2), getFileTime(target.c_str()));
}

TEST(ApplyFileStat, Failures) {
  std::string target = makeFile("status_fail.txt", 1);
  std::string missing = testTempPath("status_missing.txt");
  FileStat stat;
  // Needs a non-zero value here, or the call could fail for the lack of attributes, as in the
  // second block, instead of for the file that does not exist.
  stat.attributes = FILE_ATTRIBUTE_ARCHIVE;
  {
    MessageCapture capture;
    EXPECT_EQ(9, stat.applyTo(missing.c_str()));
    EXPECT_EQ("cannot set attributes (rc=2): " + missing, capture.only());
  }
  {
    MessageCapture capture;
    stat.attributes = 0;
    EXPECT_EQ(9, stat.applyTo(target.c_str()));
    EXPECT_EQ("no attributes to set for " + target, capture.only());
  }
  EXPECT_EQ(9, copyFileAttributes(missing.c_str(), target.c_str()));
}

TEST(LocalTimeToFileTime, MatchesTheUtcConversionInUtc) {
  FILETIME converted, expected;
  // The two conversions agree only where local time is UTC on that date, so the test needs to run
  // in the UTC zone.
  int64_t time = utc(2019, 7, 4, 5);
  ASSERT_EQ(0, localTimeToFileTime(time, &converted, "x"));
  timeToFileTime(time, &expected);
  EXPECT_EQ(expected.dwLowDateTime, converted.dwLowDateTime);
  EXPECT_EQ(expected.dwHighDateTime, converted.dwHighDateTime);
  MessageCapture capture;
  // A negative time cannot be converted; the last argument serves as a label in the message.
  EXPECT_EQ(9, localTimeToFileTime(-5, &converted, "x"));
  EXPECT_EQ("cannot convert time for: x -5", capture.only());
}

}  // namespace
