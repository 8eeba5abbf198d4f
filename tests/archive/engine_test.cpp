/*
 * Decodes ZIP archives through the test helpers and compares result codes, names and bytes with
 * known values. loadEntry fetches one entry by pattern, while walkArchive runs over a whole
 * archive and gathers what is delivered. Both read from disk by path or from memory when bytes are
 * passed, and in the second case the archive name is just a label. Some archives are fixtures,
 * others are built by makeZip so that sizes, methods and flags can be chosen to the byte. The load
 * limit and the log callback are process-wide, so the test that changes them puts them back.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "archive/load_limit.h"
#include "archive/zip_log.h"
#include "archive_testing.h"

namespace {

struct Expected {
  const char *archive;
  const char *entry;
  const char *original; // fixture file holding the entry's content
};

// The loop below takes its cases from this table alone, so a new row needs no other change as long
// as both fixtures exist.
const Expected kByteExact[] = {
    {"deflated.zip", "big.txt", "big.txt"},
    {"deflated.zip", "binary.bin", "binary.bin"},
    {"deflated.zip", "small.txt", "small.txt"},
    {"deflate64.zip", "big.txt", "big.txt"},
    {"deflate64.zip", "binary.bin", "binary.bin"},
    {"implode_4k2.zip", "mid.txt", "mid.txt"},
    {"implode_4k2.zip", "mixed.bin", "mixed.bin"},
    {"implode_4k2.zip", "small.txt", "small.txt"},
    {"implode_8k2.zip", "mid.txt", "mid.txt"},
    {"implode_8k2.zip", "mixed.bin", "mixed.bin"},
    {"implode_4k3.zip", "mid.txt", "mid.txt"},
    {"implode_4k3.zip", "mixed.bin", "mixed.bin"},
    {"implode_8k3.zip", "mid.txt", "mid.txt"},
    {"implode_8k3.zip", "mixed.bin", "mixed.bin"},
    {"implode_8k3.zip", "small.txt", "small.txt"},
};

// Every method decodes exactly, read from disk and from memory, walked and loaded alone.
TEST(ZipEngine, EveryMethodDecodesByteExact) {
  for (const Expected &e : kByteExact) {
    SCOPED_TRACE(std::string(e.archive) + " " + e.entry);
    Bytes original = readFixture(e.original);
    // An empty original would let the comparisons below pass against an empty result.
    ASSERT_FALSE(original.empty());
    Bytes archive = readFixture(e.archive);
    std::string path = fixturePath(e.archive);
    Bytes loaded;
    EXPECT_EQ(0, loadEntry(path.c_str(), e.entry, nullptr, &loaded));
    EXPECT_TRUE(loaded == original);
    // The same archive again from memory; the result must not depend on where the bytes come from.
    EXPECT_EQ(0, loadEntry("held.zip", e.entry, &archive, &loaded));
    EXPECT_TRUE(loaded == original);
  }
}

TEST(ZipEngine, WalkDeliversEveryEntryWithNulTerminator) {
  const char *archives[] = {"deflated.zip", "deflate64.zip", "implode_4k3.zip", "stored.zip"};
  for (const char *name : archives) {
    SCOPED_TRACE(name);
    Bytes archive = readFixture(name);
    RunSetup setup;
    setup.input = &archive;
    RunResult fromMemory = walkArchive(name, setup);
    RunResult fromDisk = walkArchive(fixturePath(name).c_str());
    EXPECT_EQ(0, fromMemory.result);
    EXPECT_EQ(0, fromDisk.result);
    // The loop indexes both lists with one counter, so unequal lengths have to end the test here.
    ASSERT_EQ(fromMemory.entries.size(), fromDisk.entries.size());
    for (size_t i = 0; i < fromMemory.entries.size(); i++) {
      EXPECT_TRUE(fromMemory.entries[i].data == fromDisk.entries[i].data);
      EXPECT_TRUE(fromMemory.entries[i].terminated);
    }
  }
  // The fourth entry has no content, yet it must be delivered with its name instead of being
  // dropped.
  RunResult implode = walkArchive(fixturePath("implode_8k2.zip").c_str());
  ASSERT_EQ(4u, implode.entries.size());
  EXPECT_EQ("empty.txt", implode.entries[3].name);
  EXPECT_EQ(0u, implode.entries[3].size);
}

// Text conversion decodes through the 64 KB window instead of the entry buffer.
TEST(ZipEngine, TextModeCrossesWindowEdges) {
  // The expected bytes come from the plain fixtures with the line ends converted, independent of
  // the decoder.
  Bytes big = textToCrLf(readFixture("big.txt"));
  Bytes mid = textToCrLf(readFixture("mid.txt"));
  struct Case {
    const char *archive, *entry;
    const Bytes *expected;
  } cases[] = {{"deflated.zip", "big.txt", &big},
               {"deflate64.zip", "big.txt", &big},
               {"implode_8k3.zip", "mid.txt", &mid},
               {"implode_4k2.zip", "mid.txt", &mid}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.archive);
    Bytes loaded;
    uint32_t size = 0;
    // The final 2 asks for text conversion, and size receives the converted length, which differs
    // from the entry's own size wherever line feeds grow.
    EXPECT_EQ(0, loadEntry(fixturePath(c.archive).c_str(), c.entry, nullptr, &loaded, &size, 2));
    EXPECT_EQ(c.expected->size(), size);
    EXPECT_TRUE(loaded == *c.expected);
  }
}

TEST(ZipEngine, PatternsAreCaseSensitiveWildcards) {
  std::string stored = fixturePath("stored.zip");
  Bytes content;
  // The archive also holds A.TXT, so the content proves that case decided the match.
  EXPECT_EQ(0, loadEntry(stored.c_str(), "a.txt", nullptr, &content));
  EXPECT_EQ("lower a\n", std::string(content.begin(), content.end()));
  // Both data1.txt and data[1].txt are in the archive. A result of 0 means that just one of them
  // matched, and the content tells which.
  EXPECT_EQ(0, loadEntry(stored.c_str(), "data[1].txt", nullptr, &content));
  EXPECT_EQ("data one\n", std::string(content.begin(), content.end()));
  EXPECT_EQ(0, loadEntry(stored.c_str(), "dir/x.txt", nullptr, &content));
  EXPECT_TRUE(content == readFixture("small.txt"));
  // A second match without a deliver callback refuses the output; no buffer comes back.
  EXPECT_EQ(50, loadEntry(stored.c_str(), "?.*", nullptr, &content));
  // The pattern fits both a.txt and A.TXT. content still held small.txt from the call before, so
  // being empty shows that nothing stale or half accepted is left.
  EXPECT_TRUE(content.empty());
  // 11 is the result when no entry matches the pattern.
  EXPECT_EQ(11, loadEntry(stored.c_str(), "missing.txt", nullptr, &content));
}

TEST(ZipEngine, WalkOrderSelectAndRefusal) {
  Bytes stored = readFixture("stored.zip");
  RunSetup setup;
  setup.input = &stored;
  RunResult all = walkArchive("stored.zip", setup);
  ASSERT_EQ(7u, all.entries.size());
  // Entries arrive in this order, unsorted, with the folder and the empty entry among them.
  const char *order[] = {"a.txt", "A.TXT", "dir/", "dir/x.txt", "empty.txt", "data1.txt",
                         "data[1].txt"};
  for (int i = 0; i < 7; i++)
    EXPECT_EQ(order[i], all.entries[i].name);
  const DeliveredEntry *empty = all.find("empty.txt");
  EXPECT_EQ(0u, empty->size);
  // Even an entry of size 0 comes with a buffer that holds the terminator.
  EXPECT_TRUE(empty->terminated);

  // The chooser answers 0 to take an entry and 1 to pass over it, so just the two names containing
  // "data" are delivered.
  setup.select = [](void *, const char *name, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                    uint32_t, uint32_t) { return strstr(name, "data") ? 0 : 1; };
  RunResult selected = walkArchive("stored.zip", setup);
  EXPECT_EQ(11, selected.result); // a chooser never marks the pattern as matched
  ASSERT_EQ(2u, selected.entries.size());
  EXPECT_EQ("data[1].txt", selected.entries[1].name);

  // setup is reused, so the chooser must go first; otherwise the refusal would be tested on the
  // two data entries alone.
  setup.select = nullptr;
  setup.refuseDeliveryAt = 1;
  RunResult refused = walkArchive("stored.zip", setup);
  EXPECT_EQ(50, refused.result);
  // Deliveries count from 0: the first is accepted, the second is refused but already recorded,
  // and the walk stops there.
  EXPECT_EQ(2u, refused.entries.size());
}

TEST(ZipEngine, SixtyFiveEntriesSpanTwoBlocks) {
  RunResult run = walkArchive(fixturePath("many.zip").c_str());
  EXPECT_EQ(0, run.result);
  // One entry more than 64: a walk that stopped at 64, or started over with the first block, would
  // fail on the last name or content.
  ASSERT_EQ(65u, run.entries.size());
  EXPECT_EQ("f64.txt", run.entries[64].name);
  EXPECT_EQ("entry 64\n", std::string(run.entries[64].data.begin(), run.entries[64].data.end()));
}

TEST(ZipEngine, JunkInFrontShiftsEveryOffset) {
  std::string sfx = fixturePath("sfx.zip");
  Bytes content;
  // Result 1 is a warning: the offsets are corrected by the length of the junk and the content
  // still arrives whole.
  EXPECT_EQ(1, loadEntry(sfx.c_str(), "dir/x.txt", nullptr, &content));
  EXPECT_TRUE(content == readFixture("small.txt"));
  // The same junk with a central offset of 0: compensated, but an archive error.
  Bytes archive = readFixture("sfx.zip");
  // The fixed part of the end record is 22 bytes and the comment follows it, so the record starts
  // 37 bytes before the end. The signature check below catches a fixture whose comment has changed
  // length.
  size_t end = archive.size() - 22 - 15; // the archive comment is 15 bytes
  ASSERT_EQ(0x06054B50u, readU32(archive, end));
  // Offset 16 in the end record is the 32-bit start of the central directory.
  writeU32(archive, end + 16, 0);
  EXPECT_EQ(2, loadEntry("held.zip", "a.txt", &archive, &content));
}

// The log callback receives a level and a text but no user pointer, so its lambda leaves both in
// globals.
int gLogLevel;
std::string gLogText;

TEST(ZipEngine, LoadLimitRefusesLargerEntries) {
  // Saved for the last two lines of the test. The checks in between are EXPECT, as a failing
  // ASSERT would return early and leave the small limit to later tests.
  int64_t saved = gMaxLoadSize;
  ZipLogCallback savedLog = gZipLogCallback;
  setZipLogCallback([](int level, const char *text) {
    gLogLevel = level;
    gLogText = text;
  });
  Bytes data(1001, 'x');
  // One byte above the limit and exactly at it: 1001 is refused, 1000 still loads. Method 0 stores
  // the data unpacked, so packed and original bytes are the same.
  Bytes archive = makeZip({{"big.txt", 0, data, data}, {"ok.txt", 0, Bytes(1000, 'y'),
                                                        Bytes(1000, 'y')}});
  // The limit is passed as two 32-bit halves, the low one first.
  setMaxLoadSize(1000, 0);
  Bytes content;
  EXPECT_EQ(50, loadEntry("held.zip", "big.txt", &archive, &content));
  EXPECT_EQ(9, gLogLevel);
  EXPECT_EQ("object too large, cannot read: big.txt", gLogText);
  EXPECT_EQ(0, loadEntry("held.zip", "ok.txt", &archive, &content));
  EXPECT_EQ(1000u, content.size());
  setMaxLoadSize((uint32_t)saved, (uint32_t)(saved >> 32));
  setZipLogCallback(savedLog);
}

TEST(ZipEngine, TextEntryShrinksToConvertedSize) {
  // Ten bytes with three line feeds; each gains a carriage return, which gives 13.
  Bytes text = {'a', '\n', 'b', '\n', 'c', '\n', 'd', 'e', 'f', 'g'};
  Bytes archive = makeZip({{"t.txt", 0, text, text}});
  Bytes content;
  uint32_t size = 0;
  EXPECT_EQ(0, loadEntry("held.zip", "t.txt", &archive, &content, &size, 2));
  EXPECT_EQ(13u, size);
  EXPECT_EQ("a\r\nb\r\nc\r\ndefg", std::string(content.begin(), content.end()));
}

TEST(ZipEngine, ListingReportsEveryEntry) {
  std::vector<ListedEntry> entries;
  EXPECT_EQ(0, listArchive(fixturePath("stored.zip").c_str(), nullptr, &entries));
  ASSERT_EQ(7u, entries.size());
  EXPECT_EQ("dir/", entries[2].name);
  EXPECT_EQ(38u, entries[3].size);
  Bytes tabbed = makeZip({{"a\tb", 0, {'x'}, {'x'}}});
  // Cleared so that the count of 1 below speaks for the second archive alone.
  entries.clear();
  EXPECT_EQ(0, listArchive("held.zip", &tabbed, &entries));
  ASSERT_EQ(1u, entries.size());
  // Listed names are the names extraction accepts, control characters included.
  EXPECT_EQ("a\tb", entries[0].name);
}

TEST(ZipEngine, MissingOrEmptyArchives) {
  Bytes content;
  EXPECT_EQ(9, loadEntry(fixturePath("nothing-here.zip").c_str(), "*", nullptr, &content));
  std::string folder = fixturePath("");
  // The path ends in a separator; without it, it names the folder itself, which exists but cannot
  // be read as an archive.
  folder.pop_back();
  EXPECT_EQ(9, loadEntry(folder.c_str(), "*", nullptr, &content));
  // A bare end record with all counts at zero is a valid archive without entries: a warning, not
  // the error 2 that bytes without any end record give.
  Bytes onlyEnd = {'P', 'K', 5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(1, loadEntry("held.zip", "*", &onlyEnd, &content));
  Bytes notZip(5000, 'z');
  EXPECT_EQ(2, loadEntry("held.zip", "*", &notZip, &content));
}

TEST(ZipEngine, EndRecordSearch) {
  // The end record starts 2 bytes before a block boundary and is still found.
  Bytes filler(8112, 'f');
  // The local header takes 30 + 1 bytes, the data 8112 and the central header 46 + 1, so the end
  // record starts at 8190. Its four signature bytes then lie two on each side of the boundary at
  // 8192.
  Bytes straddling = makeZip({{"s", 0, filler, filler}});
  ASSERT_EQ(8190u, (straddling.size() - 22) % 8192);
  Bytes content;
  EXPECT_EQ(0, loadEntry("held.zip", "s", &straddling, &content));
  EXPECT_TRUE(content == filler);
  // Behind 70,000 trailing bytes it is out of reach.
  Bytes trailing = straddling;
  // The comment length in the end record has 16 bits, so a valid record starts at most 65,535 + 22
  // bytes before the end.
  trailing.resize(trailing.size() + 70000, 'c');
  EXPECT_EQ(2, loadEntry("held.zip", "s", &trailing, &content));
}

TEST(ZipEngine, RefusedMethodsAndEncryption) {
  Bytes data = {'d', 'a', 't', 'a'};
  // The fifth value sets flag bit 0, which marks the entry as encrypted.
  ZipPart encrypted = {"secret.txt", 0, data, data, 1};
  ZipPart shrunk = {"shrunk.txt", 1, data, data};
  ZipPart method12 = {"bzip.txt", 12, data, data};
  ZipPart plain = {"plain.txt", 0, data, data};
  // Refused entries stand before and after the plain one: none of them stops the walk, but the
  // result still reports 81.
  Bytes archive = makeZip({encrypted, shrunk, plain, method12});
  RunSetup setup;
  setup.input = &archive;
  RunResult run = walkArchive("held.zip", setup);
  EXPECT_EQ(81, run.result);
  ASSERT_EQ(1u, run.entries.size());
  EXPECT_EQ("plain.txt", run.entries[0].name);
  Bytes content;
  EXPECT_EQ(81, loadEntry("held.zip", "secret.txt", &archive, &content));
}

} // namespace
