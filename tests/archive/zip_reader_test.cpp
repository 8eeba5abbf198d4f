/*
 * Runs ZipReader over fixture archives on disk and archives held in memory, and checks result
 * codes, names, bytes and log lines. A reader takes its bytes from setInput when that was called;
 * otherwise the archive name is the path to open. Listing, walking, loading by name and opensub
 * followed by read are separate ways into the same reader, and several tests mix them on one
 * reader to show that no call spoils the next. Listing and loading return 0 on success, while a
 * completed walk returns 11. After a failed readOne the result is -1 and the code is in failure.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "reader_testing.h"

namespace {

std::string text(const Bytes &data) { return std::string(data.begin(), data.end()); }

TEST(ZipReader, ListsFromDiskAndFromMemory) {
  Bytes held = readFixture("stored.zip");
  ASSERT_FALSE(held.empty());
  struct Case {
    const char *name;
    bool inMemory;
  } cases[] = {{nullptr, false}, {"held.zip", true}, {nullptr, true}};
  std::string path = fixturePath("stored.zip");
  for (const Case &c : cases) {
    ZipReader reader;
    if (c.inMemory)
      reader.setInput(held.data(), (int64_t)held.size(), 0);
    ReaderRun run;
    // A null name becomes the fixture's path for the disk case but stays null for memory input,
    // which shows that held bytes can be listed without a name.
    const char *name = c.name ? c.name : c.inMemory ? nullptr : path.c_str();
    EXPECT_EQ(0, listEntries(reader, name, &run));
    ASSERT_EQ(7u, run.listed.size());
    EXPECT_EQ("dir/", run.listed[2].name);
    EXPECT_EQ("dir/x.txt", run.listed[3].name);
    EXPECT_EQ(38u, run.listed[3].size);
    // The whole value is compared, so a further flag bit beside the top one fails the test.
    EXPECT_EQ(0x80000000u, run.listed[3].flags);
  }
  // With neither a name nor held bytes there is nothing to open, and the result is 9.
  ZipReader nameless;
  ReaderRun run;
  EXPECT_EQ(9, listEntries(nameless, nullptr, &run));
}

TEST(ZipReader, ReadsAnEntryInPieces) {
  ZipReader reader;
  std::string archive = fixturePath("stored.zip");
  // A path with backslashes selects the entry stored with slashes.
  ASSERT_EQ(0, reader.opensub(archive.c_str(), "dir\\x.txt"));
  char piece[16];
  EXPECT_EQ(16, reader.read(piece, 16));
  EXPECT_EQ(16, reader.read(piece, 16));
  // 16 + 16 + 6 gives the 38 bytes that the listing reports for this entry, so the last piece is
  // short.
  EXPECT_EQ(6, reader.read(piece, 16));
  EXPECT_EQ(0, reader.read(piece, 16));
  // The read that returned 0 has also dropped the entry's buffer, so the next read must cope with
  // a null one.
  EXPECT_EQ(nullptr, reader.entryBuffer);
  EXPECT_EQ(0, reader.read(piece, 16));

  // An empty entry ends at once; it is not a failure.
  Bytes data;
  EXPECT_EQ(0, readOne(reader, archive.c_str(), "empty.txt", &data));
  EXPECT_EQ(0, reader.failure);
  EXPECT_TRUE(data.empty());

  // A failed extraction is told apart from bytes read.
  EXPECT_EQ(-1, readOne(reader, archive.c_str(), "missing.txt", &data));
  // The code equals a walk's normal end: the search ran out of entries without meeting the name.
  EXPECT_EQ(11, reader.failure);
  // With no entry open, read gives 0 just as at the end of an entry, so only failure tells the two
  // apart.
  EXPECT_EQ(0, reader.read(piece, 16));
  EXPECT_EQ(9, reader.opensub(nullptr, "a.txt"));
  EXPECT_EQ(9, reader.opensub(archive.c_str(), nullptr));
  EXPECT_EQ(0, reader.read(piece, 16));
}

TEST(ZipReader, LoadEntryGivesTheWholeEntryAndNoTime) {
  Bytes big = readFixture("big.txt");
  Bytes held = readFixture("deflated.zip");
  std::string path = fixturePath("deflated.zip");
  for (bool inMemory : {false, true}) {
    ZipReader reader;
    if (inMemory)
      reader.setInput(held.data(), (int64_t)held.size(), 77);
    ASSERT_EQ(0, reader.opensub(inMemory ? "held.zip" : path.c_str(), "big.txt"));
    uint8_t *buffer = nullptr;
    uint32_t size = 0;
    // The odd start value shows that loadEntry leaves time alone: neither the 77 given to setInput
    // nor a time from the archive may replace it.
    int64_t time = -5;
    ASSERT_EQ(0, reader.loadEntry(&buffer, &size, &time));
    ASSERT_EQ(big.size(), size);
    EXPECT_EQ(0, memcmp(buffer, big.data(), size));
    // The buffer is one byte longer than size reports, and that byte is zero, so text can be used
    // as a C string.
    EXPECT_EQ(0, buffer[size]);
    EXPECT_EQ(-5, time);
    // The buffer belongs to the caller and is released with free.
    free(buffer);
  }
}

TEST(ZipReader, NamesWithWildcardCharactersSelectOnlyThemselves) {
  Bytes one = {'1'}, star = {'*'}, other = {'o'};
  // ab.txt stands first and would match both a*.txt and a?.txt as patterns, so a reader that
  // expanded wildcards would return "o". The pattern a?.txt would also match a*.txt, which stands
  // before it.
  Bytes archive = makeZip({{"ab.txt", 0, other, other},
                           {"a*.txt", 0, star, star},
                           {"a?.txt", 0, one, one}});
  ZipReader reader;
  reader.setInput(archive.data(), (int64_t)archive.size(), 0);
  Bytes data;
  EXPECT_EQ(0, loadOne(reader, "held.zip", "a*.txt", &data));
  EXPECT_EQ("*", text(data));
  EXPECT_EQ(0, loadOne(reader, "held.zip", "a?.txt", &data));
  EXPECT_EQ("1", text(data));
  ZipReader fromDisk;
  // Taken as a character set, [1] would match data1.txt and not the name with the brackets.
  EXPECT_EQ(0, loadOne(fromDisk, fixturePath("stored.zip").c_str(), "data[1].txt", &data));
  EXPECT_EQ("data bracket\n", text(data));
}

// Every name the listing gives loads, by opensub and read, by loadEntry and in a walk.
void expectListedNamesLoad(ZipReader &reader, const char *archive, size_t expected) {
  ReaderRun listing;
  ASSERT_EQ(0, listEntries(reader, archive, &listing));
  // The assertion leaves only this helper, not the calling test; it keeps an empty listing from
  // passing with no names checked.
  ASSERT_EQ(expected, listing.listed.size());
  ReaderRun walk;
  EXPECT_EQ(11, walkEntries(reader, archive, &walk));
  for (const ReaderEntry &entry : listing.listed) {
    Bytes loaded, read;
    EXPECT_EQ(0, loadOne(reader, archive, entry.name.c_str(), &loaded)) << entry.name;
    EXPECT_EQ(0, readOne(reader, archive, entry.name.c_str(), &read, 3)) << entry.name;
    EXPECT_EQ(entry.size, loaded.size()) << entry.name;
    EXPECT_TRUE(loaded == read) << entry.name;
    EXPECT_NE(nullptr, walk.find(entry.name.c_str())) << entry.name;
  }
}

TEST(ZipReader, AccentedAndControlCharacterNamesLoadAfterListing) {
  ZipReader reader;
  std::string dos = fixturePath("dosnames.zip");
  expectListedNamesLoad(reader, dos.c_str(), 2);
  Bytes data;
  ReaderRun run;
  ASSERT_EQ(0, listEntries(reader, dos.c_str(), &run));
  // The name is taken from the listing and not spelled out, because what must load is the name as
  // the reader gives it.
  EXPECT_EQ(0, loadOne(reader, dos.c_str(), run.listed[0].name.c_str(), &data));
  EXPECT_EQ("accent\n", text(data));
  Bytes x = {'x'};
  Bytes tabbed = makeZip({{"a\tb", 0, x, x}, {"caf\x82.txt", 0, x, x}});
  // The reader that has just worked from disk is switched to held bytes, so nothing of the first
  // archive may linger.
  reader.setInput(tabbed.data(), (int64_t)tabbed.size(), 0);
  expectListedNamesLoad(reader, "held.zip", 2);
}

TEST(ZipReader, WalksNestedJar) {
  ZipReader outer;
  ReaderRun walk;
  std::string path = fixturePath("outer.zip");
  EXPECT_EQ(11, walkEntries(outer, path.c_str(), &walk));
  ASSERT_EQ(2u, walk.delivered.size());
  const ReaderEntry *jar = walk.find("libs/lib.jar");
  ASSERT_NE(nullptr, jar);
  EXPECT_TRUE(jar->data == readFixture("lib.jar"));

  ZipReader inner;
  inner.setInput(jar->data.data(), (int64_t)jar->data.size(), 0);
  // Two backslashes part the archive from the entry inside it, single ones part folders. The name
  // only labels the bytes already held.
  std::string innerName = path + "\\\\libs\\lib.jar";
  ReaderRun listing;
  EXPECT_EQ(0, listEntries(inner, innerName.c_str(), &listing));
  ASSERT_EQ(3u, listing.listed.size());
  EXPECT_EQ("META-INF/MANIFEST.MF", listing.listed[0].name);
  Bytes data;
  EXPECT_EQ(0, readOne(inner, innerName.c_str(), "a\\text.properties", &data));
  EXPECT_EQ("key=value\n", text(data));
}

TEST(ZipReader, WalkPassesOverEntriesAboveTheLoadLimit) {
  LogCapture log;
  LimitScope limit(1000000);
  ZipReader reader;
  ReaderRun run;
  std::string path = fixturePath("large.zip");
  EXPECT_EQ(11, walkEntries(reader, path.c_str(), &run));
  ASSERT_EQ(2u, run.delivered.size());
  EXPECT_EQ("first.txt", run.delivered[0].name);
  EXPECT_EQ("last.txt", run.delivered[1].name);
  ASSERT_EQ(12u, log.captured.size());
  EXPECT_TRUE(log.has(8, "object too large, skipping: large07.bin within " + path));

  // Loaded alone, such an entry is refused before its buffer exists.
  Bytes data;
  // The limit is 1,000,000 and the entry has 3,000,000 bytes. Asked for by name it is an error
  // logged at level 9, whereas the walk notes a skip at level 8 and goes on.
  EXPECT_EQ(50, loadOne(reader, path.c_str(), "large03.bin", &data));
  EXPECT_TRUE(log.has(9, "object too large, cannot read: large03.bin"));
  EXPECT_EQ(-1, readOne(reader, path.c_str(), "large03.bin", &data));
  EXPECT_EQ(50, reader.failure);

  // A limit equal to the entry's size still admits it, so only larger entries are refused.
  LimitScope exact(3000000);
  EXPECT_EQ(0, loadOne(reader, path.c_str(), "large03.bin", &data));
  EXPECT_EQ(3000000u, data.size());
}

TEST(ZipReader, LoadLimitIsSixtyFourBits) {
  LimitScope limit(0);
  // The limit is passed as a low and a high half: 7 and 1 make 1 * 2^32 + 7 = 0x100000007. The
  // result is the low half.
  EXPECT_EQ(7u, setMaxLoadSize(7, 1));
  EXPECT_EQ(0x100000007LL, gMaxLoadSize);
}

TEST(ZipReader, MissingArchiveIsAnErrorResult) {
  for (const char *name : {"nothing-here.zip", "nothing-here.tar"}) {
    std::string path = fixturePath(name);
    ZipReader reader;
    ReaderRun run;
    EXPECT_EQ(9, listEntries(reader, path.c_str(), &run)) << name;
    // A walk that cannot open its archive gives 9, not 11, so callers can tell it from one that
    // ran to its end.
    EXPECT_EQ(9, walkEntries(reader, path.c_str(), &run)) << name;
    Bytes data;
    EXPECT_EQ(9, loadOne(reader, path.c_str(), "a.txt", &data)) << name;
    EXPECT_EQ(-1, readOne(reader, path.c_str(), "a.txt", &data)) << name;
    EXPECT_TRUE(run.listed.empty() && run.delivered.empty());
  }
}

TEST(ZipReader, CompressedTarNamesAreRefusedUnread) {
  std::string plain = fixturePath("plain.tar.gz"); // holds an uncompressed tar
  for (const std::string &name :
       {plain, std::string("x.tgz"), std::string("x.tbz2"), std::string("x.tar.bz2"),
        std::string("x.gz"), std::string("x.bz2")}) {
    ZipReader reader;
    ReaderRun run;
    // A fresh capture for each name makes the count of three exact: one line each from the
    // listing, the walk and the load.
    LogCapture log;
    // A missing file gives 9 as well, so the log lines are what prove that the ending caused the
    // refusal.
    EXPECT_EQ(9, listEntries(reader, name.c_str(), &run)) << name;
    EXPECT_EQ(9, walkEntries(reader, name.c_str(), &run)) << name;
    Bytes data;
    EXPECT_EQ(9, loadOne(reader, name.c_str(), "a.txt", &data)) << name;
    EXPECT_TRUE(run.listed.empty()) << name;
    // Each refusal says why in one line.
    ASSERT_EQ(3u, log.captured.size()) << name;
    for (const LogLine &line : log.captured) {
      EXPECT_EQ(8, line.level);
      EXPECT_EQ("compressed archive, not read: " + name, line.text);
    }
  }
  // The ending decides, case-sensitively: ".TAR" goes to the zip engine.
  Bytes tar = readFixture("gnu.tar");
  ZipReader reader;
  reader.setInput(tar.data(), (int64_t)tar.size(), 0);
  ReaderRun run;
  // The same bytes fail with 2 here and list ten entries under the lower-case name, so only the
  // name picks the engine.
  EXPECT_EQ(2, listEntries(reader, "held.TAR", &run));
  EXPECT_EQ(0, listEntries(reader, "held.tar", &run));
  EXPECT_EQ(10u, run.listed.size());
}

} // namespace

namespace {

// An end record saturated at 0xFFFF entries, behind a zip64 end record, over 70,000 entries.
TEST(ZipReader, SeventyThousandEntriesAllLoad) {
  std::string path = fixturePath("entries70000.zip");
  ZipReader reader;
  LogCapture log;
  ReaderRun run;
  EXPECT_EQ(11, walkEntries(reader, path.c_str(), &run)); // a walk's usual end
  // A reader that trusted the 16-bit count would stop at 65,535 entries.
  ASSERT_EQ(70000u, run.delivered.size());
  EXPECT_EQ("e00000.txt", run.delivered[0].name);
  // Each number is checked at its own index, first and last, so order is covered as well as count.
  EXPECT_EQ("69999\n", std::string(run.delivered[69999].data.begin(), run.delivered[69999].data.end()));
  EXPECT_TRUE(log.captured.empty());
}

} // namespace

// Loaded by name, an entry whose local header is another entry's gives nothing of it, with
// one line, whichever order the central records stand in.
TEST(ZipReader, AnEntryLoadsOnlyFromItsOwnLocalHeader) {
  for (const char *fixture : {"overlap.zip", "overlap_first.zip"}) {
    SCOPED_TRACE(fixture);
    std::string path = fixturePath(fixture);
    ZipReader reader;
    Bytes data;
    LogCapture log;
    EXPECT_EQ(2, loadOne(reader, path.c_str(), "b.txt", &data));
    EXPECT_TRUE(data.empty());
    EXPECT_TRUE(log.has(8, "local header belongs to a.txt, skipping: b.txt within " + path));
    // The refusal concerns b.txt alone: the same reader then loads the header's real owner, and
    // the log stays at one line.
    EXPECT_EQ(0, loadOne(reader, path.c_str(), "a.txt", &data));
    EXPECT_EQ("text of a.txt\n", std::string(data.begin(), data.end()));
    EXPECT_EQ(1u, log.captured.size());
  }
}
