/*
 * Exercises the engine's lower layers one at a time: reads from an archive held in memory, the
 * buffered input above them, wildcard matching, archive name search, time conversion and callback
 * installation. The input tests share HeldState, which sets up an engine state over a byte vector;
 * seeks then fill the input buffer through the memory handle, and byte and string reads consume
 * it. A seek has to come before the first buffered read. The other tests need only a bare state or
 * none.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "archive/engine_input.h"
#include "archive/engine_port.h"
#include "archive/engine_time.h"
#include "archive/memory_file.h"
#include "archive/zip_match.h"
#include "archive_testing.h"

namespace {

int quietMessage(UnzipState *, const char *, uint32_t, int) { return 0; }

// An engine state reading the given bytes as its archive.
struct HeldState {
  // The state borrows the bytes of `input` without copying them, so the vector must outlive this
  // object.
  UnzipState *state;
  explicit HeldState(const Bytes &input) {
    state = zipGlobalsNew();
    state->messageFn = quietMessage;
    state->inputBuffer = input.data();
    state->inputSize = (int32_t)input.size();
    state->inBuffer = (uint8_t *)malloc(kInBufferSize + 4);
    state->outBuffer = (uint8_t *)malloc(kOutBufferSize + 1);
    state->zipName = "held.zip";
    state->zipHandle = zipreadOpen(state, state->zipName, "rb");
  }
  ~HeldState() {
    // Closing needs the live state, so the state is freed last.
    zipreadClose(state, state->zipHandle);
    zipFreeBuffers(state);
    free(state);
  }
};

TEST(MemoryFile, SeekReadTellOnHeldArchive) {
  Bytes input(100);
  for (int i = 0; i < 100; i++)
    input[i] = (uint8_t)i;
  HeldState held(input);
  UnzipState *s = held.state;
  FILE *handle = s->zipHandle;
  // The handle is just the address of a global that marks memory input; no real file is opened.
  EXPECT_EQ(&gMemInputHandle, handle);
  EXPECT_EQ(0, zipreadTell(s, handle));
  uint8_t buffer[32];
  EXPECT_EQ(22, zipreadRead(s, buffer, 1, 22, handle));
  EXPECT_EQ(22, zipreadTell(s, handle));
  EXPECT_EQ(0, zipreadSeek(s, handle, 90, SEEK_SET));
  // Ten bytes remain after offset 90, so the count is shortened rather than the read failing.
  EXPECT_EQ(10, zipreadRead(s, buffer, 1, 20, handle));
  EXPECT_EQ(90, buffer[0]);
  EXPECT_EQ(0, zipreadRead(s, buffer, 1, 20, handle));
  // A refused seek leaves the position alone: it is still 100, where the last read ended.
  EXPECT_EQ(1, zipreadSeek(s, handle, -5, SEEK_CUR));
  EXPECT_EQ(1, zipreadSeek(s, handle, 0, SEEK_END));
  EXPECT_EQ(100, zipreadTell(s, handle));
  // Seeking outside the data is accepted, and only the reads that follow come back empty.
  EXPECT_EQ(0, zipreadSeek(s, handle, 150, SEEK_SET));
  EXPECT_EQ(0, zipreadRead(s, buffer, 1, 20, handle));
  EXPECT_EQ(0, zipreadSeek(s, handle, -40, SEEK_SET));
  EXPECT_EQ(0, zipreadRead(s, buffer, 1, 20, handle)); // never before the buffer
}

TEST(EngineInput, SeekReusesTheBufferedBlock) {
  Bytes input(20000);
  for (size_t i = 0; i < input.size(); i++)
    input[i] = (uint8_t)(i / 100);
  HeldState held(input);
  UnzipState *s = held.state;
  EXPECT_EQ(0, zipSeek(s, 100));
  // The input position is that of the whole block read, not the byte sought: offset 100 lies in
  // the first 8192 bytes.
  EXPECT_EQ(8192, s->inputPos);
  EXPECT_EQ(0, zipSeek(s, 5000));
  EXPECT_EQ(8192, s->inputPos); // nothing read
  EXPECT_EQ(50, *s->inPtr);
  EXPECT_EQ(0, zipSeek(s, 9000));
  // Offset 9000 is in the second block, so this seek has to read; 9000 / 100 gives 90.
  EXPECT_EQ(90, *s->inPtr);
  EXPECT_EQ(3, zipSeek(s, -1));
  EXPECT_EQ(51, zipSeek(s, 30000));
}

TEST(EngineInput, ByteFetchStopsAtTheEntryEnd) {
  Bytes input(100, 'x');
  input[10] = 'a';
  input[11] = 'b';
  input[12] = 'c';
  input[13] = 'd';
  HeldState held(input);
  UnzipState *s = held.state;
  ASSERT_EQ(0, zipSeek(s, 10));
  s->csize = 3;
  // Hides the buffered bytes beyond the three of the entry, so fetching ends after "c" even though
  // "d" is already in memory.
  deferLeftoverInput(s);
  EXPECT_EQ('a', zipNextByte(s));
  EXPECT_EQ('b', zipNextByte(s));
  EXPECT_EQ('c', zipNextByte(s));
  EXPECT_EQ(-1, zipNextByte(s));
  EXPECT_EQ(-1, zipNextByte(s));
  // Makes the hidden bytes readable again, with the next read starting right behind the entry.
  undeferInput(s);
  uint8_t next;
  EXPECT_EQ(1, zipReadBuffer(s, &next, 1));
  EXPECT_EQ('d', next);
}

TEST(EngineInput, LongNamesAreCut) {
  Bytes input(400, 'n');
  input[300] = 'T';
  HeldState held(input);
  UnzipState *s = held.state;
  ASSERT_EQ(0, zipSeek(s, 0));
  EXPECT_EQ(1, zipReadString(s, 300, kStringFileName));
  // The 41 characters that do not fit are still consumed, which is why the next byte read is the
  // "T" at offset 300.
  EXPECT_EQ(259u, strlen(s->filename));
  uint8_t next;
  EXPECT_EQ(1, zipReadBuffer(s, &next, 1));
  EXPECT_EQ('T', next);
  // Only 99 bytes are left, fewer than the 200 asked for.
  EXPECT_EQ(51, zipReadString(s, 200, kStringExtraField));
}

TEST(ZipMatch, WildcardTable) {
  struct Case {
    const char *pattern, *name;
    int caseInsensitive, match;
  } cases[] = {
      {"*", "dir/x", 0, 1},          {"a.txt", "A.TXT", 0, 0},     {"a.txt", "A.TXT", 1, 1},
      {"data[1].txt", "data1.txt", 0, 1}, {"data[1].txt", "data[1].txt", 0, 0},
      {"data\\[1].txt", "data[1].txt", 0, 1}, {"?.txt", "ab.txt", 0, 0},
      {"[!a-c]x", "dx", 0, 1},       {"[!a-c]x", "bx", 0, 0},      {"[^a]", "b", 0, 1},
      {"[a-", "a", 0, 0},            {"*.zip", "a.zip.bak", 0, 0}, {"d*/*.c", "dir/m.c", 0, 1},
      {"abc\\", "abc", 0, 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.match, zipMatchName(c.name, c.pattern, c.caseInsensitive))
        << c.pattern << " " << c.name;
  // The lower-level matcher has a third answer: 2 when the name runs out while a star is still
  // looking for its match.
  EXPECT_EQ(2, zipWildMatch("*x", "abc", 0));
  EXPECT_EQ(1, zipIsWild("a[b"));
  EXPECT_EQ(0, zipIsWild("a\\*b"));
}

