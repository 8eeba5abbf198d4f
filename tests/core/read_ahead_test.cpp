/*
 * Checks the read-ahead, which loads small files into memory before a tree walk asks for them. The
 * tests write files into a fresh folder, open a ReadAheadSession, offer names with their listed
 * attributes and sizes, wait until the reader is idle, then take the bytes and compare. That order
 * matters: an offer made with no session open holds nothing, and the end of a session drops what
 * was not taken. A take hands the buffer to the caller, so a second take of the same file finds
 * nothing. The last test runs the real walk and searches the stream it sends to a line sink.
 */
#include "core/read_ahead.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/file_set.h"
#include "core/general_options.h"
#include "core/host_callbacks.h"
#include "core/options.h"
#include "core/param_parser.h"
#include "core/snapfile_writer.h"
#include "core/tree_walker.h"
#include "tests/core/coi_test_support.h"

using coitest::CoiTest;

namespace {

class ReadAheadTest : public CoiTest {
 protected:
  std::string root;

  void SetUp() override {
    CoiTest::SetUp();
    root = coitest::freshFolder("read_ahead");
  }
  void TearDown() override {
    // The file set is global, so masks and roots added by one test would otherwise still decide in
    // the next.
    resetFileSet();
    CoiTest::TearDown();
  }

  std::string file(const std::string &name, const std::string &bytes) {
    return coitest::writeFile(root + "\\" + name, bytes);
  }

  // The listing's batch of plain files, offered in this order.
  void offer(std::initializer_list<const char *> names, uint32_t attributes = FILE_ATTRIBUTE_NORMAL) {
    // Each call opens a batch of its own, so two calls in a row stand for two folder listings.
    beginReadAheadBatch();
    for (const char *name : names) {
      std::string bytes = basetest::readFile(root + "\\" + name);
      // The size is measured on disk at this moment, so it matches what the reader will find.
      // Tests that need a wrong size call offerReadAhead themselves.
      offerReadAhead(root.c_str(), name, attributes, static_cast<int64_t>(bytes.size()));
    }
  }

  static void settle() {
    // The wait is bounded at 10000 sleeps, so a reader that never goes idle cannot hang the run.
    // It returns without an assertion either way.
    for (int i = 0; i < 10000 && readAheadBusy(); i++) Sleep(1);
  }

