// Bookmark records in tagged fields and bookmark sets in files: written, read back, and
// refused whole when damaged.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "store/load_callbacks.h"
#include "interact/bookmark_set_file.h"
#include "interact/bookmark_text.h"
#include "settings/config_file.h"
#include "tests/interact/bookmark_testing.h"
#include "tests/test_paths.h"

namespace {

// A record built byte by byte, as a writer of another version might have written it.
struct Record {
  // The fields added so far. The adding methods return the record itself, so a test chains calls
  // and takes this string at the end.
  std::string bytes;

  // Appends exactly four characters and no terminator, so the name must have at least four.
  Record &tag(const char *name) {
    bytes.append(name, 4);
    return *this;
  }
  // Writes the highest byte first, whatever the byte order of the machine: 0x01020304 becomes the
  // bytes 1, 2, 3, 4. Called after tag alone, it can announce a length that no text follows, as
  // the huge text case does.
  Record &word(uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes += (char)(value >> shift);
    return *this;
  }
  Record &num(const char *name, uint32_t value) { return tag(name).word(value); }
  // The length goes between the tag and the bytes, with no terminator: "clp*" with "two" gives the
  // tag, 0 0 0 3, then the three letters.
  Record &text(const char *name, const std::string &value) {
    tag(name).word((uint32_t)value.size());
    bytes += value;
    return *this;
  }
  // The closing tag stands alone, with no number or length behind it.
  Record &end() { return tag("bme0"); }
};

// A file that can't be opened reads as an empty string, so a comparison with expected bytes fails
// instead of crashing.
std::string readWhole(const std::string &name) {
  std::string bytes;
  if (FILE *file = fopen(name.c_str(), "rb")) {
    char buffer[4096];
    // Appends by count, not as a C string, because the numbers and lengths in a set file contain
    // zero bytes.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
    fclose(file);
  }
  return bytes;
}

// Replaces what the file held. It returns void because ASSERT_TRUE needs that; a failed assertion
// leaves just this helper, and the calling test goes on.
void writeWhole(const std::string &name, const std::string &bytes) {
  FILE *file = fopen(name.c_str(), "wb");
  ASSERT_TRUE(file);
  fwrite(bytes.data(), 1, bytes.size(), file);
  fclose(file);
}

// Runs the set functions against real files in the temp folder. Each test starts with two loaded
// files, an empty bookmark list, no current set and no set file on disk, then damages or rereads
// files through the helpers here.
class BookmarkSets : public BookmarkTest {
 protected:
  std::string base = testTempPath("bookmark-sets");

