// Painting real view windows: the back buffer of desktop size, the paint cycle's failures,
// the layout of small views, the cell metrics of the fonts, and a composed view checked in a
// screenshot taken from outside Wine (paint_screenshot.sh).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "settings/config_table.h"
#include "settings/fonts.h"
#include "tests/view/paint_testing.h"
#include "tests/view/view_testing.h"
#include "view/cell_rows.h"
#include "view/display_cache.h"
#include "view/master_frame.h"
#include "view/pixel_image.h"
#include "view/view.h"

namespace {

// Checks View::paint on real windows: which buffers it makes or keeps, what it answers, and that
// no update region is left behind. paintNow() invalidates the window and calls the painter itself,
// since its result would not be seen if the paint came through the message loop. Row layout and
// font metrics are tested on views without a frame, from heights and fonts set by hand. The last
// test composes a view with a find mask and compares its character and attribute rows with a
// picture of the display.
SIZE desktopSize() {
  RECT rect;
  GetWindowRect(GetDesktopWindow(), &rect);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

// For a null bitmap the structure stays zeroed and the size is 0 x 0.
SIZE bitmapSize(HBITMAP bitmap) {
  BITMAP info = {};
  GetObjectA(bitmap, sizeof info, &info);
  return {info.bmWidth, info.bmHeight};
}

class PaintWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    openPaintFrame();
    std::vector<TestFile> files = {{"src\\first.txt", {}}, {"src\\second.txt", {"short line", "", "last"}}};
    for (int i = 0; i < 12; i++)
      files[0].lines.push_back(i % 3 ? "alpha beta gamma delta line " + std::to_string(i) : "");
    fillStore(gTextSet, files);
  }
  void TearDown() override { clearFrame(); }

  // Paints the view now and answers the painter's result.
  static int paintNow(View *view) {
    // Without an update region beforehand, finding none after the paint would prove nothing.
    InvalidateRect(view->hwnd, nullptr, FALSE);
    return view->paint(view->hwnd, view->textLeft, view->textTop);
  }
  static bool updatePending(View *view) { return GetUpdateRect(view->hwnd, nullptr, FALSE) != 0; }
};

TEST_F(PaintWindow, BackBufferOfDesktopSize) {
  View *view = gMasterFrame.insertView(0);
  ASSERT_NE(nullptr, view);
  ASSERT_EQ(0, paintNow(view));
  EXPECT_FALSE(updatePending(view));
  SIZE desktop = desktopSize();
  EXPECT_EQ(desktop.cx, view->backWidth);
  EXPECT_EQ(desktop.cy, view->backHeight);
  SIZE back = bitmapSize(view->backBitmap);
  EXPECT_EQ(desktop.cx, back.cx);
  EXPECT_EQ(desktop.cy, back.cy);
  ASSERT_NE(nullptr, view->cacheBitmap) << "the display cache is on by default";
  EXPECT_EQ(desktop.cy + 800, view->cacheHeight);
  EXPECT_EQ(desktop.cy + 800, bitmapSize(view->cacheBitmap).cy);
  ASSERT_NE(nullptr, view->displayCache);
  EXPECT_GT(view->rows, 10);

  // A desktop grown beyond the buffers (their recorded sizes shrunk here) renews both and
  // empties the display cache.
  view->displayCache->slots[0].valid = 1;
  // The painter goes by these recorded sizes, so changing them imitates a larger desktop while the
  // bitmaps stay as they are. One column missing is enough for the back buffer, and the cache here
  // lacks its extra 800 rows.
  view->backWidth = desktop.cx - 1;
  view->cacheHeight = desktop.cy;
  ASSERT_EQ(0, paintNow(view));
  EXPECT_EQ(desktop.cx, view->backWidth);
  EXPECT_EQ(desktop.cy + 800, view->cacheHeight);
  EXPECT_EQ(0, view->displayCache->slots[0].valid);

  // Buffers larger than the desktop are kept.
  HBITMAP kept = view->backBitmap;
  // The handle must stay the same and the recorded size must not shrink back, which shows that
  // nothing was allocated anew.
  view->backWidth = desktop.cx + 50;
  ASSERT_EQ(0, paintNow(view));
  EXPECT_EQ(kept, view->backBitmap);
  EXPECT_EQ(desktop.cx + 50, view->backWidth);

  // Switched off before the second view is inserted; the first one already has its cache.
  gConfigTable.setInt(kSettingDisplayCache, 0);
  View *second = gMasterFrame.insertView(1);
  ASSERT_NE(nullptr, second);
  ASSERT_EQ(0, paintNow(second));
  EXPECT_EQ(nullptr, second->displayCache);
  EXPECT_EQ(nullptr, second->cacheBitmap) << "no cache bitmap while the display cache is off";
}

