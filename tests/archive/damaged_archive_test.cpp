// Damaged archives made by the fixture script, loaded through the whole load road into the
// text store: every sound entry arrives, the damage is reported in one line, and the load
// summary counts the skipped entry.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "store/load_callbacks.h"
#include "store/load_stats.h"
#include "log/message_log.h"
#include "store/text_set.h"
#include "archive/zip_log.h"
#include "archive_testing.h"
#include "core/coi.h"
#include "core/file_set.h"
#include "core/host_callbacks.h"
#include "core/options.h"
#include "core/param_parser.h"
#include "core/printers.h"
#include "core/snapfile_writer.h"
#include "core/tree_walker.h"
#include "tests/core/message_capture.h"
#include "tests/store/load_testing.h"

namespace {

using Names = std::vector<std::string>;

// The range excludes end: (0, 20, 5) gives the 19 names f00.txt to f19.txt without f05.txt. A
// missing of -1 leaves nothing out.
Names entriesExcept(int first, int end, int missing) {
  Names names;
  for (int i = first; i < end; i++) {
    if (i == missing) continue;
    char name[10];
    snprintf(name, sizeof name, "f%02d.txt", i);
    names.push_back(name);
  }
  return names;
}

// Searches every slot of the log for a part of a line, so neither the position nor a prefix of the
// line matters. Clear the log first, or an older line may match.
bool logHas(const std::string &text) {
  for (int i = 0; i < kMessageLogLines; i++)
    if (strstr(gMessageLog.lines[i], text.c_str())) return true;
  return false;
}

// The message serves as a printf format with the archive's path as its only argument, so it may
// hold one %s and no other percent sign.
struct DamagedCase {
  const char *archive;
  Names loaded;
  int kind;             // of the one message: 1 error, 2 warning
  const char *message;  // "%s" stands for the archive's path
  int64_t skipped;
};

class DamagedArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gOptions.reset();
    gOptionsDefault.reset();
    // The flag is global, and a test that stops a walk sets it; left set, it could stop this walk
    // as well.
    gAbortFlag = false;
    setArchiveSupport(1);
    setArchiveMode(1, 1);
    setSnapAttributes(7);
    installArchiveLogBridge();
  }
  // Detaches the callback that SetUp connected and drops the load state, so that nothing from this
  // test reaches the next.
  void TearDown() override {
    setZipLogCallback(nullptr);
    resetLoadState();
  }

  // Loads the archive as the browser loads a root; the names of the entries that arrived.
  static Names load(const std::string &path, TextSet *set) {
    // Tests load several archives in a row; without this the roots of the previous load would be
    // walked again.
    resetFileSet();
    EXPECT_EQ(0, addSingleDirRoot(path.c_str()));
    // The target set must be in place before the walk, which delivers the entries, and finish()
    // must come after it, before the blocks are read.
    beginLoadInto(set);
    int files = 0, dirs = 0;
    int64_t bytes = 0;
    gWalkStopped = 0;
    EXPECT_EQ(0, walkAllTreesWithProgress(2, &files, &dirs, &bytes));
    EXPECT_EQ(0, set->finish());
    Names names;
    // Two backslashes separate the archive's path from the entry's name: "x.zip\\f00.txt". Cutting
    // the prefix off leaves the name as stored in the archive.
    std::string prefix = path + "\\\\";
    // Block 0 is no loaded entry, so the block at index b belongs to the name at index b - 1.
    for (int i = 1; i < set->blockCount; i++) {
      std::string name = set->blockAt(i)->name();
      if (name == "// intro") continue;  // what a set shows that received nothing
      EXPECT_EQ(0u, name.find(prefix)) << name;
      names.push_back(name.substr(prefix.size()));
    }
    return names;
  }
};

}  // namespace

