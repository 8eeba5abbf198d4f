// Reloading a loaded folder after its files changed on disk: changes are found by time and
// size, a reloaded block equals a fresh load of the file, and positions follow the moved lines.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/utime.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "settings/config_file.h"
#include "settings/config_table.h"
#include "store/load_callbacks.h"
#include "store/load_stats.h"
#include "log/message_log.h"
#include "app/reload.h"
#include "store/text_set.h"
#include "core/file_set.h"
#include "core/file_status.h"
#include "core/host_callbacks.h"
#include "core/options.h"
#include "core/param_parser.h"
#include "core/strings.h"
#include "core/snapfile_writer.h"
#include "core/tree_walker.h"
#include "tests/test_paths.h"
#include "view/master_frame.h"
#include "view/view.h"
#include "tests/store/load_testing.h"

namespace {

using Lines = std::vector<std::string>;

// Finds the text as a substring in any slot of the log, whatever its position. A message from an
// earlier step still matches, so the tests call clearMessageLog before a step whose messages must
// be its own.
bool logHas(const char *text) {
  for (int i = 0; i < kMessageLogLines; i++)
    if (strstr(gMessageLog.lines[i], text)) return true;
  return false;
}

// Builds "word 1" to "word count" with CRLF ends. The store shows such a line with a blank at its
// end, so "epsilon 20" in the file is looked up as "epsilon 20 ".
std::string numbered(const char *word, int count) {
  std::string text;
  for (int i = 1; i <= count; i++) text += std::string(word) + " " + std::to_string(i) + "\r\n";
  return text;
}

// The view works on the fixture's own text set by address, and the set is a member, so TearDown
// can delete the view while the set is still alive.
class ReloadTest : public ::testing::Test {
 protected:
  std::string root;
  TextSet set;
  View *view = nullptr;

  void SetUp() override {
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The folder carries the test's name, so the tests of this fixture do not walk each other's
    // files.
    root = testTempPath((std::string("reload_") + info->name()).c_str());
    gOptions.reset();
    gOptionsDefault.reset();
    gConfigTable.init();
    gConfigTable.apply();
    gAbortFlag = false;
    clearMessageLog();
    CreateDirectoryA(root.c_str(), nullptr);
    setSnapAttributes(7);
    clearBookmarkList();
    view = new View();
    view->attachTextSet(&set);
    gViewTable[1] = view;
    gViewCount = 1;
  }
  void TearDown() override {
    // The view leaves the global table before it is deleted, so the table holds no dangling
    // pointer.
    gViewTable[1] = nullptr;
    gViewCount = 0;
    delete view;
    clearBookmarkList();
    resetLoadState();
  }

  std::string path(const char *name) { return root + "\\" + name; }

  // Binary mode keeps the CRLF bytes as given, so the size on disk is exactly bytes.size(). The
  // time is set after fclose, since writing out the buffer would stamp the file with the current
  // time again.
  void write(const char *name, const std::string &bytes, int64_t mtime) {
    FILE *file = fopen(path(name).c_str(), "wb");
    ASSERT_NE(nullptr, file);
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    __utimbuf64 times = {mtime, mtime};
    ASSERT_EQ(0, _utime64(path(name).c_str(), &times));
  }

  // The load road: the folder walked into the store through the line sink.
  void load(TextSet &target) {
    resetFileSet();
    ASSERT_EQ(0, addSingleDirRoot(root.c_str()));
    beginLoadInto(&target);
    int files = 0, dirs = 0;
    int64_t bytes = 0;
    gWalkStopped = 0;
    ASSERT_EQ(0, walkAllTreesWithProgress(2, &files, &dirs, &bytes));
    // The global target is cleared once the walk is over, so no later line can go into this store
    // through it; finish then completes the store.
    gLoadTarget = nullptr;
    ASSERT_EQ(0, target.finish());
    // The flags come from set even when another store was loaded, because the view stays attached
    // to set.
    view->setPrefixFlags(set.prefixInUse, set.nameOnPrefixLine);
  }

  // Copies the lines, so the result outlives a reload that replaces the block's text. The list
  // starts with two header lines and ends with a blank one, so file line n stands at index n + 1.
  // An unknown name gives an empty list.
  static Lines linesOf(TextSet &store, const std::string &name) {
    Lines lines;
    TextBlock *block = store.findBlockByName(name.c_str());
    if (!block) return lines;
    for (int i = 0; i < block->lineCount; i++) lines.push_back(block->line(i));
    return lines;
  }

  // The lines of the Filtered Result View that begin with the text.
  int countFiltered(const char *text) {
    int count = 0;
    for (int i = 0; i < view->filteredCount; i++) count += !strncmp(view->filteredLines[i], text, strlen(text));
    return count;
  }