TEST_F(PaintWindow, EveryPaintCycleEnds) {
  View *view = gMasterFrame.insertView(0);
  ASSERT_NE(nullptr, view);
  // Without the sprite sheet the paint gives up with -1. The sheet is global, so it is loaded
  // again before the next paint.
  gSpriteSheet.release();
  EXPECT_EQ(-1, paintNow(view));
  EXPECT_TRUE(viewLogHas("device context failure, no drawing"));
  EXPECT_FALSE(updatePending(view)) << "a failed paint still ends its cycle";
  loadPaintResources();

  // The result is 0 as for a normal paint, so a caller cannot tell from it whether anything was
  // drawn.
  view->hiddenByMaximize = 1;
  EXPECT_EQ(0, paintNow(view));
  EXPECT_FALSE(updatePending(view)) << "a hidden view answers without drawing";
  view->hiddenByMaximize = 0;
  EXPECT_EQ(0, paintNow(view));
}

// In the last two cases little more than one cell fits, 150 / 100 and 100 / 60. The layout then
// still sets 20 rows, logs the overflow and leaves the middle and bottom focus rows at 0, while
// the first focus row is 6 in each case.
TEST(PaintLayout, RowsAndFocusRowsOfSmallAndTallViews) {
  resetViewWorld();
  std::unique_ptr<View> view(new View());
  struct Case {
    int height, cellHeight, rows, middle, bottom;
    const char *log;
  } cases[] = {
      {610, 1, 591, 304, 600, nullptr},  // a full extra cell after 590 rows
      {418, 20, 20, 9, 10, nullptr},
      {150, 100, 20, 0, 0, "vertical size overflow"},  // one row: the focus rows stay at the top
      {100, 60, 20, 0, 0, "vertical size overflow"},
  };
  for (const Case &c : cases) {
    // Done for each case, so that a message logged by the one before is not taken for this one's.
    resetViewWorld();
    view->innerW = 400;
    view->innerH = c.height;
    view->cellWidth = 8;
    view->cellHeight = c.cellHeight;
    view->recalcLayout();
    EXPECT_EQ(c.rows, view->rows) << c.height << "/" << c.cellHeight;
    EXPECT_EQ(6, view->focusOffsets[0]);
    EXPECT_EQ(c.middle, view->focusOffsets[1]) << c.height << "/" << c.cellHeight;
    EXPECT_EQ(c.bottom, view->focusOffsets[2]) << c.height << "/" << c.cellHeight;
    if (c.log) {
      EXPECT_TRUE(viewLogHas(c.log));
    }
  }
  view->cellWidth = 0;
  // A number that none of the cases above gives, so a recalculated row count would show.
  view->rows = 33;
  view->recalcLayout();
  EXPECT_EQ(33, view->rows) << "no metrics, no change";
  EXPECT_TRUE(viewLogHas("recalc.y failed"));
}

TEST(PaintCellMetrics, FromTheFontsAndTheirSpacing) {
  resetViewWorld();
  loadPaintResources();
  Canvas canvas(10, 10);
  // Reads a font's metrics directly from GDI, as an independent measure for what the view works
  // out, and puts the former font back.
  auto metricsOf = [&](HFONT font) {
    HGDIOBJ previous = SelectObject(canvas.dc, font);
    TEXTMETRICA metrics = {};
    GetTextMetricsA(canvas.dc, &metrics);
    SelectObject(canvas.dc, previous);
    return metrics;
  };
  std::unique_ptr<View> view(new View());
  // Spacing is added to the font's height and may be negative: a main font 16 high gives cells of
  // 19, a bookmark font 16 high gives lines of 15.
  gConfigTable.setInt(kSettingMainFontSpacing, 3);
  gConfigTable.setInt(kSettingBookFontSpacing, -1);
  view->updateCellMetrics(canvas.dc, 0);
  TEXTMETRICA main = metricsOf(gMainFont), book = metricsOf(gBookFont);
  EXPECT_EQ(main.tmAveCharWidth, view->cellWidth);
  EXPECT_EQ(main.tmHeight + 3, view->cellHeight);
  EXPECT_EQ(10, view->bookCharWidth);
  EXPECT_EQ(book.tmHeight - 1, view->bookLineHeight);
  EXPECT_EQ(book.tmHeight - 1, view->overlayLineHeight);

  gUseMainFont2 = 1;
  gBookFontFlags = 2;
  TEXTMETRICA large = metricsOf(gMainFont2);
  // Takes the sum to exactly 0: a font 24 high with a spacing of -24. The plain height is used
  // then, as a cell height of 0 would break every division by it.
  gConfigTable.setInt(kSettingMainFont2Spacing, -large.tmHeight);
  view->updateCellMetrics(canvas.dc, 0);
  EXPECT_EQ(large.tmAveCharWidth, view->cellWidth);
  EXPECT_EQ(large.tmHeight, view->cellHeight) << "the large font's spacing, not added when the sum is 0";
  EXPECT_EQ(metricsOf(gBookFont2).tmHeight, view->bookLineHeight) << "second bookmark font, its own spacing";
  EXPECT_EQ(book.tmHeight - 1, view->overlayLineHeight) << "the overlay keeps the first bookmark font";
  // Both are globals, so they would change the cells measured in later tests.
  gUseMainFont2 = 0;
  gBookFontFlags = 0;

  view->updateCellMetrics(nullptr, 0);
  EXPECT_TRUE(viewLogHas("cannot get font size")) << "no context and no window";
}