  // What the read-ahead holds of the file, or "(none)" when the caller must read it itself.
  std::string take(const char *name, int64_t size = -1) {
    std::string path = root + "\\" + name;
    // A negative size stands for the file's present size; a test passes another one to play a walk
    // that knows the file differently.
    if (size < 0) size = static_cast<int64_t>(basetest::readFile(path).size());
    int64_t got = -1;
    char *bytes = takeReadAhead(path.c_str(), size, &got);
    if (!bytes) return "(none)";
    std::string text(bytes, static_cast<size_t>(got));
    // The buffer is longer than the text: kHeldFileTail zero bytes follow the got bytes, and a
    // consumer may run into them.
    for (int i = 0; i < kHeldFileTail; i++) EXPECT_EQ(0, bytes[got + i]) << name;
    free(bytes);
    return text;
  }
};

// A list's files come in the order offered, read when they turn out small.
TEST_F(ReadAheadTest, ListedFilesAreReadWhenSmall) {
  file("small.txt", "small\n");
  file("large.bin", std::string(kHeldFileLimit + 1, 'x'));
  file("last.txt", "last\n");
  ReadAheadSession session(true);
  // gone.txt is never written. With last.txt placed behind the large and the missing file, the
  // test shows that neither of them stops the queue.
  for (const char *name : {"small.txt", "large.bin", "gone.txt", "last.txt"})
    offerListedFile((root + "\\" + name).c_str());
  settle();
  for (auto [name, held] : {std::pair<const char *, const char *>{"small.txt", "small\n"},
                            {"large.bin", nullptr}, {"gone.txt", nullptr}, {"last.txt", "last\n"}}) {
    int64_t got = -1;
    // A list knows no sizes, so -1 is passed and the length comes back in got.
    char *bytes = takeReadAhead((root + "\\" + name).c_str(), -1, &got);
    EXPECT_EQ(held ? std::string(held) : "(none)", bytes ? std::string(bytes, static_cast<size_t>(got)) : "(none)")
        << name;
    free(bytes);
  }
}

TEST_F(ReadAheadTest, FilesComeInWalkOrderAndThePassedOverAreDropped) {
  file("a.txt", "alpha\n");
  file("b.txt", "bravo\n");
  file("c.txt", "");
  file("d.txt", "delta\n");
  ReadAheadSession session(true);
  ASSERT_TRUE(readAheadOpen());
  offer({"a.txt", "b.txt", "c.txt"});
  settle();
  // A subfolder's batch is walked before the rest of its parent.
  offer({"d.txt"});
  settle();
  // The later batch is taken first, and this must not drop the files of the earlier batch that
  // still wait.
  EXPECT_EQ("delta\n", take("d.txt"));
  EXPECT_EQ("bravo\n", take("b.txt"));
  EXPECT_EQ("(none)", take("a.txt"));  // passed over by the walk
  // An empty file is held as an empty text, which is a different answer from not being held.
  EXPECT_EQ("", take("c.txt"));
  EXPECT_EQ("(none)", take("c.txt"));
  EXPECT_FALSE(readAheadBusy());
}

TEST_F(ReadAheadTest, OnlySmallPlainFilesTheWalkTakesAreRead) {
  file("plain.txt", "plain\n");
  file("big.txt", std::string(kHeldFileLimit + 1, 'x'));
  file("pack.zip", "PK");
  file("skip.log", "log\n");
  // Both options are on so that pack.zip, two bytes long and plain, is refused for being an
  // archive and not for its size.
  gOptions.archiveSupport = gOptions.archivesAsDirs = 1;
  gFileSet.addFileMask("!*.log");
  ReadAheadSession session(true);
  // plain.txt comes back with several attribute values. The value offered decides, not the
  // attributes on disk, so one file serves all these cases.
  struct Case {
    const char *name;
    uint32_t attributes;
    bool read;
  } cases[] = {
      {"plain.txt", FILE_ATTRIBUTE_NORMAL, true},       {"plain.txt", FILE_ATTRIBUTE_HIDDEN, false},
      {"plain.txt", FILE_ATTRIBUTE_SYSTEM, false},      {"plain.txt", FILE_ATTRIBUTE_DIRECTORY, false},
      {"plain.txt", FILE_ATTRIBUTE_REPARSE_POINT, false}, {"big.txt", FILE_ATTRIBUTE_NORMAL, false},
      {"pack.zip", FILE_ATTRIBUTE_NORMAL, false},        {"skip.log", FILE_ATTRIBUTE_NORMAL, false},
  };
  for (const Case &c : cases) {
    offer({c.name}, c.attributes);
    settle();
    EXPECT_EQ(c.read, take(c.name) != "(none)") << c.name << " " << c.attributes;
  }
  // The same hidden offer that was refused in the table is accepted once hidden files are
  // included.
  gOptions.includeHidden = 1;
  offer({"plain.txt"}, FILE_ATTRIBUTE_HIDDEN);
  settle();
  EXPECT_EQ("plain\n", take("plain.txt"));
}

TEST_F(ReadAheadTest, AFileNotAsListedIsLeftToTheWalk) {
  file("grown.txt", "abc");
  file("gone.txt", "abc");
  file("other.txt", "abc");
  ReadAheadSession session(true);
  // Three bytes are held for other.txt, but the take asks for four, so the held copy must not be
  // given out.
  offer({"other.txt"});
  settle();
  EXPECT_EQ("(none)", take("other.txt", 4));  // the walk knows another size
  // Changed between the listing and the read.
  file("grown.txt", "abcdef");
  DeleteFileA((root + "\\gone.txt").c_str());
  beginReadAheadBatch();
  // The size 3 is passed by hand because offer() would measure the six bytes grown.txt has by now.
  // other.txt is still three bytes long and shows that the two failures leave the rest of the
  // batch intact.
  for (const char *name : {"grown.txt", "gone.txt", "other.txt"})
    offerReadAhead(root.c_str(), name, FILE_ATTRIBUTE_NORMAL, 3);
  settle();
  EXPECT_EQ("(none)", take("grown.txt", 3));
  EXPECT_EQ("(none)", take("gone.txt", 3));
  EXPECT_EQ("abc", take("other.txt"));
  int64_t got = 0;
  // The plain whole-file read keeps the same rule: a file of six bytes listed as three, or one
  // that is gone, gives null.
  EXPECT_EQ(nullptr, readWholeFile((root + "\\grown.txt").c_str(), 3, &got));
  EXPECT_EQ(nullptr, readWholeFile((root + "\\gone.txt").c_str(), 3, &got));
}

TEST_F(ReadAheadTest, NothingIsReadOutsideASessionAndItsEndDropsTheRest) {
  file("a.txt", "alpha\n");
  offer({"a.txt"});
  EXPECT_FALSE(readAheadBusy());
  EXPECT_EQ("(none)", take("a.txt"));
  {
    ReadAheadSession outer(true);
    {
      // A session inside another does not open, and its end must leave the outer one open, which
      // the check after this block proves.
      ReadAheadSession inner(true);
      EXPECT_FALSE(inner.opened);
    }
    EXPECT_TRUE(readAheadOpen());
    // The file is read but deliberately not taken, so the end of the outer session has something
    // to drop.
    offer({"a.txt"});
    settle();
  }
  EXPECT_FALSE(readAheadOpen());
  {
    ReadAheadSession again(true);
    EXPECT_EQ("(none)", take("a.txt"));  // dropped when the last session ended
    // A listing on another thread offers nothing to the walk's session.
    struct Other {
      static DWORD WINAPI run(void *folder) {
        beginReadAheadBatch();
        // The size 6 is the true length of "alpha\n", so nothing but the calling thread can be the
        // reason that the file is not read.
        offerReadAhead(static_cast<std::string *>(folder)->c_str(), "a.txt", FILE_ATTRIBUTE_NORMAL, 6);
        return readAheadOpen() ? 1 : 0;
      }
    };
    HANDLE other = CreateThread(nullptr, 0, Other::run, &root, 0, nullptr);
    ASSERT_NE(nullptr, other);
    WaitForSingleObject(other, INFINITE);
    // Starts as 1, the failing answer, so the check below cannot pass if no exit code is
    // delivered. The thread must have ended first, or the code would be STILL_ACTIVE.
    DWORD sawOpen = 1;
    GetExitCodeThread(other, &sawOpen);
    CloseHandle(other);
    EXPECT_EQ(0u, sawOpen);
    settle();
    EXPECT_EQ("(none)", take("a.txt"));
  }
  ReadAheadSession unwanted(false);
  EXPECT_FALSE(unwanted.opened);
  EXPECT_FALSE(readAheadOpen());
}

// The offers decide by the file masks without tracing or printing it: the walk's own decisions
// show once, in walk order.
TEST_F(ReadAheadTest, OffersPrintNoMaskDecisions) {
  file("keep.txt", "keep\n");
  file("skip.log", "log\n");
  gFileSet.addFileMask("!*.log");
  gTraceSel = 2;
  gOptions.verbose = 4;
  ReadAheadSession session(true);
  ASSERT_TRUE(session.opened);
  // Capture starts once the session is open and is read before the settings go back, so it covers
  // just the two offers.
  basetest::OutputCapture out(stdout);
  offer({"keep.txt", "skip.log"});
  std::string printed = out.text();
  gTraceSel = 0;
  gOptions.verbose = 0;
  EXPECT_EQ("", printed);
  settle();
  EXPECT_EQ("keep\n", take("keep.txt"));
  EXPECT_EQ("(none)", take("skip.log"));
}

std::string gStream;

// A length of zero or less means that the text ends at its zero byte. Answering 0 lets the walk go
// on.
int collect(const char *text, int length, bool addLineEnd) {
  gStream.append(text, length > 0 ? static_cast<size_t>(length) : strlen(text));
  if (addLineEnd) gStream += '\n';
  return 0;
}

// The real walk: files and subfolders mixed on three levels, files the masks pass over and a
// file too large to be read whole. Every file reaches the stream once with its own lines.
TEST_F(ReadAheadTest, ALoadingWalkGivesEveryFileItsOwnText) {
  std::vector<std::pair<std::string, std::string>> files;
  std::string folder = root;
  for (int level = 0; level < 3; level++) {
    for (int i = 0; i < 12; i++) {
      // f4 and f9 get the masked extension, so each level adds ten expected files, thirty in all.
      std::string name = folder + "\\f" + std::to_string(i) + (i % 5 == 4 ? ".skip" : ".txt");
      if (i == 6) CreateDirectoryA((folder + "\\a" + std::to_string(i)).c_str(), nullptr);
      std::string text;
      // Each line names its own path, so text that ends up under another file's header is noticed.
      for (int line = 0; line <= i; line++) text += "line " + std::to_string(line) + " of " + name + "\n";
      while (i == 7 && level == 1 && static_cast<int64_t>(text.size()) <= kHeldFileLimit) text += std::string(99, 'x') + "\n";
      // By now f7 of the second level has grown by 100-byte lines until it exceeds kHeldFileLimit,
      // so the walk meets one file that it has to read itself.
      coitest::writeFile(name, text);
      if (i % 5 != 4) files.push_back({name, text});
    }
    folder += "\\sub" + std::to_string(level);
    CreateDirectoryA(folder.c_str(), nullptr);
  }
  // The reset comes before the root and the mask, since it would clear both.
  resetFileSet();
  addSingleDirRoot(root.c_str());
  gFileSet.addFileMask("!*.skip");
  gStream.clear();
  gLineSink = collect;
  int count = 0, dirs = 0;
  int64_t bytes = 0;
  EXPECT_EQ(0, walkAllTrees(2, &count, &dirs, &bytes));
  gLineSink = nullptr;
  size_t total = 0;
  for (const auto &file : files) {
    std::string block = std::string(kSnapPrefix) + "\n" + file.first + "\n" + file.second + "\n";
    size_t at = gStream.find(block);
    EXPECT_NE(std::string::npos, at) << file.first;
    // A second match would mean that the file was sent twice, for instance once from memory and
    // once from disk.
    if (at != std::string::npos) {
      EXPECT_EQ(std::string::npos, gStream.find(block, at + 1)) << file.first;
    }
    total += block.size();
  }
  // With each block found once, equal lengths prove that the stream holds nothing else, so no
  // .skip file slipped in.
  EXPECT_EQ(total, gStream.size());
  EXPECT_FALSE(readAheadOpen());
}

}  // namespace