  // The reset comes first because it initialises the configuration table, which would undo the
  // bookmark path set on the next line. The view exists only after load, so nothing before it may
  // use the view.
  void SetUp() override {
    resetBookmarkWorld();
    gConfigTable.setString(kSettingBookmarkPath, base.c_str());
    // The tests share one base name, so files left by an earlier test or run would be read as sets
    // of this one. Deleting a file that isn't there just fails, and that is ignored.
    for (int n = 1; n <= 9; n++) DeleteFileA(setFile(n).c_str());
    // In the text store a.txt becomes block 1 and b.txt block 2; block 0 is the collection header.
    // The calls to contentLine below use these block numbers.
    load({{"C:\\w\\a.txt", {"alpha", "beta", "gamma"}}, {"C:\\w\\b.txt", {"one", "two", "three"}}});
  }
  std::string setFile(int n) { return bookmarkFileName(base.c_str(), n); }
  // Reads one record from the bytes into the entry.
  int readRecord(const std::string &bytes, ViewState *into) {
    // The reader takes an open stream, so the bytes make a detour through a file. Its return code
    // is passed on unchanged: 0 for placed, 1 for kept but lost, 9 or more for refused.
    std::string name = testTempPath("bookmark-record.bin");
    writeWhole(name, bytes);
    FILE *file = fopen(name.c_str(), "rb");
    int rc = view->readBookmarkRecord(file, into, &view->state);
    fclose(file);
    return rc;
  }
  // Two entries in set 1, saved; the bytes of their file.
  std::string savedSet() {
    // Leaves its two entries in the list and set 1 current, which later steps of the calling tests
    // build on. The bytes returned serve as the intact file that the tests compare with or damage.
    addSpot(0, "beta", contentLine(set, 1, 1));
    addSpot(1, "three", contentLine(set, 2, 2)).remark = 0;
    gBookmarkSet = 1;
    EXPECT_EQ(0, view->saveBookmarkSet(1, 0));
    return readWhole(setFile(1));
  }
};

TEST_F(BookmarkSets, FieldBytes) {
  std::string name = testTempPath("bookmark-fields.bin");
  FILE *file = fopen(name.c_str(), "wb");
  EXPECT_TRUE(BookmarkSetFile::writeString(file, "clp*", "abc"));
  EXPECT_TRUE(BookmarkSetFile::writeInt(file, "rsl1", -2));
  // With a null tag the four bytes of the number are written bare.
  EXPECT_TRUE(BookmarkSetFile::writeInt(file, nullptr, 0x01020304));
  EXPECT_TRUE(BookmarkSetFile::writeTag(file, "bme0"));
  fclose(file);
  // The count 11 is 4 for the tag, 4 for the length and 3 for the text. Without it the string
  // would end at the first zero byte of the length. The value -2 appears as FF FF FF FE.
  EXPECT_EQ(std::string("clp*\0\0\0\3abc", 11) + "rsl1\xFF\xFF\xFF\xFE" + "\1\2\3\4" + "bme0", readWhole(name));
}

// One entry is read into again and again, so the later expectations also show that a field missing
// from a record doesn't keep its value from the record before.
TEST_F(BookmarkSets, RecordFields) {
  ViewState e;
  // The least record: a spot bookmark at its line relative to the file's prefix line.
  EXPECT_EQ(0, readRecord(Record().num("loc1", 1).num("shd1", 0).num("rsl1", 3).text("sfn*", "b.txt").num("val1", 1).end().bytes, &e));
  EXPECT_EQ(1, e.valid);
  EXPECT_EQ(0, e.relocateFailed);
  EXPECT_EQ(contentLine(set, 2, 1), e.currentLine);
  // The record has no tab1, so 3 is the width an entry gets when none is given.
  EXPECT_EQ(3, e.tabSize);
  EXPECT_EQ(0, readRecord(Record().num("rsl1", 5).num("val1", 1).end().bytes, &e));
  EXPECT_EQ(5, e.currentLine) << "without a file name the line is global";

  // Any order; the first of a duplicated tag counts, the terms go by position.
  EXPECT_EQ(0, readRecord(Record()
                              .num("val1", 1)
                              .text("clp*", "two")
                              .text("mpr*", "t0")
                              .text("clp*", "second")
                              .num("tab1", 4)
                              .num("tab1", 8)
                              .text("mpr*", "t1")
                              .text("msk*", "t0 t1")
                              .num("nmp1", 2)
                              .num("rsl1", 3)
                              .text("sfn*", "b.txt")
                              .num("loc1", 1)
                              .end()
                              .bytes,
                          &e));
  // Both clp* and tab1 occur twice, and the first wins: "two" over "second", 4 over 8. The
  // repeated mpr* is different, as each one fills the next search term.
  EXPECT_STREQ("two", e.spotText);
  EXPECT_EQ(4, e.tabSize);
  EXPECT_STREQ("t0 t1", e.findExpr.text);
  EXPECT_EQ(2u, e.findExpr.termCount);
  EXPECT_STREQ("t0", e.findExpr.terms[0]);
  EXPECT_STREQ("t1", e.findExpr.terms[1]);

  // Numbers are kept within what the fields can take.
  EXPECT_EQ(0, readRecord(Record()
                              .num("nmp1", 1000)
                              .num("tab1", 0)
                              .num("tfi1", 9)
                              .num("hss1", 2012)
                              .text("hsd*", "12345")
                              .num("nmh1", 7)
                              .num("rsl1", (uint32_t)-4)
                              .num("tpl1", 2)
                              .num("spl1", 99999)
                              .num("val1", 1)
                              .end()
                              .bytes,
                          &e));
  // Numbers out of range are pulled to the nearest bound instead of refusing the record: 1000
  // terms become kSearchTermSlots, a tab width of 0 becomes 1 and a focus mode of 9 becomes 3. The
  // density height ends at 5, the number of bytes in the hsd* text.
  EXPECT_EQ((uint32_t)kSearchTermSlots, e.findExpr.termCount);
  EXPECT_EQ(1, e.tabSize);
  EXPECT_EQ(3, e.focusMode);
  EXPECT_EQ(5, e.densityHeight);
  EXPECT_EQ(2, e.topLine);
  EXPECT_EQ(set.totalLines - 1, e.currentLine) << "an absolute place stays within the lines";
  EXPECT_EQ(1, e.valid);

  // A missing file is no format error: the result is 1, and the entry stays valid with
  // relocateFailed set. The message is looked up at index 1 because another one comes before it.
  EXPECT_EQ(1, readRecord(Record().text("clp*", "beta").num("rsl1", 3).text("sfn*", "gone.txt").num("val1", 1).end().bytes, &e));
  EXPECT_EQ(1, e.relocateFailed);
  EXPECT_EQ(1, e.valid) << "kept, marked lost";
  EXPECT_EQ("bookmark failed to load:\n\"beta\"\ngone.txt", bookmarkMessage(1));
}

TEST_F(BookmarkSets, RecordsRefused) {
  // One hundred fields that do no harm; the case below adds val1 as the 101st, which is one too
  // many even though the record is closed properly.
  Record tooMany;
  for (int i = 0; i < 100; i++) tooMany.num("qik1", 0);
  struct Case {
    const char *name;
    std::string bytes;
    // Tells where reading stopped. Whatever breaks off the fields before the end tag is reported
    // as a missing bme0, while a record that closes properly but has no usable val1 is reported as
    // missing val1.
    const char *message;
  } cases[] = {
      {"no val1", Record().num("loc1", 1).num("rsl1", 3).end().bytes, "missing val1"},
      {"unknown type", Record().num("val1", 1).num("abcx", 1).end().bytes, "missing bme0"},
      {"no end", Record().num("val1", 1).bytes, "missing bme0"},
      {"cut integer", Record().num("val1", 1).tag("rsl1").bytes + std::string("\0\0", 2), "missing bme0"},
      {"huge text", Record().num("val1", 1).tag("clp*").word(0xFFFFFFF0u).end().bytes, "missing bme0"},
      {"text past the buffer", Record().num("val1", 1).text("clp*", std::string(99890, 'x')).end().bytes, "missing bme0"},
      {"101 fields", tooMany.num("val1", 1).end().bytes, "missing bme0"},
      {"marker for a number", Record().tag("val0").num("val1", 1).end().bytes, "missing val1"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the message at index 0 would still be that of the case before.
    clearBookmarkMessages();
    ViewState e;
    // Codes from 9 up mean the record was refused; 1 would mean a bookmark that was read but not
    // found.
    EXPECT_GE(readRecord(c.bytes, &e), 9);
    EXPECT_EQ(std::string("bookmark loading error: wrong format, ") + c.message, bookmarkMessage(0));
  }
  ViewState e;
  // The counterpart to the 99890 bytes refused above: 99000 are accepted, then cut to the 499
  // characters the field keeps. No line contains such a text, hence the result 1.
  EXPECT_EQ(1, readRecord(Record().num("val1", 1).text("clp*", std::string(99000, 'x')).end().bytes, &e))
      << "a text that fits the buffer is read, cut to its field, and found nowhere";
  EXPECT_EQ(499u, strlen(e.spotText));
}

// Fills nearly every stored field with a value of its own, so that two fields swapped or left out
// in writing or reading would show.
TEST_F(BookmarkSets, SetRoundTrip) {
  // The references point into the slots of the global list, so they keep showing the live entries
  // after the save.
  ViewState &remark = addSpot(0, "  chapter", 0);
  remark.remark = 1;
  ViewState &spot = addSpot(1, "beta", contentLine(set, 1, 1));
  strcopy(spot.findExpr.text, "foo bar", kFindMaskSize);
  spot.findExpr.caseSensitive = 1;
  spot.findExpr.termCount = 2;
  strcopy(spot.findExpr.terms[0], "foo", kSearchTermSize);
  strcopy(spot.findExpr.terms[1], "bar", kSearchTermSize);
  strcopy(spot.pathMask, "*.txt", kPathMaskSize);
  strcopy(spot.selectionText, "sel", kBookmarkTextSize);
  spot.pathFileCount = 2;
  spot.pathFirstLine = 4;
  spot.hitCount = 3;
  spot.densityHeight = 4;
  // The second byte is zero on purpose: a bar handled as a C string would lose everything after
  // its first byte.
  memcpy(spot.densityBar, "\1\0\2\3", 4);
  spot.tabSize = 4;
  spot.hOffset = 2;
  spot.focusMode = 1;
  spot.focusOffset = 5;
  spot.searchTicks = 77;
  addSpot(2, "two", contentLine(set, 2, 1)).ignoreSearch = 1;
  gBookmarkSet = 1;

  EXPECT_EQ(0, view->saveBookmarkSet(1, 0));
  EXPECT_STREQ("", spot.lineText) << "writing leaves the entry as it was";

  // The texts change before the set is read again: a line goes in before each bookmark.
  load({{"C:\\w\\a.txt", {"new", "alpha", "beta", "gamma"}}, {"C:\\w\\b.txt", {"zero", "one", "two", "three"}}});
  // Loading new texts leaves the bookmark list alone, so it's emptied here; otherwise the old
  // entries could pass for ones read from the file.
  clearBookmarkList();
  // With no set current, loadBookmarkSet takes the number from startBookmarkSet and makes it
  // current once the file is read.
  gBookmarkSet = -1;
  gConfigFile.startBookmarkSet = 1;
  EXPECT_EQ(0, view->loadBookmarkSet());
  EXPECT_EQ(1, gBookmarkSet);
  EXPECT_EQ(-1, gBookmarkIndex);
  // Asserted, not just expected, because the checks below go by position. The two blanks before
  // "chapter" must survive the file.
  ASSERT_EQ("  chapter|beta|two|", listTexts());
  EXPECT_EQ(1, entry(0).remark);
  const ViewState &read = entry(1);
  EXPECT_STREQ("foo bar", read.findExpr.text);
  EXPECT_EQ(1, read.findExpr.caseSensitive);
  EXPECT_EQ(2u, read.findExpr.termCount);
  EXPECT_STREQ("bar", read.findExpr.terms[1]);
  EXPECT_STREQ("*.txt", read.pathMask);
  EXPECT_STREQ("sel", read.selectionText);
  EXPECT_EQ(2, read.pathFileCount);
  EXPECT_EQ(4, read.pathFirstLine);
  EXPECT_EQ(3, read.hitCount);
  EXPECT_EQ(4, read.densityHeight);
  EXPECT_EQ(0, memcmp(read.densityBar, "\1\0\2\3", 4));
  EXPECT_EQ(4, read.tabSize);
  EXPECT_EQ(2, read.hOffset);
  EXPECT_EQ(1, read.focusMode);
  EXPECT_EQ(5, read.focusOffset);
  EXPECT_EQ(77, read.searchTicks);
  EXPECT_STREQ("beta ", read.lineText) << "the line's text went with it";
  EXPECT_EQ(contentLine(set, 1, 2), read.currentLine) << "found by its line text one line further down";
  EXPECT_EQ(1, entry(2).ignoreSearch);
  EXPECT_EQ(contentLine(set, 2, 2), entry(2).currentLine);
  EXPECT_EQ(0, entry(2).relocateFailed);
}

TEST_F(BookmarkSets, ChoosingSets) {
  // Set numbers run from 1 to 9; the nearest values outside are refused with 9.
  EXPECT_EQ(9, view->selectBookmarkSet(0));
  EXPECT_EQ(9, view->selectBookmarkSet(10));
  addSpot(0, "beta", contentLine(set, 1, 1));
  // The list made so far is adopted by set 3: no file is read over it and none is written yet.
  EXPECT_EQ(0, view->selectBookmarkSet(3)) << "no set current: only the number is taken";
  EXPECT_EQ(3, gBookmarkSet);
  EXPECT_EQ(0u, existingBookmarkSets());
  EXPECT_EQ("beta|", listTexts());

  // Switching saves the list to the set being left, then reads the new one. A set without a file
  // counts as an empty set, not as an error.
  EXPECT_EQ(0, view->selectBookmarkSet(2));
  EXPECT_EQ(2, gBookmarkSet);
  EXPECT_EQ("", listTexts()) << "set 2 has no file yet";
  // Set n has bit n - 1, so 1 << 2 stands for set 3.
  EXPECT_EQ(1u << 2, existingBookmarkSets()) << "set 3 was written on leaving it";
  addSpot(0, "two", contentLine(set, 2, 1));
  EXPECT_EQ(0, view->selectBookmarkSet(3));
  EXPECT_EQ("beta|", listTexts());
  EXPECT_EQ(0, view->selectBookmarkSet(3));
  EXPECT_EQ(0, view->selectBookmarkSet(2));
  EXPECT_EQ("two|", listTexts());
  EXPECT_EQ(1u << 1 | 1u << 2, existingBookmarkSets());

  // An empty path turns sets off: saving and loading report success without touching the list, and
  // the set files still on disk are no longer counted.
  gConfigTable.setString(kSettingBookmarkPath, "");
  EXPECT_EQ(0, view->saveBookmarkSet(5, 0)) << "without a bookmark path sets are not in use";
  EXPECT_EQ(0, view->loadBookmarkSet());
  EXPECT_EQ("two|", listTexts());
  EXPECT_EQ(0u, existingBookmarkSets());
}

TEST_F(BookmarkSets, DamagedFilesChangeNothing) {
  std::string good = savedSet();
  // The head of a set file takes 20 bytes: 8 for the signature, 8 for the count with its tag and 4
  // for the end tag.
  std::string head = std::string("TWBKM101") + Record().num("nbm1", 2).end().bytes;
  // The cases glue other heads to the old records, which works only if the saved file begins with
  // exactly this head.
  ASSERT_EQ(0u, good.find(head));
  std::string records = good.substr(head.size());
  struct Case {
    const char *name;
    // The cases attack the head, the match between count and records, and the last record. In the
    // final one two good records come before the bad one, and not even those may reach the list.
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"other signature", "TWBKM102" + good.substr(8)},
      {"count above 100", "TWBKM101" + Record().num("nbm1", 101).end().bytes + records},
      {"negative count", "TWBKM101" + Record().num("nbm1", (uint32_t)-1).end().bytes + records},
      {"no count", "TWBKM101" + Record().end().bytes + records},
      {"fewer records than counted", "TWBKM101" + Record().num("nbm1", 3).end().bytes + records},
      {"data after the last record", good + "x"},
      {"a record without val1",
       "TWBKM101" + Record().num("nbm1", 3).end().bytes + records + Record().num("loc1", 1).end().bytes},
  };
  // Replaces the two entries savedSet left behind, so that the list differs from the file and a
  // partial load would show.
  addSpot(0, "kept", 0);
  addSpot(1, "too", 0);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    writeWhole(setFile(1), c.bytes);
    EXPECT_EQ(9, view->loadBookmarkSet());
    EXPECT_EQ("kept|too|", listTexts());
    EXPECT_EQ(1, gBookmarkSet);
    EXPECT_NE(nullptr, strstr(view->statusText, "bookmark set 1 not loaded"));
  }
  writeWhole(setFile(2), "TWBKM101");
  EXPECT_EQ(9, view->selectBookmarkSet(2)) << "a damaged set is not switched to";
  EXPECT_EQ(1, gBookmarkSet);
  EXPECT_EQ("kept|too|", listTexts());

