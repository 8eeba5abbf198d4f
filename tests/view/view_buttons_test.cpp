// The view's controls: hit tests and groups, the tooltip timing through the clock, the clicks
// and presses that act on the view itself, the event log's pin and trace switches, the web
// page address, the named button pieces, the title buttons and bars as painted, the scroll
// bar, the file-change panel, the load and clip-URL menus and the sprite table.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "settings/config_file.h"
#include "settings/config_keywords.h"
#include "settings/config_table.h"
#include "settings/fonts.h"
#include "log/message_log.h"
#include "app/reload.h"
#include "core/host_callbacks.h"
#include "tests/view/paint_testing.h"
#include "tests/view/view_testing.h"
#include "store/busy_mode.h"
#include "view/cell_rows.h"
#include "view/drawn_buttons.h"
#include "interact/message_handler.h"
#include "view/master_frame.h"
#include "view/message_overlay.h"
#include "view/paint_layers.h"
#include "view/pixel_image.h"
#include "view/sprite_rects.h"
#include "view/view.h"
#include "view/view_operations.h"

namespace {

// The canvas, the view and the paint frame share this size, so a control's rectangle and the
// pixels painted for it have the same coordinates.
const int kWidth = 900, kHeight = 500;

// A premultiplied sheet pixel over white, as 0xRRGGBB.
uint32_t sheetOverWhite(int x, int y) {
  // A premultiplied channel is at most its alpha, so adding 255 - alpha cannot carry into the next
  // channel. With alpha 128 a channel of 64 becomes 64 + 127 = 191; a fully transparent pixel
  // becomes white.
  uint32_t argb = gSpriteSheet.getPixel(x, y), white = 255 - PixelImage::alpha(argb), rgb = 0;
  for (int shift : {0, 8, 16}) rgb |= (((argb >> shift) & 0xFF) + white) << shift;
  return rgb;
}

// Counts log lines, not occurrences, over all slots of the log. The tooltip test uses the number
// to tell a tip logged once from one logged again on each mouse move.
int logLinesWith(const char *text) {
  int count = 0;
  for (int i = 0; i < kMessageLogLines; i++)
    if (strstr(gMessageLog.lines[i], text)) count++;
  return count;
}

// Gives each test a fresh view on a small store, a canvas to paint on and a frame for the paint
// functions. Controls get their rectangles either from place() or from a paint call; the clicks
// and hovers of the tests then go to those rectangles.
class Buttons : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes first, so that the settings and globals below are applied on top of it and
    // not lost to it.
    resetViewWorld();
    gConfigTable.setInt(kSettingAssist, 0);
    clearFrame();
    gLeftButtonDown = gRightButtonDown = 0;
    gShiftDown = gCtrlDown = gAltDown = 0;
    gOverlayPin = 0;
    gOverlayWide = 0;
    gReserveFullBar = 0;
    // Two files, with 90 and 2 lines of text. The tooltip of the statistics counts the files, and
    // the scroll bar test relies on the number of lines.
    std::vector<TestFile> files = {{"src\\a.txt", {}}, {"src\\b.txt", {"one", "two"}}};
    for (int i = 0; i < 90; i++) files[0].lines.push_back("line " + std::to_string(i));
    fillStore(store, files);
    view.reset(newStoreView(store));
    measureCells(view.get(), canvas.dc);
    view->innerW = view->winW = kWidth;
    view->innerH = view->winH = kHeight;
    view->rows = 30;
    frame.dc = canvas.dc;
    frame.width = kWidth;
    frame.height = kHeight;
    frame.leftMargin = view->textLeft;
    frame.topMargin = view->textTop;
    frame.filterIcon = 50;
  }
  // These globals outlive the test. The busy state was given a pointer to the view, so it is
  // cleared here, before the members are destroyed.
  void TearDown() override {
    clearBusy();
    gVerbose.trace = 0;
    gHostPrintCallback = nullptr;
    clearFrame();
  }

  // A button placed by hand, as a paint would.
  ButtonRect *place(int id, int x, int y, int w = 40, int h = 15) {
    // The rectangle belongs to the view, so the returned pointer later shows what hovers and
    // clicks do to it, such as a changed tick.
    ButtonRect *rect = view->button(id);
    rect->set(x, y, w, h);
    return rect;
  }

  // Members are destroyed in reverse order, so the view goes before the canvas and the store it
  // was made from.
  TextSet store;
  Canvas canvas{kWidth, kHeight};
  std::unique_ptr<View> view;
  PaintFrame frame = {};
};

// The rectangle spans x 100 to 140 and y 50 to 65. A hit leaves out the right and bottom edges,
// while the group test includes them: (140, 57) misses the button but still counts as on the
// group, and (141, 57) is on neither.
TEST_F(Buttons, HitsAndGroupsAtTheEdges) {
  ButtonRect *rect = place(kButtonCase, 100, 50);
  struct Case {
    int x, y;
    bool hit, group;
  } cases[] = {{100, 50, true, true}, {139, 64, true, true}, {140, 57, false, true},
               {120, 65, false, true}, {99, 57, false, false}, {141, 57, false, false}};
  for (const Case &c : cases) {
    EXPECT_EQ(c.hit, view->hitButton(rect, c.x, c.y, true)) << c.x << "," << c.y;
    EXPECT_EQ(c.group, view->isOnUpperButtons(c.x, c.y)) << c.x << "," << c.y;
    EXPECT_FALSE(view->isOnLowerButtons(c.x, c.y));
  }
  place(kButtonBack, 10, 10, 20, 20);
  EXPECT_TRUE(view->isOnLowerButtons(30, 30));

  // A click stamps the rectangle 10 s into the past and ends the mouse tracking.
  gLeftButtonDown = 1;
  EXPECT_TRUE(view->hitButton(rect, 110, 55, false));
  // With the hover dated 10 s back, its tooltip counts as already expired, which keeps the tip
  // away after a click.
  EXPECT_EQ(gTestNow - 10000, rect->tick);
  EXPECT_EQ(0, gLeftButtonDown);

  // Hidden controls, and those left of a missing bar, take no point by one rule.
  for (int left : {-1, -22}) {
    // At -1 the rectangle reaches to 39 and at -22 to 18, so x = 5 lies within both. The negative
    // left edge alone makes them refuse the point.
    rect->set(left, 50, 40, 15);
    EXPECT_FALSE(view->hitButton(rect, 5, 55, true)) << left;
    EXPECT_FALSE(view->isOnUpperButtons(5, 55)) << left;
  }
}

