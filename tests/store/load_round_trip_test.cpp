// A folder tree walked into the snapfile stream, once straight into the text store and once
// through a snapfile read back by the reader: every file's lines come back as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "store/load_callbacks.h"
#include "store/load_stats.h"
#include "log/message_log.h"
#include "store/text_set.h"
#include "core/coi.h"
#include "core/file_set.h"
#include "core/host_callbacks.h"
#include "core/options.h"
#include "core/param_parser.h"
#include "core/snapfile_reader.h"
#include "core/snapfile_writer.h"
#include "core/tree_walker.h"
#include "tests/test_paths.h"
#include "tests/store/load_testing.h"

namespace {

using Lines = std::vector<std::string>;

int gSplitWarnings = 0;
// Counts just the kind 2 messages that carry the splitting text, so other messages of the load
// don't disturb the total. SetUp installs it and zeroes the count; TearDown takes it out again.
int countSplitWarnings(int kind, const char *text) {
  if (kind == 2 && strstr(text, "max line length 4096 reached, splitting.")) gSplitWarnings++;
  return 0;
}

void writeFile(const std::string &path, const std::string &bytes) {
  FILE *file = fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, file) << path;
  fwrite(bytes.data(), 1, bytes.size(), file);
  fclose(file);
}

// Starts with the byte order mark FF FE, then writes each character with a zero byte behind it,
// which is right for ASCII input alone. "hello\r\nworld\r\n" has 14 characters and so becomes 2 +
// 28 = 30 bytes.
std::string utf16le(const std::string &ascii) {
  std::string out("\xFF\xFE", 2);
  for (char c : ascii) out += std::string(1, c) + '\0';
  return out;
}

// The tree: file name, content, expected lines (a file without lines gets no block).
struct TreeFile {
  std::string name;
  std::string content;
  Lines lines;
};

std::vector<TreeFile> treeFiles() {
  const int piece = kSnapPieceLength;
  // Lengths on both sides of the split limit: one below and exactly at it stay one line, one above
  // leaves a second piece of a single "c", and twice the limit gives two full pieces with no empty
  // third.
  std::string a(piece - 1, 'a'), b(piece, 'b'), c(piece + 1, 'c'), d(2 * piece, 'd');
  return {
      {"a_crlf.txt", "line one\r\nline two\r\n", {"line one", "line two"}},
      {"b_lf.txt", "alpha\n\nbeta\n", {"alpha", "", "beta"}},
      {"c_empty.txt", "", {}},
      {"d_noend.txt", "first\nlast without end", {"first", "last without end"}},
      {"e_long.txt", a + "\n" + b + "\r\n" + c + "\n" + d + "\nend",
       {a, b, c.substr(0, piece), "c", d.substr(0, piece), d.substr(piece), "end"}},
      {"f_binary.bin", std::string("MZ\0\0\x01\x02 binary", 15), {}},
      {"g_utf16.txt", utf16le("hello\r\nworld\r\n"), {"hello", "world"}},
      {"sub\\h_nested.txt", "nested\n", {"nested"}},
  };
}

class LoadRoundTripTest : public ::testing::Test {
 protected:
  std::string root = testTempPath("round_trip");

  // The order matters. The options are reset before detectUtf16 is switched on, or the reset would
  // undo it, and both folders exist before the files are written, since fopen makes no folders.
  void SetUp() override {
    gOptions.reset();
    gOptionsDefault.reset();
    gAbortFlag = false;
    clearMessageLog();
    gSplitWarnings = 0;
    gHostMessageCallback = countSplitWarnings;
    CreateDirectoryA(root.c_str(), nullptr);
    CreateDirectoryA((root + "\\sub").c_str(), nullptr);
    for (const TreeFile &file : treeFiles()) writeFile(root + "\\" + file.name, file.content);
    setSnapAttributes(7);
    gOptions.detectUtf16 = 1;
    resetFileSet();
    ASSERT_EQ(0, addSingleDirRoot(root.c_str()));
  }
  void TearDown() override {
    gHostMessageCallback = nullptr;
    resetLoadState();
  }

  // Rewinds the file set and clears the stop flag, so that one test can walk the same root twice.
  // The assertion ends just this helper, not the test that called it.
  void walk() {
    int files = 0, dirs = 0;
    int64_t bytes = 0;
    gWalkStopped = 0;
    gFileSet.rewind();
    ASSERT_EQ(0, walkAllTreesWithProgress(2, &files, &dirs, &bytes));
  }

