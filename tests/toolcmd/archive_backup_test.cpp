// The backup into zip part archives through the stand-in zip program, and by xcopy, into a
// temporary target, with blanks in the paths.
#include <algorithm>
#include <string>

#include "core/file_status.h"
#include "core/general_options.h"
#include "tests/toolcmd/tool_test_support.h"
#include "toolcmd/archive_backup.h"

namespace {

using tooltest::ToolTest;

// Builds a small source tree in a fresh folder, backs it up by a walk with code 10 and checks what
// the run left behind. The results come from three places: the files in the target folder, the
// counters in the global gBackup, and five list files written along the way. backup() opens those
// lists, walks and closes them again, so that list() reads complete files from disk afterwards.
// The current folder, PATH and gBackup are shared by the whole process, so they are set up per
// test and the first two are put back at the end.
class BackupTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    work = tooltest::freshFolder("backup work");
    CreateDirectoryA((work + "\\my src").c_str(), nullptr);
    CreateDirectoryA((work + "\\my src\\sub").c_str(), nullptr);
    tooltest::writeFile(work + "\\my src\\a.txt", "alpha");
    tooltest::writeFile(work + "\\my src\\b.txt", "beta beta");
    tooltest::writeFile(work + "\\my src\\sub\\c.txt", "gamma");
    target = work + "\\bak dir\\";
    CreateDirectoryA(target.c_str(), nullptr);
    GetCurrentDirectoryA(sizeof saved, saved);
    // The walk is given the relative name "my src", which is why the lists hold names such as my
    // src\b.txt; this works only while the work folder is current.
    SetCurrentDirectoryA(work.c_str());
    // Copied into a string before PATH changes, as _putenv_s may invalidate the pointer that
    // getenv returned.
    savedPath = getenv("PATH");
    // The tools folder comes first in the search order, so its programs win over others of the
    // same name; this must precede the probes.
    _putenv_s("PATH", (tooltest::toolsFolder() + ";" + savedPath).c_str());
    std::string probe = work + "\\probe.txt";
    ASSERT_EQ(0, probeZip(probe.c_str()));
    ASSERT_EQ(0, probeXcopy(probe.c_str(), "XCOPY"));
    // A fresh BackupRun drops the counters of the previous test. The target is copied in
    // afterwards, since the assignment would wipe it.
    gBackup = BackupRun();
    strcpy(gBackup.target, target.c_str());
  }
  void TearDown() override {
    closeLists();
    _putenv_s("PATH", savedPath.c_str());
    // An empty value removes the variable, so the skip of one test does not reach the next.
    _putenv_s("FAKE_ZIP_SKIP", "");
    SetEnvironmentVariableA("FAKE_ZIP_SKIP", nullptr);
    SetCurrentDirectoryA(saved);
    ToolTest::TearDown();
  }
  void openLists() {
    // Mode "wb" starts each list anew on a second backup in the same test, and keeps the line ends
    // as a bare \n, which the expected strings rely on.
    gBackup.contentMd5List = fopen((target + "content.md5").c_str(), "wb");
    gBackup.archiveMd5List = fopen((target + "archive.md5").c_str(), "wb");
    gBackup.timeSizeList = fopen((target + "times.txt").c_str(), "wb");
    gBackup.dirTimeList = fopen((target + "dirtimes.txt").c_str(), "wb");
    gBackup.restoreScript = fopen((target + "restore.bat").c_str(), "wb");
  }
  void closeLists() {
    // The loop goes over the addresses of the pointers so that each can be set to null; a second
    // call, as TearDown makes after backup(), then closes nothing twice.
    for (FILE **list : {&gBackup.contentMd5List, &gBackup.archiveMd5List, &gBackup.timeSizeList,
                        &gBackup.dirTimeList, &gBackup.restoreScript}) {
      if (*list) fclose(*list);
      *list = nullptr;
    }
  }
  std::string backup(const char *mode) {
    openLists();
    std::string out = walkOutput(std::string("-dir \"my src\" ") + mode, 10);
    closeLists();
    return out;
  }
  std::string list(const char *name) { return tooltest::readFile(target + name); }
  std::string work, target, savedPath;
  char saved[MAX_PATH];
};