// The clock moves only where the test adds to gTestNow. The hover starts with the first update
// over the button; 600 ms later there is no tip yet, at 700 ms there is.
TEST_F(Buttons, TooltipShowsAfterRestingAndLogsOnce) {
  ButtonRect *close = place(kButtonClose, 200, 10, 16, 14);
  EXPECT_EQ(1, view->updateTooltip(205, 15));
  EXPECT_EQ(gTestNow, close->tick) << "the hover starts";
  EXPECT_EQ(0, view->tooltipText[0]);
  gTestNow += 600;
  view->updateTooltip(206, 15);
  EXPECT_EQ(0, view->tooltipText[0]) << "600 ms are not enough";
  gTestNow += 100;
  view->updateTooltip(207, 16);
  EXPECT_STREQ("Close current view. Add SHIFT to close all. (ESC)", view->tooltipText);
  EXPECT_EQ(207, view->tooltipX);
  EXPECT_EQ(1, logLinesWith("Close current view."));
  gTestNow += 100;
  view->updateTooltip(209, 17);
  EXPECT_STREQ("Close current view. Add SHIFT to close all. (ESC)", view->tooltipText);
  EXPECT_EQ(207, view->tooltipX) << "the tooltip stays where it appeared";
  EXPECT_EQ(1, logLinesWith("Close current view.")) << "moving within the button logs nothing more";
  // 600 + 100 + 100 + 9300 = 10100 ms since the hover began, just past the 10 s.
  gTestNow += 9300;
  view->updateTooltip(209, 17);
  EXPECT_EQ(0, view->tooltipText[0]) << "gone 10 s after the hover began";

  // Off the button the hover ends; after a click a resting mouse shows no tooltip.
  view->updateTooltip(300, 300);
  EXPECT_EQ(0, close->tick);
  EXPECT_EQ(0, close->tipShown);
  view->hitButton(close, 205, 15, false);
  // The click dated the hover 10 s back, so the three updates see ages of 10000, 10700 and 11400
  // ms, too old for a tip from the first one on.
  for (int i = 0; i < 3; i++, gTestNow += 700) view->updateTooltip(205, 15);
  EXPECT_EQ(0, view->tooltipText[0]);

  // A tip that is not logged still logs its further lines; the statistics last 30 s.
  place(kButtonStopShift, 400, 10);
  place(kButtonFrameMode, 500, 10);
  for (int x : {405, 505}) {
    view->updateTooltip(x, 15);
    gTestNow += 700;
    view->updateTooltip(x, 15);
  }
  EXPECT_EQ(0, logLinesWith("Stop horizontal shift"));
  EXPECT_EQ(1, logLinesWith("Toggle window frame mode"));
  EXPECT_EQ(1, logLinesWith("SHIFT or RIGHT click to toggle overscan mode."));
  place(kButtonStatistics, 600, 10, 30, 24);
  // The first update starts the hover. The second comes 20 s later, when other tips would be gone,
  // and finds this one showing.
  view->updateTooltip(605, 15);
  gTestNow += 20000;
  view->updateTooltip(605, 15);
  const char kFiles[] = "\npath selects 2 files,\n";
  // Compares without the closing zero, because more text may follow the line. The 2 stands for the
  // two files of the fixture.
  EXPECT_EQ(0, strncmp(view->tooltipText, kFiles, sizeof kFiles - 1)) << view->tooltipText;
}

TEST_F(Buttons, TooltipTextKeyHintAndPlace) {
  view->mouseX = 33;
  view->mouseY = 44;
  // The part from "@(" on is cut from the text and its content kept as the hint. A position of 0,
  // 0 means the last mouse position, here 33, 44.
  view->setTooltip("Use CTRL+O. @(10)", 0, false, 0, 0);
  EXPECT_STREQ("Use CTRL+O. ", view->tooltipText);
  EXPECT_STREQ("10", view->tooltipHint);
  EXPECT_EQ(33, view->tooltipX) << "the last mouse position";
  EXPECT_EQ(gTestNow + 10000, view->tooltipDeadline);
  view->setTooltip("next", 0, true, 0, 0);
  EXPECT_EQ(33, view->tooltipX);
  EXPECT_STREQ("10", view->tooltipHint) << "the hint stays until a click uses it";
  view->setTooltip("there", 0, true, 70, 80);
  EXPECT_EQ(80, view->tooltipY);
  // A null text takes the tooltip away and clears its deadline too.
  view->setTooltip(nullptr, 0, false, 0, 0);
  EXPECT_EQ(0, view->tooltipText[0]);
  EXPECT_EQ(0, view->tooltipDeadline);
  EXPECT_STREQ("abc", tooltipText("abc"));
  EXPECT_TRUE(strstr(tooltipText(":code:accents"), "accents"));
}

TEST_F(Buttons, FilterStateRightClickKeepsItsNote) {
  place(kButtonFilterState, 50, 10, 37, 23);
  EXPECT_EQ(1, view->onButtonClick(60, 20, true));
  // The expected note is chosen by the state after the click, so the test holds whichever way the
  // filter was set before.
  EXPECT_STREQ(view->autoFilter ? "!every search will now\nbe filtered immediately."
                                : "!automatic result lists\nare now disabled.",
               view->tooltipText);
  EXPECT_EQ(30, view->tooltipX);
  EXPECT_EQ(30, view->tooltipY);
  EXPECT_EQ(gTestNow + 5000, view->tooltipDeadline);
  // One second into the note's 5 s the mouse leaves the button and comes back; neither move may
  // replace the note.
  gTestNow += 1000;
  view->updateTooltip(400, 300);
  view->updateTooltip(60, 20);
  EXPECT_EQ('!', view->tooltipText[0]) << "a note with '!' outlives mouse moves";
}

