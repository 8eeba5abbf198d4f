/*
 * Exercises the global gFileSet: the order in which masks may be given, how roots and masks are
 * stored, and how a selected root finds the masks of its layer. The tests fill the set through its
 * add methods, then compare all of it as text through fileSetLayout or one row through fileSetRow.
 * The set and its flags are global, so the fixture clears them around each test; messages are read
 * back from gHostMessages.
 */
#include "core/file_set.h"

#include <gtest/gtest.h>

#include "tests/core/file_set_layout.h"

#include <string>
#include <vector>

#include "base_test_support.h"

using basetest::gHostMessages;
using basetest::LibraryStateTest;

namespace {

class FileSetTest : public LibraryStateTest {
 protected:
  void SetUp() override {
    LibraryStateTest::SetUp();
    resetSet();
    installHost();
  }
  void TearDown() override {
    resetSet();
    LibraryStateTest::TearDown();
  }
  // Also called inside tests, between cases: masks and roots would otherwise pile up in the global
  // set, and a flag set by one case would steer the next.
  static void resetSet() {
    gFileSet.clear();
    gAnyGiven = 0;
    gGuiHost = 0;
  }

  static std::vector<std::string> messages(int kind) {
    std::vector<std::string> list;
    for (const auto &message : gHostMessages)
      if (message.kind == kind) list.push_back(message.text);
    return list;
  }
};

struct MaskOrderCase {
  std::vector<const char *> masks;
  uint8_t guiHost;
  int lastResult;
  const char *stored;
  const char *message;  // the only warning or error, or ""
};

TEST_F(FileSetTest, FileMaskOrderWithinOneLayer) {
  // A mask whose text starts with a dot, after a "!" if there is one, is stored with a closing
  // backslash. A negative mask that comes first gets "*" put before it, so "!.bak" becomes "*
  // !.bak\". "-all" is stored as "*". Where the result is 9, the refused mask leaves the row as it
  // was; a mask that only draws a message is still stored.
  const MaskOrderCase cases[] = {
      {{".txt", "-all"}, 0, 0, ".txt\\ *", "positive file pattern already given, \"-all\" is unexpected."},
      {{".txt", "-all"}, 1, 0, ".txt\\ *",
       "wrong sequence: positive file pattern already given, specify \"-all\" before this."},
      {{"-all", ".txt"}, 0, 0, "* .txt\\", "-all or * already given, \".txt\" has no effect."},
      {{"-all", ".txt"}, 1, 0, "* .txt\\", ""},
      {{"!.bak"}, 0, 0, "* !.bak\\", ""},
      {{".c", "!test.c"}, 0, 0, ".c\\ !test.c", ""},
      {{"!.bak", ".txt"}, 0, 9, "* !.bak\\",
       "wrong sequence: negative file pattern already given, specify \".txt\" before this."},
      {{"*", "-all"}, 0, 9, "*", "-all or * supplied multiple times."},
      {{"!.bak", "-all"}, 0, 9, "* !.bak\\",
       "wrong sequence: negative file pattern already given, specify \"-all\" before this."},
      {{"*.txt"}, 0, 0, "*.txt", ""},
  };
  for (const MaskOrderCase &c : cases) {
    resetSet();
    gHostMessages.clear();
    gGuiHost = c.guiHost;
    ASSERT_EQ(0, gFileSet.beginLayer(false));
    int result = 0;
    for (const char *mask : c.masks) result = gFileSet.addFileMask(mask);
    std::string label = std::string(c.masks[0]) + " " + std::to_string(c.guiHost);
    EXPECT_EQ(c.lastResult, result) << label;
    EXPECT_EQ(c.stored, fileSetRow(gFileSet.fileMasks, 0)) << label;
    std::string message = gHostMessages.empty() ? "" : gHostMessages[0].text;
    EXPECT_EQ(c.message, message) << label;
    EXPECT_LE(gHostMessages.size(), 1u) << label;
  }
}

TEST_F(FileSetTest, RootsAndFolderMasksAreNormalised) {
  const char *roots[] = {"C:\\", "D:\\work\\", "\\", "src", "http://host/docs/"};
  for (const char *root : roots) ASSERT_EQ(0, gFileSet.addRoot(root, __LINE__, false));
  for (const char *mask : {".svn", "*.tmp", "!.git", "build", "cache\\"}) ASSERT_EQ(0, gFileSet.addDirMask(mask));
  EXPECT_EQ("C:\\>0 D:\\work>0 \\>0 src>0 http://host/docs/>0 |.svn\\ *.tmp\\ !.git\\ build cache\\/", fileSetLayout());
  // Command codes given later fill only the roots that have none.
  ASSERT_EQ(0, gFileSet.setRootCommand(2));
  EXPECT_EQ(5, gFileSet.rootDirs.rowSize(1));
  gFileSet.selectRoot(0);
  EXPECT_EQ(0, gFileSet.rootCommand());
  gFileSet.selectRoot(4);
  EXPECT_EQ(2, gFileSet.rootCommand());
}

TEST_F(FileSetTest, ArchiveRootsSwitchArchiveModeAndArchiveMasksAreNoted) {
  ASSERT_EQ(0, gFileSet.addRoot("pack.zip", __LINE__, false));
  EXPECT_EQ(1, gOptions.archiveSupport);
  EXPECT_EQ(1, gOptions.archivesAsDirs);
  // The mask is accepted and stored in spite of the three notes; they appear because the .zip root
  // has just turned archivesAsDirs on.
  EXPECT_EQ(0, gFileSet.addFileMask("inner.jar"));
  std::vector<std::string> notes = messages(3);
  ASSERT_EQ(3u, notes.size());
  EXPECT_EQ("file mask \"inner.jar\" may produce no results, because", notes[0]);
  EXPECT_EQ("option -arc is set, treating .jar files as directories.", notes[1]);
  EXPECT_EQ("say -dir ... *.jar -file ... instead to use inner.jar as a path mask.", notes[2]);
  EXPECT_EQ("inner.jar", fileSetRow(gFileSet.fileMasks, 0));
}

TEST_F(FileSetTest, AutoCompleteFillsEmptyLayersAndTheMissingRoot) {
  ASSERT_EQ(0, gFileSet.beginLayer(false));
  ASSERT_EQ(0, gFileSet.addFileMask(".c"));
  ASSERT_EQ(0, gFileSet.beginLayer(false));
  // Step 1 gives the layer without file masks a "*" and leaves .c alone; only step 2 adds the root
  // "." when there is none, here tied to layer 1.
  ASSERT_EQ(0, gFileSet.autoComplete(1));
  EXPECT_EQ("|/.c\\|/*", fileSetLayout());
  ASSERT_EQ(0, gFileSet.autoComplete(2));
  EXPECT_EQ(".>1 |/.c\\|/*", fileSetLayout());
}

TEST_F(FileSetTest, CheckLayersRefusesLayersWithoutRoots) {
  ASSERT_EQ(0, gFileSet.addRoot("a", __LINE__, true));
  ASSERT_EQ(0, gFileSet.beginLayer(false));
  ASSERT_EQ(0, gFileSet.beginLayer(false));
  ASSERT_EQ(0, gFileSet.addRoot("b", __LINE__, true));
  EXPECT_EQ(9, gFileSet.checkLayers());
  EXPECT_EQ(std::vector<std::string>{"wrong -dir and -file sequence (1)"}, messages(1));
  EXPECT_EQ(std::vector<std::string>{"specify -dir ... before -file"}, messages(3));

  // With "-any" only layer 0 may go without roots.
  resetSet();
  // Has to follow resetSet, which sets the flag back to 0.
  gAnyGiven = 1;
  ASSERT_EQ(0, gFileSet.beginLayer(false));
  ASSERT_EQ(0, gFileSet.beginLayer(false));
  ASSERT_EQ(0, gFileSet.addRoot("b", __LINE__, true));
  EXPECT_EQ(0, gFileSet.checkLayers());
}

TEST_F(FileSetTest, SelectRootReadsItsLayer) {
  ASSERT_EQ(0, gFileSet.addRoot("a", __LINE__, false));
  ASSERT_EQ(0, gFileSet.addFileMask("*"));
  ASSERT_EQ(0, gFileSet.beginLayer(false));
  ASSERT_EQ(0, gFileSet.addRoot("b", __LINE__, false));
  ASSERT_EQ(0, gFileSet.addDirMask("!.svn"));
  ASSERT_EQ(0, gFileSet.addFileMask(".h"));
  ASSERT_EQ(0, gFileSet.addFileMask(".c"));
  gFileSet.rewind();
  EXPECT_TRUE(gFileSet.hasRoot(1));
  EXPECT_FALSE(gFileSet.hasRoot(2));

  // selectRoot also makes the root's layer current, so the mask queries after it answer from that
  // layer.
  EXPECT_STREQ("a", gFileSet.selectRoot(0));
  EXPECT_STREQ("*", gFileSet.firstFileMask());
  // A lone "*" does not count as a real mask, and masksText(3) is empty for it.
  EXPECT_FALSE(gFileSet.hasRealFileMasks());
  EXPECT_STREQ("", gFileSet.masksText(3));

  EXPECT_STREQ("b", gFileSet.selectRoot(1));
  EXPECT_STREQ(".h\\", gFileSet.firstFileMask());
  EXPECT_TRUE(gFileSet.hasRealFileMasks());
  EXPECT_STREQ("b", gFileSet.masksText(1));
  EXPECT_STREQ("!.svn\\ ", gFileSet.masksText(2));
  EXPECT_STREQ(".h\\ .c\\ ", gFileSet.masksText(3));
  EXPECT_STREQ("b", gFileSet.currentRootPath(true));

  gFileSet.clear();
  // No root is left after clear; the argument picks between a null pointer and an empty string.
  EXPECT_EQ(nullptr, gFileSet.currentRootPath(true));
  EXPECT_STREQ("", gFileSet.currentRootPath(false));
}

TEST_F(FileSetTest, MasksTextIsCutAndDescribeReportsEveryRoot) {
  ASSERT_EQ(0, gFileSet.addRoot("a", __LINE__, false));
  for (int i = 0; i < 600; i++) ASSERT_EQ(0, gFileSet.addFileMask(("mask" + std::to_string(i)).c_str()));
  gFileSet.selectRoot(0);
  // mask0 to mask599 with a space after each need 10*6 + 90*7 + 500*8 = 4690 characters, so the
  // text is cut, here at 3995.
  EXPECT_EQ(3995u, strlen(gFileSet.masksText(3)));

  // Static because the callback captures nothing and so cannot reach an ordinary local; the clear
  // below empties it when the test runs again in one process.
  static std::vector<std::string> reported;
  reported.clear();
  gFileSet.describe([](int kind, const char *text) {
    if (kind != 6) reported.push_back(std::to_string(kind) + ":" + text);
  });
  std::vector<std::string> expected = {"1:directory tree 1:", "2:a", "3:... uses no dir masks.",
                                       "5:... uses 600 file masks:"};
  EXPECT_EQ(expected, reported);
}

}  // namespace