TEST_F(PaintWindow, ScreenshotOfAComposedView) {
  if (!screenshotFolder()) GTEST_SKIP() << "runs from paint_screenshot.sh, which takes the screenshot";
  View *view = gMasterFrame.insertView(0);
  ASSERT_NE(nullptr, view);
  SetWindowPos(gMasterFrame.frameWindow, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  strcpy(view->state.findMask(), "beta");
  view->hitLine = 5;
  // After the mask and the hit line are set, since this fills the rows and attributes that the
  // painter draws and the loop below reads.
  view->composeScreen(0);
  RedrawWindow(view->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  PixelImage shot(false);
  ASSERT_TRUE(takeScreenshot("composed-view", &shot)) << "no screenshot came";

  POINT origin = {0, 0};
  ClientToScreen(view->hwnd, &origin);
  int cw = view->cellWidth, ch = view->cellHeight;
  RECT client;
  GetClientRect(view->hwnd, &client);
  // The screen rectangle of some cells in a row: the window's origin, the text margin, then whole
  // cells.
  auto cells = [&](int row, int first, int count) {
    int x = origin.x + view->textLeft + first * cw, y = origin.y + view->textTop + row * ch;
    return RECT{x, y, x + count * cw, y + ch};
  };
  int hits = 0, textRows = 0, blankRows = 0;
  // Leaves out the header row and the two mask lines at the bottom.
  for (int row = 1; row < view->rows - 2; row++) {
    const char *text = view->screen.textRows[row];
    const char *attr = view->screen.attrRows[row];
    int length = (int)strlen(text);
    // An empty row counts as blank too. It has no length to go by, so 40 cells of it are searched
    // for ink.
    bool blank = strspn(text, " ") == (size_t)length;
    RECT span = cells(row, 0, blank ? 40 : length);
    if (blank) {
      blankRows++;
      EXPECT_EQ(0, countPixels(shot, span, kInk)) << "blank row " << row;
    } else {
      textRows++;
      EXPECT_GT(countPixels(shot, span, kInk), length) << "text row " << row << ": " << text;
    }
    if (view->state.topLine + row == view->hitLine) {
      // A strip 60 pixels wide near the right edge, beyond the text, and one pixel short of the
      // row at top and bottom. Every pixel of it must have the band's colour, so the count is
      // exact.
      RECT band = {origin.x + client.right - 120, span.top + 1, origin.x + client.right - 60, span.bottom - 1};
      EXPECT_EQ(60 * (ch - 2), countPixels(shot, band, 0xBBFFFF)) << "the hit line's band";
    }
    for (int cell = 0; cell < length; cell++) {
      // An x in the attribute row marks a cell of a find hit. The letter covers part of the mark,
      // so a third of the cell is enough.
      if (attr[cell] != 'x') continue;
      hits++;
      EXPECT_GT(countPixels(shot, cells(row, cell, 1), 0xA0FFFF), cw * ch / 3) << "hit mark at " << row << "," << cell;
    }
  }
  EXPECT_GE(textRows, 8);
  EXPECT_GE(blankRows, 4);
  // Eight lines with four letters of beta each give at least 32 marked cells.
  EXPECT_GE(hits, 8 * 4) << "every line with beta shows its hit";
  // The right half of the row two above the mask lines, which the text of this short store does
  // not reach.
  RECT empty = {origin.x + client.right / 2, origin.y + view->textTop + (view->rows - 4) * ch,
                origin.x + client.right - 60, origin.y + view->textTop + (view->rows - 3) * ch};
  EXPECT_EQ((empty.right - empty.left) * ch, countPixels(shot, empty, kWhite)) << "white background";
  int separator = origin.y + view->textTop + (view->rows - 2) * ch;
  EXPECT_EQ(200, countPixels(shot, RECT{origin.x + 100, separator, origin.x + 300, separator + 1}, 0xFFCACA))
      << "the line above the mask lines";
}

}  // namespace
