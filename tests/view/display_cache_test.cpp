// The display cache: how many strips fit, hits, invalidation and replacement, and rows drawn
// through it into a memory canvas.
#include "view/display_cache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "settings/config_table.h"
#include "tests/view/paint_testing.h"
#include "tests/view/view_testing.h"
#include "view/cell_rows.h"
#include "view/view.h"

namespace {

// A cache over a bitmap of the given height, without a drawing context.
struct CacheOf {
  // The cache takes the view's pointer in its constructor, so the view has to be declared before
  // it.
  std::unique_ptr<View> view{new View()};
  DisplayCache cache{view.get()};

  CacheOf(int bitmapHeight, int cellHeight) {
    // The sizes are set after the cache was built. That works because slotFor brings the usable
    // count up to date itself, so most tests never call updateUsable.
    view->cacheHeight = bitmapHeight;
    view->cellHeight = cellHeight;
  }
  // The slot index that the line gets, -1 for none; valid tells whether it was a hit.
  int ask(int line, const char *text, const char *attrs, int cells, bool *valid) {
    int index;
    // A miss also returns a slot, the one the line is to be drawn into, with valid at 0. Null
    // comes back only when the bitmap is too small for caching. Asking alone stores nothing, so
    // the same question misses again.
    CacheSlot *slot = cache.slotFor(line, cells, text, attrs, &index);
    *valid = slot && slot->valid;
    return slot ? index : -1;
  }
  // Asks for the line and, on a miss, stores it as drawn.
  int use(int line, const char *text, const char *attrs = "", int cells = 10) {
    bool valid;
    int index = ask(line, text, attrs, cells, &valid);
    // The width of 80 pixels is arbitrary, as nothing is drawn here. Only the key of line, text,
    // attributes and cell count matters for the next hit.
    if (index >= 0 && !valid) cache.fill(&cache.slots[index], 80, cells, text, attrs);
    return index;
  }
};

TEST(DisplayCache, UsableSlotsFollowTheBitmapAndTheCellHeight) {
  resetViewWorld();
  // Two of the strips that fit are left unused: 1880 / 16 = 117 gives 115. A count below 3 turns
  // the cache off with result 9, so 80 / 16 = 5 just passes with 3 and 79 / 16 = 4 fails. A cell
  // height of 0 is refused as well and must not be divided by.
  struct Case {
    int bitmapHeight, cellHeight, usable, result;
  } cases[] = {{1880, 16, 115, 0}, {1880, 8, 190, 0}, {1880, 0, 0, 9}, {79, 16, 0, 9}, {80, 16, 3, 0}};
  for (const Case &c : cases) {
    CacheOf cache(c.bitmapHeight, c.cellHeight);
    EXPECT_EQ(c.result, cache.cache.updateUsable()) << c.bitmapHeight << "/" << c.cellHeight;
    EXPECT_EQ(c.usable, cache.cache.usable) << c.bitmapHeight << "/" << c.cellHeight;
  }
  // This comes from the case with 8 pixels: 235 - 2 = 233 strips exceed the 200 slots, and the
  // count is cut to 190.
  EXPECT_TRUE(viewLogHas("[note] drawcache.full: 233/200"));

  CacheOf cache(1880, 16);
  EXPECT_EQ(0, cache.use(7, "seven"));
  // Strip positions depend on the cell height, so the old strips cannot be used any more. The new
  // count is 1880 / 20 - 2 = 92.
  cache.view->cellHeight = 20;
  bool valid;
  EXPECT_EQ(0, cache.ask(7, "seven", "", 10, &valid));
  EXPECT_FALSE(valid) << "a new cell height clears every strip";
  EXPECT_EQ(92, cache.cache.usable);
  EXPECT_EQ(0, cache.cache.slots[0].stripTop);
}

TEST(DisplayCache, HitsAndWhatInvalidatesThem) {
  CacheOf cache(1880, 16);
  bool valid;
  EXPECT_EQ(0, cache.use(5, "five", "  x"));
  EXPECT_EQ(1, cache.use(6, "six"));
  // A strip starts at its slot index times the cell height, here 1 * 16.
  EXPECT_EQ(16, cache.cache.slots[1].stripTop);
  EXPECT_EQ(0, cache.ask(5, "five", "  x", 10, &valid));
  EXPECT_TRUE(valid) << "same line, text and attributes";
  EXPECT_EQ(0, cache.ask(5, "five", "  x", 8, &valid));
  EXPECT_TRUE(valid) << "fewer cells are cut from the strip";

  struct Change {
    const char *what, *text, *attrs;
    int cells;
  } changes[] = {{"text", "fivE", "  x", 10}, {"attributes", "five", "  s", 10}, {"more cells", "five", "  x", 11}};
  for (const Change &c : changes) {
    // Each pass first puts the original strip back, because the miss of the pass before left slot
    // 0 invalid. The line number stays the same in all cases, and it is what leads a changed line
    // back to its own slot instead of taking a second one.
    cache.use(5, "five", "  x");
    EXPECT_EQ(0, cache.ask(5, c.text, c.attrs, c.cells, &valid)) << c.what;
    EXPECT_FALSE(valid) << c.what << " redraws the strip in its slot";
    EXPECT_EQ(0, cache.cache.slots[0].width);
  }

  // The strip is stored with the very text and attributes asked for below, so the miss can only
  // come from the clear.
  cache.use(5, "five");
  cache.cache.clear();
  EXPECT_EQ(0, cache.ask(5, "five", "", 10, &valid));
  EXPECT_FALSE(valid) << "after a clear every request is a miss";
}

TEST(DisplayCache, TheSlotUsedLongestAgoIsReplaced) {
  CacheOf cache(112, 16);  // 7 strips fit, 5 are used
  ASSERT_EQ(0, cache.cache.updateUsable());
  ASSERT_EQ(5, cache.cache.usable);
  for (int line = 0; line < 5; line++) EXPECT_EQ(line, cache.use(line, "x"));
  // These two are hits, and a hit counts as a use. From oldest to newest the order is now 1, 3, 4,
  // 0, 2, so the next two new lines take slots 1 and 3.
  cache.use(0, "x");
  cache.use(2, "x");
  EXPECT_EQ(1, cache.use(9, "x")) << "line 1 was used longest ago";
  EXPECT_EQ(3, cache.use(10, "x"));
  bool valid;
  cache.ask(1, "x", "", 10, &valid);
  EXPECT_FALSE(valid) << "line 1 is gone";

  // 60 / 16 gives 3 strips and 1 usable, which is below the minimum.
  CacheOf none(60, 16);
  int index;
  EXPECT_EQ(nullptr, none.cache.slotFor(1, 10, "x", "", &index));
  EXPECT_EQ(-1, index);
}

// Rows drawn through the cache look as rows drawn directly, and a hit is a copy of the strip.
TEST(DisplayCache, RowsDrawnThroughTheCache) {
  resetViewWorld();
  Canvas direct(300, 40), cached(300, 40), strips(300, 200);
  std::unique_ptr<View> owner(new View());
  View &view = *owner;
  measureCells(&view, direct.dc);
  view.cacheWidth = strips.width;
  view.cacheHeight = strips.height;
  ASSERT_NE(nullptr, view.displayCache);
  HFONT font = rowFont();
  // drawCellRow gets no font and draws with the one selected in its context, while drawCachedRow
  // is handed the font. Both must use the same one for the pixels to agree.
  SelectObject(direct.dc, font);
  direct.fill(kWhite);
  cached.fill(kWhite);
  const char *text = "ab   cd  ", *attrs = "  \x10\x10\x10xx  ";
  // The row goes to the same place as the direct one, x 5 and y 3. A clipRight of -1 means no
  // clipping.
  auto drawCached = [&](int line, int clipRight, const char *a) {
    return view.drawCachedRow(cached.dc, strips.dc, font, line, 5, 3, 0, view.cellHeight, 9, clipRight, text, a, false,
                              kTextRow);
  };
  int clip = 0;
  view.drawCellRow(direct.dc, 5, 3, 9, &clip, text, attrs, kTextRow);
  ASSERT_EQ(0, drawCached(40, -1, attrs));
  // The whole canvas is compared, so drawing outside the row would show as well.
  for (int y = 0; y < 40; y++)
    for (int x = 0; x < 300; x++) ASSERT_EQ(direct.at(x, y), cached.at(x, y)) << x << "," << y;

  int index;
  CacheSlot *slot = view.displayCache->slotFor(40, 9, text, attrs, &index);
  ASSERT_TRUE(slot && slot->valid);
  EXPECT_EQ(9 * view.cellWidth, slot->width);
  // The stored strip is painted over behind the cache's back. If this colour turns up on the
  // canvas, the row was copied and not drawn again.
  View::fillRect(strips.dc, 0, slot->stripTop, 300, slot->stripTop + view.cellHeight, 0x123456);
  drawCached(40, 5 + 4 * view.cellWidth, attrs);
  EXPECT_EQ(0x123456u, cached.at(6, 4)) << "a hit copies the strip";
  // This pixel is in cell 5, right of the clip edge at cell 4, and still has the colour of the
  // first drawing.
  EXPECT_EQ(0xA0FFFFu, cached.at(5 + 5 * view.cellWidth, 4)) << "up to the clip edge only";

  // Only the attributes of cells 2 to 4 differ, yet the spoiled strip must be replaced. Colours
  // have blue in the high byte, so 0xFF0000 is blue.
  drawCached(40, -1, "  \x12\x12\x12xx  ");
  EXPECT_EQ(0xFF0000u, cached.at(5 + 3 * view.cellWidth, 3 + view.cellHeight / 2)) << "new attributes redraw";

  view.cacheHeight = 10;
  EXPECT_EQ(9, drawCached(41, -1, attrs));
  EXPECT_TRUE(viewLogHas("int. #21111101"));
  // The bitmap is still too small here, so the result 0 shows that the setting is checked before
  // the cache is asked.
  gConfigTable.setInt(kSettingDisplayCache, 0);
  EXPECT_EQ(0, drawCached(41, -1, attrs)) << "with the cache switched off rows are drawn directly";
}

}  // namespace
