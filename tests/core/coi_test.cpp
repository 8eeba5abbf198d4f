/*
 * Checks the Coi item, which stands for a file, folder, archive entry or URL, along with the free
 * functions for paths, roots and archive names. Questions about names run as tables of cases,
 * while the later tests follow one item through references, copying and status reads. ItemHolder
 * destroys its item at scope end, so a test that adds references to such an item must drop them
 * first. The reference tests use plain new instead, because there the release itself may delete
 * the item.
 */
#include "core/coi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/coi_table.h"
#include "core/options.h"
#include "tests/core/coi_test_support.h"

using coitest::CoiTest;
using coitest::ItemHolder;

TEST_F(CoiTest, NameFormsOfFilesFoldersEntriesAndUrls) {
  struct Case {
    const char *given;
    const char *stored;
    // 0 is no entry, 1 a file entry and 2 a folder entry, told by the trailing backslash.
    int entryKind;
    const char *entryPath;  // null: no entry
    const char *namePart;
    bool net;
  } cases[] = {
      {"C:\\data\\a.txt", "C:\\data\\a.txt", 0, nullptr, "a.txt", false},
      {".\\dir\\a.txt", "dir\\a.txt", 0, nullptr, "a.txt", false},
      {"d:file.txt", "d:file.txt", 0, nullptr, "file.txt", false},
      {"C:\\data\\", "C:\\data\\", 0, nullptr, "", false},
      {"http://host", "http://host/", 0, nullptr, "//host/", true},
      {"ftp://srv", "ftp://srv/", 0, nullptr, "//srv/", true},
      {"http://host/d/p.html", "http://host/d/p.html", 0, nullptr, "//host/d/p.html", true},
      {"HTTP://host", "HTTP://host", 0, nullptr, "//host", false},
      {"C:\\x\\a.ZIP\\\\dir\\b.txt", "C:\\x\\a.ZIP\\\\dir\\b.txt", 1, "dir\\b.txt", "b.txt", false},
      {"C:\\x\\a.zip\\\\dir\\", "C:\\x\\a.zip\\\\dir\\", 2, "dir\\", "", false},
      {"a.zip\\\\b.jar\\\\c\\d.txt", "a.zip\\\\b.jar\\\\c\\d.txt", 1, "b.jar\\\\c\\d.txt", "d.txt", false},
      {"a.zip\\\\inner.tar", "a.zip\\\\inner.tar", 1, "inner.tar", "inner.tar", false},
      {"\\\\srv\\share\\a.zip\\\\x.txt", "\\\\srv\\share\\a.zip\\\\x.txt", 1, "x.txt", "x.txt", false},
      {"C:\\x\\a.txt\\\\b.txt", "C:\\x\\a.txt\\\\b.txt", 0, nullptr, "b.txt", false},
      {"a.zip\\\\", "a.zip\\\\", 0, "", "", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.given);
    ItemHolder item(c.given);
    EXPECT_STREQ(c.stored, item->name());
    EXPECT_EQ(c.entryKind, item->archiveEntryKind());
    if (c.entryPath)
      EXPECT_STREQ(c.entryPath, item->entryPath());
    else
      EXPECT_EQ(nullptr, item->entryPath());
    EXPECT_STREQ(c.namePart, item->namePart());
    EXPECT_EQ(c.net, item->isNet());
  }
}

// Only the last extension counts, in either case. A query is cut off for URLs alone: get.zip?id=3
// is an archive there, a.txt?x.zip is not, and C:\x.zip?y keeps its tail and fails.
TEST_F(CoiTest, ArchiveNamesAndMasks) {
  struct Case {
    const char *name;
    bool archive;
  } cases[] = {
      {"a.zip", true},         {"A.JAR", true},         {"x.tar.gz", true},
      {"x.zip.txt", false},    {"readme.txt", false},   {"http://h/get.zip?id=3", true},
      {"http://h/a.txt?x.zip", false}, {"C:\\x.zip?y", false}, {"b.xpi", true},
  };
  for (const Case &c : cases) EXPECT_EQ(c.archive, isArchiveName(c.name)) << c.name;
  EXPECT_TRUE(isArchiveMask("*.zip"));
  // A negated mask excludes archives, so it must not count as asking for them.
  EXPECT_FALSE(isArchiveMask("!*.zip"));
}

