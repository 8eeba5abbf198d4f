/*
 * Tests the global option records and the functions that change or query them. gOptions is the
 * record in use and gOptionsDefault a second one, which most setters here write as well. checkStop
 * turns a result code into a stop decision and raises gHighestCode, so the tests set the options
 * first and then look at both the answer and the recorded code.
 */
#include "core/options.h"

#include <gtest/gtest.h>

#include "base_test_support.h"

using basetest::LibraryStateTest;

class OptionsTest : public LibraryStateTest {};

TEST_F(OptionsTest, ResetRestoresTheDefaults) {
  gOptions.stopCode = 9;
  gOptions.recurse = 0;
  gOptions.debug = 3;
  gOptions.lineEndText = "\r\n";
  gOptions.reset();
  EXPECT_EQ(kStop, gOptions.stopCode);
  EXPECT_EQ(1, gOptions.recurse);
  EXPECT_EQ(1, gOptions.wildcards);
  EXPECT_EQ(1, gOptions.dropDuplicates);
  EXPECT_EQ(80, gOptions.binaryTextWidth);
  EXPECT_EQ(0, gOptions.debug);
  EXPECT_STREQ("\n", gOptions.lineEndText);
}

TEST_F(OptionsTest, CheckStopAnswersAndRecords) {
  // A stopping code is recorded as kReported, even 25. One that does not stop is recorded only
  // with keepErrorCodes set: 8 below kStop then gives 7, and without the flag the value stays kOk.
  struct Case {
    int code, stopCode;
    uint8_t keep;
    bool stop;
    int recorded;
  } cases[] = {
      {kStop, kStop, 0, true, kReported},  {25, kStop, 0, true, kReported},
      {kSoftError, kStop, 0, false, kOk},  {kSoftError, kStop, 1, false, kSoftError},
      {8, kStop, 1, false, 7},             {kOk, kStop, 1, false, kOk},
      {kReported, kReported, 0, true, kReported}, {8, kReported, 0, false, kOk},
  };
  for (const Case &c : cases) {
    // The recorded code only rises, so a value from the case before would hide a lower one.
    gHighestCode = 0;
    gOptions.stopCode = c.stopCode;
    gOptions.keepErrorCodes = c.keep;
    uint8_t stopped = 0;
    EXPECT_EQ(c.stop, gOptions.checkStop(c.code, &stopped)) << c.code;
    EXPECT_EQ(c.recorded, gHighestCode.load()) << c.code;
    // The flag stays 0 even when the answer is to stop; it is stopAll that sets it, as a later
    // test shows.
    EXPECT_EQ(0, stopped);
  }
}

TEST_F(OptionsTest, CheckStopKeepsTheHighestCode) {
  gOptions.keepErrorCodes = 1;
  gOptions.checkStop(5);
  gOptions.checkStop(3);
  EXPECT_EQ(5, gHighestCode.load());
  gOptions.checkStop(19);
  EXPECT_EQ(9, gHighestCode.load());
}

TEST_F(OptionsTest, StopAllStopsEverything) {
  gOptions.stopAll = 1;
  uint8_t stopped = 0;
  EXPECT_TRUE(gOptions.checkStop(0, &stopped));
  EXPECT_EQ(1, stopped);
  EXPECT_TRUE(gOptions.checkStop(0));
  EXPECT_EQ(0, gHighestCode.load());
}

TEST_F(OptionsTest, SettersWriteBothRecords) {
  struct Case {
    void (*set)(uint8_t);
    uint8_t Options::*field;
  } cases[] = {
      {setArchiveSupport, &Options::archiveSupport}, {setWithSubdirs, &Options::recurse},
      {setIncludeHidden, &Options::includeHidden},   {setIncludeBinary, &Options::includeBinary},
      {setDetectUtf16, &Options::detectUtf16},
  };
  for (const Case &c : cases) {
    // Both values are needed: recurse is 1 after a reset, so writing 1 alone would prove nothing.
    for (uint8_t value : {1, 0}) {
      c.set(value);
      EXPECT_EQ(value, gOptions.*c.field);
      EXPECT_EQ(value, gOptionsDefault.*c.field);
    }
  }
}

TEST_F(OptionsTest, ArchiveModeWalksContentsOnlyInTheCurrentRecord) {
  setArchiveMode(1, 1);
  EXPECT_EQ(1, gOptions.archivesAsDirs);
  EXPECT_EQ(1, gOptionsDefault.archivesAsDirs);
  EXPECT_EQ(1, gOptions.walkArchiveContents);
  EXPECT_EQ(0, gOptionsDefault.walkArchiveContents);
  EXPECT_TRUE(archivesAsDirs());
}

TEST_F(OptionsTest, WrapWidthSetsBinaryWidthInBothRecords) {
  struct Case {
    int width, binaryWidth;
  } cases[] = {{0, 80}, {79, 80}, {80, 62}, {100, 80}, {200, 170}};
  for (const Case &c : cases) {
    setWrapWidth(c.width, 1);
    for (const Options *record : {&gOptions, &gOptionsDefault}) {
      EXPECT_EQ(c.width, record->wrapWidth);
      EXPECT_EQ(c.binaryWidth, record->binaryTextWidth) << c.width;
      EXPECT_EQ(1, record->rewrap);
    }
  }
  setWrapWidth(120, 0);
  // Starts at 9 so that the 0 found afterwards must have been written by the call.
  uint8_t rewrap = 9;
  EXPECT_EQ(120, getWrapWidths(&rewrap));
  EXPECT_EQ(0, rewrap);
}

TEST_F(OptionsTest, VerboseOutputNeedsNeitherQuietNorNoInfo) {
  EXPECT_TRUE(isVerboseOutputAllowed());
  gOptions.quiet = 1;
  EXPECT_FALSE(isVerboseOutputAllowed());
  // Cleared again so that noInfo is seen to be enough by itself.
  gOptions.quiet = 0;
  gOptions.noInfo = 1;
  EXPECT_FALSE(isVerboseOutputAllowed());
}