TEST_F(DamagedArchiveTest, SoundEntriesLoadAndTheDamageIsReportedOnce) {
  const DamagedCase cases[] = {
      {"damaged_crc.zip", entriesExcept(0, 20, 5), 2, "bad CRC, skipping: f05.txt within %s", 1},
      {"damaged_local.zip", entriesExcept(0, 20, 5), 2, "bad local header, skipping: f05.txt within %s", 1},
      {"damaged_sizes.zip", entriesExcept(0, 20, 5), 2, "size differs from its header, skipping: f05.txt within %s", 1},
      {"damaged_method.zip", entriesExcept(0, 20, 5), 2,
       "unsupported compression method 12, skipping: f05.txt within %s", 1},
      {"damaged_local_method.zip", entriesExcept(0, 20, 5), 2,
       "unsupported compression method, skipping: f05.txt within %s", 1},
      {"damaged_cut.tar", entriesExcept(0, 5, -1), 1,
       "broken archive, loading ended at byte 13824 (cut off inside f05.txt): %s", 0},
  };
  // The five zips lose only f05.txt, with a warning, and count it as skipped. The cut tar ends
  // with an error instead: f00.txt to f04.txt are kept, and the entry it breaks off in does not
  // count as skipped.
  for (const DamagedCase &c : cases) {
    SCOPED_TRACE(c.archive);
    std::string path = fixturePath(c.archive);
    // logHas looks through the whole log below, so a summary line from the previous case would be
    // taken for this one.
    clearMessageLog();
    MessageCapture messages;
    TextSet set;
    Names got = load(path, &set);
    EXPECT_EQ(c.loaded, got);
    char expected[400];
    snprintf(expected, sizeof expected, c.message, path.c_str());
    // Exactly one message: a second report of the same damage fails here just as silence does.
    ASSERT_EQ(1u, messages.count()) << messages.only();
    EXPECT_EQ(c.kind, MessageCapture::messages()[0].kind);
    EXPECT_EQ(expected, MessageCapture::messages()[0].text);
    // Every loaded entry holds its own text and nothing else.
    for (int b = 1; b < set.blockCount; b++) {
      TextBlock *block = set.blockAt(b);
      // The digits after the f give the file number: "f07.txt" gives 7, as atoi stops at the dot.
      int file = atoi(got[b - 1].c_str() + 1);
      // Two lines stand before the text, then come the 100 lines of the file and one closing line.
      // The text therefore starts at index 2, and bytes of a neighbouring entry would change the
      // count.
      ASSERT_EQ(2 + 100 + 1, block->lineCount) << got[b - 1];
      for (int j = 0; j < 100; j++) {
        char line[40];
        snprintf(line, sizeof line, "line %d of file %d ", j, file);
        ASSERT_STREQ(line, block->line(2 + j)) << got[b - 1];
      }
    }
    EXPECT_EQ(c.skipped, gSkippedEntries);
    // The summary is written to the log only by this call. For the cut tar, where nothing was
    // skipped, the line must be missing.
    gLoadStats.report();
    EXPECT_EQ(c.skipped > 0, logHas("skipped 1 archive entries.")) << gMessageLog.lines[0];
  }
}

namespace {

Names gHookedEntries;
// Stops as the browser does on Escape: the abort flag, then the stop result.
int stopAtF07(Coi *item) {
  // The name is recorded before the stop is decided, so f07.txt itself is the last one in the
  // list.
  gHookedEntries.push_back(item->namePart());
  if (gHookedEntries.back() != "f07.txt") return 0;
  gAbortFlag = true;
  return 19;
}

}  // namespace

// A damaged entry is no stop, and a stop after one still ends the walk at once.
TEST_F(DamagedArchiveTest, AStopAfterADamagedEntryEndsTheWalk) {
  MessageCapture messages;
  resetFileSet();
  ASSERT_EQ(0, addSingleDirRoot(fixturePath("damaged_crc.zip").c_str()));
  gHookedEntries.clear();
  // The hook is called for each item the walk passes and can end the walk through its result.
  gItemHook = stopAtF07;
  int files = 0, dirs = 0;
  int64_t bytes = 0;
  gWalkStopped = 0;
  walkAllTrees(3, &files, &dirs, &bytes);
  // Hook, stop marker and abort flag are global; they are put back before the checks so that a
  // failure cannot leave them set for later tests.
  gItemHook = nullptr;
  gWalkStopped = 0;
  gAbortFlag = false;
  // f05.txt is missing because it is damaged, f06.txt shows that the walk went on after it, and
  // nothing follows f07.txt. The one message is the warning about f05.txt.
  EXPECT_EQ((Names{"f00.txt", "f01.txt", "f02.txt", "f03.txt", "f04.txt", "f06.txt", "f07.txt"}), gHookedEntries);
  EXPECT_EQ(1u, messages.count()) << messages.only();
}

namespace {

// The fixtures mostly store "text of <name>" in each entry, so a right name with another entry's
// bytes is noticed. The firstLine field is for entries whose name and text differ.
struct Entry {
  std::string name;
  std::string firstLine;  // empty: "text of <name>"
};

struct HostileCase {
  const char *archive;
  std::vector<Entry> loaded;
  const char *message;  // a warning, "%s" standing for the archive's path; null: none
};

}  // namespace