TEST_F(CoiTest, ExtensionsFromTheEnvironmentAreAppendedUpToTheTableLimit) {
  // Indices 0 to 12 are taken before anything is loaded, so 13 is the first slot for extensions
  // from the environment.
  EXPECT_EQ(nullptr, archiveExtension(13));
  _putenv("PXK_ZIP_EXT=.zq1 .zq2");
  loadArchiveExtensions();
  EXPECT_TRUE(isArchiveName("x.ZQ2"));
  EXPECT_STREQ(".zq1", archiveExtension(13));
  std::string many = "PXK_ZIP_EXT=";
  for (int i = 0; i < 40; i++) many += ".y" + std::to_string(i) + ";";
  _putenv(many.c_str());
  basetest::OutputCapture errors(stderr);
  // A second load appends instead of replacing: .zq1 and .zq2 keep 13 and 14, .y0 lands on 15 and
  // .y28 on 43, the last slot. The other 11 of the 40 are left out with a single error line.
  loadArchiveExtensions();
  EXPECT_EQ("Error: too many extensions in PXK_ZIP_EXT\n", errors.text());
  EXPECT_STREQ(".y28", archiveExtension(43));
  EXPECT_EQ(nullptr, archiveExtension(44));
  // The environment belongs to the process, so the variable is emptied for the tests that follow.
  _putenv("PXK_ZIP_EXT=");
}

TEST_F(CoiTest, PathHelpers) {
  char buffer[64];
  // No backslash is put after a bare drive: C:x is relative to the current folder of that drive,
  // and C:\x would be a different file.
  EXPECT_STREQ("C:x", joinPath(buffer, sizeof buffer, "C:", "x"));
  EXPECT_STREQ("C:\\d\\x", joinPath(buffer, sizeof buffer, "C:\\d\\", "x"));
  EXPECT_STREQ("C:\\d\\x", joinPath(buffer, sizeof buffer, "C:\\d", "x"));
  EXPECT_STREQ("x", joinPath(buffer, sizeof buffer, "", "x"));
  EXPECT_STREQ("C:\\d\\*", joinPath(buffer, 10, "C:\\d", "*"));
  EXPECT_STREQ("C:\\d\\zz-shadow-01\\x", shadowPath(buffer, sizeof buffer, "C:\\d", "x"));
  EXPECT_STREQ("c.txt", lastPathPart("a\\b\\c.txt"));
  EXPECT_STREQ("f", lastPathPart("d:f"));
  EXPECT_TRUE(isAbsolutePath("c:\\x"));
  // A leading backslash is enough to count as absolute, even without a drive.
  EXPECT_TRUE(isAbsolutePath("\\x"));
  EXPECT_FALSE(isAbsolutePath("x\\y"));
  // A writable array is needed because both conversions change the text in place.
  char text[] = "a/b\\c";
  toBackslashes(text);
  EXPECT_STREQ("a\\b\\c", text);
  backslashesToSlashes(text);
  EXPECT_STREQ("a/b/c", text);
}

// When the name does not lie under the root, the full name comes back with a warning. The number
// tells the cases apart: (1) for a differing prefix, (2) for a prefix that ends inside a folder
// name, as with C:\r and C:\rx\a, where the message also shows the rest from x. Root C: leaves the
// backslash in the result.
TEST_F(CoiTest, RelativeToRoot) {
  MessageCapture capture;
  struct Case {
    const char *root, *name, *relative, *warning;
  } cases[] = {
      {"C:\\r", "C:\\r\\a\\b.txt", "a\\b.txt", nullptr},
      {"C:\\r\\", "C:\\r\\a\\b.txt", "a\\b.txt", nullptr},
      {"C:", "C:\\r\\a", "\\r\\a", nullptr},
      {".", "x\\y", "x\\y", nullptr},
      {"", "x\\y", "x\\y", nullptr},
      {"http://h/", "http://h/a", "http://h/a", nullptr},
      {"ftp://h/d/", "ftp://h/d/f.txt", "f.txt", nullptr},
      {"C:\\r", "C:\\r", "", nullptr},
      {"C:\\q", "C:\\r\\a", "C:\\r\\a", "C:\\r\\a not relative to C:\\q (1)"},
      {"C:\\r", "C:\\rx\\a", "C:\\rx\\a", "C:\\rx\\a not relative to \"C:\\r\" (2) x"},
  };
  for (const Case &c : cases) {
    // The capture spans the whole loop, so it is emptied for each case; otherwise only() would
    // also see warnings of earlier rows.
    MessageCapture::messages().clear();
    EXPECT_STREQ(c.relative, relativeToRoot(c.root, c.name)) << c.root << " " << c.name;
    EXPECT_EQ(c.warning ? c.warning : "<0 messages>", capture.only());
  }
  ItemHolder item("C:\\r\\a\\b.txt", "C:\\r");
  EXPECT_STREQ("a\\b.txt", item->rootRelName());
  ItemHolder noRoot("x.txt");
  EXPECT_STREQ("x.txt", noRoot->rootRelName());
  // The flag chooses how a missing root is told: false gives an empty string, true gives null.
  // ref() takes the same flag.
  EXPECT_STREQ("", noRoot->root(false));
  EXPECT_EQ(nullptr, noRoot->root(true));
}