  // Tries every length short of the whole file. Some cuts fall between records, such as the one
  // after 20 bytes, which leaves a perfect head that promises two records and has none.
  for (size_t length = 0; length < good.size(); length++) {
    writeWhole(setFile(1), good.substr(0, length));
    ASSERT_EQ(9, view->loadBookmarkSet()) << "cut after " << length << " bytes";
    ASSERT_EQ("kept|too|", listTexts());
  }
  // The refusals leave nothing behind that blocks the set: once the intact file is back, it loads.
  writeWhole(setFile(1), good);
  EXPECT_EQ(0, view->loadBookmarkSet());
  EXPECT_EQ("beta|three|", listTexts());
}

// A set file refused as damaged is moved aside, byte for byte, before the set is saved again.
TEST_F(BookmarkSets, ADamagedFileIsKeptBeforeTheSetIsSaved) {
  std::string damaged = savedSet() + "x";
  std::string kept = setFile(1) + ".damaged";
  // A copy left from an earlier run would block the save, as the last part of this test shows.
  DeleteFileA(kept.c_str());
  writeWhole(setFile(1), damaged);
  EXPECT_EQ(9, view->loadBookmarkSet());
  EXPECT_EQ(1, gBookmarkSet);
  // The list still holds the two entries from savedSet, since the refused load didn't touch it.
  addSpot(2, "more", 0);
  EXPECT_EQ(0, view->saveBookmarkSet(1, 0));
  EXPECT_EQ(damaged, readWhole(kept));
  EXPECT_NE(nullptr, strstr(view->statusText, "its damaged file was kept as")) << view->statusText;
  clearBookmarkList();
  EXPECT_EQ(0, view->loadBookmarkSet()) << "the set saved anew reads";
  EXPECT_EQ("beta|three|more|", listTexts());
  // Only once: a later save writes the set and leaves the kept file alone.
  EXPECT_EQ(0, view->saveBookmarkSet(1, 0));
  EXPECT_EQ(damaged, readWhole(kept));
  // A kept file already in the way: the damaged file stays and the set is not saved.
  writeWhole(setFile(1), damaged);
  EXPECT_EQ(9, view->loadBookmarkSet());
  EXPECT_EQ(9, view->saveBookmarkSet(1, 0));
  EXPECT_EQ(damaged, readWhole(setFile(1)));
  // SetUp deletes just the nine set files, so the kept copy has to be removed here.
  DeleteFileA(kept.c_str());
}