// The buttons are placed 20 or more pixels apart, so each click has a single target. Start values
// are read first where a click toggles, since the tests are about the change and not about the
// defaults.
TEST_F(Buttons, ClicksThatActOnTheView) {
  view->state.hOffset = 12;
  place(kButtonStopShift, 10, 100);
  EXPECT_EQ(1, view->onButtonClick(15, 105, false));
  EXPECT_EQ(0, view->state.hOffset);

  ButtonRect *caseButton = place(kButtonCase, 10, 120);
  bool caseBefore = view->state.findExpr.caseSensitive;
  view->onButtonClick(15, 125, false);
  EXPECT_NE(caseBefore, view->state.findExpr.caseSensitive != 0);
  EXPECT_TRUE(viewLogHas(view->state.findExpr.caseSensitive ? "case sensitive search." : "ignoring case on search."));
  EXPECT_EQ(gTestNow - 10000, caseButton->tick);
  uint8_t markCase = view->markCase;
  view->onButtonClick(15, 125, true);
  EXPECT_NE(markCase, view->markCase) << "right click: case of the word highlights";

  // CTRL on the case button toggles accents and drops the path selection; the accents
  // button keeps it.
  view->state.pathFileCount = 7;
  view->pathMatchSet.valid = 1;
  uint8_t accents = view->searchOptions.accentSensitive;
  gCtrlDown = 1;
  view->onButtonClick(15, 125, false);
  gCtrlDown = 0;
  EXPECT_NE(accents, view->searchOptions.accentSensitive);
  EXPECT_EQ(-1, view->state.pathFileCount);
  EXPECT_EQ(0, view->pathMatchSet.valid);
  view->state.pathFileCount = 7;
  place(kButtonPunct, 10, 140);
  uint8_t punct = view->searchOptions.punctSensitive;
  view->onButtonClick(15, 145, false);
  EXPECT_NE(punct, view->searchOptions.punctSensitive);
  EXPECT_EQ(7, view->state.pathFileCount);
  EXPECT_TRUE(viewLogHas(view->searchOptions.punctSensitive ? "punctuation sensitive search."
                                                            : "ignoring some punctuation on search."));

  // findMask() gives the view's own writable buffer, so the copy sets the mask directly.
  strcpy(view->state.findMask(), "beta");
  place(kButtonClearFind, 10, 160);
  view->onButtonClick(15, 165, false);
  EXPECT_STREQ("", view->state.findMask());

  place(kButtonStatistics, 10, 180, 30, 24);
  view->onButtonClick(15, 185, false);
  EXPECT_EQ(2, view->infoKind);
  EXPECT_EQ(0, strncmp(view->infoText, "clipboard:\n", 11)) << view->infoText;
  // Placed by hand, as nothing is painted here that would give the close box its rectangle.
  view->infoCloseRect.set(10, 210, 16, 14);
  view->onButtonClick(12, 212, false);
  EXPECT_EQ(0, view->infoText[0]);
  EXPECT_EQ(0, view->onButtonClick(500, 450, false)) << "no button there";
}

TEST_F(Buttons, BarPresses) {
  place(kButtonAssist, 10, 10);
  // onButtonRightClick handles presses of both mouse buttons; its last argument is false for the
  // left one and true for the right one. Switching assist on also switches on the scroll-all
  // setting, and switching it off takes both away.
  EXPECT_EQ(1, view->onButtonRightClick(15, 15, false));
  EXPECT_TRUE(configGetBool(kSettingAssist));
  EXPECT_TRUE(configGetBool(kSettingScrollAll));
  view->onButtonRightClick(15, 15, false);
  EXPECT_FALSE(configGetBool(kSettingAssist));
  EXPECT_FALSE(configGetBool(kSettingScrollAll)) << "a left click that turns it off";

  place(kButtonUserKeys, 10, 40);
  uint8_t keys = gOneClickSearchAll;
  view->onButtonRightClick(15, 45, false);
  EXPECT_NE(keys, gOneClickSearchAll);
  EXPECT_TRUE(viewLogHas(gOneClickSearchAll ? "using user defined keys." : "using default keyboard layout."));

  place(kButtonSearchSettings, 10, 70);
  uint8_t excluded = view->markExcluded;
  view->onButtonRightClick(15, 75, true);
  EXPECT_NE(excluded, view->markExcluded);

  // The help button shows the help block behind the texts.
  place(kButtonHelp, 10, 85);
  // The help is added as the last block, so the old block count is its index. The view then starts
  // one line above the block's first line.
  int textBlocks = store.blockCount;
  view->onButtonRightClick(15, 90, false);
  ASSERT_EQ(textBlocks + 1, store.blockCount);
  EXPECT_TRUE(store.blockAt(textBlocks)->internalHelp);
  EXPECT_EQ(store.blockAt(textBlocks)->firstLine - 1, view->state.topLine);

  place(kButtonStatistics, 10, 100, 30, 24);
  EXPECT_EQ(0, view->onButtonRightClick(15, 105, false)) << "the statistics take a press only with CTRL and SHIFT";
  // Both keys stay down for the rest of this test; the next SetUp releases them.
  gCtrlDown = gShiftDown = 1;
  EXPECT_EQ(1, view->onButtonRightClick(15, 105, false));
  EXPECT_TRUE(viewLogHas("Easy Settings Activated."));

  place(kButtonStopLoading, 10, 130);
  gAbortFlag = false;
  view->onButtonRightClick(15, 135, false);
  EXPECT_FALSE(gAbortFlag) << "no load runs";
  // Only while the view is busy does the button raise the abort flag. The flag is lowered again at
  // the end, because it is global and would still be set for a later load.
  setBusy(1, view.get(), 0);
  view->onButtonRightClick(15, 135, false);
  EXPECT_TRUE(gAbortFlag);
  gAbortFlag = false;
}

