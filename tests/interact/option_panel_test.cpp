// The option panel: its layout, what each box shows and switches, clicks on boxes and labels,
// the mouse leaving it, and its paint.
#include <gtest/gtest.h>

#include "settings/config_file.h"
#include "settings/config_table.h"
#include "tests/interact/view_search_testing.h"
#include "view/master_frame.h"

namespace {

// Tests the panel without a window: positions are passed in as numbers and a memory device context
// serves to measure and paint. Items 0 to 5 form the left column and items 6 to 11 the right one.
class OptionPanels : public ::testing::Test {
 protected:
  void SetUp() override {
    resetViewWorld();
    view = windowlessView(makeFiles(2, 5, [](int, int) { return false; }));
    dc = CreateCompatibleDC(nullptr);
  }
  void TearDown() override {
    DeleteDC(dc);
    closeViews();
  }
  // The panel hangs above y = 400 in every test, while the anchor's x and the right limit vary.
  // The font is a stock object, so nobody has to delete it.
  void layOut(int anchorX, int rightLimit) {
    view->optionPanel.layout(anchorX, 400, rightLimit, true, dc, (HFONT)GetStockObject(DEFAULT_GUI_FONT));
  }
  POINT middleOf(int left, int right, int top, int bottom) { return {(left + right) / 2, (top + bottom) / 2}; }
  View *view;
  HDC dc;
};

// Follows the numbers of the layout. With labels r = 16 high the first begins at 400 - (6 * 20 +
// 10) = 270. The next begins 6 below its end, so at this step of 22 the sixth ends at 270 + 5 * 22
// + 16 = 396, four above the anchor.
TEST_F(OptionPanels, LayoutHasTwoColumnsAboveTheAnchorAndStaysRightOfZero) {
  OptionPanel &panel = view->optionPanel;
  layOut(300, 2000);
  const OptionItem &first = panel.items[0], &seventh = panel.items[6];
  int r = first.labelBottom - first.labelTop;
  EXPECT_EQ(400 - (6 * (r + 4) + 10), first.labelTop);
  EXPECT_EQ(panel.items[5].labelBottom, panel.panelBottom);
  EXPECT_EQ(panel.items[1].labelTop, first.labelBottom + 6);
  EXPECT_EQ(307, seventh.labelLeft);
  EXPECT_EQ(first.labelRight, first.boxRight + 4) << "left column: box at the right end";
  EXPECT_EQ(seventh.labelLeft + 4, seventh.boxLeft) << "right column: box at the left end";
  // The label's width without the 4 pixels beside the box. For g = 100 the left column runs from
  // 193 to 297 and the right one begins at 307, which leaves ten pixels between them around the
  // anchor 300.
  int g = first.labelRight - first.labelLeft - 4;
  EXPECT_EQ(300 - g - 7, first.labelLeft);
  // The limit now decides: for g = 100 the right column begins at 320 - 100 + 7 = 227 instead of
  // 307.
  layOut(300, 320);
  EXPECT_EQ(320 - g + 7, panel.items[6].labelLeft) << "pushed left to end at the right limit";
  // The same formula would give 30 - 100 + 7 = -63 for g = 100, so the column is held at 7.
  layOut(10, 30);
  EXPECT_EQ(7, panel.items[6].labelLeft) << "never left of 0";
}

// Each item is switched twice and has to come back to its first tick. This holds for the delay of
// item 3 although its value goes from 0 to 100 and then to -100: both 0 and a negative delay show
// as unticked.
TEST_F(OptionPanels, EachItemShowsAndSwitchesItsMode) {
  OptionPanel &panel = view->optionPanel;
  gConfigFile.wordShowDelay = 0;
  gConfigTable.setInt(kSettingOneClickEdit, 1);
  for (int item = 0; item < kOptionItems; item++) {
    SCOPED_TRACE(item);
    bool before = panel.isChecked(item);
    panel.toggleItem(item);
    EXPECT_NE(before, panel.isChecked(item));
    panel.toggleItem(item);
    EXPECT_EQ(before, panel.isChecked(item));
  }
  // Search by one click starts off, so that the next switch turns it on.
  view->oneClickSearch = 0;
  panel.toggleItem(1);
  EXPECT_EQ(0, gConfigTable.getInt(kSettingOneClickEdit)) << "one click search switches oneclickedit off";
  view->searchOptions.accentSensitive = 1;
  panel.toggleItem(8);
  EXPECT_EQ(0, view->searchOptions.accentSensitive);
  EXPECT_TRUE(panel.isChecked(8)) << "\"ignore accents\" is ticked while accents are not told apart";
  gConfigFile.wordShowDelay = 0;
  // Forgets the marks left by the loop, so that the mark checked below comes from this one switch.
  gConfigFile.clearTouched();
  panel.toggleItem(3);
  EXPECT_EQ(100, gConfigFile.wordShowDelay);
  EXPECT_TRUE(gConfigFile.isTouched(kPseudoWordShowDelay));
  // Switching off turns the sign round and so keeps the length of the delay.
  panel.toggleItem(3);
  EXPECT_EQ(-100, gConfigFile.wordShowDelay);
}

// onClick answers -1 for a click on a box, the item's number plus one for a click on a label, here
// 11 + 1 = 12, and 0 for a click it does not take.
TEST_F(OptionPanels, BoxClickKeepsThePanelLabelClickClosesAndTells) {
  OptionPanel &panel = view->optionPanel;
  layOut(300, 2000);
  panel.toggleOpen();
  view->state.findExpr.caseSensitive = 0;
  const OptionItem &item = panel.items[11];
  POINT box = middleOf(item.boxLeft, item.boxRight, item.boxTop, item.boxBottom);
  EXPECT_EQ(-1, panel.onClick(box.x, box.y));
  EXPECT_EQ(1, view->state.findExpr.caseSensitive);
  EXPECT_EQ(1, panel.open);
  // In the right column the box stands at the left end of the label, so a point near the right end
  // misses it.
  POINT label = {item.labelRight - 3, item.labelTop + 2};
  EXPECT_EQ(12, panel.onClick(label.x, label.y));
  EXPECT_EQ(0, view->state.findExpr.caseSensitive);
  EXPECT_EQ(0, panel.open);
  EXPECT_STREQ("case search = OFF", view->statusText);
  EXPECT_EQ(0, panel.onClick(label.x, label.y)) << "a closed panel takes no click";
}

// hitTest takes two lower limits. Until the mouse has been on the panel the wide one counts, 600,
// so that the way up from the button at 580 does not close it. Once it has been inside, the limit
// is ten pixels below the panel, and the same point closes it. A true result means that the panel
// has just been closed.
TEST_F(OptionPanels, LeavingThePanelClosesIt) {
  OptionPanel &panel = view->optionPanel;
  layOut(300, 2000);
  panel.toggleOpen();
  int lowerBefore = 600, lowerHovering = panel.panelBottom + 10;
  EXPECT_FALSE(panel.hitTest(300, 580, lowerHovering, lowerBefore)) << "below the panel, on its button";
  EXPECT_EQ(0, panel.hover);
  EXPECT_FALSE(panel.hitTest(300, panel.items[2].labelTop, lowerHovering, lowerBefore));
  EXPECT_EQ(1, panel.hover);
  EXPECT_TRUE(panel.hitTest(300, 580, lowerHovering, lowerBefore)) << "once inside, leaving downwards closes";
  EXPECT_EQ(0, panel.open);
  panel.toggleOpen();
  // The height is within the panel, so it is the distance of 11 pixels to the right that closes
  // it.
  EXPECT_TRUE(panel.hitTest(panel.items[6].labelRight + 11, 350, lowerHovering, lowerBefore));
  EXPECT_FALSE(panel.hitTest(300, 350, lowerHovering, lowerBefore)) << "a closed panel reports nothing";
}

TEST_F(OptionPanels, PaintDrawsFramesAndTicks) {
  BITMAPINFO info = {};
  // The negative height makes the bitmap run from top to bottom, so that row y begins at pixel y *
  // 700. With 32 bits a pixel is one uint32_t.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 700, -500, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void *bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  // A new bitmap is black; on white the black frame can only come from the paint.
  PatBlt(dc, 0, 0, 700, 500, WHITENESS);
  OptionPanel &panel = view->optionPanel;
  view->state.findExpr.caseSensitive = 1;
  view->autoFilter = 0;
  layOut(350, 700);
  panel.paint(dc, (HFONT)GetStockObject(DEFAULT_GUI_FONT));
  // GDI may still hold drawing calls back. They must be carried out before the bitmap's memory is
  // read directly.
  GdiFlush();
  // The value reads as red, green, blue from the high byte down; the unused top byte is masked
  // off.
  auto pixel = [&](int x, int y) { return static_cast<uint32_t *>(bits)[y * 700 + x] & 0xFFFFFF; };
  const OptionItem &ticked = panel.items[11], &clear = panel.items[5];
  EXPECT_EQ(0xFF9632u, pixel((ticked.boxLeft + ticked.boxRight) / 2, (ticked.boxTop + ticked.boxBottom) / 2));
  EXPECT_EQ(0xF0F0F0u, pixel((clear.boxLeft + clear.boxRight) / 2, (clear.boxTop + clear.boxBottom) / 2));
  EXPECT_EQ(0u, pixel(ticked.labelLeft - 4, (ticked.labelTop + ticked.labelBottom) / 2)) << "the black frame";
  // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
  // back first.
  SelectObject(dc, old);
  DeleteObject(bitmap);
}

}  // namespace
