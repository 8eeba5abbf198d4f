// The mouse selection of a view and the copies of lines, checked through the clipboard.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "settings/clipboard_holder.h"
#include "settings/config_table.h"
#include "interact/copies.h"
#include "tests/interact/view_search_testing.h"

namespace {

// A free function cannot reach a member of the fixture, so the owner window is kept here. It is
// created and destroyed once per test.
HWND gOwner;
HWND ownerWindow() { return gOwner; }

// The lines of a single file, the first text line on display line 4.
const int kFirst = 4;

class SelectionTest : public ::testing::Test {
 protected:
  View *view = nullptr;

  // Sets the top line to the first text line, so screen row r in a test is lines[r]. The reset
  // selection gives the first extendSelection call a fresh start.
  void open(const std::vector<std::string> &lines) {
    view = windowlessView({{"dir\\one.txt", lines}});
    setTestMetrics(view, 30);
    view->resetSelection(0);
    view->state.topLine = kFirst;
  }
  void SetUp() override {
    resetViewWorld();
    // STATIC is a class the system registers itself, and without WS_VISIBLE the window never
    // appears.
    gOwner = CreateWindowA("STATIC", "clipboard owner", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    gClipboardHolder.owner = ownerWindow;
    gClipboardHolder.clear();
    // A known starting text lets a test tell a copy that replaced the clipboard from one that did
    // not happen.
    gClipboardHolder.copyText("before");
  }
  // The order matters: the holder is cleared while its owner window still exists, and it loses the
  // callback before the window is destroyed, so it cannot be handed a dead handle.
  void TearDown() override {
    closeViews();
    gClipboardHolder.clear();
    gClipboardHolder.owner = nullptr;
    DestroyWindow(gOwner);
  }
  // The returned buffer belongs to the caller and is freed here. A null result reads as an empty
  // string, so a failed read and an empty clipboard look alike to the tests.
  std::string clipboard() {
    int status = 0;
    int64_t size = 0;
    char *text = gClipboardHolder.getText(&status, true, &size, false);
    std::string out = text ? text : "";
    free(text);
    return out;
  }
};

TEST_F(SelectionTest, WordAtACell) {
  open({"x = foo_bar(x);", "    indented words", "a  -  b"});
  struct Case {
    int row, column;
    bool lineStart;
    int rc;
    const char *word;
  } cases[] = {
      {0, 8, false, 0, "foo_bar"},        // the b of foo_bar
      {0, 4, false, 0, "foo_bar"},        // its first letter
      {0, 14, false, 0, ";"},             // a non-word character alone
      {0, 16, false, 1, ""},              // past the line's end
      {0, 6, true, 0, "x = foo_bar"},     // from the line's first non-blank
      {1, 10, true, 0, "indented"},       // leading blanks are left out
      {2, 2, false, 2, " "},              // only a blank
      {9, 0, false, 1, ""},               // below the last line
  };
  // Codes 1 and 2 mean that no word was selected, so the selection text is compared for code 0
  // only.
  for (const Case &c : cases) {
    view->resetSelection(0);
    EXPECT_EQ(c.rc, view->selectWordAt(c.row, c.column, c.lineStart)) << c.row << "," << c.column;
    if (c.rc == 0) {
      EXPECT_STREQ(c.word, view->state.selectionText) << c.row << "," << c.column;
    }
  }
  // In these cases a lone blank between words gives 0, a blank next to another one gives 1, a cell
  // past the line's end gives 2 and a row below the text gives 3.
  struct Blank {
    int row, column, rc;
  } blanks[] = {{0, 1, 0}, {2, 2, 1}, {2, 8, 2}, {9, 0, 3}};
  for (const Blank &b : blanks) EXPECT_EQ(b.rc, view->isBlankAt(b.row, b.column)) << b.row << "," << b.column;
}

TEST_F(SelectionTest, DragAlongALineAndAcrossLines) {
  open({"alpha beta gamma", "second line", "third line"});
  int line = kFirst;
  // The first call after a reset sets the anchor and later calls move the other end. Column 7 lies
  // in "beta", which covers columns 6 to 9, and both ends are inclusive.
  view->extendSelection(line, 7, 0, 2);
  EXPECT_EQ(6, view->selection.startColumn) << "an end snaps outward over the word";
  EXPECT_EQ(9, view->selection.endColumn);
  // Column 12 lies in "gamma" (11 to 15). The counts below are 4 + 5 letters and the one blank at
  // column 10.
  view->extendSelection(line, 12, 0, 2);
  EXPECT_EQ(15, view->selection.endColumn);
  EXPECT_EQ(9, view->selection.nonBlankCount);
  EXPECT_EQ(1, view->selection.blankCount);

  view->resetSelection(0);
  view->extendSelection(line, 7, 2, 2);
  EXPECT_EQ(7, view->selection.startColumn) << "a highlight drag does not snap";
  EXPECT_EQ(7, view->selection.endColumn);

  view->resetSelection(0);
  view->extendSelection(line + 1, 3, 0, 2);
  view->extendSelection(line, 3, 0, 2);
  EXPECT_EQ(line, view->selection.startLine) << "upwards the ends swap";
  EXPECT_EQ(line + 1, view->selection.endLine);
  // Once a drag has crossed lines it does not fall back to columns: startColumn stays -1 even when
  // the mouse returns to the line where the drag began.
  view->extendSelection(line + 1, 3, 0, 2);
  EXPECT_EQ(line + 1, view->selection.endLine) << "back on the first line the lines stay whole";
  EXPECT_EQ(-1, view->selection.startColumn);
}

// With trimming off, one trailing blank is still dropped: "ab  " keeps 3 of its 4 characters and "
// " keeps none. With trimming on, all trailing blanks go, except that keepFirst leaves one blank
// of a line made of several.
TEST_F(SelectionTest, TrimmedLengthBySetting) {
  struct Case {
    int trim, keepFirst;
    const char *text;
    int length;
  } cases[] = {
      {1, 1, "   ", 1}, {1, 1, " ", 0},  {1, 0, "   ", 0}, {1, 0, "ab  ", 2},
      {0, 0, "ab  ", 3}, {0, 0, " ", 0}, {0, 0, "ab", 2},
  };
  for (const Case &c : cases) {
    gConfigTable.setInt(kSettingTrimOnCopy, c.trim);
    gConfigTable.setInt(kSettingTrimKeepFirst, c.keepFirst);
    EXPECT_EQ(c.length, trimmedLength(c.text)) << c.trim << c.keepFirst << " \"" << c.text << "\"";
  }
}

TEST_F(SelectionTest, PhraseAndLineCopies) {
  gConfigTable.setInt(kSettingTrimOnCopy, 1);
  gConfigTable.setInt(kSettingTrimKeepFirst, 0);
  std::string longLine(600, 'w');
  open({"alpha beta gamma", "a long paragraph line that runs", "on here", "", "\tend  ", longLine});
  view->extendSelection(kFirst, 6, 0, 2);
  EXPECT_EQ(0, view->selectionAction(false, false, 'c', 0));
  EXPECT_EQ("beta", clipboard());
  EXPECT_EQ(-1, view->selection.startLine) << "the selection is gone after the copy";

  // A single call without a drag selects the whole 600-letter word; 499 letters and the
  // terminating zero fill the field.
  view->extendSelection(kFirst + 5, 0, 0, 2);
  EXPECT_EQ(0, view->selectionAction(false, false, 'c', 0));
  EXPECT_EQ(std::string(499, 'w'), clipboard()) << "a phrase copies what its 500-byte field holds";

  // A selection of lines ends each line with CR LF, the last one too. Trimming takes the blanks
  // after "end" but leaves the tab before it.
  view->extendSelection(kFirst + 1, 0, 0, 2);
  view->extendSelection(kFirst + 4, 0, 0, 2);
  EXPECT_EQ(0, view->selectionAction(false, false, 'c', 0));
  EXPECT_EQ("a long paragraph line that runs\r\non here\r\n\r\n\tend\r\n", clipboard());

  // The copy before cleared the selection, so the same lines have to be selected again.
  view->extendSelection(kFirst + 1, 0, 0, 2);
  view->extendSelection(kFirst + 4, 0, 0, 2);
  EXPECT_EQ(0, view->selectionAction(false, false, 'c', 0x20));
  EXPECT_EQ("a long paragraph line that runs on here\r\n\r\n\tend\r\n", clipboard())
      << "a long line runs on into a following text line";

  EXPECT_EQ(1, view->selectionAction(false, false, 'c', 0)) << "no selection";
}

// Lines of 1022 characters count 1024 bytes each with their CR LF: 10240 of them are the
// limit exactly; one more character is refused, with the clipboard left as it was.
TEST_F(SelectionTest, TheTenMegabyteLimit) {
  std::vector<std::string> lines(10241, std::string(1022, 'z'));
  lines[0] += "z";
  open(lines);
  int count = 0;
  int64_t bytes = 0;
  // The second argument is one past the last line copied. A selection includes its last line, so
  // the drag below ends at kFirst + 10239 to cover the same lines as the refused copy.
  EXPECT_EQ(0, view->copyLines(kFirst + 1, kFirst + 10241, &count, &bytes));
  EXPECT_EQ(10240, count);
  EXPECT_EQ(10485760, bytes);
  EXPECT_EQ(10485760u, clipboard().size());

  // Replaces the ten megabytes just copied, so the last check shows that neither refusal touched
  // the clipboard.
  gClipboardHolder.copyText("before");
  EXPECT_EQ(2, view->copyLines(kFirst, kFirst + 10240, &count, &bytes));
  EXPECT_STREQ("visible text too large (>10 MB), cannot copy to clipboard.", view->statusText);
  view->extendSelection(kFirst, 0, 0, 2);
  view->extendSelection(kFirst + 10239, 0, 0, 2);
  EXPECT_EQ(5, view->selectionAction(false, false, 'c', 0)) << "a selection of lines has the same limit";
  EXPECT_EQ("before", clipboard());
}

}  // namespace
