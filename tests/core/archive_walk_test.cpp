// Archives walked like folders: entries selected by the masks and extracted into memory,
// nested archives cached and walked in their turn, from disk and from memory; load limits,
// the nesting limit, stop results and Escape.
#include "core/archive_walk.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <string>
#include <vector>

#include "archive/crc32.h"
#include "archive/engine_time.h"
#include "archive/load_limit.h"
#include "archive/zip_log.h"
#include "core/coi.h"
#include "core/coi_table.h"
#include "core/content_cache.h"
#include "core/file_set.h"
#include "core/host_callbacks.h"
#include "core/param_parser.h"
#include "core/printers.h"
#include "core/tree_walker.h"
#include "tests/core/coi_test_support.h"

namespace {

// ---- archives made in memory ----

struct Entry {
  std::string name;
  std::string data;
  uint16_t method = 0;        // 0 stored, 8 deflated (packed holds the stream)
  std::string packed;         // deflate stream for method 8
  int64_t declaredSize = -1;  // overrides the size in the headers (zip: 32 bits, tar: octal)

  Entry() = default;
  Entry(const std::string &entryName, const std::string &content) : name(entryName), data(content) {}
};

void put16(std::string &out, uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string &out, uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

// Zip entries dated 2005-01-01 12:00:00 (DOS time 0x32210000 | 12 << 11).
const uint32_t kDosTime = 0x32216000;

std::string makeZip(const std::vector<Entry> &entries) {
  std::string local, central;
  for (const Entry &e : entries) {
    const std::string &packed = e.method ? e.packed : e.data;
    uint32_t crc = crc32Update(0, reinterpret_cast<const uint8_t *>(e.data.data()), e.data.size());
    uint32_t size = e.declaredSize >= 0 ? static_cast<uint32_t>(e.declaredSize) : static_cast<uint32_t>(e.data.size());
    uint32_t offset = static_cast<uint32_t>(local.size());
    std::string common;
    put16(common, 0);
    put16(common, e.method);
    put32(common, kDosTime);
    put32(common, crc);
    put32(common, static_cast<uint32_t>(packed.size()));
    put32(common, size);
    put16(common, static_cast<uint32_t>(e.name.size()));
    put16(common, 0);
    local += std::string("PK\3\4", 4);
    put16(local, 20);
    local += common + e.name + packed;
    central += std::string("PK\1\2", 4);
    put16(central, 20);
    put16(central, 20);
    central += common;
    put16(central, 0);  // comment length
    put32(central, 0);  // start disk, internal attributes
    put32(central, e.name.back() == '/' ? 0x10 : 0x20);
    put32(central, offset);
    central += e.name;
  }
  std::string zip = local + central + std::string("PK\5\6", 4);
  put32(zip, 0);
  put16(zip, static_cast<uint32_t>(entries.size()));
  put16(zip, static_cast<uint32_t>(entries.size()));
  put32(zip, static_cast<uint32_t>(central.size()));
  put32(zip, static_cast<uint32_t>(local.size()));
  put16(zip, 0);
  return zip;
}

void octal(char *field, int width, int64_t value) {
  snprintf(field, width, "%0*llo", width - 1, static_cast<unsigned long long>(value));
}

// Tar entries dated 1,200,000,000 seconds; a name ending in '/' is a folder.
const int64_t kTarTime = 1200000000;

std::string makeTar(const std::vector<Entry> &entries) {
  std::string tar;
  for (const Entry &e : entries) {
    char header[512] = {};
    snprintf(header, 100, "%s", e.name.c_str());
    octal(header + 100, 8, 0644);
    octal(header + 108, 8, 0);
    octal(header + 116, 8, 0);
    octal(header + 124, 12, e.declaredSize >= 0 ? e.declaredSize : static_cast<int64_t>(e.data.size()));
    octal(header + 136, 12, kTarTime);
    header[156] = e.name.back() == '/' ? '5' : '0';
    memcpy(header + 257, "ustar\0" "00", 8);
    memset(header + 148, ' ', 8);
    unsigned sum = 0;
    for (unsigned char c : header) sum += c;
    snprintf(header + 148, 8, "%06o", sum);
    tar.append(header, 512);
    tar += e.data;
    tar.append((512 - e.data.size() % 512) % 512, '\0');
  }
  tar.append(1024, '\0');
  return tar;
}

// A deflate stream of 1 + 258 * runs zero bytes: one fixed-Huffman block of a literal and
// back-references of the longest length; about 13 bits per 258 bytes.
std::string deflateZeros(int runs) {
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  auto put = [&](uint32_t value, int n) {
    bits |= value << count;
    count += n;
    while (count >= 8) {
      out += static_cast<char>(bits & 0xFF);
      bits >>= 8;
      count -= 8;
    }
  };
  auto code = [&](uint32_t value, int n) {  // Huffman codes go most significant bit first
    for (int i = n - 1; i >= 0; i--) put((value >> i) & 1, 1);
  };
  put(1, 1);  // last block
  put(1, 2);  // fixed codes
  code(0x30, 8);  // literal 0
  for (int i = 0; i < runs; i++) {
    code(0xC5, 8);  // length 258
    code(0, 5);     // distance 1
  }
  code(0, 7);  // end of block
  put(0, 7);
  return out;
}

Entry deflated(const std::string &name, int runs) {
  Entry e;
  e.name = name;
  e.data = std::string(1 + 258 * static_cast<size_t>(runs), '\0');
  e.method = 8;
  e.packed = deflateZeros(runs);
  return e;
}

// ---- what the walk hands on ----

struct Seen {
  std::string name;
  std::string content;
  bool operator<(const Seen &other) const { return name < other.name; }
  bool operator==(const Seen &other) const { return name == other.name && content == other.content; }
};

void PrintTo(const Seen &seen, std::ostream *out) { *out << seen.name << " [" << seen.content << "]"; }

struct HookState {
  std::string prefix;  // cut from the front of every name
  std::vector<Seen> files;
  std::vector<std::string> folders;
  int answer = 0;       // the answer to the first file
  bool abortAtFirst = false;
};
HookState gHook;

std::string readAll(Coi *item) {
  std::string content;
  if (item->open("rb")) return "<cannot open>";
  char buffer[4096];
  int n;
  while ((n = item->read(buffer, sizeof buffer)) > 0) content.append(buffer, n);
  item->close();
  return content;
}

int recordItem(Coi *item) {
  std::string name = item->name();
  if (name.compare(0, gHook.prefix.size(), gHook.prefix) == 0) name = name.substr(gHook.prefix.size());
  if (item->isDir()) {
    gHook.folders.push_back(name);
    return 0;
  }
  gHook.files.push_back({name, readAll(item)});
  if (gHook.files.size() > 1) return 0;
  if (gHook.abortAtFirst) gAbortFlag = true;
  return gHook.answer;
}

size_t problemCount() {
  size_t count = 0;
  for (const MessageCapture::Message &m : MessageCapture::messages()) count += m.kind != 3;
  return count;
}

bool hasMessage(const std::string &text) {
  for (const MessageCapture::Message &m : MessageCapture::messages())
    if (m.text.find(text) != std::string::npos) return true;
  return false;
}

class ArchiveWalkTest : public coitest::CoiTest {
 protected:
  void SetUp() override {
    coitest::CoiTest::SetUp();
    clearState();
    setArchiveSupport(1);
    setArchiveMode(1, 1);
    gCommandCode = 3;
    gItemHook = recordItem;
    installArchiveLogBridge();  // as start-up does: the readers report through the printers
    folder = coitest::freshFolder("archives");
  }
  void TearDown() override {
    clearState();
    setZipLogCallback(nullptr);
    gMaxLoadSize = 300000000;
    coitest::CoiTest::TearDown();
  }
  static void clearState() {
    gContentCache.clear();
    resetFileSet();
    gWalkStopped = 0;
    gItemHook = nullptr;
    gHook = HookState();
  }

  std::string path(const std::string &name) const { return folder + "\\" + name; }
  std::string write(const std::string &name, const std::string &bytes) const {
    return coitest::writeFile(path(name), bytes);
  }

  // Walks an archive as the tree walker does: its entries, then the nested archives that
  // the walk cached, each in its turn. The first failing result.
  static int walkNested(Coi *archive) {
    int rc = archive->walkArchive();
    CoiTable *children = archive->data()->children();
    for (int i = 0; !rc && !gAbortFlag && i < children->size(); i++) {
      Coi *cached = gContentCache.get(children->get(i, __LINE__)->name());
      if (!cached) continue;
      if (cached->isWalkableArchive(false)) rc = walkNested(cached);
      Coi::release(cached);
    }
    return rc;
  }
  int walkFile(const std::string &archivePath) {
    gHook.prefix = archivePath;
    coitest::ItemHolder archive(archivePath);
    return walkNested(archive.item);
  }
  static std::vector<Seen> sortedFiles() {
    std::vector<Seen> files = gHook.files;
    std::sort(files.begin(), files.end());
    return files;
  }

  std::string folder;
};

using Files = std::vector<Seen>;

// A zip that holds a tar that holds a zip, a jar and a folder path.
std::string nestedZip() {
  std::string deep = makeZip({{"c.txt", "deep text\n"}});
  std::string tar = makeTar({{"b.txt", "tar text\n"}, {"inner/", ""}, {"inner/deep.zip", deep}});
  std::string jar = makeZip({{"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\n"}});
  return makeZip({{"docs/a.txt", "alpha\n"}, {"mid.tar", tar}, {"lib.jar", jar}, {"z.log", "log\n"}});
}

const Files kNestedFiles = {
    {"\\\\docs\\a.txt", "alpha\n"},
    {"\\\\lib.jar\\\\META-INF\\MANIFEST.MF", "Manifest-Version: 1.0\n"},
    {"\\\\mid.tar\\\\b.txt", "tar text\n"},
    {"\\\\mid.tar\\\\inner\\deep.zip\\\\c.txt", "deep text\n"},
    {"\\\\z.log", "log\n"},
};

TEST_F(ArchiveWalkTest, NestedArchivesFromDiskAndFromMemory) {
  std::string zip = nestedZip();
  MessageCapture messages;
  EXPECT_EQ(0, walkFile(write("outer.zip", zip)));
  EXPECT_EQ(kNestedFiles, sortedFiles());
  // Nested archives stay cached under their names, with the outer archive as their root.
  Coi *tar = gContentCache.get((path("outer.zip") + "\\\\mid.tar").c_str());
  ASSERT_NE(nullptr, tar);
  EXPECT_EQ(path("outer.zip"), tar->root(false));
  EXPECT_TRUE(tar->hasContent());
  Coi::release(tar);
  // A plain entry that nobody kept is gone after its dispatch.
  Coi *text = gContentCache.get((path("outer.zip") + "\\\\z.log").c_str());
  EXPECT_EQ(nullptr, text);

  // The same archive held only in memory, under a name that exists nowhere.
  gContentCache.clear();
  gHook = HookState();
  gHook.prefix = "Z:\\no such folder\\held.zip";
  coitest::ItemHolder held(gHook.prefix.c_str());
  char *copy = static_cast<char *>(malloc(zip.size() + 1));
  memcpy(copy, zip.data(), zip.size());
  held->setContent(copy, static_cast<int64_t>(zip.size()), 0);
  EXPECT_EQ(0, walkNested(held.item));
  EXPECT_EQ(kNestedFiles, sortedFiles());
  EXPECT_EQ(0u, problemCount()) << messages.only();

  // Once its content is dropped, an archive is read from its file again, never from the
  // old buffer.
  gHook = HookState();
  gHook.prefix = write("disk.zip", makeZip({{"disk.txt", "disk\n"}}));
  coitest::ItemHolder disk(gHook.prefix.c_str());
  copy = static_cast<char *>(malloc(zip.size() + 1));
  memcpy(copy, zip.data(), zip.size());
  disk->setContent(copy, static_cast<int64_t>(zip.size()), 0);
  EXPECT_EQ(0, disk.item->walkArchive());
  disk->releaseContent();
  gHook = HookState();
  gHook.prefix = disk->name();
  EXPECT_EQ(0, disk.item->walkArchive());
  EXPECT_EQ((Files{{"\\\\disk.txt", "disk\n"}}), gHook.files);
}

TEST_F(ArchiveWalkTest, MasksSelectEntriesButArchivesAreAlwaysEntered) {
  std::string zip = write("outer.zip", nestedZip());
  struct Case {
    const char *masks;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"-file *.txt", {"\\\\docs\\a.txt", "\\\\mid.tar\\\\b.txt", "\\\\mid.tar\\\\inner\\deep.zip\\\\c.txt"}},
      {"-file *.log *.MF", {"\\\\lib.jar\\\\META-INF\\MANIFEST.MF", "\\\\z.log"}},
      {"-sub !docs !inner -file *.txt", {"\\\\mid.tar\\\\b.txt"}},
      {"-file *.txt !b.txt", {"\\\\docs\\a.txt", "\\\\mid.tar\\\\inner\\deep.zip\\\\c.txt"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.masks);
    clearState();
    gItemHook = recordItem;
    ASSERT_EQ(0, processFlatDirParms(nullptr, ("-dir " + folder + " " + c.masks).c_str(), 1));
    gFileSet.selectRoot(0);
    EXPECT_EQ(0, walkFile(zip));
    std::vector<std::string> names;
    for (const Seen &s : sortedFiles()) names.push_back(s.name);
    EXPECT_EQ(c.names, names);
  }
}

// Every name a listing gives is a name that extraction finds.
TEST_F(ArchiveWalkTest, ListedNamesAreTheNamesExtractionAccepts) {
  const std::vector<Entry> entries = {
      {"plain.txt", "1"}, {"dir/sub dir/[x] y.txt", "22"}, {"a*b?.txt", "333"}, {"dir/", ""},
      {"d\xE9j\xE0.txt", "4444"}};
  for (const char *name : {"names.zip", "names.tar"}) {
    SCOPED_TRACE(name);
    std::string archivePath =
        write(name, strstr(name, ".zip") ? makeZip(entries) : makeTar(entries));
    coitest::ItemHolder archive(archivePath.c_str());
    ASSERT_EQ(0, archive->readArchiveDir());
    CoiTable *children = archive->data()->children();
    ASSERT_EQ(static_cast<int>(entries.size()), children->size());
    for (int i = 0; i < children->size(); i++) {
      Coi *child = children->get(i, __LINE__);
      std::string expected = entries[i].name;
      std::replace(expected.begin(), expected.end(), '/', '\\');
      // Zip names in the OEM code page come back in the ANSI one; tar names stay as stored.
      if (strstr(name, ".tar") || expected[1] != '\xE9') {
        EXPECT_EQ(archivePath + "\\\\" + expected, child->name());
      }
      EXPECT_EQ(archivePath, child->root(false));
      if (child->archiveEntryKind() == 2) continue;
      EXPECT_EQ(static_cast<int64_t>(entries[i].data.size()), child->size());
      EXPECT_EQ(strstr(name, ".zip") ? dosTimeToTime(kDosTime) : kTarTime, child->time());
      char *buffer = nullptr;
      int64_t size = 0, time = -1;
      ASSERT_EQ(0, loadzipsub(archive.item, child->name(), &buffer, &size, &time)) << child->name();
      EXPECT_EQ(entries[i].data, std::string(buffer, static_cast<size_t>(size)));
      EXPECT_EQ(0, buffer[size]);
      EXPECT_EQ(strstr(name, ".zip") ? 0 : kTarTime, time);
      free(buffer);
    }
  }
}

TEST_F(ArchiveWalkTest, UnreadableArchivesAndBadEntryNamesAreErrorResults) {
  MessageCapture messages;
  coitest::ItemHolder missing(path("missing.zip"));
  EXPECT_EQ(9, missing->readArchiveDir());
  EXPECT_TRUE(hasMessage("cannot read, skipping: " + path("missing.zip"))) << messages.only();
  EXPECT_EQ(9, missing.item->walkArchive());
  EXPECT_TRUE(gHook.files.empty());

  coitest::ItemHolder empty(write("empty.zip", makeZip({})));
  EXPECT_EQ(9, empty->readArchiveDir());
  EXPECT_TRUE(hasMessage("empty zip, skipping: " + path("empty.zip")));

  coitest::ItemHolder garbage(write("garbage.zip", std::string(3000, 'x')));
  EXPECT_EQ(9, garbage.item->walkArchive());

  std::string archivePath = write("one.zip", makeZip({{"a.txt", "a"}}));
  coitest::ItemHolder archive(archivePath);
  std::string tarPath = write("one.tar", makeTar({{"a.txt", "a"}}));
  coitest::ItemHolder tar(tarPath);
  struct Case {
    Coi *parent;
    std::string entry;
    const char *message;  // null: the reader's code alone
  };
  const Case cases[] = {
      {archive.item, "other.zip\\\\a.txt", "not relative to"},
      {archive.item, archivePath + "\\a.txt", "wrong subname format"},
      {archive.item, archivePath + "\\\\", "wrong call, no subfile"},
      {archive.item, archivePath + "\\\\nothere.txt", nullptr},
      {tar.item, tarPath + "\\\\nothere.txt", "cannot open nothere.txt within"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.entry);
    MessageCapture inner;
    char *buffer = nullptr;
    int64_t size = 0, time = 0;
    EXPECT_NE(0, loadzipsub(c.parent, c.entry.c_str(), &buffer, &size, &time));
    EXPECT_EQ(nullptr, buffer);
    if (c.message) {
      EXPECT_TRUE(hasMessage(c.message)) << inner.only();
    }
  }
}

TEST_F(ArchiveWalkTest, ParentArchiveComesFromTheCacheOrIsMadeAndCached) {
  coitest::ItemHolder entry("x:\\a.zip\\\\b.tar\\\\c.txt");
  Coi *parent = entry.item->parentArchive();
  ASSERT_NE(nullptr, parent);
  EXPECT_STREQ("x:\\a.zip\\\\b.tar", parent->name());
  EXPECT_EQ(2, parent->refCount());  // the caller's and the cache's
  Coi *again = entry.item->parentArchive();
  EXPECT_EQ(parent, again);
  Coi::release(again);
  Coi::release(parent);
  for (const char *name : {"x:\\a.txt", "ab\\\\c.txt", "x:\\\\c.txt"}) {
    coitest::ItemHolder orphan(name);
    EXPECT_EQ(nullptr, orphan.item->parentArchive()) << name;
  }
  MessageCapture messages;
  coitest::ItemHolder longName((std::string(300, 'a') + ".zip\\\\c.txt").c_str());
  EXPECT_EQ(nullptr, longName.item->parentArchive());
  EXPECT_TRUE(hasMessage("url overflow, cannot split: "));
}

// An archive that holds archives, each the next level down, is opened down to the nesting
// limit and no further.
TEST_F(ArchiveWalkTest, NestingStopsAtTheLimitWithANote) {
  std::string level = makeZip({{"t.txt", "bottom\n"}});
  for (int i = kMaxArchiveNesting + 1; i >= 1; i--)
    level = makeZip({{"t.txt", "level " + std::to_string(i) + "\n"}, {"n.zip", level}});
  MessageCapture messages;
  EXPECT_EQ(0, walkFile(write("chain.zip", level)));
  Files expected;
  std::string nested;
  for (int i = 1; i <= kMaxArchiveNesting; i++, nested += "\\\\n.zip")
    expected.push_back({nested + "\\\\t.txt", "level " + std::to_string(i) + "\n"});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, sortedFiles());
  EXPECT_EQ(1u, messages.count()) << messages.only();
  EXPECT_TRUE(hasMessage("archive nested deeper than 8 levels, skipping: " + path("chain.zip") + nested));
  // Walking or listing an archive beyond the limit directly is refused the same way.
  std::string tooDeep = path("chain.zip");
  for (int i = 0; i < kMaxArchiveNesting; i++) tooDeep += "\\\\n.zip";
  coitest::ItemHolder deep(tooDeep);
  EXPECT_EQ(9, deep.item->walkArchive());
  EXPECT_EQ(9, deep->readArchiveDir());
}

TEST_F(ArchiveWalkTest, EntriesAboveTheLoadLimitAreSkippedAndTheRestLoads) {
  gMemLimit = 1000000;
  std::vector<Entry> entries = {deflated("bomb.bin", 10000), {"keep.txt", "kept\n"}};
  for (int i = 0; i < 40; i++) {
    Entry large;
    large.name = "large" + std::to_string(i) + ".txt";
    large.declaredSize = 400000000;
    entries.push_back(large);
  }
  std::string zip = write("bombs.zip", makeZip(entries));
  EXPECT_LT(zip.size(), 0u + 20000);
  MessageCapture messages;
  EXPECT_EQ(0, walkFile(path("bombs.zip")));
  EXPECT_EQ((Files{{"\\\\keep.txt", "kept\n"}}), gHook.files);
  // One line per skipped entry: the reason, the entry and the archive.
  EXPECT_TRUE(hasMessage("content too large (2m), skipping: bomb.bin within " + path("bombs.zip")));
  EXPECT_TRUE(hasMessage("content too large (400m), skipping: large39.txt within " + path("bombs.zip")));
  EXPECT_EQ(41u, messages.count());

  // Within the limit the same entry expands whole.
  gMemLimit = 10000000;
  gHook = HookState();
  EXPECT_EQ(0, walkFile(path("bombs.zip")));
  ASSERT_EQ(2u, gHook.files.size());
  EXPECT_EQ(deflated("", 10000).data, gHook.files[0].content);
}

// Sizes are whole 64-bit values: 4 GiB + 100 bytes is not 100 bytes. Every callback wants
// the bit that marks a valid call.
TEST_F(ArchiveWalkTest, SelectComparesWhole64BitSizesAndCallsNeedTheValidBit) {
  coitest::ItemHolder archive(path("big.tar"));
  MessageCapture messages;
  EXPECT_EQ(1, onArchiveSelectEntry(archive.item, "huge.txt", 0x80000001u, 100, 1, 0, 0, 0, 0));
  EXPECT_TRUE(hasMessage("content too large (4294m), skipping: huge.txt within " + path("big.tar")));
  EXPECT_EQ(0, onArchiveSelectEntry(archive.item, "small.txt", 0x80000001u, 100, 0, 0, 0, 0, 0));
  EXPECT_EQ(9, onArchiveSelectEntry(archive.item, "small.txt", 0, 100, 0, 0, 0, 0, 0));
  EXPECT_TRUE(hasMessage("int. error #2129.1: invalid call"));
  EXPECT_EQ(9, onArchiveListEntry(archive.item, "small.txt", 0, 100, 0, 0, 0, 0, 0));
  EXPECT_TRUE(hasMessage("int. error #2129.2: invalid call"));
  uint8_t *buffer = static_cast<uint8_t *>(malloc(2));
  EXPECT_EQ(9, onArchiveDeliverEntry(archive.item, "small.txt", 0, 1, 0, 0, 0, 0, 0, buffer));
  EXPECT_TRUE(hasMessage("int. error #2129.3: invalid call"));
}

TEST_F(ArchiveWalkTest, StopResultsAndEscapeEndTheWalkAtTheNextEntry) {
  std::vector<Entry> entries = {{"1.txt", "1"}, {"2.txt", "2"}, {"3.txt", "3"}};
  std::string zip = write("three.zip", makeZip(entries));
  std::string tar = write("three.tar", makeTar(entries));
  struct Case {
    int answer;
    bool abort;
    size_t files;
  };
  const Case cases[] = {{9, false, 3}, {19, false, 1}, {0, true, 1}};
  for (const std::string &archivePath : {zip, tar}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(archivePath + " answer " + std::to_string(c.answer) + (c.abort ? " abort" : ""));
      gAbortFlag = false;
      gContentCache.clear();
      gHook = HookState();
      gHook.answer = c.answer;
      gHook.abortAtFirst = c.abort;
      walkFile(archivePath);
      EXPECT_EQ(c.files, gHook.files.size());
    }
  }
}