TEST(EnginePort, WildcardArchiveNames) {
  UnzipState *s = zipGlobalsNew();
  s->messageFn = quietMessage;
  std::string plain(300, 'p');
  const char *first = findNextWildcardMatch(s, plain.c_str());
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(259u, strlen(first));
  // A name without wildcards is returned once; the null that follows ends the search, and the
  // state can take a new pattern.
  EXPECT_EQ(nullptr, findNextWildcardMatch(s, plain.c_str()));

  std::string dir = fixturePath("");
  for (char &c : dir)
    if (c == '\\')
      c = '/';
  // Upper case on purpose: the search must ignore case as Windows file names do.
  std::string pattern = dir + "IMPLODE_*.ZIP";
  int found = 0;
  while (const char *name = findNextWildcardMatch(s, pattern.c_str())) {
    EXPECT_EQ(0, strncmp(name, dir.c_str(), dir.size()));
    found++;
  }
  // Depends on the fixture folder, so adding another archive that fits the pattern changes this
  // count.
  EXPECT_EQ(4, found);
  free(s);
}

TEST(EnginePort, TimeConversions) {
  FILETIME t;
  unixTimeToFileTime(86400, &t);
  uint32_t seconds = 0;
  EXPECT_EQ(1, fileTimeToUnixTime(&t, &seconds));
  EXPECT_EQ(86400u, seconds);
  // The high word of the 1970 epoch with a zero low word, about 358 seconds too early.
  FILETIME before1970 = {0, 0x019DB1DE}; // 1969
  EXPECT_EQ(0, fileTimeToUnixTime(&before1970, &seconds));
  EXPECT_EQ(0u, seconds);
  unixTimeToFileTime(0x1FFFFFFFFLL, &t);
  EXPECT_EQ(0, fileTimeToUnixTime(&t, &seconds));
  EXPECT_EQ(0xFFFFFFFFu, seconds);
  EXPECT_EQ(0x7FFFFFFF, dosToUnixTime(0xFF210000u)); // 2107
  int32_t y2000 = dosToUnixTime((20u << 25) | (1u << 21) | (1u << 16));
  // DOS times are local, so the result may differ from UTC midnight by the zone's offset, up to 14
  // hours.
  EXPECT_NEAR(946684800, y2000, 14 * 3600);
}

TEST(ZipEngine, CallRecordLengthDecidesWhatIsInstalled) {
  UnzipState *s = zipGlobalsNew();
  UnzipInit init = {};
  init.messageFn = quietMessage;
  init.passwordFn = [](UnzipState *, int *, char *, int, const char *, const char *) {
    return -2;
  };
  init.statusFn = [](UnzipState *, int, const char *, const char *, void *) { return 1; };
  // The record is declared to end right after passwordFn, so statusFn is ignored although it is
  // set.
  init.recordLength = offsetof(UnzipInit, passwordFn) + sizeof init.passwordFn;
  EXPECT_EQ(1, installUnzipCallbacks(s, &init));
  EXPECT_EQ(init.passwordFn, s->passwordFn);
  EXPECT_EQ(nullptr, s->statusFn);
  init.recordLength = offsetof(UnzipInit, messageFn);
  EXPECT_EQ(0, installUnzipCallbacks(s, &init));
  free(s);
  UnzipOptions options = {};
  // `init` still has the length that stops short of messageFn, so the run is refused.
  EXPECT_EQ(3, runUnzipExtract("held.zip", "*", &options, &init, nullptr));
}

} // namespace