  // The global line that holds the text, -1 when none.
  int lineOf(const char *text) {
    for (int line = 0; line < set.totalLines; line++)
      if (!strcmp(set.line(line), text)) return line;
    return -1;
  }
};

}  // namespace

TEST_F(ReloadTest, ChangedGrownShrunkAndDeletedFiles) {
  const int64_t t0 = 1700000000;
  write("a_changed.txt", numbered("alpha", 5), t0);
  write("b_grown.txt", numbered("beta", 5), t0);
  write("c_shrunk.txt", numbered("gamma", 50), t0);
  write("d_deleted.txt", numbered("delta", 5), t0);
  write("e_same.txt", numbered("epsilon", 40), t0);
  write("f_emptied.txt", numbered("zeta", 2), t0);
  load(set);
  ASSERT_EQ(7, set.blockCount);
  EXPECT_EQ(0, view->reloadTexts(kReloadManual, nullptr, nullptr, 0, false));
  EXPECT_TRUE(logHas("none of 6 files changed.")) << "six files: the header block is no file";

  // Same size, new time; new size, same time; gone.
  write("a_changed.txt", numbered("ALPHA", 5), t0 + 60);
  // The time stays t0 and only the size differs, so a check by time alone would miss this file and
  // the next one.
  write("b_grown.txt", numbered("beta", 30), t0);
  write("c_shrunk.txt", numbered("gamma", 3), t0);
  write("f_emptied.txt", "", t0 + 60);
  // Copied before the file goes, as the expected text for the checks after the reload.
  Lines deleted = linesOf(set, path("d_deleted.txt"));
  ASSERT_TRUE(DeleteFileA(path("d_deleted.txt").c_str()));
  // The view shows the unchanged file further down, and its lines move with the others.
  int target = lineOf("epsilon 20 ");
  // lineOf answers -1 for a missing line, which must not become the top line.
  ASSERT_GT(target, 0);
  view->state.topLine = target;
  // Bookmarks on a line that moves and on one that stays.
  const char *marked[] = {"epsilon 30 ", "beta 4 "};
  for (int i = 0; i < 2; i++) {
    // Each bookmark holds both its line number and the text of that line. After the reload the
    // number must point at the same text again.
    gBookmarkList.slots[i].valid = 1;
    strcopy(gBookmarkList.slots[i].spotText, marked[i], kBookmarkTextSize);
    gBookmarkList.slots[i].currentLine = lineOf(marked[i]);
  }
  clearMessageLog();

  // Counts the changed, grown, shrunk and emptied files. The deleted one is reported in the log
  // but not counted.
  EXPECT_EQ(4, view->reloadTexts(kReloadManual, nullptr, nullptr, 0, false));
  EXPECT_TRUE(logHas("[info] :reloading:"));
  EXPECT_TRUE(logHas("4 files reloaded."));
  // The deleted file is found and told, and keeps the text it had.
  EXPECT_TRUE(logHas(("cannot reload: " + path("d_deleted.txt")).c_str()));
  // The grown file adds 25 lines and the shrunk one loses 47, both above this block, so "epsilon
  // 20 " moves up by 22 and the top line must follow it. "beta 4 " keeps its number, as nothing
  // above it changes length.
  EXPECT_STREQ("epsilon 20 ", set.line(view->state.topLine));
  for (int i = 0; i < 2; i++) EXPECT_STREQ(marked[i], set.line(gBookmarkList.slots[i].currentLine));
  // Shows that the line really moved: it was at target + 10 before, so the bookmark check above
  // could not pass with an unadjusted number.
  EXPECT_NE(target + 10, lineOf("epsilon 30 "));
  EXPECT_EQ(deleted, linesOf(set, path("d_deleted.txt")));

  // Each reloaded block equals a fresh load of its file, header fields included.
  TextSet fresh;
  // Walks the folder as it is now into a second store. The deleted and the emptied file have no
  // block there, so the loop compares just the other four.
  load(fresh);
  for (const char *name : {"a_changed.txt", "b_grown.txt", "c_shrunk.txt", "e_same.txt"})
    EXPECT_EQ(linesOf(fresh, path(name)), linesOf(set, path(name))) << name;
  // Index 6 is two header lines plus four text lines before the fifth.
  EXPECT_EQ("ALPHA 5 ", linesOf(set, path("a_changed.txt"))[6]);
  // Two header lines, 30 text lines and the closing blank line.
  EXPECT_EQ(33u, linesOf(set, path("b_grown.txt")).size());
  // A file without lines loads as no block; reloaded, it keeps its header lines.
  EXPECT_EQ(Lines({":file: ", path("f_emptied.txt") + " ", " "}), linesOf(set, path("f_emptied.txt")));
  // Beyond the fresh load, set still holds the deleted file's 8 lines and the emptied file's 3
  // header lines, 11 in all.
  EXPECT_EQ(fresh.totalLines + (int)deleted.size() + 3, set.totalLines);
  TextBlock *grown = set.findBlockByName(path("b_grown.txt").c_str());
  // endLine is exclusive: it equals the first line of the next block. Block 0 is the header block,
  // so block 3 is the shrunk file behind the grown one.
  EXPECT_EQ(set.blockAt(3)->firstLine, grown->endLine);
  EXPECT_EQ(getFileSize(path("b_grown.txt").c_str()), grown->fileSize);

  clearMessageLog();
  EXPECT_EQ(0, view->reloadTexts(kReloadManual, nullptr, nullptr, 0, false));
  EXPECT_TRUE(logHas("0 files reloaded."));
  EXPECT_TRUE(logHas(("cannot reload: " + path("d_deleted.txt")).c_str())) << "told again while it is gone";

  // A Filtered Result View is left for the reload and built again over the new lines.
  strcpy(view->state.findMask(), "gamma");
  view->toggleFilter();
  ASSERT_EQ(1, view->filterMode);
  EXPECT_EQ(3, countFiltered("gamma "));
  write("c_shrunk.txt", numbered("gamma", 7), t0 + 120);
  // Only the shrunk file counts; the missing one is still not a reload. The filter must be on
  // again afterwards and show seven lines instead of three.
  EXPECT_EQ(1, view->reloadTexts(kReloadManual, nullptr, nullptr, 0, false));
  EXPECT_EQ(1, view->filterMode);
  EXPECT_EQ(7, countFiltered("gamma "));
  view->toggleFilter();

  // Read without a check, a file that is gone keeps the text it had.
  clearMessageLog();
  std::string gone = path("d_deleted.txt");
  view->reloadTexts(kReloadManual | kReloadAlways, gone.c_str(), nullptr, 0, false);
  EXPECT_TRUE(logHas(("cannot reload: " + gone).c_str()));
  EXPECT_EQ(deleted, linesOf(set, gone));
}