TEST_F(Buttons, EventLogPinsAndTrace) {
  ButtonRect *log = place(kButtonEventLog, 800, 400, 17, 17);
  view->updateTooltip(805, 405);
  // The pin has two strengths: 1 comes from hovering and goes when the mouse leaves, 2 comes from
  // a press and stays until the next one.
  EXPECT_EQ(1, gOverlayPin) << "resting on the log button pins the overlay";
  EXPECT_EQ(1, gOverlayWide);
  EXPECT_EQ(1, log->tick);
  view->updateTooltip(100, 100);
  EXPECT_EQ(0, gOverlayPin);
  EXPECT_EQ(0, gOverlayWide);

  view->onButtonRightClick(805, 405, false);
  EXPECT_EQ(2, gOverlayPin);
  EXPECT_EQ(1, gOverlayWide);
  gShiftDown = 1;
  // With SHIFT the pin stays at 2 and the width goes from 1 to 0. The press without SHIFT that
  // follows then unpins.
  view->onButtonRightClick(805, 405, false);
  EXPECT_EQ(2, gOverlayPin);
  EXPECT_EQ(0, gOverlayWide) << "SHIFT flips only the width";
  gShiftDown = 0;
  view->onButtonRightClick(805, 405, false);
  EXPECT_EQ(0, gOverlayPin);

  // CTRL switches trace mode and with it the library's print callback, never during a load.
  gCtrlDown = 1;
  // The trace flag and the callback have to change together, so both are checked after each press,
  // including the refused one during a load, which leaves both on.
  view->onButtonRightClick(805, 405, false);
  EXPECT_EQ(1, gVerbose.trace);
  EXPECT_EQ(&logText, gHostPrintCallback);
  EXPECT_TRUE(viewLogHas("Trace mode on"));
  setBusy(1, view.get(), 0);
  view->onButtonRightClick(805, 405, false);
  EXPECT_EQ(1, gVerbose.trace);
  EXPECT_EQ(&logText, gHostPrintCallback);
  EXPECT_TRUE(viewLogHas("trace mode cannot change while loading."));
  clearBusy();
  view->onButtonRightClick(805, 405, false);
  EXPECT_EQ(0, gVerbose.trace);
  EXPECT_EQ(nullptr, gHostPrintCallback);
  gCtrlDown = 0;

  view->onButtonRightClick(805, 405, true);
  EXPECT_TRUE(viewLogHas("copied to clip"));
}

TEST_F(Buttons, WebPageAddressIsAWebAddressOnly) {
  // The address is global and outlives the test, so it is saved here and put back at the end.
  char saved[sizeof gInfoPageAddress];
  strcpy(saved, gInfoPageAddress);
  EXPECT_EQ(0, setInfoPageAddress("https://tarnwell.example/more"));
  EXPECT_STREQ("https://tarnwell.example/more", gInfoPageAddress);
  for (const char *refused : {"ftp://tarnwell.example/", "C:\\Windows\\notepad.exe", "https://a b/",
                              "javascript:alert(1)", "https://x\"y/"}) {
    // A refused address returns 9 and leaves the previous one in place. The list covers another
    // scheme, a file path, a blank, a script and a quote inside the address.
    EXPECT_EQ(9, setInfoPageAddress(refused)) << refused;
    EXPECT_STREQ("https://tarnwell.example/more", gInfoPageAddress);
  }
  EXPECT_TRUE(viewLogHas("infopage must be an http:// or https:// address"));
  // The configuration keyword passes the same check as the direct call and returns the same codes.
  EXPECT_EQ(9, processConfigKeyword("infopage", "file://c:/x"));
  EXPECT_EQ(0, processConfigKeyword("infopage", "http://tarnwell.example/info"));
  EXPECT_STREQ("http://tarnwell.example/info", gInfoPageAddress);
  strcpy(gInfoPageAddress, saved);
}

TEST(NamedButtons, PiecesByNameWithTheirPressedLook) {
  resetViewWorld();
  struct Case {
    const char *name;
    bool pressed;
    int status, x, y;
  } cases[] = {
      {"case", false, 0, 63, 45},    {"case", true, 0, 63, 63},     {"more", true, 0, 263, 63},
      {"shigh", false, 0, 63, 81},   {"clear", true, 0, 103, 136},  {"clip", false, 0, 263, 154},
      {"lreload", true, 0, 263, 208}, {"sub1", true, 0, 230, 209},  {"hid1", false, 0, 94, 227},
      {"hid0", true, 0, 60, 227},    {"net2", false, 0, 307, 81},   {"net0", true, 0, 307, 45},
      {"nothing", false, 9, 0, 0},   {"", false, 9, 0, 0},          {"net3", false, 9, 0, 0},
  };
  // The pressed look is another place in the sheet: "case" moves from y 45 to 63. The number in a
  // "net" name picks the row, with net0 at 45 and net2 at 81; net3 does not exist and gives 9.
  for (const Case &c : cases) {
    int x = 0, y = 0;
    EXPECT_EQ(c.status, buttonBitmapPos(c.name, c.pressed, &x, &y)) << c.name;
    // A refused name has no position to compare.
    if (c.status) continue;
    EXPECT_EQ(c.x, x) << c.name;
    EXPECT_EQ(c.y, y) << c.name;
  }
}

TEST(NamedButtons, DrawnFromTheSheetOrLoggedWhenMissing) {
  resetViewWorld();
  loadPaintResources();
  Canvas canvas(100, 40);
  // The piece is blended over what the canvas holds, so it must be white for the comparison with
  // sheetOverWhite() to work.
  canvas.fill(kWhite);
  std::unique_ptr<View> view(new View());
  ButtonRect rect;
  rect.init();
  view->drawNamedButton("nothing", false, canvas.dc, 5, 5, &rect, 40);
  EXPECT_TRUE(viewLogHas("no button: nothing"));
  EXPECT_EQ(-1, rect.left) << "a gap, no rectangle";
  EXPECT_EQ(kWhite, canvas.at(25, 12));
  // A narrower piece is cut from the middle of the named one.
  view->drawNamedButton("case", true, canvas.dc, 5, 5, &rect, 30);
  EXPECT_EQ(5, rect.left);
  EXPECT_EQ(35, rect.right);
  EXPECT_EQ(20, rect.bottom);
  for (int x = 0; x < 30; x++)
    for (int y = 0; y < 15; y++) {
      uint32_t sheet = sheetOverWhite(263 + 5 + x, 263 + y);
      // The canvas has red and blue in the other order than the sheet value, hence the swap. A
      // difference of up to 2 per channel is let through for rounding in the blend.
      uint32_t drawn = swapRedBlue(canvas.at(5 + x, 5 + y));
      for (int shift : {0, 8, 16})
        EXPECT_NEAR((int)(sheet >> shift & 0xFF), (int)(drawn >> shift & 0xFF), 2) << x << "," << y;
    }
}

