/*
 * Checks how archive listings are computed and printed: the ratio, the display form of names,
 * folder detection, the list callback with its headings and totals, and the time-stamp mode. Small
 * functions are called directly, some on a state from newState that must go back through
 * freeState; the listing runs through runUnzipList, and the time-stamp mode through
 * zipProcessArchives. Printed text gathers in gMessages, which a test must clear before it
 * compares it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "archive/engine_time.h"
#include "archive/zip_listing.h"
#include "reader_testing.h"

namespace {

// The ratio is the saving in thousandths: (1000 - 250) / 1000 gives 750, and growth gives a
// negative value. 2 of 3 rounds up to 667, size 0 gives 0 instead of a division by zero, and in
// the large cases the saving times 1000 exceeds a signed 32-bit integer.
TEST(ZipListing, Ratio) {
  struct Case {
    uint32_t uncompressed, compressed;
    int perMille;
  } cases[] = {{1000, 250, 750},        {100, 150, -500},         {0, 99, 0},
               {4000000, 1000000, 750}, {4000000, 5000000, -250}, {3, 1, 667}};
  for (const Case &c : cases)
    EXPECT_EQ(c.perMille, zipRatio(c.uncompressed, c.compressed))
        << c.uncompressed << " " << c.compressed;
}

std::string gMessages;

int collectMessage(UnzipState *, const char *text, uint32_t length, int) {
  // Appends by length, without relying on a terminator in the text.
  gMessages.append(text, length);
  return 0;
}

UnzipState *newState() {
  UnzipState *state = zipGlobalsNew();
  state->messageFn = collectMessage;
  return state;
}

void freeState(UnzipState *state) {
  // The buffers hang off the state, so they go before it, and the global pointer is cleared so
  // that it never points to freed memory.
  zipFreeBuffers(state);
  if (gNewestUnzipState == state)
    gNewestUnzipState = nullptr;
  free(state);
}

TEST(ZipListing, DisplayNamesAndFolderEntries) {
  char buffer[64];
  EXPECT_STREQ("a^Ib^[", zipFilterName("a\tb\x1b", buffer));
  EXPECT_STREQ("plain/name.txt", zipFilterName("plain/name.txt", buffer));

  UnzipState *state = newState();
  gMessages.clear();
  strcpy(state->filename, "x\ty");
  zipPrintFilteredName(state);
  EXPECT_EQ("x^Iy\n", gMessages);
  // A trailing slash marks a folder for host 3. A trailing backslash does so for host 0 only, and
  // only when the name has no forward slash. An empty name has no last character to look at.
  struct Case {
    const char *name;
    uint8_t host;
    int folder;
  } cases[] = {{"dir/", 3, 1},  {"dir\\", 0, 1}, {"a/b\\", 0, 0},
               {"dir\\", 3, 0}, {"", 0, 0},      {"a.txt", 0, 0}};
  for (const Case &c : cases) {
    strcpy(state->filename, c.name);
    state->currentInfo->hostSystem = c.host;
    EXPECT_EQ(c.folder, zipEntryIsDir(state)) << c.name << " " << (int)c.host;
  }
  freeState(state);
}

TEST(ZipListing, ListCallbackHeadingsAndTotals) {
  UnzipOptions options = {};
  UnzipInit init = {};
  init.recordLength = sizeof init;
  init.messageFn = collectMessage;
  init.listCallback = collectListed;
  ReaderRun run;
  init.userItem = &run;
  gMessages.clear();
  std::string path = fixturePath("stored.zip");
  EXPECT_EQ(0, runUnzipList(path.c_str(), &options, &init));
  ASSERT_EQ(7u, run.listed.size());
  const ReaderEntry &file = run.listed[3];
  EXPECT_EQ("dir/x.txt", file.name);
  EXPECT_EQ(0x80000000u, file.flags);
  EXPECT_EQ(38u, file.size);
  EXPECT_EQ("dir/", run.listed[2].name); // folders are listed too
  EXPECT_NE(std::string::npos,
            gMessages.find("  Length     Date   Time    Name\n --------    ----   ----    ----\n"));
  EXPECT_NE(std::string::npos, gMessages.find("entry comment"));
  EXPECT_NE(std::string::npos,
            gMessages.find(" --------                   -------\n       76                   7 files\n"));

  // Names reach the callback as the extraction loop matches them, control characters too.
  Bytes x = {'x'};
  Bytes tabbed = makeZip({{"a\tb", 0, x, x}});
  // The reader gets a bare pointer, so tabbed must outlive the run.
  init.inputBuffer = tabbed.data();
  init.inputSize = (int32_t)tabbed.size();
  // collectListed appends, so the seven entries of the first run have to go.
  run.listed.clear();
  EXPECT_EQ(0, runUnzipList("held.zip", &options, &init));
  ASSERT_EQ(1u, run.listed.size());
  EXPECT_EQ("a\tb", run.listed[0].name);
}

// Runs the time-stamp mode over an archive held in memory.
int timeStamp(const Bytes &archive, int32_t *newest, uint32_t *count) {
  // The caller's values are copied out before freeState, because they live in the state.
  UnzipState *state = newState();
  state->inputBuffer = archive.data();
  state->inputSize = (int32_t)archive.size();
  state->options.timestampOnly = 1;
  state->archivePattern = "held.zip";
  int result = zipProcessArchives(state);
  *newest = state->newestTime;
  *count = state->newestCount;
  freeState(state);
  return result;
}

TEST(ZipListing, TimeStampModeCountsFilesOnly) {
  Bytes none;
  Bytes x = {'x'};
  // Start values that no correct run leaves behind, so the zeros below prove that both were
  // written.
  int32_t newest = -1;
  uint32_t count = 9;
  // With folders alone nothing counts, and the result is 11, as when no entry matches.
  EXPECT_EQ(11, timeStamp(makeZip({{"d/", 0, none, none}, {"e/", 0, none, none}}), &newest,
                          &count));
  EXPECT_EQ(0u, count);
  EXPECT_EQ(0, newest);
  // A held archive has no file to stamp: a warning.
  EXPECT_EQ(1, timeStamp(makeZip({{"d/", 0, none, none}, {"f.txt", 0, x, x}}), &newest, &count));
  EXPECT_EQ(1u, count);
  EXPECT_EQ(dosToUnixTime(0x5A210000), newest);
}

} // namespace
