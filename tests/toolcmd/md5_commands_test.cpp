// MD5 lists written and verified, file comparison, archive checks and the line digest.
#include <algorithm>
#include <string>
#include <vector>

#include "core/file_list.h"
#include "core/file_helpers.h"
#include "core/md5.h"
#include "tests/toolcmd/tool_test_support.h"
#include "toolcmd/md5_commands.h"

namespace {

using tooltest::ToolTest;

// The MD5 of the three bytes "abc", which is what a.txt holds in these tests.
const char kAbcDigest[] = "900150983cd24fb0d6963f7d28e17f72";

class Md5Test : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    folder = tooltest::freshFolder("md5");
    CreateDirectoryA((folder + "\\sub").c_str(), nullptr);
    tooltest::writeFile(folder + "\\a.txt", "abc");
    tooltest::writeFile(folder + "\\sub\\b.txt", "second file\n");
  }
  // The list lies beside the folder, not in it, so the walk does not digest its own output. Binary
  // mode keeps the line ends as a bare \n. The stream is closed before the list is read back,
  // because buffered lines would be missing otherwise, and the global is cleared so that it no
  // longer points to a closed file.
  std::string generate(const std::string &parameters) {
    std::string list = folder + ".lst";
    gToolOutput = fopen(list.c_str(), "wb");
    EXPECT_EQ(0, walk(parameters, 1));
    fclose(gToolOutput);
    gToolOutput = nullptr;
    return tooltest::readFile(list);
  }
  // The text is taken by value because md5Verify wants a writable buffer; the caller's list stays
  // intact for a second run. The progress is reset first, so the file counts belong to this call
  // alone.
  int verify(std::string text, const char *base, std::string *console) {
    resetSnapProgress();
    tooltest::OutputCapture capture(stdout);
    int rc = md5Verify(&text[0], base);
    *console = capture.text();
    return rc;
  }
  std::string folder;
};

TEST_F(Md5Test, ListsAreWrittenAndVerified) {
  std::string list = generate("-dir " + folder);
  EXPECT_NE(std::string::npos, list.find(std::string(kAbcDigest) + " *" + folder + "\\a.txt\n")) << list;
  EXPECT_NE(std::string::npos, list.find(" *" + folder + "\\sub\\b.txt\n"));
  gOptions.tool.md5RelativeNames = 1;
  std::string relative = generate("-dir " + folder);
  EXPECT_NE(std::string::npos, relative.find(std::string(kAbcDigest) + " *a.txt\n")) << relative;
  std::string console;
  gOptions.quiet = 1;
  EXPECT_EQ(0, verify(relative, folder.c_str(), &console));
  EXPECT_EQ("OK. 2 files checked.\n", console);
  // The new content has the same length, so only the digest can tell the difference.
  tooltest::writeFile(folder + "\\a.txt", "abd");
  MessageCapture capture;
  EXPECT_EQ(kVerifyMismatch, verify(relative, folder.c_str(), &console));
  EXPECT_EQ("MD5 mismatch: a.txt", capture.messages()[0].text);
  EXPECT_EQ("1 files of 2 failed verification.", capture.messages()[1].text);
  EXPECT_EQ("info : 2 files checked.\n", console);
}

// The default list names the files as the walk saw them, full paths included: without a base
// folder they are read as they stand.
TEST_F(Md5Test, DefaultListsVerifyWithoutABaseFolder) {
  std::string list = generate("-dir " + folder);
  std::string console;
  gOptions.quiet = 1;
  // The names are full paths here. Given a base folder, such names are refused as bad lines, as
  // the table in the next test shows.
  EXPECT_EQ(0, verify(list, nullptr, &console));
  EXPECT_EQ("OK. 2 files checked.\n", console);
  tooltest::writeFile(folder + "\\sub\\b.txt", "changed\n");
  MessageCapture capture;
  EXPECT_EQ(kVerifyMismatch, verify(list, nullptr, &console));
  EXPECT_EQ("MD5 mismatch: " + folder + "\\sub\\b.txt", capture.messages()[0].text);
}

