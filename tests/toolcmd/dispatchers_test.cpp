// The dispatchers: routing by command code, the default prologue that loads pass through,
// and the selections of the file-tool options.
#include "toolcmd/dispatchers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/coi.h"
#include "core/file_list.h"
#include "core/file_set.h"
#include "core/general_options.h"
#include "core/param_parser.h"
#include "core/tree_walker.h"
#include "tests/core/coi_test_support.h"

namespace {

// Passes single items to dispatchFile and dispatchDir and sees from a recording hook which of them
// get through. Command code 3 calls the hook, so a test sets the options, clears this list, sends
// an item and counts the entries; a skipped item gives 0 like a taken one, and only the list tells
// them apart. The pointers are not owned and may outlast their items, so they are counted or
// compared but not followed. Options, counters and file set are global, and reset() brings them to
// a known state around each test.
std::vector<Coi *> gHooked;

// An item whose status counts as read, so that nothing needs the file system.
struct KnownItem : coitest::ItemHolder {
  KnownItem(const char *name, int64_t mtime) : coitest::ItemHolder(name) {
    item->status = 1;
    // A time of 0 stands for an item without a time, which the time window test uses.
    item->setTimes(mtime, mtime);
  }
};

int recordItem(Coi *item) {
  gHooked.push_back(item);
  return 0;
}

class DispatchersTest : public coitest::CoiTest {
 protected:
  void SetUp() override {
    coitest::CoiTest::SetUp();
    reset();
    folder = coitest::freshFolder("dispatch");
  }
  // Reset here as well, so that the hook list, the options and the file set do not carry over into
  // later tests.
  void TearDown() override {
    reset();
    coitest::CoiTest::TearDown();
  }

  static void reset() {
    gCommandCode = 3;
    gItemHook = recordItem;
    gHooked.clear();
    gFileNumber = gFileWindowStart = gFileWindowCount = 0;
    releaseGeneralOptions();
    gSinceMode = 0;
    gIgnoreTime = 0;
    gIncRef = 0;
    resetFileSet();
  }

  // The counters are throwaway locals, so a test can judge a file only by the return code, the
  // hook and the globals.
  int file(Coi *item) {
    int files = 0, dirs = 0;
    int64_t bytes = 0, dirNewest = 0, treeNewest = 0;
    return dispatchFile(item, 1, &files, 0, &dirs, &bytes, &dirNewest, &treeNewest);
  }
  // The file count and newest time belong to the caller, because dispatchDir reads them and clears
  // them once the folder is taken.
  int dir(Coi *item, int *files, int64_t *dirNewest) {
    FileList list;
    int dirs = 0;
    int64_t bytes = 0, treeNewest = 0;
    return dispatchDir(item, 1, files, &list, &dirs, &bytes, dirNewest, &treeNewest);
  }