// After the set asked for at the start was refused, the list belongs to no set: no set file
// is written, not even that of the set a new bookmark makes current, until a set is picked.
TEST_F(BookmarkSets, AListOfNoSetIsNeverWrittenIntoASet) {
  std::string one = savedSet();
  std::string damaged = one + "x";
  writeWhole(setFile(3), damaged);
  // Recreates the state at program start: an empty list, no current set and a start set whose file
  // is damaged.
  clearBookmarkList();
  gBookmarkSet = -1;
  gConfigFile.startBookmarkSet = 3;
  EXPECT_EQ(9, view->loadBookmarkSet());
  EXPECT_EQ(-1, gBookmarkSet);
  addSpot(0, "new", contentLine(set, 1, 0));
  gBookmarkSet = 1;  // as a new bookmark makes it
  gBookmarkIndex = 0;
  gBookmarksChanged = 1;
  // Set 1 is intact and could be written, but its two bookmarks would be lost under a list that
  // never came from it. The direct save below is refused for the same reason.
  EXPECT_EQ(9, saveCurrentBookmarkSet(view, 2101));
  EXPECT_NE(nullptr, strstr(bookmarkSaveProblem(), "bookmark set 3 could not be read")) << bookmarkSaveProblem();
  EXPECT_NE(nullptr, strstr(view->statusText, "bookmarks not saved")) << view->statusText;
  EXPECT_EQ(9, view->saveBookmarkSet(1, 0));
  EXPECT_EQ(one, readWhole(setFile(1)));
  EXPECT_EQ(damaged, readWhole(setFile(3)));
  // Picking a set reads it, the one current in name too; its list is saved into it again.
  EXPECT_EQ(0, view->selectBookmarkSet(1));
  EXPECT_EQ("beta|three|", listTexts());
  addSpot(2, "more", 0);
  gBookmarkIndex = 2;
  EXPECT_EQ(0, saveCurrentBookmarkSet(view, 2101));
  clearBookmarkList();
  EXPECT_EQ(0, view->loadBookmarkSet());
  EXPECT_EQ("beta|three|more|", listTexts());
  EXPECT_EQ(damaged, readWhole(setFile(3)));
}