TEST_F(ArchiveWalkTest, FolderEntriesAreCachedOnlyWithDirsAndChildrenAreListedOnce) {
  std::string tar = write("dirs.tar", makeTar({{"sub/", ""}, {"sub/n.zip", makeZip({{"x.txt", "x"}})}}));
  coitest::ItemHolder archive(tar);
  EXPECT_EQ(0, archive.item->walkArchive());
  EXPECT_EQ(1, archive->data()->children()->size());
  EXPECT_EQ(0, archive.item->walkArchive());
  EXPECT_EQ(1, archive->data()->children()->size());

  gContentCache.clear();
  gOptions.withDirs = 1;
  coitest::ItemHolder again(tar);
  EXPECT_EQ(0, again.item->walkArchive());
  ASSERT_EQ(2, again->data()->children()->size());
  EXPECT_STREQ((tar + "\\\\sub\\").c_str(), again->data()->children()->get(0, __LINE__)->name());
  Coi *folderEntry = gContentCache.get((tar + "\\\\sub\\").c_str());
  ASSERT_NE(nullptr, folderEntry);
  EXPECT_TRUE(folderEntry->isDir());
  Coi::release(folderEntry);
}

// ---- through the tree walker ----

struct SunkLine {
  std::string text;
  bool addLineEnd;
};
std::vector<SunkLine> gSunk;