TEST(SpriteTable, RowsSizesAndErrors) {
  resetViewWorld();
  EXPECT_EQ(nullptr, spriteTable(59));
  EXPECT_TRUE(viewLogHas("wrong resid 59"));
  EXPECT_EQ(nullptr, spriteTable(-1));
  EXPECT_TRUE(viewLogHas("wrong resid -1"));
  const SpriteRect *search = spriteTable(0);
  ASSERT_NE(nullptr, search);
  EXPECT_EQ(40, search->width());
  EXPECT_EQ(38, search->height());
  EXPECT_STREQ("edit text now\n(or double click on a word)", spriteTable(29)->tip);
  // The third and fourth values are edges or sizes, depending on whether they exceed left and top.
  // Here 30 is not above 100 and 20 not above 50, so both are sizes.
  SpriteRect sized = {100, 50, 30, 20, ""};
  EXPECT_EQ(30, sized.width()) << "a third value not beyond left is the width";
  EXPECT_EQ(20, sized.height());
  PlacedSprite placed;
  // 10 + 25 = 35 and 20 + 21 = 41 are the last points inside. Button rectangles differ in this:
  // hitButton() leaves the right and bottom edges out.
  placed.init(10, 20, 27);
  EXPECT_EQ(25, placed.width);
  EXPECT_EQ(21, placed.height);
  EXPECT_TRUE(placed.contains(35, 41)) << "both edges belong to it";
  EXPECT_FALSE(placed.contains(36, 41));
}

// Which title buttons a paint shows, from right to left, by the number of views and the
// frame mode; narrow views draw them closer.
TEST_F(Buttons, TitleButtonsByViewsAndFrameMode) {
  // The table shows the rules: minimize only in frame mode 0, tiling with two or three views, a
  // new view only with one or two, cycling from two on. The step is 26 or, with minimize next to
  // close, 30; a width of 440 takes 5 off either.
  struct Case {
    int views, frameMode, width;
    bool minimize, tiling, newView, cycle;
    int step;  // from close to the next button
  } cases[] = {
      {1, 1, kWidth, false, false, true, false, 26}, {2, 1, kWidth, false, true, true, true, 26},
      {3, 0, kWidth, true, true, false, true, 30},   {4, 1, kWidth, false, false, false, true, 26},
      {1, 1, 440, false, false, true, false, 21},    {1, 0, 440, true, false, true, false, 25},
  };
  for (const Case &c : cases) {
    // Only the counter is set, no further views are made. It goes back to 0 after the loop because
    // it is global.
    gViewCount = c.views;
    gMasterFrame.frameMode = c.frameMode;
    frame.width = c.width;
    // A paint sets the rectangles of the buttons it shows; without the reset those of the previous
    // case would still count as shown.
    view->resetButtonRects();
    paintTitleButtons(view.get(), frame);
    std::string tag = std::to_string(c.views) + " views, mode " + std::to_string(c.frameMode);
    EXPECT_TRUE(view->button(kButtonClose)->shown()) << tag;
    EXPECT_TRUE(view->button(kButtonFullscreen)->shown()) << tag;
    EXPECT_TRUE(view->button(kButtonFrameMode)->shown()) << tag;
    EXPECT_EQ(c.minimize, view->button(kButtonMinimizeAll)->shown()) << tag;
    EXPECT_EQ(c.tiling, view->button(kButtonTiling)->shown()) << tag;
    EXPECT_EQ(c.newView, view->button(kButtonNewView)->shown()) << tag;
    EXPECT_EQ(c.cycle, view->button(kButtonCycle)->shown()) << tag;
    int next = view->button(c.minimize ? kButtonMinimizeAll : kButtonFullscreen)->left;
    EXPECT_EQ(c.step, view->button(kButtonClose)->left - next) << tag;
    EXPECT_LE(view->titleButtonsLeft, view->button(kButtonFrameMode)->left) << tag;
  }
  gViewCount = 0;
}

