// The bookmark list as a paint draws it beside the text: where the column lies, a row of ink
// per entry with the current one on its band, the set buttons where their hit test finds
// them, and no geometry without a shown list.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "settings/clipboard_holder.h"
#include "settings/config_table.h"
#include "store/load_callbacks.h"
#include "interact/bookmark_column.h"
#include "interact/bookmark_set_file.h"
#include "tests/test_paths.h"
#include "tests/view/paint_testing.h"
#include "tests/view/view_testing.h"
#include "view/cell_rows.h"
#include "view/drawn_buttons.h"
#include "view/master_frame.h"
#include "view/paint_layers.h"
#include "view/view.h"
#include "view/view_paint.h"

namespace {

const int kWidth = 900, kHeight = 500;

// Sums the three colour bytes, from 0 for black to 765 for white, so their order does not matter.
int brightness(uint32_t colour) { return (colour & 0xFF) + (colour >> 8 & 0xFF) + (colour >> 16 & 0xFF); }

// Gives each test one view on a file of 60 lines and an empty bookmark list. The list, its index
// and the current set are globals, so they are cleared both before and after a test.
class BookmarkColumnPaint : public ::testing::Test {
 protected:
  void SetUp() override {
    resetViewWorld();
    clearFrame();
    gConfigTable.setInt(kSettingAssist, 0);
    std::vector<TestFile> files = {{"src\\a.txt", {}}};
    for (int i = 0; i < 60; i++) files[0].lines.push_back("entry " + std::to_string(i));
    fillStore(store, files);
    view = newStoreView(store);
    gViewTable[1] = view;
    gViewCount = 1;
    frame = canvasFrame(view, canvas);
    view->innerW = view->winW = kWidth;
    view->innerH = view->winH = kHeight;
    gMasterFrame.tileThird = kWidth / 3;
    view->rows = 24;
    memset(&gBookmarkList, 0, sizeof gBookmarkList);
    gBookmarkIndex = gBookmarkSet = -1;
    // These two widths come back in the expected left edges, 180 in a wide view and 120 in a
    // narrow one.
    gBookColumnWide = 180;
    gBookColumnNarrow = 120;
  }
  void TearDown() override {
    memset(&gBookmarkList, 0, sizeof gBookmarkList);
    gBookmarkIndex = gBookmarkSet = -1;
    // A path left behind would bring set buttons into later tests, which expect none without it.
    gConfigTable.setString(kSettingBookmarkPath, "");
    clearFrame();
  }
  void paint() {
    // Clearing the rectangles and the canvas first means that what a test reads afterwards comes
    // from this paint.
    view->resetButtonRects();
    canvas.fill(kWhite);
    ASSERT_EQ(0, paintLayers(view, frame));
  }
  // Works from the geometry of the last paint, so a rectangle taken before a repaint may be out of
  // date. The index counts in the whole list: with bookFirstShown 2, entry 2 is the top row.
  RECT entryRow(int index) const {
    int top = view->bookColumnTop + (index - view->bookFirstShown) * view->bookRowHeight;
    return RECT{view->bookColumnLeft, top, view->bookColumnRight, top + view->bookRowHeight};
  }