int collectLine(const char *text, int length, bool addLineEnd) {
  gSunk.push_back({length > 0 ? std::string(text, length) : std::string(text), addLineEnd});
  return 0;
}

// The snapfile stream cut into one text per file, each with the root prefix taken out of its
// lines, sorted: folder listings and archives list their files in different orders.
std::vector<std::string> sunkFiles(const std::string &prefix) {
  std::vector<std::string> files;
  for (const SunkLine &line : gSunk) {
    std::string text = line.text;
    for (size_t at; (at = text.find(prefix)) != std::string::npos;) text.erase(at, prefix.size());
    if (text.compare(0, 6, ":file:") == 0 || files.empty()) files.emplace_back();
    files.back() += text + (line.addLineEnd ? "\n" : "");
  }
  std::sort(files.begin(), files.end());
  return files;
}

class ArchiveTreeWalkTest : public ArchiveWalkTest {
 protected:
  void TearDown() override {
    gLineSink = nullptr;
    gSunk.clear();
    ArchiveWalkTest::TearDown();
  }
  // Walks the parameter text with the command code; the walk's result.
  int walk(const std::string &parameters, int code) {
    resetFileSet();
    gContentCache.clear();
    gWalkStopped = 0;
    EXPECT_EQ(0, processFlatDirParms(nullptr, parameters.c_str(), 1)) << parameters;
    int files = 0, dirs = 0;
    int64_t bytes = 0;
    return walkAllTrees(code, &files, &dirs, &bytes);
  }
};

