/*
 * Checks the conversion between Unix seconds and FILETIME, and the block reads and writes that
 * work in chunks of 10000000 bytes. One 25000000-byte file is built for the whole suite and
 * compared with gContent after each full transfer. The fixture installs a fake clock that the
 * status line calls while drawing progress, which lets a test raise gAbortFlag at an exact point
 * between two chunks. Progress goes to standard error, so the tests capture it there.
 */
#include "core/chunked_io.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base_test_support.h"
#include "core/md5.h"
#include "core/status_line.h"

using basetest::LibraryStateTest;
using basetest::OutputCapture;

TEST(FileTimes, ConversionsBothWays) {
  FILETIME fileTime;
  timeToFileTime(0, &fileTime);
  // FILETIME counts 100-nanosecond steps from 1601, so second 0 of 1970 is 11644473600 seconds
  // times 10000000.
  EXPECT_EQ(116444736000000000ULL, (static_cast<uint64_t>(fileTime.dwHighDateTime) << 32) | fileTime.dwLowDateTime);
  // Covers the epoch, a time before it, and one whose seconds do not fit in 32 bits.
  for (int64_t seconds : {0LL, 1700000000LL, -86400LL, 32503680000LL}) {
    timeToFileTime(seconds, &fileTime);
    EXPECT_EQ(seconds, fileTimeToTime64(fileTime));
    EXPECT_EQ(seconds, fileTimeToTime(fileTime.dwLowDateTime, fileTime.dwHighDateTime));
  }
}

namespace {

// Two and a half chunks, so that the last one is partial and progress passes 40, 80 and 100
// percent.
const int64_t kFileSize = 25000000;

// Counts clock calls down to the stop request. Starting at 0 means no stop, because the first
// decrement already gives -1.
int gTicksUntilAbort = 0;
int64_t gNow = 0;

// The status line asks the clock before it draws a chunk's progress: the place where a
// stop request can come in between two chunks.
int64_t abortingTick() {
  if (--gTicksUntilAbort == 0) gAbortFlag = true;
  // The clock moves by 1000 per call, so the status line sees time pass between draws.
  return gNow += 1000;
}

// The digest is copied as raw bytes with its length, since it may contain zeros and its owner ends
// with this function.
std::string digestOf(const char *bytes, int64_t length) {
  PXKMD5 digest;
  digest.update(bytes, length);
  return std::string(reinterpret_cast<const char *>(digest.digest()), PXKMD5::kDigestSize);
}

class ChunkedIoTest : public LibraryStateTest {
 protected:
  static void SetUpTestSuite() {
    gContent.resize(kFileSize);
    // i * 7 alone would repeat every 256 bytes; i / 251 shifts the pattern, so byte 256 is 1 where
    // byte 0 is 0. A chunk placed at a wrong offset therefore shows up in the comparison.
    for (int64_t i = 0; i < kFileSize; i++) gContent[i] = static_cast<char>(i * 7 + i / 251);
    FILE *file = fopen(path().c_str(), "wb");
    ASSERT_NE(nullptr, file);
    ASSERT_EQ(kFileSize, static_cast<int64_t>(fwrite(gContent.data(), 1, kFileSize, file)));
    fclose(file);
  }
  static void TearDownTestSuite() {
    remove(path().c_str());
    gContent.clear();
  }
  // The base class SetUp has to run first: it clears gTickSource and gStatusConsole, which are set
  // here.
  void SetUp() override {
    LibraryStateTest::SetUp();
    gTickSource = abortingTick;
    gNow = 0;
    gTicksUntilAbort = 0;
    gStatusLine.set("read", "big.bin", nullptr, 4 | 16);
    gStatusConsole = true;
  }
  void TearDown() override {
    // Whatever clearing the status line writes is caught in a file and thrown away. This comes
    // before the base class TearDown, which takes away the clock and the console flag.
    OutputCapture erased(stderr);
    gStatusLine.clear();
    erased.text();
    LibraryStateTest::TearDown();
  }
  static std::string path() { return basetest::tempPath("chunked.bin"); }

  static std::vector<char> gContent;
};

std::vector<char> ChunkedIoTest::gContent;

}  // namespace

