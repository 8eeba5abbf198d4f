// The bookmark list as clipboard text, both ways.
#include <gtest/gtest.h>

#include <string>

#include "settings/clipboard_holder.h"
#include "interact/bookmark_text.h"
#include "interact/bookmark_set_file.h"
#include "store/load_callbacks.h"
#include "tests/interact/bookmark_testing.h"
#include "tests/test_paths.h"

namespace {

// Turns bookmark entries into the lines of a text list and reads such lists back, checking the
// exact text, the result bits, the messages and the line each entry lands on. Entries are made by
// hand or imported into the global list; an export names each one by its text, its line within a
// file and the file name without the part common to the loaded files. Importing goes the other
// way, finding the file by name and then the text in it. The later tests cover pasting, where
// unsaved bookmarks and foreign text need a decision, and the boxes that report problems.
class BookmarkText : public BookmarkTest {
 protected:
  // The two names share "C:\w\", so exports show "a\x.txt" and "b\y.txt". The line "a[0] = 1" has
  // a bracket of its own, which the import must not take for the start of the place.
  void SetUp() override {
    resetBookmarkWorld();
    load({{"C:\\w\\a\\x.txt", {"alpha", "beta", "gamma", "a[0] = 1"}}, {"C:\\w\\b\\y.txt", {"one", "two"}}});
  }
  void addRemark(int i, const char *text) { addSpot(i, text, 0).remark = 1; }
  // The text the export puts on the clipboard. The clipboard itself stays untouched: other
  // test programs use it at the same time.
  std::string exported() {
    // The text comes from the heap and belongs to the caller, so it's copied and freed. A null
    // result shows as "(none)", which no export can equal.
    char *text = view->bookmarkListText();
    std::string copy = text ? text : "(none)";
    free(text);
    return copy;
  }
  std::string formatted(int i) {
    // The line is left in the shared gLineBuffer and is copied into the returned string at once,
    // before another call overwrites it. A false result means the entry has no line to export.
    return view->formatBookmarkLine(&entry(i), view->commonPathPrefixLength()) ? gLineBuffer : "(skipped)";
  }
  // Counts up to the first free slot, since the list ends there and has no gaps.
  int validCount() {
    int n = 0;
    while (n < kBookmarksUsed && entry(n).valid) n++;
    return n;
  }

};

TEST_F(BookmarkText, ExportLines) {
  addRemark(0, "abc");
  addSpot(1, "beta", contentLine(set, 1, 1));
  addSpot(2, "  gamma", contentLine(set, 1, 2));
  addSpot(3, "a[0] = 1", contentLine(set, 1, 3));
  addSpot(4, "two", contentLine(set, 2, 1));
  addSpot(5, "name line", set.blockAt(2)->firstLine + 1);
  EXPECT_EQ(kHeader +
                "abc [ remark ]\r\n"
                "beta [ line 2 in a\\x.txt ]\r\n"
                "  gamma [ line 3 in a\\x.txt ]\r\n"
                "a[0] = 1 [ line 4 in a\\x.txt ]\r\n"
                "two [ line 2 in b\\y.txt ]\r\n"
                "name line [ line 0 in b\\y.txt ]\r\n",
            exported());

  // Normally " ]" follows the name; here the name brings the blank itself.
  set.blockAt(2)->setName("C:\\w\\b\\z ");
  EXPECT_EQ("two [ line 2 in b\\z ]", formatted(4)) << "a name ending in a blank gets no second one";

  // load keeps the bookmark list, so entry 1 is still "beta" on the same global line. With a
  // single file there is no second name to share a prefix with.
  load({{"C:\\w\\a\\x.txt", {"alpha", "beta"}}});
  EXPECT_EQ("beta [ line 2 in C:\\w\\a\\x.txt ]", formatted(1)) << "one file keeps its whole name";
}

TEST_F(BookmarkText, ExportOfLinesOutsideFiles) {
  addSpot(0, "head", 0);
  gConfigTable.setString(kSettingBookmarkPath, "");
  EXPECT_EQ("(skipped)", formatted(0)) << "no file and no bookmark path: no line to name";
  gConfigTable.setString(kSettingBookmarkPath, "books");
  EXPECT_EQ("head [ line -1 in books ]", formatted(0)) << "the header block has no name";
  EXPECT_EQ(kImportFileMissing, import("head [ line -5 in books ]\r\n"));
  EXPECT_EQ(0, entry(0).lineInFile) << "read back at line 0, not below";
}

// A bookmark that was not placed goes back out with the name, line and text it came with, not
// with the place it was parked on.
TEST_F(BookmarkText, LostBookmarksGoBackOutAsTheyCame) {
  gConfigFile.farBookmarkSearch = 0;
  const std::string lines =
      "delta [ line 7 in gone\\z.txt ]\r\n"
      "nowhere to be seen [ line 2 in a\\x.txt ]\r\n"
      "beta [ line 2 in a\\x.txt ]\r\n";
  // The result joins the bits of all lines: the first names a file that isn't loaded, the second a
  // text that isn't in its file. The third is placed normally and adds nothing.
  EXPECT_EQ(kImportFileMissing | kImportTextMissing, import(lines));
  EXPECT_EQ(1, entry(0).relocateFailed);
  EXPECT_EQ(1, entry(1).relocateFailed);
  EXPECT_EQ(kHeader + lines, exported());
}

TEST_F(BookmarkText, EmptyListExportsTheHeaderAlone) { EXPECT_EQ(kHeader, exported()); }

TEST_F(BookmarkText, AFailedCopySaysNothingCopied) {
  ClipboardOwnerLookup kept = gClipboardHolder.owner;
  // Without an owner lookup the copy can't get at the clipboard and fails.
  gClipboardHolder.owner = nullptr;
  EXPECT_EQ(9, view->copyBookmarkList());
  // Restored before the last check, as the holder is global and later tests use it too.
  gClipboardHolder.owner = kept;
  EXPECT_EQ(nullptr, strstr(view->statusText, "copied"));
}

TEST_F(BookmarkText, ExportLimits) {
  for (int i = 0; i < kBookmarksUsed; i++) addSpot(i, ("t" + std::to_string(i)).c_str(), contentLine(set, 1, 0));
  std::string text = exported();
  EXPECT_EQ(kHeader + "t0 [ line 1 in a\\x.txt ]\r\n", text.substr(0, kHeader.size() + 26));
  EXPECT_NE(std::string::npos, text.find("\r\nt99 [ line 1")) << "all 100 entries";

  // Lines of 200 characters go in while the text stays below 9,900 characters: the header
  // (25) and 48 lines with their line ends make 9,721; one more would make 9,921.
  clearBookmarkList();
  // With 13 characters up to the name, 7 for the name and 2 behind it, 178 makes a line of exactly
  // 200.
  std::string text178(178, 'x');
  for (int i = 0; i < 60; i++) addSpot(i, text178.c_str(), contentLine(set, 1, 0));
  ASSERT_EQ(200u, formatted(0).size());
  EXPECT_EQ(kHeader.size() + 48 * 202, exported().size());

  // The last line that fits brings the text to 9,899 characters: 19 lines of 509 and their
  // line ends make 9,734 with the header, and a last line of 165 makes 9,899.
  for (int lastLine : {165, 166}) {
    SCOPED_TRACE(lastLine);
    clearBookmarkList();
    std::string text498(498, 'r');
    for (int i = 0; i < 19; i++) addRemark(i, text498.c_str());
    // " [ remark ]" takes 11 characters, so the text gets the rest of the wanted length.
    addRemark(19, std::string(lastLine - 11, 's').c_str());
    // At 16 characters this line would still fit after the 9,734. That it's missing shows that the
    // export stops at the first line too long and doesn't skip ahead to shorter ones.
    addRemark(20, "after");
    ASSERT_EQ((size_t)lastLine, formatted(19).size());
    std::string text = exported();
    // The limit is checked before the line end is added: 9,734 + 165 = 9,899 passes, and its line
    // end brings the text to 9,901. With 166 the line is left out whole.
    EXPECT_EQ(lastLine == 165 ? 9899u + 2 : 9734u, text.size()) << "the first line that does not fit ends the list";
    EXPECT_EQ(std::string::npos, text.find("after"));
  }
}

TEST_F(BookmarkText, ImportLines) {
  struct Case {
    // The accepted lines show what is tolerated: blanks before the bracket, a signed or wrong line
    // number as long as the text is found, another letter case, blanks after the name, and a name
    // without its folder. "Y.txt" finds b\y.txt, but "xy.txt" doesn't, because just whole parts of
    // a path match.
    const char *line;
    int result;
    const char *text;     // the entry's text, or null for a rejected line
    int block, content;   // where a spot entry lands (block 0: line 0)
    const char *message;  // the first message kept, or ""
  } cases[] = {
      {"abc [ remark ]", 0, "abc", -1, 0, ""},
      {"[ remark ]", 0, "", -1, 0, ""},
      {"ab[remark", kImportTooShort, nullptr, 0, 0, "bookmark import error: line too short:\n\"ab[remark\""},
      {"no bracket here", kImportBadFormat, nullptr, 0, 0,
       "bookmark import error: wrong format, missing \"[ \":\n\"no bracket here\""},
      {"beta [ lion 2 in a\\x.txt ]", kImportBadFormat, nullptr, 0, 0,
       "bookmark import error: wrong format, missing \"[ line\":\n\"beta [ lion 2 in a\\x.txt ]\""},
      {"beta [ line 2 at a\\x.txt ]", kImportBadFormat, nullptr, 0, 0,
       "bookmark import error: wrong format, missing \" in \":\n\"beta [ line 2 at a\\x.txt ]\""},
      {"beta [ line 2 in a\\x.txt", kImportBadFormat, nullptr, 0, 0,
       "bookmark import error: wrong format, missing \" ]\":\n\"beta [ line 2 in a\\x.txt\""},
      {"beta [ line 2 in a\\x.txt ]", 0, "beta", 1, 1, ""},
      {"  gamma   [ line 3 in a\\x.txt ]", 0, "  gamma", 1, 2, ""},
      {"a[0] = 1 [ line 4 in a\\x.txt ]", 0, "a[0] = 1", 1, 3, ""},
      {"beta [ line   +2 in a\\x.txt ]", 0, "beta", 1, 1, ""},
      {"beta [ line -7 in a\\x.txt ]", 0, "beta", 1, 1, ""},
      {"two [ line 99 in B\\Y.TXT   ]", 0, "two", 2, 1, ""},
      {"two [ line 2 in Y.txt ]", 0, "two", 2, 1, ""},
      {"two [ line 2 in xy.txt ]", kImportFileMissing, "two", 0, 0,
       "bookmark adjustment failed: subfile not found:\nxy.txt"},
      {"beta [ line 2 in nothere.txt ]", kImportFileMissing, "beta", 0, 0,
       "bookmark adjustment failed: subfile not found:\nnothere.txt"},
      {"zeta [ line 2 in a\\x.txt ]", kImportTextMissing, "zeta", 0, 0, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    // Each import replaces the list and the messages of the one before, so nothing is cleared
    // between the cases.
    EXPECT_EQ(c.result, import(std::string(c.line) + "\r\n"));
    EXPECT_EQ(c.message, bookmarkMessage(0));
    EXPECT_EQ(1, gBookmarksChanged);
    if (!c.text) {
      EXPECT_EQ(0, validCount());
      continue;
    }
    ASSERT_EQ(1, validCount());
    EXPECT_STREQ(c.text, entry(0).spotText);
    // A line in the right form is kept even when its file or text isn't found; the entry is then
    // marked as lost.
    EXPECT_EQ(c.result != 0, entry(0).relocateFailed != 0);
    if (c.block < 0) {
      EXPECT_EQ(1, entry(0).remark);
    } else {
      EXPECT_EQ(0, entry(0).remark);
      int line = c.block ? contentLine(set, c.block, c.content) : 0;
      EXPECT_EQ(line, entry(0).currentLine);
    }
  }
}

TEST_F(BookmarkText, BothSnapfileFormsCountFromOne) {
  // In one form the name has its own line, in the other it stands on the prefix line, so the
  // content begins two lines or one line into a block. The exported numbers must not show the
  // difference.
  for (bool onPrefixLine : {false, true}) {
    SCOPED_TRACE(onPrefixLine);
    load({{"C:\\w\\a\\x.txt", {"alpha", "beta"}}, {"C:\\w\\b\\y.txt", {"one", "two"}}}, onPrefixLine);
    addSpot(0, "alpha", contentLine(set, 1, 0));
    addSpot(1, "two", contentLine(set, 2, 1));
    EXPECT_EQ(kHeader + "alpha [ line 1 in a\\x.txt ]\r\ntwo [ line 2 in b\\y.txt ]\r\n", exported());
    // With the search across files off, the entry has to be placed within b\y.txt itself.
    gConfigFile.farBookmarkSearch = 0;
    EXPECT_EQ(0, import("two [ line 2 in b\\y.txt ]\r\n"));
    EXPECT_EQ(contentLine(set, 2, 1), entry(0).currentLine);
  }
}

TEST_F(BookmarkText, ImportedListText) {
  const std::string lines[] = {"abc [ remark ]", "bad", "beta [ line 2 in a\\x.txt ]", "two [ line 2 in b\\y.txt ]"};
  for (const char *end : {"\r\n", "\n"}) {
    SCOPED_TRACE(end[0] == '\r' ? "CR LF" : "LF only");
    std::string text;
    for (const std::string &line : lines) text += line + end;
    EXPECT_EQ(kImportTooShort, import(text + "one [ line 1 in b\\y.txt ]"));
    ASSERT_EQ(3, validCount()) << "the rejected line leaves no gap, the line without an end is not read";
    EXPECT_STREQ("abc", entry(0).spotText);
    EXPECT_STREQ("beta", entry(1).spotText);
    EXPECT_STREQ("two", entry(2).spotText);
    EXPECT_EQ(contentLine(set, 2, 1), entry(2).currentLine);
  }

  std::string many;
  // The list has 100 slots. The 50 lines beyond them are dropped without an error bit, so the
  // result is still 0.
  for (int i = 0; i < 150; i++) many += "beta" + std::to_string(i) + " [ remark ]\r\n";
  EXPECT_EQ(0, import(many));
  EXPECT_EQ(100, validCount());
  EXPECT_STREQ("beta99", entry(99).spotText);

  std::string longText(600, 'x');
  EXPECT_EQ(0, import(longText + " [ remark ]\r\n"));
  EXPECT_EQ(std::string(499, 'x'), entry(0).spotText) << "a long text is cut to the field";

  gBookmarksChanged = 0;
  // Called directly, because import would add a header that ends in a line end.
  EXPECT_EQ(kImportNoLineEnd, view->importBookmarkList(":tarnwell-bookmarks,1.0"));
  EXPECT_EQ(1, validCount()) << "a text without any line end leaves the list alone";
  EXPECT_EQ("bookmark import error: wrong format, missing line end", bookmarkMessage(0));
  EXPECT_TRUE(bookmarkLogHas("[blue] bookmark import error: wrong format, missing line end"));
}

TEST_F(BookmarkText, RoundTrip) {
  addRemark(0, "chapter");
  addSpot(1, " beta", contentLine(set, 1, 1));
  // The text is just the start of its line "a[0] = 1"; a part of the line is enough to find it
  // again.
  addSpot(2, "a[0]", contentLine(set, 1, 3));
  addSpot(3, "two", contentLine(set, 2, 1));
  std::string text = exported();
  clearBookmarkList();
  // The exported text already begins with the header, so it doesn't go through import, which would
  // put a second one in front.
  EXPECT_EQ(0, view->importBookmarkList(text.c_str()));
  ASSERT_EQ(4, validCount());
  const char *texts[] = {"chapter", " beta", "a[0]", "two"};
  int lines[] = {0, contentLine(set, 1, 1), contentLine(set, 1, 3), contentLine(set, 2, 1)};
  for (int i = 0; i < 4; i++) {
    EXPECT_STREQ(texts[i], entry(i).spotText);
    EXPECT_EQ(lines[i], entry(i).currentLine);
  }
}

TEST_F(BookmarkText, PasteSummary) {
  // The flag decides what happens to a text without the list header: with false the call returns
  // false and shows nothing, with true it opens a box and counts as handled.
  EXPECT_FALSE(view->pasteBookmarkList("some words", false)) << "not a bookmark list: left to the masks";
  EXPECT_EQ(0, gBookmarkBoxes.count);
  EXPECT_TRUE(view->pasteBookmarkList("some words", true));
  EXPECT_EQ("cannot import bookmarks", gBookmarkBoxes.caption);
  EXPECT_EQ(0u, gBookmarkBoxes.text.find("no suitable text found in clipboard:\n"));

  struct Case {
    std::string lines;
    const char *status;
  } cases[] = {
      {"beta [ line 2 in a\\x.txt ]\r\n", "bookmarks imported."},
      {"bad\r\nno bracket here\r\n", "wrong line format during import, some bookmarks lost. setup for details."},
      {"bad\r\n", "line(s) too short during import, some bookmarks lost. setup for details."},
      {"beta [ line 2 in q.txt ]\r\nzeta [ line 2 in a\\x.txt ]\r\n",
       "content mismatch during import, some bookmarks lost. setup for details."},
  };
  for (const Case &c : cases) {
    // Reset for each case, since the first paste would otherwise leave set 1 current for the
    // others.
    gBookmarkSet = -1;
    EXPECT_TRUE(view->pasteBookmarkList((kHeader + c.lines).c_str(), false));
    EXPECT_STREQ(c.status, view->statusText);
    EXPECT_EQ(1, gBookmarkSet) << "the first import makes set 1 current";
  }
  gBookmarkSet = 4;
  view->pasteBookmarkList(":tarnwell-bookmarks,1.0", true);
  EXPECT_STREQ(" during import, some bookmarks lost. setup for details.", view->statusText);
  EXPECT_EQ(4, gBookmarkSet);
  // When several bits are set, one text is chosen by rank and not by the order in the list: the
  // missing block outranks the rest, and a missing file outranks a line that is too short.
  EXPECT_STREQ("internal error", bookmarkImportProblem(kImportNoBlock | kImportTextMissing | kImportTooShort));
  EXPECT_STREQ("filename(s) mismatch", bookmarkImportProblem(kImportFileMissing | kImportTooShort));
}

// Bookmarks not yet in their set survive a pasted list: saved to the current set first, or,
// without sets in use, replaced only when the user says so.
TEST_F(BookmarkText, PasteAsksBeforeUnsavedBookmarksGo) {
  const std::string pasted = kHeader + "two [ line 2 in b\\y.txt ]\r\n";
  const std::string base = testTempPath("paste-sets");
  const std::string setFile = bookmarkFileName(base.c_str(), 2);
  struct Case {
    bool sets;
    int answer;
    const char *kept, *status;
    int boxes;
  } cases[] = {
      {false, IDNO, "beta", "bookmarks not imported.", 1},
      {false, IDYES, "two", "bookmarks imported.", 1},
      {true, IDNO, "beta", "bookmarks not imported.", 1},
      {true, IDYES, "two", "bookmarks imported.", 1},
  };
  // With or without a bookmark path the question comes exactly once and its answer alone decides
  // which list stays.
  for (const Case &c : cases) {
    gConfigTable.setString(kSettingBookmarkPath, c.sets ? base.c_str() : "");
    DeleteFileA(setFile.c_str());
    clearBookmarkList();
    addSpot(0, "beta", contentLine(set, 1, 1));
    gBookmarkSet = 2;
    gBookmarkIndex = 0;
    gBookmarksChanged = 1;
    // The fresh record answers yes by default, so the answer of the case must be set after it.
    gBookmarkBoxes = BoxRecord();
    gBookmarkBoxes.answer = c.answer;
    EXPECT_TRUE(view->pasteBookmarkList(pasted.c_str(), false));
    EXPECT_STREQ(c.kept, entry(0).spotText) << c.sets << c.answer;
    EXPECT_STREQ(c.status, view->statusText) << c.sets << c.answer;
    EXPECT_EQ(c.boxes, gBookmarkBoxes.count) << c.sets << c.answer;
    // Even with sets in use and the answer yes, the paste writes no set file.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(setFile.c_str())) << "the exit's save decides, not the paste";
  }
  DeleteFileA(setFile.c_str());
  // TearDown resets neither the configuration nor these globals, so the test puts them back
  // itself.
  gConfigTable.setString(kSettingBookmarkPath, "");
  gBookmarksChanged = 0;
  gBookmarkSet = -1;
}

TEST_F(BookmarkText, MessageDetails) {
  view->showBookmarkMessages();
  EXPECT_STREQ("there are no messages.", view->statusText);
  EXPECT_EQ(0, gBookmarkBoxes.count);
  import("bad\r\nzeta [ line 2 in nothere.txt ]\r\n");
  view->showBookmarkMessages();
  EXPECT_EQ("last error details", gBookmarkBoxes.caption);
  // Line breaks inside a message become blanks in the box, and an empty line follows each message.
  EXPECT_EQ("bookmark import error: line too short: \"bad\"\n\n"
            "bookmark adjustment failed: subfile not found: nothere.txt\n\n",
            gBookmarkBoxes.text);

  clearBookmarkMessages();
  std::string big(4000, 'm');
  // Passed as an argument to "%s", so the text itself isn't read as a format.
  for (int i = 0; i < 40; i++) addBookmarkMessage("%s", big.c_str());
  view->showBookmarkMessages();
  // Each message takes 4,000 characters and two line ends. 24 of them make 96,048; a 25th would
  // make 100,050 and is left out with the rest.
  EXPECT_EQ(24u * 4002, gBookmarkBoxes.text.size()) << "messages go in while the text stays within 99,979";
  freeBookmarkMessages();
  EXPECT_FALSE(hasBookmarkMessages());
}

TEST_F(BookmarkText, GlobalSearchQuestion) {
  for (int answer : {IDYES, IDNO}) {
    gBookmarkBoxes.answer = answer;
    EXPECT_EQ(answer == IDYES, askGlobalBookmarkSearch("the text"));
    EXPECT_EQ("Tarn: Allow global bookmark search?", gBookmarkBoxes.caption);
    EXPECT_NE(std::string::npos, gBookmarkBoxes.text.find("\"the text\"\n\nSearch it accross all loaded files?"));
    // The answer is kept as a setting: 2 allows the search across all files, 0 turns it off.
    EXPECT_EQ(answer == IDYES ? 2 : 0, gConfigFile.farBookmarkSearch);
    EXPECT_TRUE(bookmarkLogHas(answer == IDYES ? "farbooksearch allowed" : "farbooksearch off"));
  }
}

}  // namespace
