// The layers of a paint drawn into a memory canvas: bands and lines, the load preview, the
// help pictures, the frame edges, the intro card and the mask lines.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "settings/config_table.h"
#include "store/load_preview.h"
#include "store/text_set.h"
#include "interact/find_dialog.h"
#include "tests/view/paint_testing.h"
#include "tests/view/view_testing.h"
#include "view/builtin_pictures.h"
#include "store/busy_mode.h"
#include "view/cell_rows.h"
#include "view/paint_layers.h"
#include "view/pixel_image.h"
#include "view/view.h"
#include "view/view_paint.h"

namespace {

// Runs paintLayers() on a view that has no frame around it, into a memory canvas, and samples
// single pixels to see what each layer drew. The fixture supplies measured cells, a fixed size and
// 20 empty rows; a test then sets view fields or globals and paints again over the same canvas.
// Positions go through rowTop(), because the font decides the cell height. Sampled colours are
// COLORREF values, as Canvas::at() gives them.
const int kWidth = 640, kHeight = 420;

class PaintLayers : public ::testing::Test {
 protected:
  void SetUp() override {
    resetViewWorld();
    gConfigTable.setInt(kSettingAssist, 0);
    view.reset(new View());
    // Measures the cells as well, so it comes before anything that uses cellHeight. The row count
    // is then set by hand instead of being worked out from the height.
    frame = canvasFrame(view.get(), canvas);
    view->rows = 20;
    view->innerW = view->winW = kWidth;
    view->innerH = view->winH = kHeight;
    for (int row = 0; row < view->rows; row++) {
      view->screen.setText(row, "", false, 0, 0);
      view->screen.setAttr(row, "", 0);
    }
    view->findFieldSpare = 0;  // no button bar beside the mask lines
  }
  // The busy state is global and was given the view, so it must not last into the next test.
  void TearDown() override { clearBusy(); }

  int rowTop(int row) const { return view->textTop + row * view->cellHeight; }
  int paint() { return paintLayers(view.get(), frame); }
  // Text pixels (far from white) in a band of rows of the canvas, inside the frame edges and
  // left of the scroll bar.
  int inkIn(int top, int bottom) {
    // Only the red and green bytes are tested, as the pale blue lines and bands lack just a little
    // of those: 0xFFCACA has 0xCA in both and is not ink, while black or mid-grey text falls below
    // 0xC0.
    int count = 0;
    for (int y = top; y < bottom; y++)
      for (int x = 8; x < kWidth - 40; x++) {
        uint32_t pixel = canvas.at(x, y);
        if ((pixel & 0xFF) < 0xC0 || (pixel >> 8 & 0xFF) < 0xC0) count++;
      }
    return count;
  }