  std::string folder;
};

TEST_F(DispatchersTest, RoutesByCommandCode) {
  KnownItem item("Z:\\none\\x.txt", 1000);
  MessageCapture capture;
  int files = 1;
  int64_t newest = 0;
  EXPECT_EQ(0, file(item.item));
  EXPECT_EQ(0, dir(item.item, &files, &newest));
  ASSERT_EQ(2u, gHooked.size());
  EXPECT_EQ(item.item, gHooked[0]);
  gItemHook = nullptr;
  EXPECT_EQ(9, file(item.item)) << "code 3 without a hook";
  gItemHook = recordItem;
  // These codes answer 0 without calling the hook; the list still holds two entries afterwards.
  for (int code : {0, 7, 13, 18, 19, 23, 24, 28, 30, -1}) {
    gCommandCode = code;
    EXPECT_EQ(0, file(item.item)) << code;
    EXPECT_EQ(0, dir(item.item, &files, &newest)) << code;
  }
  gCommandCode = 1;  // a per-file command without a folder handler
  EXPECT_EQ(0, dir(item.item, &files, &newest));
  EXPECT_EQ(2u, gHooked.size());
  EXPECT_EQ(0u, capture.count());
}

// With default options a file costs the abort flag, its cached status and the name test:
// an item for a path that does not exist goes through untouched.
TEST_F(DispatchersTest, DefaultPrologueUsesOnlyTheCachedStatus) {
  KnownItem item("Z:\\none\\x.bin", 1000);
  // Taken before the call: an unchanged value shows that the prologue looked up nothing more about
  // the item, and the unchanged test count that no content was examined.
  uint32_t known = item->known;
  int binaryTests = gOptionsDefault.binaryTestCount;
  MessageCapture capture;
  EXPECT_EQ(0, file(item.item));
  ASSERT_EQ(1u, gHooked.size());
  EXPECT_EQ(1, item->statStatus());
  EXPECT_EQ(known, item->known);
  EXPECT_EQ(binaryTests, gOptionsDefault.binaryTestCount);
  EXPECT_EQ(1, gFileNumber);
  EXPECT_EQ(0u, capture.count());
}

TEST_F(DispatchersTest, UnreadableStatusSkipsTheFileWithAWarning) {
  std::string missing = folder + "\\missing.txt";
  MessageCapture capture;
  {
    coitest::ItemHolder item(missing);
    // A file that cannot be read is skipped with 0, so one missing file does not end a walk.
    EXPECT_EQ(0, file(item.item));
    EXPECT_EQ(0u, gHooked.size());
    ASSERT_EQ(1u, capture.count());
    EXPECT_EQ(2, capture.messages()[0].kind);
    EXPECT_EQ("cannot read file status: " + missing, capture.messages()[0].text);
  }
  // The capture spans both halves of the test, so the first warning has to go before the quiet run
  // is counted.
  capture.messages().clear();
  gOptions.quiet = 1;
  {
    coitest::ItemHolder item(missing);
    EXPECT_EQ(0, file(item.item));
    EXPECT_EQ(0u, capture.count());
  }
  gOptions.quiet = 0;
  gCommandCode = 11;  // the run command needs no status
  coitest::ItemHolder item(missing);
  // The result is left unchecked, as the file does not exist; what counts is that the status stays
  // unread and no message of kind 2 appears.
  file(item.item);
  EXPECT_EQ(0, item->statStatus());
  for (const auto &message : capture.messages()) EXPECT_NE(2, message.kind) << message.text;
}

TEST_F(DispatchersTest, TextAndBinarySelection) {
  std::string text = coitest::writeFile(folder + "\\t.txt", "plain text\n");
  // The length is given because the NULs would end the literal early; they and the control bytes
  // make the file binary.
  std::string binary = coitest::writeFile(folder + "\\b.dat", std::string("bi\0\0\0nary\x01\x02", 11));
  struct Case {
    bool textOnly, binaryOnly;
    // A reference, so the strings named in the table must outlive it.
    const std::string &name;
    bool taken;
  };
  const Case cases[] = {{true, false, text, true},   {true, false, binary, false}, {false, true, text, false},
                        {false, true, binary, true}, {true, true, text, false},    {true, true, binary, false}};
  // The two options exclude each other: with both set, the text file fails the one and the binary
  // file the other, and nothing is taken.
  for (const Case &c : cases) {
    gOptions.textFilesOnly = c.textOnly;
    gOptions.binaryFilesOnly = c.binaryOnly;
    gHooked.clear();
    // A new item for each case, so that nothing cached by the case before can decide it.
    coitest::ItemHolder item(c.name);
    EXPECT_EQ(0, file(item.item));
    EXPECT_EQ(c.taken ? 1u : 0u, gHooked.size()) << c.name << " text " << c.textOnly << " bin " << c.binaryOnly;
  }
}

TEST_F(DispatchersTest, TimeWindowsTakeSinceUpToBefore) {
  struct Case {
    int64_t since, before;
    bool taken;
  } cases[] = {{1000, 0, true}, {1001, 0, false}, {0, 1000, false}, {0, 1001, true}, {999, 1001, true}};
  KnownItem item("Z:\\none\\x.txt", 1000);
  // The item's time is 1000. since includes its limit, so 1000 takes it and 1001 does not; before
  // excludes its limit, so 1000 refuses it and 1001 takes it. A limit of 0 means none.
  for (const Case &c : cases) {
    gOptions.since = c.since;
    gOptions.before = c.before;
    gHooked.clear();
    EXPECT_EQ(0, file(item.item));
    EXPECT_EQ(c.taken ? 1u : 0u, gHooked.size()) << c.since << " " << c.before;
  }
  MessageCapture capture;
  KnownItem timeless("Z:\\none\\y.txt", 0);
  // With a time window set, an item without a time cannot be judged, so both dispatchers answer 5
  // instead of skipping it.
  gOptions.since = 1;
  EXPECT_EQ(5, file(timeless.item));
  EXPECT_EQ("error: cannot get file time: Z:\\none\\y.txt", "error: " + capture.only());
  int files = 1;
  int64_t newest = 0;
  EXPECT_EQ(5, dir(timeless.item, &files, &newest));
}

TEST_F(DispatchersTest, FileWindowEndsTheWalk) {
  gFileWindowStart = 2;
  gFileWindowCount = 3;
  KnownItem item("Z:\\none\\x.txt", 1000);
  // File 1 lies before the window, files 2 to 4 reach the hook and file 5 is passed over. The stop
  // flag is still clear after the fifth and is set only by the sixth call below.
  for (int i = 0; i < 5; i++) {
    EXPECT_EQ(0, file(item.item));
    EXPECT_EQ(0, gOptions.stopAll);
  }
  EXPECT_EQ(3u, gHooked.size()) << "files 2, 3 and 4";
  EXPECT_EQ(0, file(item.item));
  EXPECT_EQ(1, gOptions.stopAll);
  EXPECT_TRUE(gOptions.checkStop(0));
  EXPECT_EQ(3u, gHooked.size());
}

TEST_F(DispatchersTest, FoldersWithDirsNeedATakenFileUnderRealMasks) {
  KnownItem item(folder.c_str(), 1000);
  gOptions.withDirs = 1;
  ASSERT_EQ(0, processFlatDirParms(nullptr, ("-dir " + folder + " -file *.txt").c_str(), 1));
  // Makes the masks of the first root current, which the folder test goes by; needed again after
  // each new parse.
  gFileSet.selectRoot(0);
  // No file was taken under *.txt, so the folder is skipped. With a count of 2 it is taken, and
  // both count and newest time go back to 0.
  int files = 0;
  int64_t newest = 7;
  EXPECT_EQ(0, dir(item.item, &files, &newest));
  EXPECT_EQ(0u, gHooked.size());
  EXPECT_EQ(7, newest) << "a skipped folder keeps its newest time";
  files = 2;
  EXPECT_EQ(0, dir(item.item, &files, &newest));
  EXPECT_EQ(1u, gHooked.size());
  EXPECT_EQ(0, files);
  EXPECT_EQ(0, newest);

  // Drops the *.txt root first; otherwise it would still be root 0 when the new masks are
  // selected. Under * the folder is taken even with no files counted.
  resetFileSet();
  ASSERT_EQ(0, processFlatDirParms(nullptr, ("-dir " + folder + " -file *").c_str(), 1));
  gFileSet.selectRoot(0);
  files = 0;
  EXPECT_EQ(0, dir(item.item, &files, &newest));
  EXPECT_EQ(2u, gHooked.size());
}

TEST_F(DispatchersTest, AbortAnswersNineAtOnce) {
  KnownItem item("Z:\\none\\x.txt", 1000);
  gAbortFlag = true;
  int files = 0;
  int64_t newest = 0;
  // 9 rather than the 0 of a skipped item, so that the caller can tell an abort from a file passed
  // over.
  EXPECT_EQ(9, file(item.item));
  EXPECT_EQ(9, dir(item.item, &files, &newest));
  EXPECT_EQ(0u, gHooked.size());
}

// Files compared against a reference folder: added files and files of another size.
TEST_F(DispatchersTest, ReferenceFolderSelection) {
  std::string reference = coitest::freshFolder("dispatch_ref");
  std::string tree = folder + "\\tree";
  CreateDirectoryA(tree.c_str(), nullptr);
  coitest::writeFile(tree + "\\added.txt", "new\n");
  coitest::writeFile(tree + "\\changed.txt", "longer text\n");
  coitest::writeFile(reference + "\\changed.txt", "short\n");
  gSinceDir = strdup(reference.c_str());
  // The files are written moments apart, so their times say little; with times ignored, the size
  // decides: 12 bytes in the tree against 6 in the reference.
  gIgnoreTime = 1;
  struct Case {
    const char *name;
    int mode;
    bool taken;
  } cases[] = {{"added.txt", 1, true},   {"added.txt", 2, false},   {"added.txt", 3, true},
               {"changed.txt", 1, false}, {"changed.txt", 2, true}, {"changed.txt", 7, true}};
  // The modes act like bits: 1 takes files missing from the reference, 2 those of another size, so
  // 3 takes the added file and 7 the changed one.
  for (const Case &c : cases) {
    gSinceMode = c.mode;
    gHooked.clear();
    // The second argument is the root; the part of the name after it, joined to the reference
    // folder, gives the counterpart that ref() returns below.
    Coi *item = new Coi((tree + "\\" + c.name).c_str(), tree.c_str());
    EXPECT_EQ(0, file(item));
    EXPECT_EQ(c.taken ? 1u : 0u, gHooked.size()) << c.name << " mode " << c.mode;
    if (c.taken) {
      EXPECT_EQ(reference + "\\" + c.name, item->ref(false));
    }
    // From here on the hook list holds a dead pointer; the next round clears it before anything
    // reads it.
    Coi::destroy(item);
  }
}

}  // namespace
