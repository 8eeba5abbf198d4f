// Bookmarks finding their file and line again: after an import, and after a reload of texts
// whose lines moved, changed or went away.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "interact/bookmark_relocation.h"
#include "interact/bookmark_text.h"
#include "tests/interact/bookmark_testing.h"

namespace {

// Two paths name the same file when the shorter one is the tail of the longer, whichever side it
// is on. The tail must begin at a backslash or a drive colon, so "a.c" matches "C:a.c" but not
// "xa.c". Letter case and blanks after the imported name do not count, while a closing backslash
// prevents a match.
TEST(BookmarkNames, PathTails) {
  struct Case {
    const char *block, *imported;
    bool same;
  } cases[] = {
      {"C:\\x\\proj\\src\\a.c", "proj\\src\\a.c", true},
      {"src\\a.c", "D:\\y\\src\\a.c", true},
      {"xa.c", "a.c", false},
      {"a.c", "xa.c", false},
      {"C:\\X\\A.C", "c:\\x\\a.c   ", true},
      {"C:a.c", "a.c", true},
      {"b\\a.c", "a\\a.c", false},
      {"a.c", "a.c\\", false},
  };
  for (const Case &c : cases) EXPECT_EQ(c.same, isSameFileByTail(c.block, c.imported)) << c.block << " / " << c.imported;
}

// With whole set, both texts must be equal once blanks, tabs and line ends are dropped; otherwise
// the second need only occur in the first. Letter case counts here, unlike in paths, and an empty
// text is found in any line.
TEST(BookmarkNames, TextsWithoutBlanks) {
  struct Case {
    const char *line, *text;
    bool whole, same;
  } cases[] = {
      {"  int  x = 1; ", "int x=1;", true, true},  {"int x = 1;", "x = 1", true, false},
      {"int x = 1;", "x = 1", false, true},       {"int x = 1;", "X = 1", false, false},
      {"anything", "", false, true},              {"", "", true, true},
      {"a\tb\r\nc", "abc", true, true},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.same, sameTextIgnoringBlanks(c.line, c.text, c.whole)) << c.line << " / " << c.text;
}

class Relocation : public BookmarkTest {
 protected:
  void SetUp() override {
    resetBookmarkWorld();
    // Block numbers in these tests start at 1 (a.txt) and content lines at 0, so contentLine(set,
    // 1, 1) is "target here".
    load({{"C:\\w\\a.txt", {"alpha", "target here", "gamma", "delta"}}, {"C:\\w\\b.txt", {"one", "two", "three"}}});
  }
  // The block's text replaced as a reload of its file would, and the lines numbered anew.
  void reload(int index, const std::vector<std::string> &lines) {
    TextBlock *block = set.blockAt(index);
    std::string name = block->name();
    std::string text = ":file: mtime=2 size=2\n" + name + "\n";
    for (const std::string &line : lines) text += line + "\n";
    text += "\n";
    char *buffer = (char *)malloc(text.size() + 16);
    memcpy(buffer, text.c_str(), text.size() + 1);
    // The index is dropped before the block's text is replaced, and the lines are renumbered only
    // after the load. A failed assertion here leaves only this helper: the lines then stay
    // unnumbered and the calling test runs on.
    set.dropIndex();
    ASSERT_EQ(0, block->loadFromMemory(name.c_str(), buffer, (int64_t)text.size(), (int64_t)text.size() + 16));
    set.renumber();
  }
  // A bookmark on a content line, checked before the reload as the reload code does.
  void mark(int i, const char *text, int block, int index) {
    // This check fills in lineInFile and lineText from the present line, which the check after the
    // reload needs to find the place again.
    view->checkBookmarkAgainstBlock(&addSpot(i, text, contentLine(set, block, index)), i);
  }
};

TEST_F(Relocation, ContextRows) {
  // A cell height of 0 gives the fixed 10 rows instead of a division by zero. Twenty visible rows
  // (400 / 20) give 4 rows of context, and five or fewer give none.
  struct Case {
    int cellHeight, clientHeight, rows;
  } cases[] = {{0, 400, 10}, {20, 400, 4}, {20, 100, 0}, {20, 30, 0}, {16, 1000, 15}};
  for (const Case &c : cases) {
    view->cellHeight = c.cellHeight;
    view->innerH = c.clientHeight;
    EXPECT_EQ(c.rows, view->contextRows()) << c.cellHeight << " " << c.clientHeight;
  }
}

TEST_F(Relocation, ImportedLines) {
  load({{"C:\\w\\a.txt", {"x", "target", "y", "z"}}, {"C:\\w\\c.txt", {"t", "m", "t", "end"}}});
  view->cellHeight = 20;
  view->innerH = 200;  // two rows of context
  EXPECT_EQ(0, import("target [ line 99 in a.txt ]\r\nt [ line 2 in c.txt ]\r\n"));
  EXPECT_EQ(contentLine(set, 1, 1), entry(0).currentLine) << "from the second-last line up to the text";
  EXPECT_EQ(contentLine(set, 1, 1) - 2, entry(0).topLine);
  EXPECT_EQ(contentLine(set, 2, 2), entry(1).currentLine) << "equally far above and below: below";
  EXPECT_EQ(set.blockAt(2), entry(1).block);

  EXPECT_EQ(kImportTextMissing, import("abc [ line 2 in  ]\r\n")) << "no name: the line is global";
  EXPECT_EQ(kImportTextMissing, import("abc [ line 99999 in  ]\r\n"));
  EXPECT_TRUE(bookmarkLogHas("[note] bookmark lost, no such line:"));
  EXPECT_EQ("bookmark adjustment failed: text not found", bookmarkMessage(0));
  // The result code is the same as with the wider search, so only the log tells which search gave
  // up.
  gConfigFile.farBookmarkSearch = 0;
  EXPECT_EQ(kImportTextMissing, import("abc [ line 2 in  ]\r\n"));
  EXPECT_TRUE(bookmarkLogHas("[error] bookmark lost, local search failed"));
}

TEST_F(Relocation, TextInAnotherFile) {
  const std::string line = "two [ line 1 in a.txt ]\r\n";
  gConfigFile.farBookmarkSearch = 0;
  EXPECT_EQ(kImportTextMissing, import(line));
  EXPECT_EQ(set.blockAt(1)->firstLine, entry(0).currentLine) << "a failed local search goes to the file's start";
  EXPECT_TRUE(entry(0).relocateFailed);
  EXPECT_TRUE(bookmarkLogHas("[note] bookmark text not found:"));

  gConfigFile.farBookmarkSearch = 2;
  EXPECT_EQ(0, import(line));
  // The entry's block must change along with its line, or later checks would count from the wrong
  // file.
  EXPECT_EQ(contentLine(set, 2, 1), entry(0).currentLine);
  EXPECT_EQ(set.blockAt(2), entry(0).block);
  EXPECT_TRUE(bookmarkLogHas("[note] bookmark relocated by global search:"));
  EXPECT_EQ(0, gBookmarkBoxes.count) << "mode 2 never asks";
}

TEST_F(Relocation, QuestionBeforeAGlobalSearch) {
  const std::string lines = "two [ line 1 in a.txt ]\r\nthree [ line 1 in a.txt ]\r\n";
  gConfigFile.farBookmarkSearch = 1;
  EXPECT_EQ(0, import(lines)) << "a small text is searched without asking";
  EXPECT_EQ(0, gBookmarkBoxes.count);

  // The loaded text has more than 5 lines, so mode 1 now has to ask. The answer is stored as the
  // mode itself, no as 0 and yes as 2, which is why the second bookmark raises no box.
  gConfigFile.bookmarkSearchLineLimit = 5;
  gBookmarkBoxes.answer = IDNO;
  EXPECT_EQ(kImportTextMissing, import(lines));
  EXPECT_EQ(1, gBookmarkBoxes.count) << "asked once; the answer holds for the next bookmark";
  EXPECT_EQ(0, gConfigFile.farBookmarkSearch);
  EXPECT_EQ(set.blockAt(1)->firstLine, entry(1).currentLine);

  // The earlier no left mode 0, so mode 1 is set again; the box count runs on from 1 to 2.
  gConfigFile.farBookmarkSearch = 1;
  gBookmarkBoxes.answer = IDYES;
  EXPECT_EQ(0, import(lines));
  EXPECT_EQ(2, gBookmarkBoxes.count);
  EXPECT_EQ(2, gConfigFile.farBookmarkSearch);
  EXPECT_EQ(contentLine(set, 2, 2), entry(1).currentLine);
}

TEST_F(Relocation, NearbySearchPrefersTheOwnFile) {
  // From "start", the "mark" of a.txt is six lines up and the one in b.txt fewer lines down.
  load({{"C:\\w\\a.txt", {"mark", "x", "x", "x", "x", "x", "start"}}, {"C:\\w\\b.txt", {"mark"}}});
  ViewState &e = addSpot(0, "mark", contentLine(set, 1, 6));
  e.block = set.blockAt(1);
  EXPECT_EQ(0, view->searchBookmarkNearby(&e, false, false, true));
  EXPECT_EQ(contentLine(set, 1, 0), e.currentLine) << "the nearer hit lies in the next file";
  e.block = nullptr;
  // The first search moved the bookmark, so its starting line is put back before the second.
  e.currentLine = contentLine(set, 1, 6);
  EXPECT_EQ(0, view->searchBookmarkNearby(&e, false, false, true));
  EXPECT_EQ(contentLine(set, 2, 0), e.currentLine) << "without a file the nearer hit wins";
  e.relocateFailed = 1;
  e.currentLine = 3;
  EXPECT_EQ(0, view->searchBookmarkNearby(&e, false, true, true)) << "a lost bookmark is left alone";
  EXPECT_EQ(0, view->searchBookmarkEverywhere(&e, false, true));
  EXPECT_EQ(3, e.currentLine);
}

TEST_F(Relocation, AfterReload) {
  struct Case {
    const char *name;
    const char *spot;
    int farSearch;
    std::vector<std::string> newA;
    int block, index;  // where it lands; block -1: lost at line 0, -2: lost at the start of a
  } cases[] = {
      {"line moved", "target", 2, {"new 1", "new 2", "alpha", "target here", "gamma"}, 1, 3},
      {"text changed", "target", 2, {"alpha", "beta", "target changed", "gamma"}, 1, 2},
      {"changed beyond the title", "target", 2, {"alpha", "tar get", "gamma"}, 1, 1},
      {"moved to another file", "target", 2, {"alpha", "gamma"}, 2, 3},
      {"file emptied", "nowhere", 2, {}, -1, 0},
      {"local only", "target", 0, {"alpha", "gamma"}, -2, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Each case loads both files afresh because the reload changes a.txt. Only the case that
    // should land in b.txt gets a second "target here" there, at index 3.
    load({{"C:\\w\\a.txt", {"alpha", "target here", "gamma", "delta"}},
          {"C:\\w\\b.txt", {"one", "two", "three", c.block == 2 ? "target here" : "four"}}});
    gConfigFile.farBookmarkSearch = (uint8_t)c.farSearch;
    mark(0, c.spot, 1, 1);
    EXPECT_EQ(3, entry(0).lineInFile);
    EXPECT_STREQ("target here ", entry(0).lineText);
    // The check has just recorded the real line, so it is overwritten to leave neither the title
    // nor the line text to be found.
    if (c.block == -1) strcopy(entry(0).lineText, "nowhere", kBookmarkTextSize);
    reload(1, c.newA);
    view->checkBookmarksAfterReload(&entry(0), 0, true);
    if (c.block > 0) {
      EXPECT_FALSE(entry(0).relocateFailed);
      EXPECT_EQ(contentLine(set, c.block, c.index), entry(0).currentLine);
    } else {
      EXPECT_TRUE(entry(0).relocateFailed);
      EXPECT_EQ(c.block == -1 ? 0 : set.blockAt(1)->firstLine, entry(0).currentLine);
    }
  }
  EXPECT_TRUE(bookmarkLogHas("[note] bookmark relocated by global search:"));

  // The last case left the bookmark lost. Its text is back in a.txt, yet the failed mark keeps it
  // from being searched for again.
  reload(1, {"alpha", "beta", "gamma", "target here"});
  view->checkBookmarksAfterReload(&entry(0), 0, true);
  EXPECT_EQ(set.blockAt(1)->firstLine, entry(0).currentLine) << "a lost bookmark stays at its file's start";
}

TEST_F(Relocation, ReloadWithoutRelocation) {
  mark(0, "three", 2, 2);
  // Dropping three lines from a.txt shifts every global number in b.txt, so the place must be
  // worked out from the line within the file.
  reload(1, {"alpha"});
  view->checkBookmarksAfterReload(&entry(0), 0, false);
  EXPECT_EQ(contentLine(set, 2, 2), entry(0).currentLine) << "the same place in its file";
  reload(2, {});
  view->checkBookmarksAfterReload(&entry(0), 0, false);
  EXPECT_EQ(set.totalLines - 1, entry(0).currentLine) << "beyond the lines: the last line";
  // Added to the file's first line in 32 bits, this would wrap to a negative number, so the limit
  // has to hold before or without such a sum.
  entry(0).lineInFile = INT32_MAX;
  view->checkBookmarksAfterReload(&entry(0), 0, false);
  EXPECT_EQ(set.totalLines - 1, entry(0).currentLine) << "far beyond, without overflow";

  // A zeroed entry has no block to count from; the check logs it with the index it was passed.
  ViewState loose = {};
  view->checkBookmarksAfterReload(&loose, 7, true);
  EXPECT_TRUE(bookmarkLogHas("missing ptext, index 7"));
}

}  // namespace