  // Declared before the view and the frame: the frame borrows this canvas's device context and
  // must not be used after it.
  Canvas canvas{kWidth, kHeight};
  std::unique_ptr<View> view;
  PaintFrame frame = {};
};

TEST_F(PaintLayers, BandsAndLines) {
  view->state.topLine = 100;
  view->hitLine = 103;
  view->resultFocusLine = 105;
  ASSERT_EQ(0, paint());
  int middle = kWidth / 2, ch = view->cellHeight;
  EXPECT_EQ(0xFFFAFAu, canvas.at(middle, rowTop(0) + 1)) << "header band";
  EXPECT_EQ(0xFFF0F0u, canvas.at(middle, rowTop(0) + ch - 2));
  EXPECT_EQ(0xBBFFFFu, canvas.at(middle, rowTop(3) + 1)) << "hit line";
  EXPECT_EQ(0xBBFFFFu, canvas.at(middle, rowTop(3) + ch - 1));
  EXPECT_EQ(kWhite, canvas.at(middle, rowTop(4) + 1));
  EXPECT_EQ(0x50FFFFu, canvas.at(middle, rowTop(5) + ch / 2)) << "result-focus line";
  EXPECT_EQ(0xFFCACAu, canvas.at(middle, rowTop(view->rows - 2))) << "mask separator";
  EXPECT_EQ(kWhite, canvas.at(kWidth - view->textLeft, rowTop(view->rows - 2))) << "which ends a margin early";

  // Both marks now fall just outside the text: 99 is one line above row 0, and 118 is row 18,
  // which belongs to the mask lines.
  view->hitLine = 99;
  view->resultFocusLine = 100 + view->rows - 2;
  ASSERT_EQ(0, paint());
  // Row 0 is left out for its header band, and the last two rows for the mask lines, so rows 1 to
  // 17 must be plain white.
  for (int row = 1; row < view->rows - 2; row++) EXPECT_EQ(kWhite, canvas.at(middle, rowTop(row) + 1)) << row;

  gConfigTable.setInt(kSettingAssist, 1);
  ASSERT_EQ(0, paint());
  // With assist on, the band's height is in pixels and depends on the number of header rows, not
  // on the cell height. The three samples are its last inner line, its edge, and the first line of
  // the paler band below.
  int band = view->headerRowCount() == 2 ? 28 : 20;
  EXPECT_EQ(0xFFFAFAu, canvas.at(middle, rowTop(0) + band - 2));
  EXPECT_EQ(0xFFF0F0u, canvas.at(middle, rowTop(0) + band - 1));
  EXPECT_EQ(0xFFFDFDu, canvas.at(middle, rowTop(0) + band));
  // With one header row and cells of 16 pixels this is textTop + 30, the edge line of the second
  // band.
  int bottom = view->textTop - 2 + (view->headerRowCount() + 1) * ch;
  EXPECT_EQ(0xFFFAFAu, canvas.at(middle, bottom - 1)) << "a scrolled view's band reaches its first text row";
  EXPECT_EQ(0xFFF0F0u, canvas.at(middle, bottom));
}

TEST_F(PaintLayers, LoadPreviewFadesInAfterHalfASecond) {
  setBusy(1, view.get(), 0);
  LoadPreviewText &preview = gLoadPreviewText;
  preview.writePos = 0;
  preview.skipCount = 0;
  // Added once for all the cases. The second and third still show text although each paint sets
  // writePos back to 0, so that position is no measure of the text left to show.
  for (int i = 0; i < 200; i++) preview.add("preview text preview text preview text ", -1);
  preview.previewMode = 0;
  int ch = view->cellHeight, top = (view->headerRowCount() + 2) * ch;
  // At 400 ms neither place shows anything. After 5 s, mode 0 shows text at the top and mode 1 in
  // the middle; the other place must stay empty each time.
  struct Case {
    int64_t age;
    int previewMode;
    bool topShows, middleShows;
  } cases[] = {{400, 0, false, false}, {5000, 0, true, false}, {5000, 1, false, true}};
  for (const Case &c : cases) {
    preview.previewMode = c.previewMode;
    preview.startTick = gTestNow - c.age;
    ASSERT_EQ(0, paint());
    int upper = inkIn(top, top + ch), centre = inkIn(kHeight / 2 - ch, kHeight / 2);
    EXPECT_EQ(c.topShows, upper > 0) << c.age << " ms, mode " << c.previewMode;
    EXPECT_EQ(c.middleShows, centre > 0) << c.age << " ms, mode " << c.previewMode;
    EXPECT_EQ(0, preview.writePos.load()) << "the band starts over after each frame";
    EXPECT_EQ(2, preview.skipCount.load());
  }
  clearBusy();
  // The same text, still old enough to show, is left out once the busy state is gone.
  ASSERT_EQ(0, paint());
  EXPECT_EQ(0, inkIn(top, kHeight / 2)) << "no preview without a load";
}

TEST_F(PaintLayers, HelpPicturesShowBandByBand) {
  ASSERT_TRUE(decodeBuiltinPicture());
  createSpareBitmap();
  ASSERT_NE(nullptr, gSpareBitmap.bitmap);
  const BuiltinPicture &picture = gBuiltinPictures[0];
  ASSERT_NE(nullptr, picture.pixels);
  int ch = view->cellHeight;
  // The picture begins 3 pixels down in row 2, so that row is only partly covered and row 3 is the
  // first to lie inside.
  int left = 40, top = rowTop(2) + 3;  // row 2 starts above the picture, row 3 inside it
  view->pictureCount = 2;
  view->pictures[0] = {99, 0, 0, 600, 400};  // no such picture: skipped, the next still drawn
  view->pictures[1] = {0, left, top, left + picture.width, top + picture.height};
  ASSERT_EQ(0, paint());
  auto pictureAt = [&](int x, int y) {
    // Picture rows follow one another without padding, three bytes a pixel with red last. In a
    // picture 100 wide, pixel (2, 1) starts at byte 306. The result is put in COLORREF order to
    // match the canvas.
    const uint8_t *p = picture.pixels + ((size_t)y * picture.width + x) * 3;
    return (uint32_t)(p[2] | p[1] << 8 | p[0] << 16);
  };
  // Keeps clear of the row that the picture's lower edge cuts. If it ends 205 pixels below textTop
  // and cells are 20 high, lastRow is 9 and rows 3 to 8 are compared.
  int lastRow = (top + picture.height - view->textTop) / ch - 1;
  for (int row = 3; row < lastRow && row <= view->rows - 3; row++)
    for (int x : {0, 17, picture.width - 1})
      EXPECT_EQ(pictureAt(x, rowTop(row) + 1 - top), canvas.at(left + x, rowTop(row) + 1)) << row << "," << x;
  // This point is 2 pixels inside the picture's area and yet white, since bands are drawn for
  // whole rows only.
  EXPECT_EQ(kWhite, canvas.at(left + 17, rowTop(2) + 5)) << "a row that starts above the picture shows none";
  EXPECT_EQ(kWhite, canvas.at(left + picture.width + 1, rowTop(3) + 1));
}

TEST_F(PaintLayers, FrameEdgesIntroCardAndScrolledOutHint) {
  // Packs one pixel of the top edge and one of the left edge into a single number, so one
  // comparison covers both.
  auto ring = [&] {
    EXPECT_EQ(0, paint());
    return canvas.at(kWidth / 2, 2) | (uint64_t)canvas.at(3, kHeight / 2) << 32;
  };
  uint64_t plain = ring();
  view->active = 1;
  uint64_t lit = ring();
  EXPECT_NE(plain, lit) << "the active view's edges look different";
  view->active = 0;
  // A view is named here by its index and -1 stands for none, so each global is set back before
  // the next is tried.
  gFindDialogView = view->viewIndex;
  EXPECT_EQ(lit, ring()) << "so do the Find dialog's view's";
  gFindDialogView = -1;
  gBookmarkTargetIndex = view->viewIndex;
  EXPECT_EQ(lit, ring()) << "and those of the bookmark target";
  gBookmarkTargetIndex = -1;

  EXPECT_EQ(-1, view->introRect.left);
  TextSet intro;
  fillStore(intro, {{"// intro", {"welcome"}}});
  view->attachTextSet(&intro);
  view->maximized = 1;
  ASSERT_EQ(0, paint());
  // The card starts at 320 - 140 = 180 and ends at 210 - 85 + 150 = 275 on this canvas.
  EXPECT_EQ(kWidth / 2 - 140, view->introRect.left);
  EXPECT_EQ(kHeight / 2 - 85 + 150, view->introRect.bottom);
  EXPECT_NE(kWhite, canvas.at(kWidth / 2, kHeight / 2 - 10)) << "the card is drawn";

  view->lastBlankScreen = 1;
  view->state.hOffset = 5;
  ASSERT_EQ(0, paint());
  EXPECT_EQ(view->textLeft + kWidth / 2 - 22, view->scrolledOutRect.left);
  EXPECT_EQ(view->textTop + kHeight / 4 - 25, view->scrolledOutRect.top);
  view->resetButtonRects();
  EXPECT_EQ(-1, view->scrolledOutRect.left);
  EXPECT_EQ(-1, view->introRect.left);
  // The text set is local to this test while the view lives on until the fixture goes, so the
  // pointer is dropped first.
  view->textSet = nullptr;
}

TEST_F(PaintLayers, MaskLinesAndThePathLineSwitch) {
  int rows = view->rows, ch = view->cellHeight;
  view->screen.setText(rows - 2, "find: >beta<", false, 0, 0);
  view->screen.setText(rows - 1, "path: >src<", false, 0, 0);
  int findTop = rowTop(rows - 2) + 4, pathTop = rowTop(rows - 1) + 4;
  ASSERT_EQ(0, paint());
  EXPECT_GT(inkIn(findTop, findTop + ch), 0);
  EXPECT_GT(inkIn(pathTop, pathTop + ch), 0);
  EXPECT_EQ(0, inkIn(findTop - 4, findTop - 1)) << "the mask lines lie 4 pixels lower";

  view->pathLine = 0;
  ASSERT_EQ(0, paint());
  // With cells of 16 pixels the text starts 8 lower than before; the band ends a pixel short of
  // that.
  EXPECT_EQ(0, inkIn(findTop, findTop + ch / 2 - 1)) << "the find line moves half a cell lower";
  EXPECT_GT(inkIn(findTop + ch / 2, findTop + ch / 2 + ch), 0);
  // Starts one pixel below the moved find line, which now reaches half a cell into the path line's
  // place, and stops short of the frame's lower edge.
  EXPECT_EQ(0, inkIn(pathTop + ch / 2 + 1, kHeight - 8)) << "and the path line is not drawn";
}

}  // namespace