TEST_F(ChunkedIoTest, ReadsInChunksWithProgressAndDigest) {
  std::vector<char> buffer(kFileSize);
  FILE *file = fopen(path().c_str(), "rb");
  ASSERT_NE(nullptr, file);
  PXKMD5 digest;
  OutputCapture out(stderr);
  EXPECT_EQ(kFileSize, readChunked(buffer.data(), kFileSize, file, kFileSize, 0, &digest));
  std::string drawn = out.text();
  fclose(file);
  EXPECT_EQ(0, memcmp(gContent.data(), buffer.data(), kFileSize));
  EXPECT_EQ(digestOf(gContent.data(), kFileSize),
            std::string(reinterpret_cast<const char *>(digest.digest()), PXKMD5::kDigestSize));
  size_t at40 = drawn.find("read 40% big.bin"), at80 = drawn.find("read 80% big.bin"),
         at100 = drawn.find("read 100% big.bin");
  // A missing text gives npos, the largest value, so the two order checks prove all three texts
  // present only together with the check that 100% was found.
  EXPECT_LT(at40, at80) << drawn;
  EXPECT_LT(at80, at100) << drawn;
  EXPECT_NE(std::string::npos, at100) << drawn;
}

TEST_F(ChunkedIoTest, StopRequestBetweenChunksEndsTheRead) {
  std::vector<char> buffer(kFileSize);
  FILE *file = fopen(path().c_str(), "rb");
  ASSERT_NE(nullptr, file);
  // The first progress draw follows the first chunk, so the flag rises when 10000000 bytes have
  // been read.
  gTicksUntilAbort = 1;
  OutputCapture out(stderr);
  EXPECT_EQ(10000000, readChunked(buffer.data(), kFileSize, file, kFileSize, 0, nullptr));
  out.text();
  gAbortFlag = false;
  // The file position still stands behind the first chunk, so 15000000 bytes remain. Only the
  // count is checked here, as they land at the start of the buffer.
  EXPECT_EQ(kFileSize - 10000000, readChunked(buffer.data(), kFileSize, file, 0, 0, nullptr))
      << "the read goes on where it stopped";
  gAbortFlag = true;
  // With the whole file ahead again, the 0 can only come from the stop flag and not from the end
  // of the file.
  rewind(file);
  EXPECT_EQ(0, readBlock(buffer.data(), kFileSize, file));
  fclose(file);
}

TEST_F(ChunkedIoTest, ReadStopsAtTheEndOfTheFile) {
  std::vector<char> buffer(kFileSize + 100);
  FILE *file = fopen(path().c_str(), "rb");
  ASSERT_NE(nullptr, file);
  // Only 60 bytes are left for a request of 100, and the result is the short count.
  _fseeki64(file, kFileSize - 60, SEEK_SET);
  EXPECT_EQ(60, readBlock(buffer.data(), 100, file));
  fclose(file);
}

TEST_F(ChunkedIoTest, WritesInChunksWithDigest) {
  std::string target = basetest::tempPath("chunked-out.bin");
  FILE *file = fopen(target.c_str(), "wb");
  ASSERT_NE(nullptr, file);
  PXKMD5 digest;
  OutputCapture out(stderr);
  EXPECT_EQ(kFileSize, writeChunked(gContent.data(), kFileSize, file, kFileSize, 100, &digest));
  // The status line still says "read" because its text comes from SetUp and not from the direction
  // of the transfer.
  EXPECT_NE(std::string::npos, out.text().find("read 100% big.bin"));
  EXPECT_EQ(kFileSize, _ftelli64(file));
  fclose(file);
  EXPECT_EQ(digestOf(gContent.data(), kFileSize),
            std::string(reinterpret_cast<const char *>(digest.digest()), PXKMD5::kDigestSize));
  // The file is reopened only after fclose has flushed it, so the comparison sees what reached the
  // disk.
  file = fopen(target.c_str(), "rb");
  ASSERT_NE(nullptr, file);
  std::vector<char> back(kFileSize);
  EXPECT_EQ(kFileSize, readBlock(back.data(), kFileSize, file));
  fclose(file);
  remove(target.c_str());
  EXPECT_EQ(0, memcmp(gContent.data(), back.data(), kFileSize));
}

TEST_F(ChunkedIoTest, WriteStopsAtTheFirstShortWrite) {
  std::string target = basetest::tempPath("chunked-ro.bin");
  FILE *file = fopen(target.c_str(), "wb");
  ASSERT_NE(nullptr, file);
  fclose(file);
  // A stream opened for reading refuses writes. The file had to be created first, since "rb" does
  // not create one.
  file = fopen(target.c_str(), "rb");
  ASSERT_NE(nullptr, file);
  EXPECT_EQ(0, writeBlock(gContent.data(), 1000, file));
  fclose(file);
  remove(target.c_str());
}