TEST_F(ArchiveTreeWalkTest, AFolderAndItsZipGiveTheSameItemsAndTheSameSnapfile) {
  const std::vector<Entry> entries = {{"a.txt", "alpha\nbeta\n"},
                                      {"sub/b.txt", "in sub\n"},
                                      {"sub/deep/c.txt", "deep\r\nwindows lines\r\n"},
                                      {"x.log", "no line end"}};
  std::string tree = coitest::freshFolder("archives\\tree");
  CreateDirectoryA((tree + "\\sub").c_str(), nullptr);
  CreateDirectoryA((tree + "\\sub\\deep").c_str(), nullptr);
  for (const Entry &e : entries) {
    std::string name = e.name;
    std::replace(name.begin(), name.end(), '/', '\\');
    coitest::writeFile(tree + "\\" + name, e.data);
  }
  std::string zip = write("tree.zip", makeZip(entries));

  for (const char *masks : {"", " -file *.txt"}) {
    SCOPED_TRACE(masks);
    gHook = HookState();
    gHook.prefix = tree + "\\";
    ASSERT_EQ(0, walk("-dir " + tree + masks, 3));
    Files fromFolder = sortedFiles();
    gHook = HookState();
    gHook.prefix = zip + "\\\\";
    ASSERT_EQ(0, walk("-dir " + zip + masks, 3));
    EXPECT_EQ(fromFolder, sortedFiles());
    EXPECT_EQ(*masks ? 3u : 4u, fromFolder.size());

    gLineSink = collectLine;
    gSunk.clear();
    ASSERT_EQ(0, walk("-dir " + tree + masks, 2));
    std::vector<std::string> folderStream = sunkFiles(tree + "\\");
    gSunk.clear();
    ASSERT_EQ(0, walk("-dir " + zip + masks, 2));
    EXPECT_EQ(folderStream, sunkFiles(zip + "\\\\"));
    EXPECT_EQ(*masks ? 3u : 4u, folderStream.size());
    gLineSink = nullptr;
  }
}