// Crafted archives: exactly the entries named load, each with its own text, and exactly the
// one line given appears.
TEST_F(DamagedArchiveTest, CraftedArchivesLoadWholeNamesAndNoForeignBytes) {
  // The tail has 100 + 1 + 90 + 4 = 195 characters, more than the 100-byte name field of a tar
  // header holds. The part that tells twin1 from twin2 sits in the separate prefix field; if that
  // were ignored, both entries would get the same name.
  const std::string tail = std::string(100, 'd') + "/" + std::string(90, 'n') + ".txt";
  const HostileCase cases[] = {
      {"method_mismatch.zip", {{"secret.txt", ""}, {"after.txt", ""}},
       "unsupported compression method, skipping: victim.txt within %s"},
      {"ustar_twins.tar", {{"twin1/" + tail, ""}, {"twin2/" + tail, ""}}, nullptr},
      {"pax_names.tar", {{std::string(146, 'p') + ".txt", ""}, {"caf\xe9.txt", ""}, {"after.txt", ""}}, nullptr},
      {"gnu_names.tar", {{std::string(596, 'g') + ".txt", ""}, {"good.txt", ""}},
       nullptr},  // the line of the 5,000-byte name is checked below: it holds 100 'h'
      {"zip64_forced.zip", {}, "zip64 archive, not read: %s"},
      {"pipe_stored.zip", {{"-", "hi"}}, nullptr},
      {"pipe_deflated.zip", {{"-", "pipe line 0"}}, nullptr},
      {"pipe_both.zip", {{"-", "pipe line 0"}}, nullptr},
      {"sound.tar.gz", {}, "compressed archive, not read: %s"},
  };
  for (const HostileCase &c : cases) {
    SCOPED_TRACE(c.archive);
    std::string path = fixturePath(c.archive);
    MessageCapture messages;
    TextSet set;
    Names got = load(path, &set);
    Names expected;
    for (const Entry &e : c.loaded) expected.push_back(e.name);
    // Entry names may arrive with backslashes; they are turned into slashes so that they compare
    // with the names as listed above.
    for (std::string &name : got)
      for (char &ch : name)
        if (ch == '\\') ch = '/';
    EXPECT_EQ(expected, got);
    // Both bounds are needed: after a wrong number of entries the name check has already failed,
    // and the loop must not read past the shorter list.
    for (int b = 1; b < set.blockCount && b - 1 < (int)c.loaded.size(); b++) {
      const Entry &e = c.loaded[b - 1];
      // Index 2 is the first text line of a block, and a stored line ends with a blank, which is
      // added to the expected text.
      EXPECT_EQ((e.firstLine.empty() ? "text of " + e.name : e.firstLine) + " ", set.blockAt(b)->line(2));
    }
    std::string line;
    if (c.message) {
      char text[700];
      snprintf(text, sizeof text, c.message, path.c_str());
      line = text;
    } else if (std::string(c.archive) == "gnu_names.tar") {
      // The name has 5,000 bytes, but the message shows only its first 100. This line is built
      // separately because it needs more than the archive's path.
      line = "name longer than 4096 bytes, skipping: " + std::string(100, 'h') + " within " + path;
    }
    // An empty line means that no message at all may appear; a harmless archive must load in
    // silence.
    if (line.empty()) {
      EXPECT_EQ(0u, messages.count()) << messages.only();
    } else {
      ASSERT_EQ(1u, messages.count()) << messages.only();
      EXPECT_EQ(2, MessageCapture::messages()[0].kind);
      EXPECT_EQ(line, MessageCapture::messages()[0].text);
    }
  }
}