TEST_F(Buttons, FullAndCompactBars) {
  // A bar is drawn only where it leaves 12 cells for the status text behind the find mask:
  // the full bar with its controls takes 467 pixels, the compact one 225.
  const int text = 12 * view->cellWidth, full = 467 + text, compactRoom = 225 + text;
  strcpy(view->state.findMask(), "alpha");
  view->scrollMaskFields();
  // Stops the test if the view has become too narrow for the full bar, since what follows would
  // then check the wrong bar.
  ASSERT_GE(view->findFieldSpare, full);
  paintButtonBars(view.get(), frame);
  int caseLeft = view->button(kButtonCase)->left;
  EXPECT_TRUE(view->button(kButtonClearFind)->shown());
  EXPECT_TRUE(view->button(kButtonLocal)->shown());
  EXPECT_FALSE(view->button(kButtonNoSeq)->shown()) << "no operators yet";
  EXPECT_GT(view->maskRowLimit, 0);
  EXPECT_LT(view->maskRowLimit, view->button(kButtonSearchSettings)->left);
  EXPECT_TRUE(view->button(kButtonStatistics)->shown()) << "the hit counter";

  // Once a mask used operators the room for "noseq" stays, so "case" keeps its place.
  strcpy(view->state.findMask(), "alpha AND beta");
  view->resetButtonRects();
  paintButtonBars(view.get(), frame);
  EXPECT_TRUE(view->button(kButtonNoSeq)->shown());
  int reservedCase = view->button(kButtonCase)->left;
  // 44 pixels is the room kept for "noseq", and the same step is allowed for each extra button
  // when the spare room is set further down.
  EXPECT_EQ(caseLeft - 44, reservedCase);
  strcpy(view->state.findMask(), "alpha");
  view->resetButtonRects();
  paintButtonBars(view.get(), frame);
  EXPECT_FALSE(view->button(kButtonNoSeq)->shown());
  EXPECT_EQ(reservedCase, view->button(kButtonCase)->left);

  // The options button has its place on the path-mask row; the open and load-clipboard
  // buttons join it where the find mask leaves room for them, and the bar's controls move
  // left of them.
  view->findFieldSpare = full;
  // Hides the controls again, so that those shown afterwards come from this paint. The spare room
  // was set directly and the paint takes it as it stands.
  view->resetButtonRects();
  paintButtonBars(view.get(), frame);
  EXPECT_TRUE(view->button(kButtonOptions)->shown());
  EXPECT_GE(view->button(kButtonOptions)->left, view->maskRowLimit);
  EXPECT_FALSE(view->button(kButtonOpen)->shown());
  EXPECT_FALSE(view->button(kButtonLoadClip)->shown());
  int limit = view->maskRowLimit;
  view->findFieldSpare = full + 3 * 44;
  view->resetButtonRects();
  paintButtonBars(view.get(), frame);
  const ButtonRect &open = *view->button(kButtonOpen), &clip = *view->button(kButtonLoadClip);
  EXPECT_EQ(view->button(kButtonOptions)->top, open.top);
  EXPECT_EQ(open.right + 4, clip.left);
  EXPECT_EQ(clip.right + 4, view->button(kButtonOptions)->left);
  EXPECT_LT(view->maskRowLimit, open.left);
  EXPECT_LT(view->maskRowLimit, limit);
  EXPECT_LT(view->button(kButtonFilter)->right, open.left);

  // Less room: the compact bar, whose pressed "case" lies 24 pixels lower in the sheet.
  view->findFieldSpare = full - 1;
  view->state.findExpr.caseSensitive = 1;
  canvas.fill(kWhite);
  view->resetButtonRects();
  paintButtonBars(view.get(), frame);
  const ButtonRect &compact = *view->button(kButtonCase);
  EXPECT_EQ(kWidth - 41, compact.left);
  EXPECT_EQ(33, compact.right - compact.left);
  EXPECT_FALSE(view->button(kButtonClearFind)->shown());
  int differ = 0;
  // Compares the blue channel along one row, x 2 to 30 of the 33 pixel piece, which leaves out two
  // pixels at either side.
  for (int x = 2; x < 31; x++) {
    uint32_t sheet = sheetOverWhite(253 + x, 636 + 7);
    if (abs((int)(sheet & 0xFF) - (int)(swapRedBlue(canvas.at(compact.left + x, compact.top + 7)) & 0xFF)) > 2)
      differ++;
  }
  EXPECT_EQ(0, differ) << "the pressed piece";

  // A narrow view takes the compact bar, or none: nothing is cut off at the view's left edge,
  // and the status text keeps its room before the bar.
  for (int width : {480, 460, 330, 250}) {
    frame.width = width;
    // Nine cells of the width are taken off, and the bar must appear exactly when the rest still
    // reaches compactRoom.
    view->findFieldSpare = width - 9 * view->cellWidth;
    view->resetButtonRects();
    paintButtonBars(view.get(), frame);
    EXPECT_FALSE(view->button(kButtonClearFind)->shown()) << width;
    EXPECT_EQ(view->findFieldSpare >= compactRoom, view->maskRowLimit > 0) << width;
    if (view->maskRowLimit > 0) {
      EXPECT_GE(view->maskRowLimit, 9 * view->cellWidth + text - 10) << width;
    }
    for (int id : {kButtonStatistics, kButtonPreviousResult2, kButtonNextResult2, kButtonFilter}) {
      const ButtonRect &rect = *view->button(id);
      // A control is either fully right of the view's left edge or fully left of it. One with left
      // below 0 and right above 0 would be cut.
      EXPECT_TRUE(rect.left >= 0 || rect.right <= 0) << width << " control " << id << " cut at " << rect.left;
    }
  }
  // The loop left the frame at 250 pixels, and the last part needs the full width back.
  frame.width = kWidth;

  // No room: the controls lie left of the view and count as hidden.
  view->findFieldSpare = 50;
  view->resetButtonRects();
  paintButtonBars(view.get(), frame);
  EXPECT_FALSE(view->button(kButtonCase)->shown());
  EXPECT_LT(view->button(kButtonFilter)->left, 0);
  EXPECT_FALSE(view->hitButton(view->button(kButtonFilter), 1, 5, true));
  EXPECT_EQ(0, view->maskRowLimit);
}

TEST_F(Buttons, HeaderIconsEndAtTheFileList) {
  gConfigTable.setInt(kSettingAssist, 1);
  gConfigTable.setString(kSettingHistoryMaxSteps, "10");
  // The fixture leaves the icon height at 0, so the size, the gap and the possible step back are
  // given here.
  frame.iconHeight = 18;
  frame.iconGap = 5;
  frame.backPossible = 1;
  paintHeaderIcons(view.get(), frame);
  const ButtonRect &back = *view->button(kButtonBack);
  EXPECT_EQ(view->textLeft, back.left);
  EXPECT_EQ(18, back.bottom - back.top) << "stretched to the icon height";
  // The icons in the order in which they must stand, from the text's left edge to the file list.
  const int order[] = {kButtonBack, kButtonForward, kButtonFilterState, kButtonNextResult, kButtonPreviousResult,
                       kButtonFileList};
  for (size_t i = 1; i < sizeof order / sizeof order[0]; i++)
    EXPECT_GT(view->button(order[i])->left, view->button(order[i - 1])->left) << i;
}

TEST_F(Buttons, ScrollThumbFollowsTheTopLine) {
  gConfigTable.setInt(kSettingScrollAll, 1);
  // 1 line of text: the thumb stays at the top.
  TextSet small;
  // The small store is declared before its view, so the view is destroyed first.
  fillStore(small, {{"one.txt", {}}});
  std::unique_ptr<View> tiny(newStoreView(small));
  measureCells(tiny.get(), canvas.dc);
  tiny->innerW = kWidth;
  tiny->innerH = kHeight;
  tiny->rows = 30;
  tiny->state.topLine = 0;
  tiny->drawScrollBar(canvas.dc, kHeight);
  EXPECT_EQ(tiny->scrollRect.top, tiny->thumbRect.top);

  // 100 lines, 30 rows, top line 50: the thumb at 50 / 80 of the track.
  ASSERT_EQ(100, view->lineCount(2));
  view->state.topLine = 50;
  view->drawScrollBar(canvas.dc, kHeight);
  // The bar less 15 pixels is the way the thumb's top can travel. The product comes before the
  // division, since 50 / 80 alone would be 0 in integers.
  int track = view->scrollRect.bottom - view->scrollRect.top - 15;
  int total = 80;
  EXPECT_EQ(view->scrollRect.top + 50 * track / total, view->thumbRect.top);
  EXPECT_EQ(kWidth - 34, view->thumbRect.left);
  EXPECT_EQ(kWidth - 34, view->scrollRect.left);
  EXPECT_EQ(kWidth - 8, view->scrollRect.right);
  EXPECT_EQ(kHeight - 3 * view->cellHeight - 26, view->scrollRect.bottom);
  int x = kWidth - 30;
  // Zones 1, 2 and 3 are above, on and below the thumb; 7 and 8 are left and right of the bar. The
  // bar spans x 866 to 892 with the right edge left out, so kWidth - 8 is already 8.
  // isOnScrollBar() is narrower and ends 20 pixels from the left edge.
  EXPECT_EQ(1, view->scrollBarZone(x, view->thumbRect.top - 1));
  EXPECT_EQ(2, view->scrollBarZone(x, view->thumbRect.top));
  EXPECT_EQ(3, view->scrollBarZone(x, view->thumbRect.bottom));
  EXPECT_EQ(7, view->scrollBarZone(kWidth - 35, 100));
  EXPECT_EQ(8, view->scrollBarZone(kWidth - 8, 100));
  EXPECT_TRUE(view->isOnScrollBar(kWidth - 34 + 20, 100));
  EXPECT_FALSE(view->isOnScrollBar(kWidth - 34 + 21, 100));
  // Without a drawn bar its column gives zone 6, or 5 once the scroll-all setting is off in a view
  // this narrow.
  view->resetButtonRects();
  EXPECT_EQ(6, view->scrollBarZone(x, 100));
  gConfigTable.setInt(kSettingScrollAll, 0);
  gMasterFrame.tileThird = kWidth;  // the view is narrower than two thirds of the frame
  EXPECT_EQ(5, view->scrollBarZone(x, 100));
}