// A set file changed on disk since it was read is replaced only when the user says so; where
// nobody can be asked (the end of the session) it is kept.
TEST_F(BookmarkSets, AFileChangedOnDiskIsKeptUnlessTheUserSaysOtherwise) {
  std::string good = savedSet();
  std::string changed = good;
  // Flips one bit just before the closing tag. The length stays the same, so the file's size alone
  // wouldn't give the change away.
  changed[changed.size() - 6] ^= 1;
  writeWhole(setFile(1), changed);
  addSpot(2, "more", 0);
  gBookmarkBoxes.answer = IDNO;
  // The three outcomes have their own codes: 1 when the user declines, 9 when nobody can be asked
  // and 0 when the set is written.
  EXPECT_EQ(1, view->saveBookmarkSet(1, 2101));
  EXPECT_EQ(1, gBookmarkBoxes.count);
  EXPECT_EQ("Bookmark set changed on disk", gBookmarkBoxes.caption);
  EXPECT_NE(std::string::npos, gBookmarkBoxes.text.find(setFile(1))) << gBookmarkBoxes.text;
  EXPECT_EQ(changed, readWhole(setFile(1)));
  // No second box may open here, so the count stays at 1 and the reason is found in
  // bookmarkSaveProblem instead.
  EXPECT_EQ(9, view->saveBookmarkSet(1, kSessionEndSave));
  EXPECT_EQ(1, gBookmarkBoxes.count);
  EXPECT_NE(nullptr, strstr(bookmarkSaveProblem(), "changed on disk and is kept as it is")) << bookmarkSaveProblem();
  EXPECT_EQ(changed, readWhole(setFile(1)));
  gBookmarkBoxes.answer = IDYES;
  EXPECT_EQ(0, view->saveBookmarkSet(1, 2101));
  EXPECT_NE(changed, readWhole(setFile(1)));
  EXPECT_EQ(0, view->saveBookmarkSet(1, kSessionEndSave)) << "its own write is no change";
  EXPECT_EQ(2, gBookmarkBoxes.count);
  // A file deleted meanwhile holds nothing to keep.
  DeleteFileA(setFile(1).c_str());
  EXPECT_EQ(0, view->saveBookmarkSet(1, kSessionEndSave));
}