TEST_F(ArchiveTreeWalkTest, NestedArchivesLoadThroughTheWalk) {
  write("outer.zip", nestedZip());
  gHook.prefix = path("outer.zip");
  EXPECT_EQ(0, walk("-dir " + path("outer.zip"), 3));
  EXPECT_EQ(kNestedFiles, sortedFiles());
  // A zip inside a plain folder is entered as a folder too.
  gHook = HookState();
  gHook.prefix = path("outer.zip");
  EXPECT_EQ(0, walk("-dir " + folder + " -file *.txt", 3));
  Files texts;
  for (const Seen &s : kNestedFiles)
    if (s.name.find(".txt") != std::string::npos) texts.push_back(s);
  EXPECT_EQ(texts, sortedFiles());
}

// Without the one-pass walk an archive is listed as a folder and each entry is loaded on its
// own from its parent archive.
TEST_F(ArchiveTreeWalkTest, ArchivesListedAsFoldersLoadEachEntryFromItsParent) {
  write("outer.zip", nestedZip());
  gHook.prefix = path("outer.zip");
  resetFileSet();
  ASSERT_EQ(0, processFlatDirParms(nullptr, ("-dir " + path("outer.zip")).c_str(), 1));
  setArchiveMode(1, 0);
  int files = 0, dirs = 0;
  int64_t bytes = 0;
  MessageCapture messages;
  EXPECT_EQ(0, walkAllTrees(3, &files, &dirs, &bytes));
  EXPECT_EQ(kNestedFiles, sortedFiles());
  EXPECT_EQ(0u, problemCount()) << messages.only();
}