TEST_F(Md5Test, ListLinesThatCannotBeUsed) {
  std::string digest = kAbcDigest;
  std::string upper = "900150983CD24FB0D6963F7D28E17F72";
  struct Case {
    std::string text;
    int rc;
    std::string message;  // empty: not checked
  } cases[] = {{"\\" + digest + " *a.txt\n", 0, ""},
               {digest + " *sub/../a.txt\r\n", kVerifyBadLine, "unsafe name in line 1, not verified: sub\\..\\a.txt"},
               {digest + " *" + folder + "\\a.txt", kVerifyBadLine, ""},
               {digest + " *\\a.txt", kVerifyBadLine, ""},
               {upper + " *a.txt", kVerifyMismatch, "MD5 mismatch: a.txt"},
               {digest + " *missing.txt", kVerifyUnreadable, ""},
               {"\n" + digest + " a.txt\n", kVerifyBadLine, "illegal format in line 2:"}};
  for (const Case &c : cases) {
    MessageCapture capture;
    std::string console;
    EXPECT_EQ(c.rc, verify(c.text, folder.c_str(), &console)) << c.text;
    if (!c.message.empty()) {
      EXPECT_EQ(c.message, capture.messages()[0].text);
    }
  }
  // A refused line does not stop the others from being checked.
  MessageCapture capture;
  std::string console;
  // The first line is refused, c.txt does not exist and a.txt matches, so two of three fail. The
  // result is the code of the refused line although another file was unreadable too.
  EXPECT_EQ(kVerifyBadLine, verify("00 *..\\x.txt\n" + digest + " *c.txt\n" + digest + " *a.txt\n",
                                   folder.c_str(), &console));
  EXPECT_EQ("2 files of 3 failed verification.", capture.messages().back().text);
}

TEST_F(Md5Test, SpotChecksEveryFourthLine) {
  std::string text;
  for (int i = 1; i <= 6; i++) text += std::string(kAbcDigest) + " *" + (i == 1 || i == 5 ? "a.txt" : "none.txt") + "\n";
  std::string console;
  gOptions.tool.md5SkipCount = 3;
  EXPECT_EQ(0, verify(text, folder.c_str(), &console));
  EXPECT_EQ(0u, console.find("spot-checking 25% of files (skip=3).\n")) << console;
  EXPECT_EQ(2u, gSnapProgress.files());
}

TEST_F(Md5Test, FileComparisonAndLineDigest) {
  std::string a = folder + "\\a.txt", copy = tooltest::writeFile(folder + "\\copy.txt", "abc");
  uint8_t first[16], second[16];
  EXPECT_TRUE(compareFilesByMd5(a.c_str(), copy.c_str(), first, second));
  EXPECT_STREQ(kAbcDigest, digestHex(first));
  EXPECT_FALSE(compareFilesByMd5(a.c_str(), (folder + "\\sub\\b.txt").c_str(), first, second));
  EXPECT_FALSE(compareFilesByMd5((folder + "\\none").c_str(), a.c_str(), first, second));
  // The buffer still held the digest of b.txt from the call before. The zeros show that a failed
  // comparison clears it, even though the second file could be read.
  EXPECT_STREQ("00000000000000000000000000000000", digestHex(second));
  uint8_t ab[16], ba[16], other[16];
  // The two files differ in line order, in line ends, in the missing last newline and in the
  // slash, and must still give the same digest.
  ASSERT_EQ(0, xorDigestOfLines(tooltest::writeFile(folder + "\\ab.txt", "a\r\nb\\c\n").c_str(), ab));
  ASSERT_EQ(0, xorDigestOfLines(tooltest::writeFile(folder + "\\ba.txt", "b/c\na").c_str(), ba));
  ASSERT_EQ(0, xorDigestOfLines(tooltest::writeFile(folder + "\\other.txt", "a\nb\n").c_str(), other));
  EXPECT_EQ(0, memcmp(ab, ba, 16));
  EXPECT_NE(0, memcmp(ab, other, 16));
  MessageCapture capture;
  EXPECT_EQ(9, xorDigestOfLines((folder + "\\none").c_str(), ab));
}

