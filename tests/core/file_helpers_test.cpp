// File helpers: the line reader, whole-file loads, folder creation and its refusals, the
// path search, digests of files and the small helpers.
#include "core/file_helpers.h"

#include <direct.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/md5.h"
#include "core/tree_walker.h"
#include "tests/core/coi_test_support.h"

namespace {

// Every test gets a fresh folder, so files and folders left by another test can't change a result.
class FileHelpersTest : public coitest::CoiTest {
 protected:
  void SetUp() override {
    coitest::CoiTest::SetUp();
    folder = coitest::freshFolder("helpers");
  }
  std::string folder;
};

TEST_F(FileHelpersTest, LineReaderCutsLongLinesAndMarksNulBytes) {
  // The length is given because the text holds a zero byte, where a plain C string would end: 4 +
  // 5 + 11 + 4 = 24 bytes.
  std::string path = coitest::writeFile(folder + "\\lines.txt", std::string("ab\r\ncd\0e\n0123456789\nlast", 24));
  // Opened in binary mode so that "\r\n" reaches the reader as it is; dropping the "\r" is the
  // reader's work.
  FILE *file = fopen(path.c_str(), "rb");
  ASSERT_NE(nullptr, file);
  // The reader keeps what it has read ahead between calls, so it must be reset before another file
  // is read, or it would hand out the rest of the old one.
  resetLineReader();
  char buffer[16];  // at most 6 characters a call
  // The ten digits come in two pieces, and only the last piece ends in "\n"; that's how a caller
  // tells a cut line from a whole one. The zero byte is shown as "." and sets the binary flag for
  // its line alone.
  struct Expected {
    const char *text;
    bool binary;
  } expected[] = {{"ab\n", false}, {"cd.e\n", true}, {"012345", false}, {"6789\n", false}, {"last", false}};
  for (const Expected &line : expected) {
    // Starts as the opposite of what's expected, so a call that leaves the flag unwritten is
    // noticed.
    bool binary = !line.binary;
    EXPECT_EQ(static_cast<int>(strlen(line.text)), readBufferedLine(buffer, sizeof buffer, file, &binary));
    EXPECT_STREQ(line.text, buffer);
    EXPECT_EQ(line.binary, binary) << line.text;
  }
  // The end of the file is reported once with 0. Reading on after that is an error, so a loop must
  // stop at the 0.
  EXPECT_EQ(0, readBufferedLine(buffer, sizeof buffer, file, nullptr));
  MessageCapture capture;
  EXPECT_EQ(9, readBufferedLine(buffer, sizeof buffer, file, nullptr)) << "read past the end";
  EXPECT_EQ(9, readBufferedLine(buffer, sizeof buffer, nullptr, nullptr));
  EXPECT_EQ(2u, capture.count());
  fclose(file);
  resetLineReader();
}

TEST_F(FileHelpersTest, LoadsWholeFilesWithZerosBehind) {
  std::string path = coitest::writeFile(folder + "\\whole.txt", "content");
  char *text = loadFile(path.c_str(), false);
  ASSERT_NE(nullptr, text);
  EXPECT_STREQ("content", text);
  // At least ten zero bytes follow the content. The first ends the text, and the others allow a
  // parser to look a little ahead. The block belongs to the caller, who frees it with free().
  for (int i = 7; i < 17; i++) EXPECT_EQ(0, text[i]);
  free(text);
  int64_t size = -5;
  text = loadFileWithSize(path.c_str(), &size);
  EXPECT_EQ(7, size);
  free(text);

  MessageCapture capture;
  std::string missing = folder + "\\missing.txt";
  // The second argument keeps a missing file quiet. loadFileWithSize() has no such switch and is
  // quiet about it by itself.
  EXPECT_EQ(nullptr, loadFile(missing.c_str(), true));
  EXPECT_EQ(0u, capture.count());
  EXPECT_EQ(nullptr, loadFile(missing.c_str(), false));
  EXPECT_EQ("file not found: " + missing, capture.only());
  capture.messages().clear();
  EXPECT_EQ(nullptr, loadFileWithSize(missing.c_str(), &size));
  EXPECT_EQ(0u, capture.count());
}

// createParentDirs() takes the last part as a file name and makes only the folders above it.
// createDirTree() makes every part below its base and counts each new folder, so "r\s" adds 2.
TEST_F(FileHelpersTest, CreatesFoldersButNeverOutsideTheirBase) {
  EXPECT_EQ(0, createParentDirs((folder + "\\p\\q\\file.txt").c_str()));
  EXPECT_TRUE(isDirectory((folder + "\\p\\q").c_str()));
  EXPECT_FALSE(fileExists((folder + "\\p\\q\\file.txt").c_str(), true));
  int created = gCreatedDirCount;
  EXPECT_EQ(0, createDirTree(folder.c_str(), "r\\s"));
  EXPECT_TRUE(isDirectory((folder + "\\r\\s").c_str()));
  EXPECT_EQ(created + 2, gCreatedDirCount);

  MessageCapture capture;
  // Refused are steps up with either kind of slash, even behind the folder "r" that exists, and
  // also full paths, paths from the root and "c:out", which depends on the current folder of that
  // drive. Such paths can come from the names inside an archive.
  for (const char *path : {"..\\out", "r\\..\\..\\out", "r/../../out", "C:\\out", "\\out", "c:out", ".."})
    EXPECT_EQ(9, createDirTree(folder.c_str(), path)) << path;
  EXPECT_EQ(7u, capture.count());
  EXPECT_FALSE(isDirectory((folder + "\\..\\out").c_str()));
}

// A server name alone, with or without a closing backslash, is a UNC root. As soon as a share
// follows, or the server name is empty, it isn't.
TEST_F(FileHelpersTest, SmallHelpers) {
  for (const char *path : {"\\\\server", "\\\\server\\"}) EXPECT_TRUE(isUncRoot(path)) << path;
  for (const char *path : {"\\\\server\\share", "\\\\", "\\\\\\x", "c:\\", "server"}) EXPECT_FALSE(isUncRoot(path)) << path;

  const char data[] = "abcabd";
  // "abc" at the start matches two of the three bytes, so the search must go on and find "abd" at
  // offset 3. With only 5 bytes given, that match would need a sixth and is not found.
  EXPECT_EQ(data + 3, findBytes("abd", 3, data, 6));
  EXPECT_EQ(nullptr, findBytes("abd", 3, data, 5)) << "never beyond the data";
  EXPECT_EQ(data + 5, findBytes("d", 1, data, 6));
  EXPECT_EQ(nullptr, findBytes("abcabdx", 7, data, 6));

  char text[10] = "ab";
  padRight(text, sizeof text, '.', 5);
  EXPECT_STREQ("ab...", text);
  // Column 10 would fill the buffer and leave no room for the closing zero, so the text stays
  // unchanged.
  padRight(text, sizeof text, '.', 10);
  EXPECT_STREQ("ab...", text) << "the column must lie inside the buffer";

  uint8_t bytes[16];
  // The highest byte goes first: 0x01 lands at 0 and the last byte of the second value, 0x18, at
  // 15. Bytes 4 to 7 are therefore the lower half of the first value, 0x05060708.
  writeBE64Pair(0x0102030405060708ULL, 0x1112131415161718ULL, bytes);
  EXPECT_EQ(0x01, bytes[0]);
  EXPECT_EQ(0x18, bytes[15]);
  EXPECT_EQ(0x05060708u, readBE32(bytes + 4));
  uint64_t first, second;
  readBE64Pair(bytes, &first, &second);
  EXPECT_EQ(0x0102030405060708ULL, first);
  EXPECT_EQ(0x1112131415161718ULL, second);

  FILE *file = fopen(coitest::writeFile(folder + "\\seek.txt", "0123456789").c_str(), "rb");
  MessageCapture capture;
  EXPECT_EQ(0, myfseek(file, 4, SEEK_SET));
  EXPECT_EQ('4', fgetc(file));
  // Seeking from the end is refused with 9 and one message, although plain fseek() knows that
  // mode.
  EXPECT_EQ(9, myfseek(file, 0, SEEK_END));
  EXPECT_EQ(1u, capture.count());
  fclose(file);
}

TEST_F(FileHelpersTest, DigestsOfFiles) {
  std::string path = coitest::writeFile(folder + "\\abc.txt", "abc");
  const uint8_t expected[16] = {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0,
                                0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72};
  uint8_t digest[16] = {};
  ASSERT_EQ(0, md5OfFileToBuffer(path.c_str(), digest));
  EXPECT_EQ(0, memcmp(expected, digest, 16));
  // Wiped in between, so the second function can't pass on the digest left by the first.
  memset(digest, 0, sizeof digest);
  ASSERT_EQ(0, getFileMd5(path.c_str(), digest, true));
  EXPECT_EQ(0, memcmp(expected, digest, 16));
  std::string missing = folder + "\\missing.txt";
  EXPECT_EQ(9, md5OfFileToBuffer(missing.c_str(), digest));
  EXPECT_EQ(9, getFileMd5(missing.c_str(), digest, true));
  MessageCapture capture;
  PXKMD5 md5;
  EXPECT_EQ(9, md5OfFile(missing.c_str(), md5, false, false));
  EXPECT_EQ("cannot read.2: " + missing, capture.only());
}

// The library's console is never set up in these tests: only the abort flag counts.
TEST_F(FileHelpersTest, UserAbortFollowsTheFlag) {
  EXPECT_FALSE(userAbort(false, false));
  gAbortFlag = true;
  EXPECT_TRUE(userAbort(true, false));
}

TEST_F(FileHelpersTest, PathSearchCanSkipTheCurrentFolder) {
  // Both folders hold a file of the same name with different content, so the content read tells
  // which one was found.
  std::string here = coitest::freshFolder("helpers_cwd");
  std::string there = coitest::freshFolder("helpers_path");
  coitest::writeFile(here + "\\probe.cfg", "here");
  coitest::writeFile(there + "\\probe.cfg", "there");
  char saved[MAX_PATH];
  ASSERT_NE(nullptr, _getcwd(saved, sizeof saved));
  const char *savedPath = getenv("PATH");
  // Copied before PATH is changed, as the pointer from getenv() may not be valid afterwards.
  std::string oldPath = savedPath ? savedPath : "";
  ASSERT_EQ(0, _chdir(here.c_str()));
  // The current folder is listed twice, as "." and as an empty entry, and both must be skipped.
  // The last entry ends in two backslashes, yet the path found has to contain just one.
  _putenv(("PATH=.;;" + there + "\\\\").c_str());
  const char *withCurrent = findInPath("probe.cfg", false);
  // The result is copied at once, so the next search can't change it.
  std::string found = withCurrent ? withCurrent : "";
  const char *skipping = findInPath("probe.cfg", true);
  std::string foundSkipping = skipping ? skipping : "";
  const char *none = findInPath("absent.cfg", true);
  // Folder and PATH are put back before anything is checked, so a failed check can't leave them
  // changed. The first name found is then read from another folder, so it has to be more than the
  // bare file name.
  _chdir(saved);
  _putenv(("PATH=" + oldPath).c_str());
  EXPECT_EQ("here", coitest::readFile(found));
  EXPECT_EQ(there + "\\probe.cfg", foundSkipping);
  EXPECT_EQ(nullptr, none);
}

}  // namespace