TEST(ArchiveTimes, DosTimesAreLocalTimes) {
  struct tm start = {};
  start.tm_year = 80;
  start.tm_mday = 1;
  start.tm_isdst = -1;
  EXPECT_EQ(_mktime64(&start), dosTimeToTime(0x00210000));
  struct tm later = {};
  later.tm_year = 105;
  later.tm_mday = 1;
  later.tm_hour = 12;
  later.tm_isdst = -1;
  EXPECT_EQ(_mktime64(&later), dosTimeToTime(kDosTime));
}

}  // namespace

namespace {

size_t workingSet() {
  PROCESS_MEMORY_COUNTERS counters = {};
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters.WorkingSetSize;
}

// The files handed on and the most memory the process held while they were.
struct MemoryWatch {
  std::vector<std::string> names;
  size_t peak = 0;
  int largestReport = 0;
};
MemoryWatch gWatch;

int watchItem(Coi *item) {
  if (item->isDir()) return 0;
  gWatch.names.push_back(item->name() + gHook.prefix.size());
  gWatch.peak = std::max(gWatch.peak, workingSet());
  return 0;
}

int watchProgress(Coi *, int, int, int megabytes, int, const char *) {
  gWatch.largestReport = std::max(gWatch.largestReport, megabytes);
  return 0;
}

}  // namespace