TEST_F(CoiTest, TextsAndRename) {
  ItemHolder item("a.txt", "C:\\r");
  EXPECT_EQ(0, item->setRef("ref.txt"));
  EXPECT_STREQ("ref.txt", item->ref(false));
  EXPECT_EQ(0, item->setRef(nullptr));
  EXPECT_EQ(nullptr, item->ref(true));
  EXPECT_EQ(0, item->setExtraText("note"));
  EXPECT_STREQ("note", item->extraText());
  // Asks for the data record first, so that the renames run on an item that already has one.
  item->data();
  EXPECT_EQ(0, item->rename("b.txt", nullptr));
  EXPECT_EQ(0, item->rename("c.txt", "C:\\s"));
  EXPECT_STREQ("c.txt", item->name());
  // The original name is the one from construction, not the one before the latest rename: after
  // a.txt, b.txt and c.txt it is still a.txt.
  EXPECT_STREQ("a.txt", item->origName());
  EXPECT_STREQ("C:\\s", item->root(true));
}

// incref, decref and release return the count they leave. destroy refuses while references are
// open and leaves the item intact, whereas release deletes it on reaching exactly 0.
TEST_F(CoiTest, ReferencesAndTheRefusedDelete) {
  MessageCapture capture;
  // Not an ItemHolder, since the last release deletes the item and the holder would then destroy
  // it again.
  Coi *item = new Coi("held.txt", nullptr);
  EXPECT_EQ(1, item->incref("cput"));
  EXPECT_EQ(2, item->incref("cget"));
  EXPECT_FALSE(Coi::destroy(item));
  EXPECT_EQ("url has 2 refs open, cannot dtr: held.txt", capture.only());
  EXPECT_STREQ("held.txt", item->name());  // still valid for its holders
  EXPECT_EQ(1, Coi::release(item));
  EXPECT_STREQ("held.txt", item->name());
  EXPECT_EQ(0, Coi::release(item));  // the last holder deletes it
  EXPECT_EQ(1u, capture.count());

  Coi *loose = new Coi("loose.txt", nullptr);
  MessageCapture::messages().clear();
  EXPECT_EQ(-1, loose->decref());
  EXPECT_EQ("ref.cnt underflow (-1): loose.txt", capture.only());
  EXPECT_EQ(-2, Coi::release(loose));  // underflow never deletes
  // Two references lift the count from -2 back to 0, the state in which destroy accepts the item.
  loose->incref("fix");
  loose->incref("fix");
  EXPECT_TRUE(Coi::destroy(loose));
}

// With true the guard gives up one reference, with false it owns none. Either way it deletes the
// item only if no reference is left: the count goes 2, 1, stays 1 under the false guard, then
// drops to 0 and the item goes.
TEST_F(CoiTest, ReleaserDropsItsReferenceAndDeletesOnlyUnheldItems) {
  MessageCapture capture;
  Coi *shared = new Coi("shared.txt", nullptr);
  shared->incref("a");
  shared->incref("b");
  { CoiReleaser guard(shared, true); }
  EXPECT_EQ(1, shared->refCount());
  { CoiReleaser guard(shared, false); }
  EXPECT_EQ(1, shared->refCount());
  { CoiReleaser guard(shared, true); }  // last reference: deleted
  { CoiReleaser guard(new Coi("temp.txt", nullptr), false); }
  EXPECT_EQ(0u, capture.count());
}

TEST_F(CoiTest, CopyCarriesStatusButNoRecordReferencesOrSnapfileFlag) {
  ItemHolder item("a.txt", "C:\\r");
  item->setRef("r");
  item->setExtraText("x");
  item->setSize(42);
  item->setTimes(1000, 900);
  item->setBinary(1);
  item->snapfile = 1;
  item->incref("t");
  // The item takes over the buffer, which the test therefore does not free.
  item->setContent(static_cast<char *>(calloc(1, 8)), 4, 0);
  Coi *copy = item->copy();
  EXPECT_STREQ("a.txt", copy->name());
  EXPECT_STREQ("C:\\r", copy->root(true));
  EXPECT_STREQ("r", copy->ref(true));
  EXPECT_STREQ("x", copy->extraText());
  // This is the size set as status, not the 4 bytes of content, which the copy does not carry.
  EXPECT_EQ(42, copy->size());
  EXPECT_EQ(1000, copy->time());
  EXPECT_TRUE(copy->known & kKnownBinary);
  EXPECT_EQ(0, copy->snapfile);
  EXPECT_FALSE(copy->hasData());
  EXPECT_EQ(0, copy->refCount());
  EXPECT_TRUE(Coi::destroy(copy));
  // Balances the incref above; with a reference open, the holder's destroy would refuse and the
  // item would leak.
  item->decref();
}

