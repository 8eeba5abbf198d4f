/*
 * Checks the library's global state at both ends of its life: tables and counters that must be
 * ready before main runs, and the caches and lists that clearToolCaches and shutdownToolLibrary
 * empty. The two shutdown tests differ in gOptions.verbose, which decides whether names left in
 * gCreatedDirs are reported; the list is emptied either way.
 */
#include "core/library_startup.h"

#include <gtest/gtest.h>

#include "core/coi.h"
#include "core/content_cache.h"
#include "core/file_helpers.h"
#include "core/file_set.h"
#include "core/param_parser.h"
#include "core/snapfile_writer.h"
#include "tests/core/base_test_support.h"
#include "tests/core/message_capture.h"

class LibraryStartupTest : public basetest::LibraryStateTest {};

TEST_F(LibraryStartupTest, CaseFoldTableIsBuiltBeforeMain) {
  // Folding adds 32 to 65..90 and to 192..222 except 215, so 65 becomes 97 while 223 stays. The
  // test fills only its own table, so the global one must have been built already.
  const struct {
    int index;
    int folded;
  } cases[] = {{65, 97},   {90, 122},  {192, 224}, {214, 246}, {215, 215},
               {216, 248}, {222, 254}, {223, 223}, {97, 97},   {255, 255}};
  uint8_t table[256];
  buildCaseFoldTable(table);
  for (const auto &c : cases) {
    EXPECT_EQ(c.folded, table[c.index]) << c.index;
    EXPECT_EQ(c.folded, gCaseFoldTable[c.index]) << c.index;
  }
  // The library's globals exist before main with their constructed state.
  EXPECT_EQ(10, SnapProgress().countdown);
  EXPECT_EQ(2, gSnapProgress.memoSlot);
}

TEST_F(LibraryStartupTest, CachesClearedBetweenLoadsAndListsAtShutdown) {
  Coi *item = new Coi("cached.txt", nullptr);
  ASSERT_EQ(0, gContentCache.put("cached.txt", item, "test", true));
  clearToolCaches(0);
  EXPECT_EQ(nullptr, gContentCache.get("cached.txt"));

  gGrepPatterns.addText("word");
  gExitList.insert("exit", -1);
  gExplicitFiles.add(item = new Coi("x.txt", nullptr), -1);
  Coi::destroy(item);
  EXPECT_EQ(1, hasExplicitFiles());
  // Still in the list at shutdown: without verbose it is dropped with no console output and no
  // message naming the list.
  gCreatedDirs.insert("made", -1);

  MessageCapture messages;
  basetest::OutputCapture out(stdout);
  shutdownToolLibrary();
  EXPECT_EQ("", out.text());
  for (const MessageCapture::Message &message : MessageCapture::messages())
    EXPECT_EQ(std::string::npos, message.text.find("createddirs")) << message.text;
  EXPECT_EQ(0, hasExplicitFiles());
  EXPECT_EQ(0, gGrepPatterns.currentRowSize());
  EXPECT_EQ(0, gExitList.size());
  EXPECT_EQ(0, gCreatedDirs.size());
}

TEST_F(LibraryStartupTest, LeftoverCreatedDirsAreReportedWhenVerbose) {
  gCreatedDirs.insert("made\\dir", -1);
  gOptions.verbose = 1;
  MessageCapture messages;
  basetest::OutputCapture out(stdout);
  shutdownToolLibrary();
  std::string dump = out.text();
  // The heading arrives as a message of kind 2 while the directory names go to stdout, so the two
  // captures are checked separately.
  bool warned = false;
  for (const MessageCapture::Message &message : MessageCapture::messages())
    warned |= message.kind == 2 && message.text == "createddirs list has remaining entries:";
  EXPECT_TRUE(warned);
  EXPECT_NE(std::string::npos, dump.find("made\\dir"));
  EXPECT_EQ(0, gCreatedDirs.size());
}