TEST_F(Md5Test, ArchivesCheckedAgainstTheirFolder) {
  std::string src = folder + "\\src";
  CreateDirectoryA(src.c_str(), nullptr);
  tooltest::writeFile(src + "\\same.txt", "same");
  tooltest::writeFile(src + "\\grown.txt", "short");
  tooltest::writeFile(src + "\\old.txt", "gone later");
  std::string archive = folder + "\\part.zip";
  ASSERT_EQ(0, tooltest::fakeZip(folder, archive, "src"));
  FileList entries;
  ASSERT_EQ(0, readZipDirectory(archive.c_str(), entries));
  ASSERT_EQ(3, entries.names.size());
  // Sizes and names are parallel lists, so the position found in one serves as the index into the
  // other.
  EXPECT_EQ(4, entries.sizes.get(entries.names.find("src\\same.txt"), __LINE__));

  // This list stands for the present state of the folder. same.txt agrees with the archive,
  // grown.txt has 50 bytes against the 5 packed, new.txt is not packed, and old.txt is in the
  // archive but not listed.
  FileList list;
  list.add("src\\same.txt", "", 0, 4, 0);
  list.add("src\\grown.txt", "", 0, 50, 0);
  list.add("src\\new.txt", "", 0, 3, 0);
  PXKMD5 digest;
  tooltest::OutputCapture console(stdout);
  EXPECT_EQ(0, checkArchiveStaleness(archive.c_str(), digest, list, false));
  console.text();
  uint8_t whole[16];
  md5OfFileToBuffer(archive.c_str(), whole);
  // The check feeds the archive through the caller's digest as it goes. It is compared here,
  // before the later calls pass the same object again.
  EXPECT_EQ(0, memcmp(whole, digest.digest(), 16)) << "every byte of the archive is digested";
  // The check changes the list it is given: an entry that matches is blanked, and those that are
  // absent from the archive or differ in size keep their names.
  EXPECT_STREQ("", list.names.get(0, __LINE__)) << "found with its size";
  EXPECT_STREQ("src\\grown.txt", list.names.get(1, __LINE__));
  EXPECT_STREQ("src\\new.txt", list.names.get(2, __LINE__));
  // The messages are copied into a vector so that they can be looked up in any order.
  std::vector<std::string> collected;
  for (int i = 0; i < gCollectedLines.size(); i++) collected.push_back(gCollectedLines.get(i, __LINE__));
  auto has = [&](const std::string &line) { return std::find(collected.begin(), collected.end(), line) != collected.end(); };
  EXPECT_TRUE(has("info   : outdated file \"src\\old.txt\" in archive \"" + archive + "\""));
  EXPECT_TRUE(has("error  : size mismatch of \"src\\grown.txt\" in archive \"" + archive + "\""));
  EXPECT_EQ(archive, gUniqueNames.get(0, __LINE__)) << "the archive holds a stale file";
  EXPECT_EQ(9, checkArchiveStaleness((folder + "\\none.zip").c_str(), digest, list, false));
  // A file that is there but is no archive gives 8, a missing one 9.
  EXPECT_EQ(8, checkArchiveStaleness((src + "\\same.txt").c_str(), digest, list, false));
}

TEST_F(Md5Test, CentralDirectoryBehindAComment) {
  std::string src = folder + "\\src";
  CreateDirectoryA(src.c_str(), nullptr);
  tooltest::writeFile(src + "\\one.txt", "1");
  std::string archive = folder + "\\commented.zip";
  ASSERT_EQ(0, tooltest::fakeZip(folder, archive, "src"));
  std::string bytes = tooltest::readFile(archive);
  std::string comment(300, 'c');
  // The end record of a zip closes with the comment length, low byte first. 300 is 0x012C, so the
  // bytes become 2C and 01. The record then no longer lies at the end of the file, and the reader
  // has to search backwards for it.
  bytes[bytes.size() - 2] = static_cast<char>(comment.size() & 0xFF);
  bytes[bytes.size() - 1] = static_cast<char>(comment.size() >> 8);
  tooltest::writeFile(archive, bytes + comment);
  FileList entries;
  ASSERT_EQ(0, readZipDirectory(archive.c_str(), entries));
  ASSERT_EQ(1, entries.names.size());
  EXPECT_STREQ("src\\one.txt", entries.names.get(0, __LINE__));
  MessageCapture capture;
  EXPECT_EQ(9, readZipDirectory((folder + "\\none.zip").c_str(), entries));
}

}  // namespace