TEST_F(Buttons, FileChangePanelInTheActiveView) {
  store.changed = 0;
  store.modifiedCount = 2;
  view->active = 1;
  paintFileChangePanel(view.get(), frame);
  // A reference to the view's own rectangle, so after each repaint files.left below is the new
  // place. The first one is 900 - 34 - 3 - 80 = 783.
  const ButtonRect &files = *view->button(kButtonChangedFiles);
  EXPECT_EQ(kWidth - 34 - 3 - 80, files.left) << "left of the scroll bar";
  EXPECT_EQ(38 + (view->headerRowCount() == 2 ? view->cellHeight : 0), files.top);
  EXPECT_EQ(files.left, view->button(kButtonReload)->left) << "several files";
  EXPECT_FALSE(view->button(kButtonStopMonitor)->shown());
  store.modifiedCount = 1;
  view->fileMonitorOn = 1;
  view->resetButtonRects();
  paintFileChangePanel(view.get(), frame);
  // With a single file the reload icon moves 25 pixels right, to 808, and with monitoring on the
  // stop icon stands at 803.
  EXPECT_EQ(files.left + 25, view->button(kButtonReload)->left) << "a single file";
  EXPECT_EQ(files.left + 20, view->button(kButtonStopMonitor)->left);
  view->active = 0;
  view->fileMonitorOn = 0;
  view->resetButtonRects();
  paintFileChangePanel(view.get(), frame);
  EXPECT_FALSE(view->button(kButtonChangedFiles)->shown()) << "only the active view shows changes";
  store.modifiedCount = 0;
  store.changed = 1;

  // Files changed on disk show the same way, and the reload icon reloads them as F5 does.
  view->active = 1;
  // The count of files changed on disk is a global of its own, apart from the store's
  // modifiedCount, which was set back to 0 above.
  gChangedFileCount = 2;
  view->resetButtonRects();
  paintFileChangePanel(view.get(), frame);
  const ButtonRect &reload = *view->button(kButtonReload);
  ASSERT_TRUE(reload.shown());
  EXPECT_EQ(1, view->onButtonClick(reload.left + 3, reload.top + 3, false));
  EXPECT_TRUE(strstr(view->statusText, "files reloaded.")) << view->statusText;
  EXPECT_EQ(0, gChangedFileCount) << "counted again after the reload: files gone cannot come back";
  view->resetButtonRects();
  paintFileChangePanel(view.get(), frame);
  EXPECT_FALSE(view->button(kButtonReload)->shown());

  // Files an automatic reload skipped by size get a reload button of their own, which takes
  // them in and goes.
  view->reloadSkippedCount = 2;
  view->reloadSkippedMb = 300;
  view->resetButtonRects();
  paintFileChangePanel(view.get(), frame);
  const ButtonRect &large = *view->button(kButtonReloadLarge);
  ASSERT_TRUE(large.shown());
  EXPECT_EQ(kWidth - 34 - 3 - 80 + 25, large.left) << "where the reload of a single file sits";
  int x = large.left + 5, y = large.top + 5;
  view->updateTooltip(x, y);
  // Past the hover delay, so the second update shows the tip.
  gTestNow += 700;
  view->updateTooltip(x, y);
  EXPECT_STREQ("Reload 2 skipped large files (300 mb)", view->tooltipText);
  EXPECT_EQ(1, view->onButtonClick(x, y, false));
  EXPECT_EQ(0, view->reloadSkippedCount);
  view->resetButtonRects();
  paintFileChangePanel(view.get(), frame);
  EXPECT_FALSE(view->button(kButtonReloadLarge)->shown());
}

// The menus measure their labels with the menu font, so it has to be loaded first. A failed ASSERT
// in SetUp keeps the test body from running with a null font.
class Menus : public Buttons {
 protected:
  void SetUp() override {
    Buttons::SetUp();
    loadPaintResources();
    ASSERT_NE(nullptr, gMenuFont);
  }
};