  // Each file's lines as stored between its name line and its closing empty line.
  static void expectTree(TextSet &set, const std::string &root) {
    // The set is finished before any lookup, because the last block is still open until then.
    ASSERT_EQ(0, set.finish());
    int blocks = 0;
    for (const TreeFile &file : treeFiles()) {
      std::string path = root + "\\" + file.name;
      TextBlock *block = set.findBlockByName(path.c_str());
      if (file.lines.empty()) {
        EXPECT_EQ(nullptr, block) << file.name;
        continue;
      }
      blocks++;
      ASSERT_NE(nullptr, block) << file.name;
      EXPECT_EQ(rowsOfLines(file.lines), storedLines(set, *block)) << file.name;
      // Time and size are compared with what the disk reports now, so the check holds for the
      // snapfile path too, where both values have travelled as header text.
      struct _stat64 status;
      ASSERT_EQ(0, _stat64(path.c_str(), &status));
      EXPECT_EQ(status.st_mtime, block->fileTime) << file.name;
      EXPECT_EQ(status.st_size, block->fileSize) << file.name;
      bool utf16 = std::string(set.line(block->firstLine)).find(" code=utf16le") != std::string::npos;
      EXPECT_EQ(file.name == "g_utf16.txt", utf16) << file.name;
    }
    // One block more than the files with lines: six of the eight files have lines, so seven blocks
    // are expected.
    EXPECT_EQ(blocks + 1, set.blockCount);
  }
};

}  // namespace

TEST_F(LoadRoundTripTest, TreeComesBackLineForLineDirectAndThroughASnapfile) {
  TextSet direct;
  beginLoadInto(&direct);
  walk();
  EXPECT_EQ(6u, gSnapProgress.files());
  EXPECT_EQ(1u, gSnapProgress.skipped());
  // Both come from e_long.txt: the line one over the limit and the line of twice the limit. The
  // line of exactly the limit gives no warning.
  EXPECT_EQ(2, gSplitWarnings);  // the two lines longer than a piece
  expectTree(direct, root);

  // The same walk written as a snapfile, then read back.
  std::string snapPath = testTempPath("round_trip.snap");
  FILE *out = fopen(snapPath.c_str(), "wb");
  ASSERT_NE(nullptr, out);
  fputs(":snapfile pxk,1.0.7,lprefix=:file:\n", out);
  gLineSink = nullptr;
  gProgressCallback = nullptr;
  gOptions.redirectFile = out;
  walk();
  // Closing flushes the buffered output, so the reader below sees the whole snapfile.
  fclose(out);
  gOptions.redirectFile = nullptr;

  TextSet readBack;
  beginLoadInto(&readBack);
  Coi *item = new Coi(snapPath.c_str(), nullptr);
  EXPECT_EQ(0, readSnapFile(item));
  Coi::destroy(item);
  expectTree(readBack, root);
  // Stops the test when the counts differ, so the loop never compares real lines with out-of-range
  // placeholders.
  ASSERT_EQ(direct.totalLines, readBack.totalLines);
  for (int line = 0; line < direct.totalLines; line++) EXPECT_STREQ(direct.line(line), readBack.line(line)) << line;
}

int refuseToGoOn(const char *, const char *) { return IDNO; }

// The progress report after the first file meets the load limit; No stops the walk there.
TEST_F(LoadRoundTripTest, StopAnswerEndsTheWalk) {
  TextSet set;
  beginLoadInto(&set);
  gSafeLoadLimitMb = 0;
  gLoadLimitQuestion = refuseToGoOn;
  int files = 0, dirs = 0;
  int64_t bytes = 0;
  gWalkStopped = 0;
  // Calls the walk directly because the fixture's walk() asserts a zero result, while a stopped
  // walk returns something else. Limit and question are put back before the checks, so later tests
  // find them unchanged.
  int rc = walkAllTreesWithProgress(2, &files, &dirs, &bytes);
  gSafeLoadLimitMb = 1000;
  gLoadLimitQuestion = nullptr;
  EXPECT_NE(0, rc);
  EXPECT_TRUE(gLoadStats.stoppedAtLimit);
  EXPECT_TRUE(gAbortFlag);
  gAbortFlag = false;
  ASSERT_EQ(0, set.finish());
  // The leading block and the first file's block: what was loaded before the stop stays in the
  // set.
  EXPECT_EQ(2, set.blockCount);
}