// Archives an attacker or an unusual tool made: exactly the entries named load, each with its
// own text, and exactly the lines given appear, each once.
TEST_F(DamagedArchiveTest, AttackedArchivesLoadEveryEntryWholeOrNameIt) {
  // Unlike the cases above, an archive here may give several warnings, listed in the order in
  // which they must appear.
  struct AttackCase {
    const char *archive;
    std::vector<Entry> loaded;
    std::vector<std::string> lines;  // warnings, "%s" standing for the archive's path
  };
  // The longest name that is kept, in bytes. Both entries of cut_names.zip end up with it, so only
  // their texts show that they are two different entries.
  const std::string longName = std::string(259, 'd');
  // In pax_bad.tar the six bad records lie 2048 bytes apart, from 1536 to 11776, and each costs
  // only itself: the entry after it still loads. The entry g.txt holds the text of e4.txt, so its
  // first line is given explicitly.
  const AttackCase cases[] = {
      {"pax_lf.tar", {{"before.txt", ""}, {"victim.txt", ""}, {"after.txt", ""}}, {"bad extended header record at byte 1536, skipped: %s"}},
      {"pax_bad.tar",
       {{"before.txt", ""}, {"e0.txt", ""}, {"e1.txt", ""}, {"e2.txt", ""}, {"e3.txt", ""}, {"g.txt", "text of e4.txt"},
        {"e5.txt", ""}, {"after.txt", ""}},
       {"bad extended header record at byte 1536, skipped: %s", "bad extended header record at byte 3584, skipped: %s",
        "bad extended header record at byte 5632, skipped: %s", "bad extended header record at byte 7680, skipped: %s",
        "bad extended header record at byte 9728, skipped: %s", "bad extended header record at byte 11776, skipped: %s"}},
      {"pax_size.tar", {{"before.txt", ""}, {"sized.txt", ""}, {"after.txt", ""}}, {}},
      {"base256.tar", {{"b256.txt", ""}, {"after.txt", ""}}, {}},
      {"sparse_gnu.tar", {{"a.txt", ""}, {"z.txt", ""}}, {"sparse file, not read: %s\\\\sparse.bin"}},
      {"sparse_pax.tar", {{"a.txt", ""}, {"z.txt", ""}}, {"sparse file, not read: %s\\\\sparse.bin"}},
      {"links.tar", {{"before.txt", ""}, {"after.txt", ""}},
       {"link, not read: %s\\\\sym -> before.txt", "link, not read: %s\\\\hard -> before.txt",
        "entry of type '6', not read: %s\\\\pipe"}},
      {"noname.tar", {{"before.txt", ""}, {"after.txt", ""}}, {"entry without a name at byte 1024, skipped: %s"}},
      {"DATA.TAR", {}, {"cannot read archive: %s"}},
      {"overlap.zip", {{"a.txt", ""}}, {"local header belongs to a.txt, skipping: b.txt within %s"}},
      {"overlap_first.zip", {{"a.txt", ""}}, {"local header belongs to a.txt, skipping: b.txt within %s"}},
      {"spelling.zip", {{"a.txt", ""}, {"after.txt", ""}}, {"mismatching local name A.TXT, loading as a.txt within %s"}},
      {"cut_names.zip", {{longName, "text of 1.txt"}, {longName, "text of 2.txt"}},
       {"name cut to 259 bytes: " + longName + " within %s", "name cut to 259 bytes: " + longName + " within %s"}},
      {"zip64_entry.zip", {{"before.txt", ""}, {"after.txt", ""}}, {"zip64 entry, not read: big.bin within %s"}},
      {"fake_end.zip", {{"fake.txt", ""}},
       {"end record inside the archive comment hides another, the entries may not be the archive's own: %s"}},
  };
  for (const AttackCase &c : cases) {
    SCOPED_TRACE(c.archive);
    std::string path = fixturePath(c.archive);
    MessageCapture messages;
    TextSet set;
    Names expectedNames;
    for (const Entry &e : c.loaded) expectedNames.push_back(e.name);
    // Names are compared as they arrive, duplicates and order included.
    EXPECT_EQ(expectedNames, load(path, &set));
    for (int b = 1; b < set.blockCount && b - 1 < (int)c.loaded.size(); b++) {
      const Entry &e = c.loaded[b - 1];
      EXPECT_EQ((e.firstLine.empty() ? "text of " + e.name : e.firstLine) + " ", set.blockAt(b)->line(2));
    }
    std::vector<std::string> expected;
    for (const std::string &line : c.lines) {
      char text[1000];
      // Each line is a format with one %s for the path. Lines about a single member add two
      // backslashes and the member's name after it.
      snprintf(text, sizeof text, line.c_str(), path.c_str());
      expected.push_back(text);
    }
    std::vector<std::string> got;
    for (const MessageCapture::Message &m : MessageCapture::messages()) {
      // Kind 2 is a warning: whatever these archives hold, none of them may raise an error.
      EXPECT_EQ(2, m.kind) << m.text;
      got.push_back(m.text);
    }
    // Comparing whole vectors checks the number, the order and the wording of the messages
    // together, so a repeated or an extra line fails too.
    EXPECT_EQ(expected, got);
  }
}
