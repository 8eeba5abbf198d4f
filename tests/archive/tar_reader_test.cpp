/*
 * Runs the tar reader over fixtures and over archives assembled block by block, and checks what it
 * lists, delivers, loads and logs. addEntry, addLongName and endTar build an archive in the order
 * in which it is read; setInput then hands it over by pointer, so the bytes must outlive the
 * reader. Callbacks collect entries in a ReaderRun, which keeps growing until it is replaced, and
 * LogCapture and LimitScope change process-wide settings for the length of a scope. The disk
 * helpers are tested inside a folder of their own, and a last test feeds thousands of damaged
 * headers between good entries.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <direct.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "archive/tar_disk.h"
#include "archive/tar_reader.h"
#include "reader_testing.h"

namespace {

// Built from the whole range, so zero bytes in the data take part in comparisons.
std::string text(const Bytes &data) { return std::string(data.begin(), data.end()); }

// One header block with the fields the reader looks at.
Bytes tarHeader(const std::string &name, char type, const std::string &size,
                const std::string &mode = "0000644", const std::string &time = "00000001750") {
  // The block starts as zeros, which also terminate the fields. The checksum at offset 148 stays
  // zero, so these headers work only while the reader accepts that.
  Bytes block(512, 0);
  // A name of 100 characters or more fills the field and leaves no terminator, a case the tests
  // below use on purpose.
  memcpy(block.data(), name.data(), name.size() < 100 ? name.size() : 100);
  memcpy(block.data() + 100, mode.data(), mode.size());
  memcpy(block.data() + 124, size.data(), size.size());
  memcpy(block.data() + 136, time.data(), time.size());
  block[156] = (uint8_t)type;
  return block;
}

// Eleven octal digits with leading zeros, as in a size field: 1000 becomes 00000001750. Eleven
// digits reach just below 8 GB.
std::string octal(uint64_t value) {
  char field[16];
  snprintf(field, sizeof field, "%011llo", (unsigned long long)value);
  return field;
}

void addEntry(Bytes &tar, const std::string &name, char type, const Bytes &data) {
  Bytes header = tarHeader(name, type, octal(data.size()));
  tar.insert(tar.end(), header.begin(), header.end());
  tar.insert(tar.end(), data.begin(), data.end());
  // Rounds up to a whole block, as the next header must start on a multiple of 512. One byte of
  // data fills a block; no data adds none.
  tar.resize((tar.size() + 511) / 512 * 512, 0);
}

void addLongName(Bytes &tar, const std::string &longName, const std::string &headerName) {
  Bytes name(longName.begin(), longName.end());
  name.push_back(0);
  // A long name travels as the data of an entry of type L, with its terminator counted in the
  // size. The header that follows carries the real entry and the shortened name, which the reader
  // compares with the long one.
  addEntry(tar, "././@LongLink", 'L', name);
  addEntry(tar, headerName, '0', {'x'});
}

// Two zero blocks mark the end of a tar.
void endTar(Bytes &tar) { tar.resize(tar.size() + 1024, 0); }

TEST(TarReader, ListsGnuTarFromDiskAndMemory) {
  Bytes held = readFixture("gnu.tar");
  std::string path = fixturePath("gnu.tar");
  for (bool inMemory : {false, true}) {
    ZipReader reader;
    if (inMemory)
      reader.setInput(held.data(), (int64_t)held.size(), 0);
    // Declared inside the loop because LogCapture keeps its target in one static pointer; each
    // pass gets a fresh capture.
    LogCapture log;
    ReaderRun run;
    EXPECT_EQ(0, listEntries(reader, inMemory ? "held.tar" : path.c_str(), &run));
    EXPECT_TRUE(log.captured.empty());
    ASSERT_EQ(10u, run.listed.size());
    const ReaderEntry &a = run.listed[0];
    EXPECT_EQ("a.txt", a.name);
    EXPECT_EQ(0x80000001u, a.flags);
    EXPECT_EQ(6u, a.size);
    EXPECT_EQ(1234567890u, a.time);
    // attr2 tells the kinds apart in a listing: 0x80000000 for a file with content, 0x40000000 for
    // a folder and 0 for the rest, such as links. expectListedFilesLoad filters by it.
    EXPECT_EQ(0x80000000u, a.attr2);
    EXPECT_EQ("dir/", run.listed[1].name);
    EXPECT_EQ(0x40000000u, run.listed[1].attr2);
    EXPECT_EQ(0u, run.listed[1].size);
    // 149 characters, more than the 100 of the header field, so the name must come from the long
    // name entry.
    EXPECT_EQ("long/" + std::string(140, 'n') + ".txt", run.listed[3].name);
    EXPECT_EQ("link.txt", run.listed[4].name);
    EXPECT_EQ(0u, run.listed[4].attr2);
    // A long link target is not a name: the link keeps its own.
    EXPECT_EQ("longlink", run.listed[5].name);
    EXPECT_EQ("caf\xe9.txt", run.listed[7].name);
    EXPECT_EQ("z.txt", run.listed[9].name);
  }
}

// Every file entry that a listing gives loads under that name with the listed size.
void expectListedFilesLoad(const char *fixture, size_t files) {
  // Lists once, then fetches each file twice by its listed name, in one buffer and in pieces.
  // Returning void lets ASSERT be used here.
  ZipReader reader;
  std::string path = fixturePath(fixture);
  ReaderRun run;
  ASSERT_EQ(0, listEntries(reader, path.c_str(), &run));
  size_t loaded = 0;
  for (const ReaderEntry &entry : run.listed) {
    if (entry.attr2 != 0x80000000u)
      continue;
    Bytes data, read;
    EXPECT_EQ(0, loadOne(reader, path.c_str(), entry.name.c_str(), &data)) << entry.name;
    // Pieces of 700 bytes do not divide evenly into 512-byte blocks, so reads have to cross block
    // edges.
    EXPECT_EQ(0, readOne(reader, path.c_str(), entry.name.c_str(), &read, 700)) << entry.name;
    EXPECT_EQ(entry.size, data.size()) << entry.name;
    EXPECT_TRUE(data == read) << entry.name;
    loaded++;
  }
  // Without this count the test would pass if the listing marked no entry as a file.
  EXPECT_EQ(files, loaded);
}

TEST(TarReader, ListedNamesLoadIncludingLongAndAccentedOnes) {
  expectListedFilesLoad("gnu.tar", 7);
  expectListedFilesLoad("pax.tar", 3);
  ZipReader reader;
  Bytes data;
  int64_t time = 0;
  std::string path = fixturePath("gnu.tar");
  EXPECT_EQ(0, loadOne(reader, path.c_str(), "caf\xe9.txt", &data, &time));
  EXPECT_EQ("accent\n", text(data));
  EXPECT_EQ(1000000000, time);
  // A backslash in the request matches the slash in the stored name.
  EXPECT_EQ(0, loadOne(reader, path.c_str(), "dir\\b.txt", &data));
  EXPECT_TRUE(data == readFixture("small.txt"));
  EXPECT_EQ(0, loadOne(reader, path.c_str(), "big.txt", &data));
  Bytes big = readFixture("big.txt");
  EXPECT_TRUE(data == Bytes(big.begin(), big.begin() + 100000));
  // Names are compared exactly: "./a.txt" is not "a.txt".
  EXPECT_EQ(0, loadOne(reader, path.c_str(), "./a.txt", &data));
  EXPECT_TRUE(data.empty());
  // A name that is not there shows up differently by route: loadEntry above reports 0 and gives no
  // content, while read returns -1 and sets failure. Callers of loadEntry have to look at the
  // buffer too.
  EXPECT_EQ(-1, readOne(reader, path.c_str(), "./a.txt", &data));
  EXPECT_EQ(1, reader.failure);
}

TEST(TarReader, PaxHeadersAreSkippedNotReadAsHeaders) {
  ZipReader reader;
  std::string path = fixturePath("pax.tar");
  LogCapture log;
  ReaderRun listing;
  EXPECT_EQ(0, listEntries(reader, path.c_str(), &listing));
  ASSERT_EQ(6u, listing.listed.size());
  EXPECT_EQ(713u, listing.listed[0].size); // the global header, over two blocks
  EXPECT_EQ(0u, listing.listed[0].attr2);
  EXPECT_EQ(std::string(120, 'p') + ".txt", listing.listed[2].name); // the pax path, whole
  EXPECT_EQ("after.txt", listing.listed[5].name);
  ReaderRun walk;
  EXPECT_EQ(0, walkEntries(reader, path.c_str(), &walk));
  // Three of the six listed entries are files; the extended headers are listed but never
  // delivered.
  ASSERT_EQ(3u, walk.delivered.size());
  ASSERT_NE(nullptr, walk.find("caf\xe9.txt")); // a UTF-8 path in the code page
  EXPECT_EQ("pax accent\n", text(walk.find("caf\xe9.txt")->data));
  EXPECT_TRUE(walk.find("after.txt")->data == readFixture("small.txt"));
  EXPECT_TRUE(log.captured.empty());
}

TEST(TarReader, WalkDeliversFilesAndFoldersAsSelected) {
  ZipReader reader;
  std::string path = fixturePath("gnu.tar");
  ReaderRun run;
  // The select callback answers 1 for this name, so the entry is passed over and the walk goes on.
  run.skip = "a.txt";
  EXPECT_EQ(0, walkEntries(reader, path.c_str(), &run));
  EXPECT_EQ(nullptr, run.find("a.txt"));
  const ReaderEntry *folder = run.find("dir/");
  ASSERT_NE(nullptr, folder);
  // A folder is delivered without a buffer, so a callback must test the pointer before it uses it.
  EXPECT_FALSE(folder->hasBuffer);
  EXPECT_EQ(0x40000000u, folder->attr2);
  const ReaderEntry *file = run.find("dir/b.txt");
  ASSERT_NE(nullptr, file);
  // On delivery attr2 is 0 for a file, unlike the 0x80000000 of the listing.
  EXPECT_EQ(0u, file->attr2);
  EXPECT_EQ(0x80000001u, file->flags);
  EXPECT_EQ(1000000000u, file->time);
  EXPECT_TRUE(file->data == readFixture("small.txt"));
  EXPECT_EQ(7u, run.delivered.size()); // the folder and six of the seven files

  ReaderRun stopped;
  stopped.stopAt = "dir/b.txt";
  // Answer 2 ends the walk with result 1. The entry that was asked about is not delivered, but
  // a.txt and dir/ before it have been.
  EXPECT_EQ(1, walkEntries(reader, path.c_str(), &stopped));
  ASSERT_EQ(2u, stopped.delivered.size());
  EXPECT_EQ("dir/", stopped.delivered[1].name);
}

// One damaged or borderline tar with what listing it must give. A null log means that no line at
// all may appear.
struct Broken {
  const char *what;
  Bytes tar;
  int result;
  const char *log; // level 9 text, "%s" standing for the archive name
  size_t listed;
};

TEST(TarReader, DamagedArchives) {
  Bytes unterminated;
  addEntry(unterminated, "a.txt", '0', {'a'});
  addEntry(unterminated, "b.txt", '0', {'b'});
  Bytes fullName;
  addEntry(fullName, std::string(100, 'f'), '0', {'f'});
  endTar(fullName);
  Bytes badLongName;
  // The header name has 98 matching characters and then an X where the long name has an l, so the
  // two do not belong together.
  addLongName(badLongName, std::string(120, 'l'), std::string(98, 'l') + "X");
  endTar(badLongName);
  Bytes longest;
  // 510 characters and the terminator make 511 bytes, which still fit in one block.
  addLongName(longest, std::string(510, 'l'), std::string(100, 'l'));
  endTar(longest);
  Bytes tooLong;
  // Added directly, because addLongName would supply the terminator that is to be absent here.
  addEntry(tooLong, "././@LongLink", 'L', Bytes(512, 'l'));
  endTar(tooLong);
  // 8 is no octal digit, so the first header fails and the message names byte 0.
  Bytes badMode = tarHeader("m.txt", '0', octal(0), "0000648");
  endTar(badMode);
  // The blank ends the number: octal 1750 is 1000, and the data is padded to 1024.
  Bytes spacedSize = tarHeader("s.txt", '0', "1750 ");
  spacedSize.resize(512 + 1024, 's');
  endTar(spacedSize);
  // The header claims 2000 bytes but 1024 follow. The entry is listed before its data is passed
  // over, hence one listed entry and an end at byte 512 + 1024 = 1536.
  Bytes cutData = tarHeader("c.txt", '0', octal(2000));
  cutData.resize(512 + 1024, 'c');

  Broken cases[] = {
      {"no end blocks", unterminated, 0, "unexpected end of file (1): %s\n", 2},
      {"name of 100 characters", fullName, 0, nullptr, 1},
      {"long name not confirmed", badLongName, 9, "bad long name found within %s", 0},
      {"long name of 510 characters", longest, 0, nullptr, 1},
      {"long name of 512 bytes without its end", tooLong, 1, "broken archive, loading ended at byte 512 (bad long name): %s", 0},
      {"mode with an 8", badMode, 1, "broken archive, loading ended at byte 0 (bad header): %s", 0},
      {"size with a blank", spacedSize, 0, nullptr, 1},
      {"data cut short", cutData, 1, "broken archive, loading ended at byte 1536 (cut off inside c.txt): %s", 1},
  };
  for (const Broken &c : cases) {
    // A new reader, capture and run for each case, so a failure cannot colour the next one.
    ZipReader reader;
    reader.setInput(c.tar.data(), (int64_t)c.tar.size(), 0);
    LogCapture log;
    ReaderRun run;
    EXPECT_EQ(c.result, listEntries(reader, "held.tar", &run)) << c.what;
    EXPECT_EQ(c.listed, run.listed.size()) << c.what;
    if (c.log) {
      char expected[200];
      // The log text serves as the format, so each one needs exactly one %s.
      snprintf(expected, sizeof expected, c.log, "held.tar");
      EXPECT_TRUE(log.has(9, expected)) << c.what;
      EXPECT_EQ(1u, log.captured.size()) << c.what; // one event, one line
    } else {
      EXPECT_TRUE(log.captured.empty()) << c.what;
    }
  }
  ZipReader reader;
  // run is shared by the three listings below and grows by one entry each time, which is why the
  // indexes go 0, 1, 2.
  ReaderRun run;
  reader.setInput(fullName.data(), (int64_t)fullName.size(), 0);
  EXPECT_EQ(0, listEntries(reader, "held.tar", &run));
  EXPECT_EQ(std::string(100, 'f'), run.listed[0].name);
  reader.setInput(longest.data(), (int64_t)longest.size(), 0);
  EXPECT_EQ(0, listEntries(reader, "held.tar", &run));
  EXPECT_EQ(std::string(510, 'l'), run.listed[1].name);
  reader.setInput(spacedSize.data(), (int64_t)spacedSize.size(), 0);
  EXPECT_EQ(0, listEntries(reader, "held.tar", &run));
  // The size with the blank was read as 1000, not merely accepted.
  EXPECT_EQ(1000u, run.listed[2].size);
}

TEST(TarReader, EntriesAboveTheLoadLimitAreSkipped) {
  Bytes tar;
  addEntry(tar, "big.txt", '0', Bytes(1001, 'b'));
  addEntry(tar, "ok.txt", '0', Bytes(1000, 'o'));
  endTar(tar);
  // The limit itself is allowed: 1000 bytes are delivered, 1001 are skipped with a log line, and
  // the walk still ends with 0.
  LimitScope limit(1000);
  LogCapture log;
  ZipReader reader;
  reader.setInput(tar.data(), (int64_t)tar.size(), 0);
  ReaderRun run;
  EXPECT_EQ(0, walkEntries(reader, "held.tar", &run));
  ASSERT_EQ(1u, run.delivered.size());
  EXPECT_EQ("ok.txt", run.delivered[0].name);
  EXPECT_TRUE(log.has(8, "object too large, skipping: big.txt within held.tar"));
  Bytes data;
  // Loading the skipped entry alone also reports success, so only the empty data tells that it was
  // refused.
  EXPECT_EQ(0, loadOne(reader, "held.tar", "big.txt", &data));
  EXPECT_TRUE(data.empty());

  // Sizes beyond 32 bits are read whole and refused, whatever the limit says.
  for (uint64_t size : {5ull << 30, 3ull << 30}) {
    // A limit of 8 GB lies above both sizes, so it cannot be what refuses them. 5 GB cut to 32
    // bits would look like 1 GB, and 3 GB would turn negative in a signed 32-bit integer.
    LimitScope high(8ll << 30);
    Bytes claimed = tarHeader("huge.bin", '0', octal(size));
    // Only three data blocks follow, so even the listing ends with 1, though the claimed size was
    // reported in full.
    claimed.resize(512 * 4, 'h');
    reader.setInput(claimed.data(), (int64_t)claimed.size(), 0);
    ReaderRun listing;
    EXPECT_EQ(1, listEntries(reader, "held.tar", &listing));
    ASSERT_EQ(1u, listing.listed.size());
    EXPECT_EQ(size, listing.listed[0].size);
    ReaderRun huge;
    EXPECT_EQ(1, walkEntries(reader, "held.tar", &huge));
    EXPECT_TRUE(huge.delivered.empty());
    EXPECT_TRUE(log.has(8, "object too large, skipping: huge.bin within held.tar"));
  }
}

TEST(TarReader, ParsesOctalFields) {
  // Leading blanks are skipped, and a blank, a zero byte or the width ends the number: "123" with
  // width 2 reads 12, which is 10. An empty field is 0, and a digit outside 0 to 7 gives -1.
  struct Case {
    const char *field;
    int width;
    int64_t value;
  } cases[] = {{"1750 ", 5, 1000}, {"", 12, 0},           {"  17", 4, 15},
               {"8", 1, -1},       {"0000644\0" "9", 9, 420}, {"77777777777", 11, 8589934591LL},
               {"123", 2, 10}};
  for (const Case &c : cases)
    EXPECT_EQ(c.value, parseOctal(c.field, c.width)) << c.field;
  // Sizes of 8 GB and more in base 256; negative and overflowing values are refused.
  const Case numbers[] = {{"00000001750 ", 12, 1000},
                          {"\x80\0\0\0\0\0\0\x02\0\0\0\0", 12, 8589934592LL},
                          {"\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff", 12, -1},
                          {"\x81\0\0\0\0\0\0\0\0\0\0\0", 12, -1}};
  // In base 256 the top bit of the first byte is a marker and the rest is one big-endian number:
  // the 2 stands four bytes from the end, so it counts 2 * 2^32 = 8589934592. The last row has a 1
  // eleven bytes up, which is 2^88 and too large for 64 bits.
  for (const Case &c : numbers)
    EXPECT_EQ(c.value, parseNumber(c.field, c.width)) << c.value;
}

TEST(TarReader, ReadsAnyOtherNameAsOneStream) {
  Bytes content(120000, 's');
  ReaderRun run;
  EXPECT_EQ(0, readTar("folder\\notes.txt", kTarExtract, collectListed, collectDelivered, &run,
                       content.data(), (uint32_t)content.size(), 42, 0, nullptr, nullptr, nullptr,
                       nullptr));
  ASSERT_EQ(1u, run.delivered.size());
  // The folder is dropped and the only extension gives way to .dat. With two extensions just the
  // last one goes, as notes.a in the log line below shows.
  EXPECT_EQ("notes.dat", run.delivered[0].name);
  EXPECT_EQ(42u, run.delivered[0].time);
  EXPECT_TRUE(run.delivered[0].data == content);
  LimitScope limit(90000);
  LogCapture log;
  // 120000 bytes exceed the limit of 90000, so the read ends with 9 instead of delivering a part.
  EXPECT_EQ(9, readTar("notes.a.b", kTarExtract, nullptr, collectDelivered, &run, content.data(),
                       (uint32_t)content.size(), 0, 0, nullptr, nullptr, nullptr, nullptr));
  EXPECT_TRUE(log.has(8, "content too large, stopping read: notes.a within notes.a.b"));
}

std::string testFolder() {
  std::string path = fixturePath("");
  // Cuts the last folder off the path, which therefore must end in exactly these characters.
  path.resize(path.size() - strlen("fixtures\\"));
  return path;
}

// True for folders as well as files, since both have attributes.
bool exists(const char *path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

TEST(TarDisk, PathsThatLeaveTheFolderAreRefused) {
  struct Case {
    const char *path;
    bool safe;
  } cases[] = {{"a/b/c.txt", true},   {"a\\b", true},       {"..a/b..", true},
               {"../evil.txt", false}, {"a/../../b", false}, {"a\\..", false},
               {"/abs.txt", false},   {"\\abs", false},     {"C:\\x", false},
               {"c:x", false},        {"a.txt:stream", false}};
  // Only a path component that is exactly two dots is refused, so "..a/b.." passes. A leading
  // slash or backslash and a colon anywhere are refused too, which covers drives and named
  // streams.
  for (const Case &c : cases)
    EXPECT_EQ(c.safe, isSafeTarPath(c.path)) << c.path;

  // Such names list and load into memory; the disk helpers refuse them.
  ZipReader reader;
  ReaderRun run;
  for (const char *fixture : {"unsafe.tar", "unsafe.zip"}) {
    std::string path = fixturePath(fixture);
    EXPECT_EQ(0, listEntries(reader, path.c_str(), &run)) << fixture;
    Bytes data;
    EXPECT_EQ(0, loadOne(reader, path.c_str(), "../evil.txt", &data)) << fixture;
    EXPECT_EQ("evil\n", text(data)) << fixture;
  }
  // The helpers take relative paths and the current folder belongs to the whole process, so it is
  // saved here and set back at the end.
  char saved[MAX_PATH];
  ASSERT_NE(nullptr, _getcwd(saved, sizeof saved));
  std::string folder = testFolder() + "tar-disk";
  // The result is ignored because the folder may be there from an earlier run; the _chdir check
  // decides.
  _mkdir(folder.c_str());
  ASSERT_EQ(0, _chdir(folder.c_str()));
  LogCapture log;
  EXPECT_EQ(0, makeTarDirs("../escaped/"));
  EXPECT_FALSE(exists("..\\escaped"));
  EXPECT_EQ(0, makeTarDirs("/rooted"));
  // This path leads back to the current folder, which exists, so -1 comes from the refusal and not
  // from a missing target.
  EXPECT_EQ(-1, setTarFileTime("../tar-disk", 1000000000));
  // Either separator works within one path, and the missing parents are made along the way.
  EXPECT_EQ(1, makeTarDirs("x/y\\z/"));
  EXPECT_TRUE(exists("x\\y\\z"));
  EXPECT_EQ(0, makeTarDirs(""));

  FILE *file = fopen("x\\y\\f.txt", "w");
  ASSERT_NE(nullptr, file);
  fclose(file);
  TarAttributes *list = nullptr;
  // Attributes are only noted here and applied together by restoreTarAttributes, which empties the
  // list. The second path leaves the folder and must have no effect.
  pushTarAttributes(&list, "x/y/f.txt", 0444, 1000000000);
  pushTarAttributes(&list, "../f.txt", 0444, 1000000000);
  restoreTarAttributes(&list);
  EXPECT_EQ(nullptr, list);
  struct _stat64 status;
  ASSERT_EQ(0, _stat64("x\\y\\f.txt", &status));
  EXPECT_EQ(1000000000, status.st_mtime);
  EXPECT_EQ(0, status.st_mode & _S_IWRITE);
  // Windows does not delete a read-only file, so write access returns first; otherwise the next
  // run could not open it for writing.
  _chmod("x\\y\\f.txt", _S_IREAD | _S_IWRITE);
  remove("x\\y\\f.txt");
  _chdir(saved);
}

TEST(TarDisk, NameMatchingAndArchiveNames) {
  // A star stands for one or more characters, not for none, so ".txt" fails "*.txt" and "a" fails
  // "a*". It also crosses slashes, and both kinds of slash are equal.
  struct Case {
    const char *text;
    const char *pattern;
    int match;
  } cases[] = {{"dir\\a.txt", "dir/a.txt", 1}, {"dir/a.txt", "*.txt", 1},
               {".txt", "*.txt", 0},           {"abc", "a*", 1},
               {"a", "a*", 0},                 {"a.txt", "a.txt.old", 0}};
  for (const Case &c : cases)
    EXPECT_EQ(c.match, tarNameMatch(c.text, c.pattern)) << c.text << " " << c.pattern;
  const char *names[] = {"x", "*.c", "*.h"};
  // The first two arguments are a start index and a count: from 1, two patterns include *.h; from
  // 0, two stop at *.c. A count of 0 selects every name.
  EXPECT_EQ(1, tarNameSelected(1, 2, names, "main.h"));
  EXPECT_EQ(0, tarNameSelected(0, 2, names, "main.h"));
  EXPECT_EQ(1, tarNameSelected(0, 0, names, "anything"));

  std::string base = fixturePath("gnu");
  const char *found = findTarArchiveName(base.c_str());
  ASSERT_NE(nullptr, found);
  // The name was given without its extension, and the search adds the one that exists on disk.
  EXPECT_EQ(base + ".tar", found);
  EXPECT_EQ(nullptr, findTarArchiveName(fixturePath("absent").c_str()));
  EXPECT_EQ(9, reportTarNotFound("absent"));
  EXPECT_EQ(19u, strlen(formatTarTime(1000000000)));
}

} // namespace

namespace {

// A tar of before.txt, the blocks given, mid.txt and after.txt, held in memory.
Bytes aroundGoodEntries(const Bytes &middle) {
  // Each good entry has its own length and fill byte, so a reader that is out of step cannot
  // produce the right content by chance. The middle must be whole blocks, or the headers after it
  // would be misaligned.
  Bytes tar;
  addEntry(tar, "before.txt", '0', Bytes(700, 'b'));
  tar.insert(tar.end(), middle.begin(), middle.end());
  addEntry(tar, "mid.txt", '0', Bytes(300, 'm'));
  addEntry(tar, "after.txt", '0', Bytes(900, 'a'));
  endTar(tar);
  return tar;
}

// Random text around good records: digits, blanks, line feeds, keys and values.
Bytes randomRecords(uint32_t &seed) {
  // A small generator that advances the caller's seed, so the rounds differ but every run repeats
  // them. The lowest 8 bits are dropped because they repeat after short periods; the unsigned
  // overflow is defined to wrap.
  auto next = [&seed](uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % range;
  };
  static const char *const pieces[] = {"30 path=renamed/x.txt\n", "15 size=", "\n", " ", "=", "path",
                                       "linkpath=t", "GNU.sparse.", "99999999999999999999 ", "0 ", "12 ",
                                       "7 a=b\n", "\0", "size=300\n"};
  Bytes records;
  for (uint32_t n = next(12); n > 0; n--) {
    if (next(3) == 0) {
      records.push_back((uint8_t)next(256));
    } else {
      const char *piece = pieces[next(sizeof pieces / sizeof *pieces)];
      // One piece is a lone zero byte, for which strlen gives 0, so its length is set to 1.
      records.insert(records.end(), piece, piece + (piece[0] ? strlen(piece) : 1));
    }
  }
  return records;
}

}  // namespace

// Thousands of random extended headers and damaged headers between good entries: the reader
// never reads or writes outside its buffers, hands out whole entries only, and the good
// neighbours load whole.
TEST(TarReader, FuzzedHeadersNeverHurtTheirNeighbours) {
  // 1 MB is far above the good entries, while larger sizes claimed by a damaged header are
  // refused.
  LimitScope limit(1 << 20);
  LogCapture log;
  uint32_t seed = 41;
  for (int round = 0; round < 4000; round++) {
    Bytes middle;
    bool paxRound = round % 2 == 0;
    if (paxRound) {
      Bytes records = randomRecords(seed);
      addEntry(middle, "PaxHeaders/mid", 'x', records);
    } else {
      // A header with random bytes in the fields the reader parses, and random data behind it.
      Bytes header = tarHeader("mess", '0', octal(512));
      seed = seed * 1103515245u + 12345u;
      // The top four bits give 1 to 16 changed bytes.
      for (int k = 0, count = 1 + (seed >> 28); k < count; k++) {
        seed = seed * 1103515245u + 12345u;
        static const int fields[] = {0, 99, 100, 124, 125, 135, 136, 156, 157, 482, 483};
        // Each listed offset lies at or beside a field edge and moves by 0 to 3, so the highest is
        // 486 and stays within the 512-byte header.
        header[fields[(seed >> 8) % 11] + (seed >> 20) % 4] = (uint8_t)(seed >> 12);
      }
      middle = header;
      middle.resize(middle.size() + 512, (uint8_t)(seed >> 16));
    }
    Bytes tar = aroundGoodEntries(middle);
    ZipReader reader;
    reader.setInput(tar.data(), (int64_t)tar.size(), 0);
    ReaderRun run;
    // The result is not checked, since a damaged middle may rightly end the walk early; the checks
    // look at what was delivered.
    walkEntries(reader, "held.tar", &run);
    ASSERT_FALSE(run.delivered.empty()) << round;
    // This entry lies before the damage, so it must be whole in every round.
    EXPECT_EQ("before.txt", run.delivered[0].name) << round;
    EXPECT_TRUE(run.delivered[0].data == Bytes(700, 'b')) << round;
    for (const ReaderEntry &entry : run.delivered) {
      EXPECT_LE(entry.data.size(), tar.size()) << round;
      // after.txt may be absent after damage, but if it is delivered it must be complete. mid.txt
      // is not checked, because an extended header before it may rename or resize it.
      if (entry.name == "after.txt") {
        EXPECT_TRUE(entry.data == Bytes(900, 'a')) << round;
      }
    }
    // Records that cannot give a size never move the reader out of step.
    std::string text(middle.begin(), middle.end());
    // A size record can change how far the reader steps over mid.txt. Without one the step is
    // fixed, so after.txt must be reached whatever the other records contain.
    if (paxRound && text.find("size=") == std::string::npos) {
      const ReaderEntry *after = run.find("after.txt");
      ASSERT_NE(nullptr, after) << round;
    }
  }
}