TEST_F(BackupTest, FoldersPackedIntoPartArchives) {
  backup("-zip");
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((target + "my src\\01-arc-part.zip").c_str()));
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((target + "my src\\sub\\01-arc-part.zip").c_str()));
  // a.txt and b.txt lie in my src and c.txt in sub: three files, in one archive for each of the
  // two folders.
  EXPECT_EQ(3u, gBackup.confirmedInArchives);
  EXPECT_EQ(2u, gBackup.archivesWritten);
  EXPECT_EQ(0u, gBackup.failures);
  EXPECT_NE(std::string::npos, list("content.md5").find(" *my src\\b.txt\n")) << list("content.md5");
  EXPECT_NE(std::string::npos, list("archive.md5").find(" *my src\\sub\\01-arc-part.zip\n"));
  EXPECT_NE(std::string::npos, list("restore.bat").find("05-arc-tools\\unzip \"my src\\01-arc-part.zip\"\n"));
  // "beta beta" is 9 bytes, written with zeros in front to 15 digits.
  EXPECT_NE(std::string::npos, list("times.txt").find(" 000000000000009 my src\\b.txt\n")) << list("times.txt");
  std::string dirTimes = list("dirtimes.txt");
  EXPECT_EQ(2, std::count(dirTimes.begin(), dirTimes.end(), '\n'));
}

TEST_F(BackupTest, NothingToDoAndUpdateOnly) {
  backup("-zip");
  // Only this counter restarts, so the 2 expected below comes from the second run alone.
  gBackup.archivesWritten = 0;
  gOptions.verbose = 1;
  std::string out = backup("-zip");
  EXPECT_NE(std::string::npos, out.find(" zip  -==- 002 my src ")) << "zip had nothing to do: " << out;
  EXPECT_EQ(2u, gBackup.archivesWritten) << "the archives are still digested and listed";
  gOptions.verbose = 0;
  gOptions.tool.freezeUpdateOnly = 1;
  std::string rootArchive = target + "my src\\01-arc-part.zip", subArchive = target + "my src\\sub\\01-arc-part.zip";
  int64_t rootTime = getFileTime(rootArchive.c_str()), subTime = getFileTime(subArchive.c_str());
  // More than two seconds, the step of the DOS times that zip archives hold, so that the new c.txt
  // and a repacked archive get later times even when rounded.
  Sleep(2100);
  tooltest::writeFile(work + "\\my src\\sub\\c.txt", "gamma changed");
  out = backup("-zip");
  EXPECT_NE(std::string::npos, out.find(" zip  done 001 my src\\sub ")) << out;
  EXPECT_GT(getFileTime(subArchive.c_str()), subTime);
  EXPECT_EQ(rootTime, getFileTime(rootArchive.c_str())) << "the folder without changes is not packed again";
}

TEST_F(BackupTest, AFileThatZipLeftOutIsReported) {
  _putenv_s("FAKE_ZIP_SKIP", "b.txt");
  SetEnvironmentVariableA("FAKE_ZIP_SKIP", "b.txt");
  backup("-zip");
  EXPECT_EQ(1u, gBackup.failures);
  bool reported = false;
  for (int i = 0; i < gCollectedLines.size(); i++)
    reported |= std::string(gCollectedLines.get(i, __LINE__)) == "warning: my src\\b.txt";
  EXPECT_TRUE(reported);
}

TEST_F(BackupTest, TreeCopiedByXcopy) {
  backup("-copy");
  EXPECT_EQ("beta beta", tooltest::readFile(target + "my src\\b.txt"));
  EXPECT_EQ("gamma", tooltest::readFile(target + "my src\\sub\\c.txt"));
  // c.txt was copied too, as checked above, but the count covers just a.txt and b.txt.
  EXPECT_EQ(2u, gBackup.copiesConfirmed) << "the root's own files";
  EXPECT_EQ(0u, gBackup.copyFailures);
  EXPECT_NE(std::string::npos, list("dirtimes.txt").find(" my src\n"));
  EXPECT_NE(std::string::npos, list("archive.md5").find(" *my src\\a.txt\n")) << "copies list the files";
}

TEST_F(BackupTest, ProgressLinesShowTheNameTail) {
  gSnapProgress.reset();
  tooltest::OutputCapture console(stdout);
  backupProgressLine("zip ", "done", "a\\very\\long\\folder\\name\\that\\is\\longer\\than\\forty\\chars", false, 7,
                     true);
  std::string line = console.text();
  // The name is cut at the front to its last 40 characters: 19 characters before it, 40 of name
  // and a blank make the 60 compared here.
  EXPECT_EQ("0000 zip  done 007 der\\name\\that\\is\\longer\\than\\forty\\chars ", line.substr(0, 60));
  EXPECT_EQ(77u, line.size());
  EXPECT_EQ('\n', line.back());
}

}  // namespace