TEST_F(Menus, LoadMenuLayoutEdgesAndEntries) {
  LoadMenu &menu = view->loadMenu;
  menu.layout(400, 100, true, canvas.dc, gMenuFont);
  // References into the menu, so they follow each new layout. Entries 0 to 4 form the left column,
  // 5 to 9 the right one, and 10 runs below both.
  const ButtonRect &first = menu.entries[0].rect;
  EXPECT_LT(first.right, 400);
  EXPECT_EQ(106, first.top);
  EXPECT_EQ(407, menu.entries[5].rect.left);
  // The URL entries have no area; the entries below them close up.
  for (int hidden : {2, 7}) {
    const ButtonRect &rect = menu.entries[hidden].rect;
    EXPECT_EQ(0, rect.right - rect.left);
    // Entry edges belong to the entry, so an area of no width could still be hit on its line. With
    // the top below the bottom no y fits it.
    EXPECT_GT(rect.top, rect.bottom);
    EXPECT_EQ(rect.bottom + 6, menu.entries[hidden + 1].rect.top);
  }
  EXPECT_EQ(menu.entries[4].rect.bottom, menu.leftBottom);
  EXPECT_EQ(first.left, menu.entries[10].rect.left);
  EXPECT_EQ(menu.entries[5].rect.right, menu.entries[10].rect.right);

  menu.open = 1;
  // itemAt() counts from 1 and gives 0 for no entry, so entries[5] is item 6.
  EXPECT_EQ(0, menu.itemAt(0, first.bottom + 1, false));
  EXPECT_EQ(1, menu.itemAt(first.right, first.bottom, false)) << "the right edge belongs to the entry";
  const ButtonRect &sixth = menu.entries[5].rect;
  EXPECT_EQ(6, menu.itemAt(sixth.left, sixth.top, false));
  // The mouse may stray 10 pixels from the entries; at 11 the menu closes and hitTest() reports it
  // by returning true.
  EXPECT_FALSE(menu.hitTest(first.left - 10, first.top, 90));
  EXPECT_EQ(1, menu.open);
  EXPECT_TRUE(menu.hitTest(first.left - 11, first.top, 90));
  EXPECT_EQ(0, menu.open);
  EXPECT_EQ(0, menu.itemAt(first.left + 1, first.top + 1, false)) << "a closed menu has no entries";

  // The open button opens and closes the menu; an entry runs and closes it.
  place(kButtonOpen, 380, 70, 40, 15);
  view->onButtonClick(385, 75, false);
  EXPECT_EQ(1, menu.open);
  const ButtonRect &fifth = menu.entries[4].rect;  // an entry that opens no file chooser
  EXPECT_EQ(1, view->onButtonClick(fifth.left + 2, fifth.top + 2, false));
  EXPECT_EQ(0, menu.open);
  view->onButtonClick(385, 75, false);
  view->onButtonClick(385, 75, false);
  EXPECT_EQ(0, menu.open);

  // Painted under the open button, with its labels.
  view->onButtonClick(385, 75, false);
  canvas.fill(kWhite);
  // Painting also lays the open menu out next to its button, which is why moving the button below
  // and painting again moves the menu.
  paintPopups(view.get(), frame);
  const ButtonRect &entry = menu.entries[0].rect;
  // A pixel near the lower right corner shows the entry's background, as it lies clear of the
  // label.
  EXPECT_EQ(0xF0F0F0u, canvas.at(entry.right - 2, entry.bottom - 2));
  EXPECT_EQ(0u, canvas.at(entry.left - 4, entry.top)) << "outline";
  EXPECT_STREQ("load all text from a folder", menu.entries[0].label) << "long labels in the wide layout";

  // Near the bottom the menu opens above its button, and it stays inside the view's width; a
  // move up into it does not close it.
  place(kButtonOpen, kWidth - 50, kHeight - 30, 40, 15);
  paintPopups(view.get(), frame);
  EXPECT_LT(menu.entries[10].rect.bottom, kHeight - 30);
  // The outline lies 4 pixels outside the entries and must itself stay 6 pixels from the view's
  // edge.
  EXPECT_LE(menu.entries[5].rect.right + 4, kWidth - 6);
  EXPECT_FALSE(menu.hitTest(entry.left + 2, entry.top + 2, kHeight - 30));
  EXPECT_EQ(1, menu.open);
  // Without a drawn open button (the File menu opens it in a narrow view) it opens at the top.
  view->button(kButtonOpen)->init();
  paintPopups(view.get(), frame);
  EXPECT_GE(entry.left - 4, 6);
  EXPECT_LT(entry.top, kHeight / 2);
}

TEST_F(Menus, ClipUrlMenuEntriesAndTooltips) {
  ClipUrlMenu &menu = view->clipUrlMenu;
  view->openClipUrlMenu();
  menu.layout(400, 100, canvas.dc, gMenuFont);
  // Four entries in two rows: 0 and 1 above, 2 and 3 below, with 1 and 3 sharing the right column.
  EXPECT_EQ(menu.entries[0].rect.top, menu.entries[1].rect.top);
  EXPECT_EQ(menu.entries[0].rect.bottom + 6, menu.entries[2].rect.top);
  EXPECT_EQ(menu.entries[1].rect.left, menu.entries[3].rect.left);
  const ButtonRect &stop = menu.entries[3].rect;
  view->updateTooltip(stop.left + 3, stop.top + 3);
  gTestNow += 700;
  view->updateTooltip(stop.left + 3, stop.top + 3);
  EXPECT_STREQ("Load nothing and ask no more.", view->tooltipText);
  // Set to 1 so that the click on the last entry visibly turns it off.
  gConfigFile.scanClipUrl = 1;
  EXPECT_EQ(1, view->onButtonClick(stop.left + 3, stop.top + 3, false));
  EXPECT_EQ(0, gConfigFile.scanClipUrl);
  EXPECT_EQ(0, menu.open);
  EXPECT_TRUE(menu.hitTestOutside(0, 0, 0) == false) << "closed";
  // Opened again, because a closed menu reports no point as outside. 11 pixels right of the
  // entries is then just too far.
  menu.open = 1;
  EXPECT_TRUE(menu.hitTestOutside(menu.entries[1].rect.right + 11, stop.top, 90));
}

TEST(SearchReplaceMenu, MarksFollowTheToggle) {
  SearchReplaceMenu menu;
  menu.init();
  EXPECT_EQ(-1, menu.entryAt(5, 5));
  // Giving an entry a rectangle also opens the menu. Entries without one are not found, so
  // entryAt() gives -1 before this.
  menu.setEntryRect(3, RECT{0, 0, 20, 10});
  menu.setEntryRect(4, RECT{30, 0, 50, 10});
  EXPECT_EQ(1, menu.open);
  // (20, 10) is the lower right corner of entry 3 and still belongs to it.
  EXPECT_EQ(3, menu.entryAtMarking(20, 10));
  EXPECT_EQ(1, menu.mark(3));
  menu.entryAtMarking(40, 5);
  EXPECT_EQ(0, menu.mark(3)) << "without the toggle a mark replaces the others";
  menu.toggle = 1;
  // At this point 4 is marked and 3 is not. With the toggle on, the hit on 3 leaves the mark of 4
  // alone and does not set one on 3.
  menu.entryAtMarking(5, 5);
  EXPECT_EQ(1, menu.mark(4));
  EXPECT_EQ(0, menu.mark(3)) << "with the toggle the hit mark is cleared";
  EXPECT_EQ(0, menu.mark(9));
  EXPECT_STREQ("continue recent edit", menu.entries[8].label);
}

}  // namespace