TEST_F(ReloadTest, WrapAndUnwrapTheNamedFileAndKeepTheWrapAcrossAReload) {
  const int64_t t0 = 1700000000;
  write("w.txt", "aaaaaaaaaa bbbbbbbbbb cccccccccc\r\nshort\r\n", t0);
  write("x.txt", "x\r\n", t0);
  load(set);
  std::string name = path("w.txt");
  // The pointer is read again after several reloads, so the test relies on a reload updating the
  // block in place.
  TextBlock *block = set.findBlockByName(name.c_str());
  Lines unwrapped = linesOf(set, name);
  int total = set.totalLines;

  // Naming the file with a width reloads it although nothing changed on disk. Two words with their
  // blank take 21 columns, one more than 20, so each word gets its own line and one line becomes
  // three.
  EXPECT_EQ(1, view->reloadTexts(kReloadManual, name.c_str(), nullptr, 20, false));
  EXPECT_TRUE(logHas("wrap at 20"));
  Lines wrapped = linesOf(set, name);
  EXPECT_EQ(Lines({"aaaaaaaaaa", "bbbbbbbbbb", "cccccccccc "}), Lines(wrapped.begin() + 2, wrapped.begin() + 5));
  EXPECT_EQ(total + 2, set.totalLines);
  EXPECT_EQ(block->endLine, set.blockAt(2)->firstLine);
  // The same width given a second time takes the wrap off, and the lines and the total return to
  // what they were.
  EXPECT_EQ(1, view->reloadTexts(kReloadManual, name.c_str(), nullptr, 20, false));
  EXPECT_TRUE(logHas("no wrap"));
  EXPECT_EQ(unwrapped, linesOf(set, name));
  EXPECT_EQ(total, set.totalLines);

  // The wrap of the file under the mouse takes the view's width in columns.
  EXPECT_EQ(1, view->reloadCurrentFile(true));
  view->setCurrentFileName(name.c_str());
  view->cellWidth = 8;
  // The resulting width must stay below 21 columns, or two words would share a line and the fourth
  // word would not stand at index 5 below.
  view->innerW = 8 * 16 + 50;
  EXPECT_EQ(0, view->reloadCurrentFile(true));
  EXPECT_EQ(view->textColumns(), block->wrapWidth);
  EXPECT_TRUE(logHas("stream wrap at"));

  // A changed file comes back wrapped the same way.
  write("w.txt", "aaaaaaaaaa bbbbbbbbbb cccccccccc dddddddddd\r\n", t0 + 60);
  // The width argument 0 leaves the block's stored wrap in force for the reload.
  EXPECT_EQ(1, view->reloadTexts(kReloadManual, nullptr, nullptr, 0, false));
  EXPECT_EQ(view->textColumns(), block->wrapWidth);
  EXPECT_EQ("dddddddddd ", linesOf(set, name)[5]);
  EXPECT_EQ(1, view->reloadTexts(kReloadManual, name.c_str(), nullptr, block->wrapWidth, true));
  EXPECT_EQ("aaaaaaaaaa bbbbbbbbbb cccccccccc dddddddddd ", linesOf(set, name)[2]);

  // Help, colour text and texts without a name are not wrapped.
  block->internalHelp = 1;
  clearMessageLog();
  EXPECT_EQ(0, view->reloadTexts(kReloadManual, name.c_str(), nullptr, 20, false));
  EXPECT_TRUE(logHas("cannot wrap this text"));
  block->internalHelp = 0;
}