  TextSet store;
  Canvas canvas{kWidth, kHeight};
  View *view = nullptr;
  PaintFrame frame = {};
};

TEST_F(BookmarkColumnPaint, EntriesBesideTheTextWithTheirGeometry) {
  for (int line : {10, 20, 30}) ASSERT_EQ(0, view->storeBookmark(line, 0));
  ASSERT_TRUE(view->isBookmarkListShown());
  // The index counts from 0, so the second of the three entries is the current one.
  gBookmarkIndex = 1;
  gBookmarkList.slots[2].remark = 1;
  paint();
  int h = view->bookLineHeight;
  ASSERT_GT(h, 0);
  // The column spans 642 to 822 of the 900 pixels.
  EXPECT_EQ(kWidth - 78, view->bookColumnRight);
  EXPECT_EQ(kWidth - 78 - 180, view->bookColumnLeft);
  const int listTop = 34 + kNamedButtonHeight + 4;  // below the copy button
  EXPECT_EQ(listTop, view->bookColumnTop);
  EXPECT_EQ(listTop + 3 * h, view->bookListBottom);
  EXPECT_EQ(h, view->bookRowHeight);
  EXPECT_EQ(0, view->bookFirstShown);
  EXPECT_EQ(0, view->setButtonsLeft) << "no sets without a bookmark path";
  EXPECT_EQ(view->bookColumnLeft, view->bookColumnRect.left);
  EXPECT_EQ(view->bookListBottom, view->bookColumnRect.bottom);
  for (int i = 0; i < 3; i++) {
    uint32_t ink = canvas.darkest(entryRow(i));
    // Dark enough to be ink means a sum below 432 of 765.
    EXPECT_LT(brightness(ink), 3 * 0x90) << "entry " << i;
  }
  uint32_t remark = canvas.darkest(entryRow(2));
  // Red is the low byte of a colour and blue the third, so the remark must be clearly redder than
  // it is blue.
  EXPECT_GT((int)(remark & 0xFF), (int)(remark >> 16 & 0xFF) + 0x40) << "the remark in its own colour";
  int x = view->bookColumnRight - 2;
  EXPECT_EQ(kWhite, canvas.at(x, entryRow(0).top + 1));
  EXPECT_NE(kWhite, canvas.at(x, entryRow(1).top + 1)) << "the current entry's band";
  // The same colour near the top and the bottom shows that the band fills the height of the row.
  EXPECT_EQ(canvas.at(x, entryRow(1).top + 1), canvas.at(x, entryRow(1).bottom - 1));
  EXPECT_EQ(kWhite, canvas.at(x, entryRow(2).top + 1));
  RECT below = {view->bookColumnLeft, view->bookListBottom, view->bookColumnRight, view->bookListBottom + 3 * h};
  EXPECT_EQ(kWhite, canvas.darkest(below));
  // Kept to measure the indentation further down, after two more paints.
  int plain = canvas.inkLeft(entryRow(0));

  // Hidden, the list leaves nothing to hit.
  gBookmarksHidden = 1;
  paint();
  // A failed assertion inside paint returns from paint alone, so the flag is restored in that case
  // too.
  gBookmarksHidden = 0;
  for (int32_t value : {view->bookColumnLeft, view->bookColumnTop, view->bookListBottom, view->bookColumnRight,
                        view->bookRowHeight, view->setButtonsLeft})
    EXPECT_EQ(0, value);
  EXPECT_FALSE(view->bookColumnRect.shown());
  // The view's own geometry is now 0, so the place where the column was is spelled out in numbers.
  EXPECT_EQ(kWhite, canvas.darkest(RECT{kWidth - 78 - 180, 34, kWidth - 78, 34 + 3 * h}));

  // An indented entry starts further right; a narrow view has the narrow column further right,
  // clear of the scroll bar.
  char *spot = gBookmarkList.slots[0].spotText;
  // Source and target overlap, hence memmove; the + 1 carries the terminating zero along. spotText
  // must have room for two more characters.
  memmove(spot + 2, spot, strlen(spot) + 1);
  memcpy(spot, "  ", 2);
  paint();
  EXPECT_EQ(plain + 2 * view->bookCharWidth, canvas.inkLeft(entryRow(0)));
  view->winW = kWidth / 2;
  paint();
  // A window 450 wide puts the column at 290 to 410.
  EXPECT_EQ(kWidth - 40, view->bookColumnRight);
  EXPECT_EQ(kWidth - 40 - 120, view->bookColumnLeft);
  EXPECT_LT(view->bookColumnRight, view->scrollRect.left);
}

// Views stacked one above the other share the list: a lower view goes on with the entry after
// the last one the view above showed.
TEST_F(BookmarkColumnPaint, StackedViewsContinueTheList) {
  for (int line : {10, 20, 30}) ASSERT_EQ(0, view->storeBookmark(line, 0));
  gMasterFrame.stackedTiling = 1;
  View *lower = newStoreView(store);
  lower->viewIndex = 1;
  gViewTable[2] = lower;
  gViewCount = 2;
  // The frame was built for the upper view, so the lower one has its cells measured here before it
  // is painted.
  measureCells(lower, canvas.dc);
  lower->innerW = lower->winW = kWidth;
  lower->rows = 24;
  int h = view->bookLineHeight;
  // The upper view is not painted in this test; these three values stand in for its paint.
  // Starting at entry 0 with room for 2 rows, it leaves entry 2 of the three to the lower view.
  view->bookFirstShown = 0;
  view->bookColumnTop = 34;
  view->bookListBottom = 34 + 2 * h;  // the upper view had room for two entries
  canvas.fill(kWhite);
  lower->resetButtonRects();
  ASSERT_EQ(0, paintLayers(lower, frame));
  EXPECT_EQ(2, lower->bookFirstShown);
  EXPECT_EQ(lower->bookColumnTop + h, lower->bookListBottom) << "one entry left for the lower view";
  int entry = -1;
  EXPECT_TRUE(lower->onBookmarkClick(lower->bookColumnLeft + 20, lower->bookColumnTop + h / 2, false, 0, &entry));
  // The click reports the index in the whole list, not the row within the lower view.
  EXPECT_EQ(2, entry);
}

// The set buttons stand for the sets that exist and the current one, and the hit test finds
// the set under each drawn button.
TEST_F(BookmarkColumnPaint, SetButtonsWhereTheirHitTestLooks) {
  std::string base = testTempPath("bm-column-sets");
  gConfigTable.setString(kSettingBookmarkPath, base.c_str());
  // Files from an earlier run would add buttons of their own.
  for (int n = 1; n <= kBookmarkSets; n++) DeleteFileA(bookmarkFileName(base.c_str(), n));
  // An empty file is enough for set 5 to count as existing. Set 2 has no file and gets its button
  // as the current set.
  FILE *file = fopen(bookmarkFileName(base.c_str(), 5), "wb");
  ASSERT_TRUE(file);
  fclose(file);
  ASSERT_EQ(0, view->storeBookmark(10, 0));
  gBookmarkSet = 2;
  paint();
  // Deleted before the checks, so a failing one leaves no file behind; the hit test below still
  // finds set 5.
  DeleteFileA(bookmarkFileName(base.c_str(), 5));
  EXPECT_EQ(view->bookColumnLeft, view->setButtonsLeft);
  EXPECT_EQ(34, view->setButtonsTop);
  EXPECT_GT(view->bookColumnTop, view->setButtonsTop + 12) << "the list starts below the buttons";
  // Buttons lie 21 pixels apart. The miss at second + 30 is 53 pixels from the left edge, inside
  // what would be the third place, 42 to 63.
  int y = view->setButtonsTop + 6, pressed = view->setButtonsLeft + 2, second = view->setButtonsLeft + 21 + 2;
  int set = 0;
  EXPECT_TRUE(view->bookmarkSetButtonAt(pressed + 5, y, &set));
  EXPECT_EQ(2, set);
  EXPECT_TRUE(view->bookmarkSetButtonAt(second + 5, y, &set));
  EXPECT_EQ(5, set);
  EXPECT_FALSE(view->bookmarkSetButtonAt(second + 30, y, &set)) << "no third button";
  EXPECT_NE(kWhite, canvas.at(pressed, view->setButtonsTop + 2)) << "the current set pressed";
  EXPECT_EQ(kWhite, canvas.at(second, view->setButtonsTop + 2));
  EXPECT_EQ(kWhite, canvas.darkest(RECT{second + 21, y - 4, second + 60, y + 4}));
}

// The clipboard holder asks a function for its owner window, so the window is kept where a plain
// function can reach it.
HWND gClipOwner;
HWND clipOwner() { return gClipOwner; }

TEST_F(BookmarkColumnPaint, CopyButtonAboveTheListCopiesTheSet) {
  paint();
  EXPECT_FALSE(view->button(kButtonCopyBookSet)->shown()) << "nothing to copy";
  ASSERT_EQ(0, view->storeBookmark(10, 0));
  paint();
  const ButtonRect &copy = *view->button(kButtonCopyBookSet);
  ASSERT_TRUE(copy.shown());
  EXPECT_EQ(view->bookColumnRight, copy.right);
  EXPECT_EQ(34, copy.top);
  EXPECT_GE(view->bookColumnTop, copy.bottom) << "the list starts below it";
  EXPECT_NE(kWhite, canvas.darkest(RECT{copy.left, copy.top, copy.right, copy.bottom}));
  gClipOwner = CreateWindowA("STATIC", "clipboard owner", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  gClipboardHolder.owner = clipOwner;
  // Other text goes in first, so the check below cannot pass on what the clipboard already held.
  ASSERT_EQ(0, gClipboardHolder.copyText("something else"));
  EXPECT_EQ(1, view->onButtonRightClick(copy.left + 3, copy.top + 3, false));
  char *text = gClipboardHolder.getText(nullptr, true, nullptr, false);
  ASSERT_NE(nullptr, text);
  // The 25 characters are the header line with its line end; the entries after it are not
  // compared.
  EXPECT_EQ(0, strncmp(text, ":tarnwell-bookmarks,1.0\r\n", 25)) << text;
  free(text);
  // The holder lets go of the function before the window it returns is destroyed.
  gClipboardHolder.owner = nullptr;
  DestroyWindow(gClipOwner);
}

}  // namespace