// Each level of a nested archive is held in memory while the levels within it are walked:
// together they stay within the memory limit, and the progress reports count them.
TEST_F(ArchiveTreeWalkTest, NestedArchivesStayWithinTheMemoryLimitTogether) {
  const size_t kPad = 3 << 20;
  std::string outer;
  {
    // Six levels, each a pad of 3 MB beside the next level, all stored: 18 MB on disk,
    // 45 MB held at the deepest level if every level stayed.
    std::string level = makeZip({{"pad.bin", std::string(kPad, '\0')}});
    for (int k = 0; k < 5; k++) level = makeZip({{"pad.bin", std::string(kPad, '\0')}, {"level.zip", level}});
    outer = write("nested.zip", level);
  }
  gHook.prefix = outer;
  gItemHook = watchItem;
  gProgressCallback = watchProgress;
  gMemLimit = 19 << 20;
  MessageCapture messages;
  gWatch = MemoryWatch();
  size_t baseline = workingSet();
  EXPECT_EQ(0, walk("-dir " + outer + " -file *", 3));
  EXPECT_EQ((std::vector<std::string>{"\\\\pad.bin", "\\\\level.zip\\\\pad.bin"}), gWatch.names);
  EXPECT_LT(gWatch.peak - baseline, static_cast<size_t>(gMemLimit) + (8 << 20));
  EXPECT_EQ(1u, problemCount());
  EXPECT_TRUE(hasMessage("memory limit reached, 15m held by the archives it lies in, skipping: level.zip within " +
                         outer + "\\\\level.zip"));

  // With room for all levels, the reports count every level held at once.
  gMemLimit = 100 << 20;
  gWatch = MemoryWatch();
  EXPECT_EQ(0, walk("-dir " + outer + " -file *", 3));
  EXPECT_EQ(6u, gWatch.names.size());
  EXPECT_GE(gWatch.largestReport, 40);
  gProgressCallback = nullptr;
}