TEST_F(ReloadTest, UnknownNamesTheAutoReloadMaskAndTheSizeDelay) {
  const int64_t t0 = 1700000000;
  // Lines of 55 bytes are added until the text reaches 2100010 bytes, just above 2 * 1024 * 1024 =
  // 2097152, so the file counts as 2 mb.
  std::string big;
  while (big.size() < 2100000) big += "a line of a big file that is reloaded only on request\r\n";
  write("big.txt", big, t0);
  write("small.txt", "small\r\n", t0);
  write("other.log", "other\r\n", t0);
  load(set);
  write("big.txt", big + "more\r\n", t0 + 60);
  write("small.txt", "smaller\r\n", t0 + 60);
  write("other.log", "another\r\n", t0 + 60);

  std::string unknown = path("nothere.txt");
  // An unknown name reloads nothing, so the three changed files are still pending for the steps
  // below.
  EXPECT_EQ(0, view->reloadTexts(kReloadManual, unknown.c_str(), nullptr, 0, false));
  EXPECT_TRUE(logHas("unknown filename, cannot reload:"));
  EXPECT_TRUE(logHas(("[error] " + unknown).c_str()));

  gConfigTable.setInt(kSettingLimitAutoReload, 1);
  gConfigTable.setString(kSettingAutoReloadMask, "c:\\nowhere");
  EXPECT_EQ(0, view->reloadTexts(kReloadAuto, nullptr, nullptr, 0, false));
  EXPECT_TRUE(logHas("no filenames match the auto reload limit mask."));
  // The quotes keep a path with blanks together as one entry. "SMALL" matches small.txt, so an
  // entry may be part of a name and its case does not matter.
  gConfigTable.setString(kSettingAutoReloadMask, ("\"" + path("SMALL") + "\" c:\\nowhere").c_str());
  EXPECT_EQ(1, view->reloadTexts(kReloadAuto, nullptr, nullptr, 0, false));
  EXPECT_TRUE(logHas("mask match=1 skip=2"));
  EXPECT_EQ("smaller ", linesOf(set, path("small.txt"))[2]);
  gConfigTable.setInt(kSettingLimitAutoReload, 0);

  gConfigTable.setInt(kSettingReloadDelayOnSize, 1);
  gConfigTable.setString(kSettingReloadDelaySizeMb, "1");
  clearMessageLog();
  // The small file is already up to date and the big one is over the 1 mb limit, which leaves
  // other.log.
  EXPECT_EQ(1, view->reloadTexts(kReloadAuto, nullptr, nullptr, 0, false));
  EXPECT_EQ("another ", linesOf(set, path("other.log"))[2]);
  EXPECT_TRUE(logHas(("[blue] skip by reloaddelayonsize: " + path("big.txt")).c_str()));
  EXPECT_TRUE(logHas("1 file reloads skipped by size (2 mb)"));
  EXPECT_TRUE(logHas("[note] 1 files (2 mb) skipped by reloaddelayonsize."));
  EXPECT_EQ(1, view->reloadSkippedCount);
  EXPECT_EQ(2, view->reloadSkippedMb);
  // The large flag lifts the size limit for this call, and the view's count of skipped files
  // returns to 0.
  EXPECT_EQ(1, view->reloadTexts(kReloadAuto | kReloadLarge, nullptr, nullptr, 0, false));
  // The last line of a block is the blank closing line, so the last text line is the one before
  // it.
  EXPECT_EQ("more ", linesOf(set, path("big.txt")).end()[-2]);
  EXPECT_EQ(0, view->reloadSkippedCount);
  gConfigTable.setInt(kSettingReloadDelayOnSize, 0);
}
