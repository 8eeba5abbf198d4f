// Files named one by one whose bytes give no text line are never shown empty without a word,
// texts whose lines end in lone CRs are split at them, and the load's count of lines is the
// store's.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "store/load_callbacks.h"
#include "store/load_stats.h"
#include "log/message_log.h"
#include "store/text_set.h"
#include "core/file_set.h"
#include "core/host_callbacks.h"
#include "core/options.h"
#include "core/param_parser.h"
#include "core/snapfile_writer.h"
#include "core/tree_walker.h"
#include "tests/test_paths.h"
#include "tests/store/load_testing.h"

namespace {

using Lines = std::vector<std::string>;

// Binary mode keeps the bytes as given; text mode would write each LF as CR LF and spoil the
// line-end cases. The explicit size lets NUL bytes through.
void writeFile(const std::string &path, const std::string &bytes) {
  FILE *file = fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, file) << path;
  fwrite(bytes.data(), 1, bytes.size(), file);
  fclose(file);
}

// Compares whole log lines, so a total with anything in front of it or behind it does not count.
bool logHas(const std::string &text) {
  for (int i = 0; i < kMessageLogLines; i++)
    if (text == gMessageLog.lines[i]) return true;
  return false;
}

}  // namespace

TEST(LoadNotes, EveryFileSaysWhatItHoldsAndTheCountsAgree) {
  gOptions.reset();
  gOptionsDefault.reset();
  setSnapAttributes(0xffff);
  // With detection off, the UTF-16 file yields its note in place of its text.
  gOptions.detectUtf16 = 0;
  std::string folder = testTempPath("notes");
  CreateDirectoryA(folder.c_str(), nullptr);
  std::string utf16 = "\xFF\xFE";
  // Each ASCII character becomes two bytes, the low one first, to match the byte order mark FF FE.
  for (char c : std::string("sixteen\r\n")) utf16 += std::string(1, c) + '\0';
  const struct {
    const char *name;
    std::string bytes;
    Lines lines;  // as stored, each with its closing blank
  } files[] = {
      {"utf16.txt", utf16, {"[UTF-16 text, not loaded: the setting \"loadutf\" loads it]"}},
      {"zeros.bin", std::string(300, '\0'), {"[no text: the file holds NUL bytes]"}},
      {"mac.txt", "one\rtwo\r\rfour", {"one", "two", "", "four"}},
      {"mixed.txt", "a\rb\nc\r\n", {"ab", "c"}},
  };
  std::string names;
  for (const auto &file : files) {
    writeFile(folder + "\\" + file.name, file.bytes);
    // Each path is quoted, since the folder may contain blanks and the names are passed as one
    // string.
    names += "\"" + folder + "\\" + file.name + "\" ";
  }
  resetFileSet();
  ASSERT_EQ(0, processFlatDirParms(nullptr, names.c_str(), 1));
  TextSet &set = gTextSet;  // the one the report counts
  set.clear();
  beginLoadInto(&set);
  int count = 0, dirs = 0;
  int64_t bytes = 0;
  gWalkStopped = 0;
  ASSERT_EQ(0, walkAllTreesWithProgress(2, &count, &dirs, &bytes));
  ASSERT_EQ(0, set.finish());
  for (const auto &file : files) {
    TextBlock *block = set.findBlockByName((folder + "\\" + file.name).c_str());
    ASSERT_NE(nullptr, block) << file.name;
    // A lone CR splits lines only in mac.txt, which has no LF; in mixed.txt it is dropped, so
    // "a\rb" is stored as "ab".
    EXPECT_EQ(rowsOfLines(file.lines), storedLines(set, *block)) << file.name;
  }
  clearMessageLog();
  gLoadStats.report();
  // The notes count as lines: 1 + 1 + 4 + 2 = 8, both in the store and in the load's own count.
  EXPECT_TRUE(logHas("total 4 files, 8 lines, 0 mb.")) << messageHistoryText();
  EXPECT_NE(std::string::npos, std::string(messageHistoryText()).find("loaded 4 files, 8 lines, ")) << messageHistoryText();
  // The set and the load state are global, so they are emptied for the tests that follow.
  set.clear();
  resetLoadState();
}