TEST_F(BookmarkSets, AReadOnlySetFileIsNeverReplaced) {
  std::string good = savedSet();
  ASSERT_TRUE(SetFileAttributesA(setFile(1).c_str(), FILE_ATTRIBUTE_READONLY));
  addSpot(2, "more", 0);
  gBookmarkIndex = 2;
  EXPECT_EQ(9, saveCurrentBookmarkSet(view, 2101));
  // Lifted before the checks, because Windows won't delete a read-only file and the next SetUp
  // would leave it in place.
  SetFileAttributesA(setFile(1).c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(good, readWhole(setFile(1)));
  EXPECT_NE(nullptr, strstr(bookmarkSaveProblem(), "read-only")) << bookmarkSaveProblem();
}

// A bookmark whose file is missing, or whose text is nowhere, is saved with the name, line and
// text it was read with, and lands on its own line once its file is back.
TEST_F(BookmarkSets, LostBookmarksAreSavedAsTheyWereRead) {
  // Turns off the search across all files, so that a bookmark can be placed only by its own file
  // and text.
  gConfigFile.farBookmarkSearch = 0;
  std::string bytes = std::string("TWBKM101") + Record().num("nbm1", 2).end().bytes +
                      Record().num("loc1", 1).text("clp*", "delta").text("sfn*", "C:\\w\\c.txt").num("rsl1", 3)
                          .text("ltx*", "delta ").num("val1", 1).end().bytes +
                      Record().num("loc1", 1).text("clp*", "nowhere").text("sfn*", "C:\\w\\a.txt").num("rsl1", 2)
                          .text("ltx*", "nowhere ").num("val1", 1).end().bytes;
  writeWhole(setFile(1), bytes);
  gConfigFile.startBookmarkSet = 1;
  EXPECT_EQ(0, view->loadBookmarkSet());
  EXPECT_EQ("delta|nowhere|", listTexts());
  EXPECT_EQ(1, entry(0).relocateFailed);
  EXPECT_EQ(1, entry(1).relocateFailed);
  gBookmarkIndex = 0;
  EXPECT_EQ(0, saveCurrentBookmarkSet(view, 2101));
  clearBookmarkList();
  load({{"C:\\w\\a.txt", {"alpha", "beta", "gamma"}},
        {"C:\\w\\b.txt", {"one", "two", "three"}},
        {"C:\\w\\c.txt", {"first", "delta", "last"}}});
  EXPECT_EQ(0, view->loadBookmarkSet());
  EXPECT_EQ(0, entry(0).relocateFailed);
  EXPECT_EQ(contentLine(set, 3, 1), entry(0).currentLine) << "its own line of its own file";
  EXPECT_EQ(1, entry(1).relocateFailed);
  EXPECT_STREQ("C:\\w\\a.txt", entry(1).lostFile);
  EXPECT_EQ(2, entry(1).lineInFile);
  EXPECT_STREQ("nowhere ", entry(1).lineText);
}

TEST_F(BookmarkSets, MutatedFiles) {
  std::string good = savedSet();
  // A fixed seed gives the same 3000 files on every run, so the round number in a failure is
  // enough to find the file again.
  std::mt19937 random(20240611);
  int refused = 0;
  for (int round = 0; round < 3000; round++) {
    std::string bytes = good;
    int changes = 1 + (int)(random() % 4);
    for (int k = 0; k < changes; k++) {
      size_t at = random() % bytes.size();
      switch (random() % 3) {
        // The random byte can equal the old one, and some changes hit plain text, so a changed
        // file may well load.
        case 0: bytes[at] = (char)random(); break;
        case 1: bytes.erase(at, 1); break;
        default: bytes.insert(at, 1, (char)random()); break;
      }
    }
    // An accepted file replaces the list, so the marker entry and the set number are put back for
    // each round.
    clearBookmarkList();
    addSpot(0, "kept", 0);
    gBookmarkSet = 1;
    writeWhole(setFile(1), bytes);
    int rc = view->loadBookmarkSet();
    ASSERT_TRUE(rc == 0 || rc == 9) << round;
    if (rc == 9) {
      refused++;
      ASSERT_EQ("kept|", listTexts()) << round;
    } else {
      // A damaged file that loads may hold wrong values, but none that would lead outside the text
      // store or the term array.
      for (int i = 0; i < kBookmarksUsed && entry(i).valid; i++) {
        ASSERT_GE(entry(i).currentLine, 0);
        ASSERT_LT(entry(i).currentLine, set.totalLines);
        ASSERT_LE(entry(i).findExpr.termCount, (uint32_t)kSearchTermSlots);
      }
    }
  }
  // Guards the test itself: if nearly every file loaded, the check that a refusal keeps the list
  // would hardly run.
  EXPECT_GT(refused, 1000);
}

TEST_F(BookmarkSets, FailedWriteKeepsTheOldSet) {
  std::string good = savedSet();
  // The share mode 0 keeps others from opening, replacing or deleting the file until the handle is
  // closed.
  HANDLE held = CreateFileA(setFile(1).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  addSpot(2, "more", 0);
  EXPECT_EQ(9, view->saveBookmarkSet(1, 0)) << "the old file cannot be replaced while another holds it";
  // Must come before the comparison: while the handle is open, readWhole couldn't open the file
  // and would return an empty string.
  CloseHandle(held);
  EXPECT_EQ(good, readWhole(setFile(1)));

  CreateDirectoryA(setFile(4).c_str(), nullptr);
  EXPECT_EQ(9, view->saveBookmarkSet(4, 0)) << "a folder in the way";
  // DeleteFileA can't remove a folder, so SetUp of a later test would leave it in the way.
  RemoveDirectoryA(setFile(4).c_str());
}

}  // namespace