// The status starts at 0, becomes 1 after a successful read and 9 after a failed one. The first
// question about size or time triggers the read.
TEST_F(CoiTest, StatusIsReadOnceAndCached) {
  std::string path = coitest::writeFile(basetest::tempPath("coi_status.txt"), "12345");
  ItemHolder item(path);
  EXPECT_EQ(0, item->statStatus());
  EXPECT_EQ(5, item->size());
  EXPECT_EQ(1, item->statStatus());
  EXPECT_GT(item->time(), 0);
  EXPECT_EQ(1, item->readStat());  // later calls answer the stored status
  // The file now has 10 bytes, but the item must go on answering 5 from its stored status.
  coitest::writeFile(path, "1234567890");
  EXPECT_EQ(5, item->size());
  EXPECT_TRUE(item->isWritable());
  EXPECT_FALSE(item->isDir());
  EXPECT_TRUE(item->existsAsFile(false));
  gOptions.useCTime = 1;
  EXPECT_EQ(item->createTime, item->time());

  ItemHolder missing(basetest::tempPath("coi_missing.txt"));
  EXPECT_EQ(-1, missing->time());
  EXPECT_EQ(9, missing->statStatus());
  // A failure is cached like a success: creating the file afterwards does not change the answer.
  coitest::writeFile(missing->name(), "now here");
  EXPECT_EQ(-1, missing->size());  // not read again
  EXPECT_EQ(9, missing->readStat());
  remove(missing->name());
  remove(path.c_str());
}

TEST_F(CoiTest, StatusFromSearchEntry) {
  struct __finddata64_t entry = {};
  // Windows attribute bits for directory, hidden and read-only. The path need not exist, because
  // the entry supplies everything.
  entry.attrib = 0x10 | 0x02 | 0x01;
  entry.time_write = 2000;
  entry.time_create = 1500;
  entry.size = 77;
  ItemHolder item("C:\\nowhere\\listed");
  item->setStatFromEntry(entry);
  EXPECT_EQ(1, item->statStatus());
  EXPECT_TRUE(item->isDir());
  EXPECT_TRUE(item->isHidden());
  EXPECT_FALSE(item->isWritable());
  EXPECT_EQ(77, item->size());
  EXPECT_EQ(2000, item->time());
  // The known bits say which facts have been settled, not how they turned out: the writable bit is
  // set although the item is not writable.
  EXPECT_EQ(uint32_t(kKnownDir | kKnownHidden | kKnownEntryWritable | kKnownTimes | kKnownSize), item->known);
}

// The order of the switches matters here. Entries are judged by name first, then archive support
// is turned on, then quietArchives and gSelfTest change the answers again.
TEST_F(CoiTest, FolderTestsOfEntriesArchivesAndSelfTestMode) {
  ItemHolder folderEntry("a.zip\\\\d\\");
  ItemHolder fileEntry("a.zip\\\\d\\f.txt");
  EXPECT_TRUE(folderEntry->isDir());
  EXPECT_FALSE(folderEntry->isTravelDir());
  EXPECT_FALSE(fileEntry->isDir());
  EXPECT_TRUE(fileEntry->existsAsFile(false));
  EXPECT_FALSE(fileEntry->isWritable());

  ItemHolder archive("C:\\nowhere\\x.zip");
  EXPECT_FALSE(archive->isWalkableArchive(false));
  // Passing true finds an archive by its name even while archive support is still off.
  EXPECT_TRUE(archive->isWalkableArchive(true));
  setArchiveSupport(1);
  setArchiveMode(1, 0);
  EXPECT_TRUE(archive->isDir());
  EXPECT_TRUE(archive->isTravelDir());
  EXPECT_FALSE(archive->isWritable());
  ItemHolder nested("C:\\nowhere\\x.zip\\\\in.jar");
  EXPECT_TRUE(nested->isTravelDir());
  gOptions.quietArchives = 1;
  // quietArchives overrides even the true argument that succeeded above.
  EXPECT_FALSE(nested->isWalkableArchive(true));

  // In self-test mode the name alone decides: mydir and a single dot are folders, Dir with a
  // capital is not. Nothing is read or stored, so status and known bits stay 0.
  gSelfTest = 1;
  ItemHolder named("C:\\nowhere\\mydir"), capital("Dir"), dot(".");
  EXPECT_TRUE(named->isDir());
  EXPECT_TRUE(named->isTravelDir());
  EXPECT_FALSE(capital->isDir());
  EXPECT_TRUE(dot->isDir());
  EXPECT_EQ(0, named->statStatus());
  EXPECT_EQ(0u, named->known);
}
