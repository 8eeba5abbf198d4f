// The frame: widths by weight as tables, and real frame and view windows under Wine in the
// three frame modes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "settings/config_file.h"
#include "settings/config_keywords.h"
#include "settings/config_table.h"
#include "log/message_log.h"
#include "tests/view/view_testing.h"
#include "store/busy_mode.h"
#include "view/master_frame.h"
#include "view/view.h"
#include "view/window_classes.h"

namespace {

// Views without windows in the table, with the given weights.
void tableOf(const std::vector<int64_t> &weights) {
  // The table is emptied first, so a case sees its own views only.
  clearFrame();
  for (int64_t weight : weights) {
    View *view = new View();
    view->weight = weight;
    // viewIndex counts from 0 while the table is filled from slot 1, so a view with index i is in
    // gViewTable[i + 1]. The order of these two lines matters, because the next one raises the
    // count.
    view->viewIndex = gViewCount;
    gViewTable[++gViewCount] = view;
  }
}

// Both values are parts of 100000, the full extent of the frame's area.
struct Span {
  int64_t x, w;
};

std::vector<Span> spans() {
  std::vector<Span> out;
  for (int i = 1; i <= gViewCount; i++) out.push_back({gViewTable[i]->relX, gViewTable[i]->relW});
  return out;
}

TEST(FrameWidths, ByWeight) {
  resetViewWorld();
  struct Case {
    // Equal weights share by integer division, so three views get 33333 each and one part stays
    // unassigned. A view of weight 1200 takes 1.2 times the equal share, 39999 of three, and the
    // view before it comes out at four fifths, 26666. The third keeps its 33333 and starts at
    // 26666 + 39999 = 66665. With two views the same rule gives 60000 and 40000.
    std::vector<int64_t> weights;
    std::vector<Span> expected;
  } cases[] = {
      {{1000}, {{0, 100000}}},
      {{1000, 1000, 1000}, {{0, 33333}, {33333, 33333}, {66666, 33333}}},
      {{1000, 1200}, {{0, 40000}, {40000, 60000}}},
      {{1000, 1200, 1000}, {{0, 26666}, {26666, 39999}, {66665, 33333}}},
  };
  for (const Case &c : cases) {
    tableOf(c.weights);
    EXPECT_EQ(0, gMasterFrame.computeViewWidths());
    std::vector<Span> got = spans();
    ASSERT_EQ(c.expected.size(), got.size());
    for (size_t i = 0; i < got.size(); i++) {
      EXPECT_EQ(c.expected[i].x, got[i].x) << c.weights.size() << " views, view " << i;
      EXPECT_EQ(c.expected[i].w, got[i].w) << c.weights.size() << " views, view " << i;
      EXPECT_EQ(100000, gViewTable[i + 1]->relH);
    }
  }
  tableOf({1000, 1000, 1000});
  // A maximized view covers the full area but does not push its neighbours away, so they are in
  // place when it is restored.
  gViewTable[2]->maximized = 1;
  gMasterFrame.computeViewWidths();
  EXPECT_EQ(0, gViewTable[2]->relX);
  EXPECT_EQ(100000, gViewTable[2]->relW);
  EXPECT_EQ(66666, gViewTable[3]->relX) << "the others advance as if it had its width";

  tableOf({1000});
  // A single view in a lean start gets 40000 parts, and (100000 - 40000) / 2 = 30000 centres it.
  gLeanStart = 1;
  gMasterFrame.frameMode = 0;
  gMasterFrame.computeViewWidths();
  EXPECT_EQ(30000, gViewTable[1]->relX);
  EXPECT_EQ(40000, gViewTable[1]->relW);
  gMasterFrame.frameMode = 1;
  gMasterFrame.computeViewWidths();
  EXPECT_EQ(0, gViewTable[1]->relX) << "a lean start is centred outside master mode only";

  tableOf({});
  // With an empty table both steps return 1 instead of dividing by the number of views.
  EXPECT_EQ(1, gMasterFrame.computeViewWidths());
  EXPECT_EQ(1, gMasterFrame.placeViews(false));
  // 60000 + 50000 exceeds 100000, so the placement is refused. The log gives the values in
  // thousands.
  EXPECT_EQ(9, View().setRelativePlacement(60000, 0, 50000, 100000));
  EXPECT_TRUE(viewLogHas("setrelpos: wrong size x=60 y=0 w=50 h=100"));
  EXPECT_EQ(9, View().setRelativePlacement(-1, 0, 50000, 100000));
  EXPECT_TRUE(viewLogHas("setrelpos: wrong position"));
}

TEST(FramePlacement, SideBySideStackedAndTheMinimumSize) {
  resetViewWorld();
  tableOf({1000, 1000});
  gMasterFrame.frameMode = 0;
  gMasterFrame.areaX = 10;
  gMasterFrame.areaY = 20;
  gMasterFrame.areaWidth = 1000;
  gMasterFrame.areaHeight = 600;
  // Widths are computed first, since placeViews only turns the relative values into pixels. The
  // second view starts at 10 + 1000 / 2 = 510.
  gMasterFrame.computeViewWidths();
  gMasterFrame.placeViews(false);
  View *second = gViewTable[2];
  EXPECT_EQ(510, second->winX);
  EXPECT_EQ(20, second->winY);
  EXPECT_EQ(500, second->winW);
  EXPECT_EQ(600, second->winH);
  // The widths are not computed again: when stacking, placeViews uses the same shares for y and
  // height, here 20 + 600 / 2 = 320.
  gMasterFrame.stackedTiling = 1;
  gMasterFrame.placeViews(false);
  EXPECT_EQ(10, second->winX);
  EXPECT_EQ(320, second->winY);
  EXPECT_EQ(1000, second->winW);
  EXPECT_EQ(300, second->winH);

  // Twelve views get 8333 parts each, which is 37 pixels of 450. The inner width is 100 - 20 = 80,
  // and the inner height of 200 - 195 = 5 is raised to 10. The tiling has to be side by side again
  // after tableOf, or a view would be 450 wide.
  tableOf(std::vector<int64_t>(12, 1000));
  gMasterFrame.frameMode = 0;
  gMasterFrame.areaWidth = 450;
  gMasterFrame.areaHeight = 200;
  gViewMarginX = 20;
  gViewMarginY = 195;
  gMasterFrame.computeViewWidths();
  gMasterFrame.placeViews(false);
  EXPECT_EQ(100, gViewTable[5]->winW) << "37 pixels are raised to 100";
  EXPECT_EQ(80, gViewTable[5]->innerW);
  EXPECT_EQ(10, gViewTable[5]->innerH) << "the inner size stays at least 10";
  // There is no fixture here, so the views without windows must leave the table before tests with
  // real windows run.
  clearFrame();
}

TEST(FrameArea, ClampsAndTexts) {
  resetViewWorld();
  clearFrame();
  gMasterFrame.initArea();
  int workWidth = gMasterFrame.workWidth;
  // The clamps to 450 and to the work area can only be told apart on a screen wider than that.
  ASSERT_GT(workWidth, 500);
  // Too small a size is raised to 450 by 200 and still counts as success.
  EXPECT_EQ(0, gMasterFrame.setArea(5, 5, 300, 100, 20, false));
  EXPECT_EQ(450, gMasterFrame.areaWidth);
  EXPECT_EQ(200, gMasterFrame.areaHeight);
  // The width is cut to the work area first. At that width only x = 0 keeps the frame on the
  // screen, so the requested position is given up.
  gMasterFrame.setArea(workWidth, 0, workWidth + 50, 300, 7, true);
  EXPECT_EQ(workWidth, gMasterFrame.areaWidth);
  EXPECT_EQ(0, gMasterFrame.areaX);
  EXPECT_EQ(300, gMasterFrame.referenceHeight);
  EXPECT_EQ(workWidth / 3, gMasterFrame.tileThird);

  // An area text needs four numbers, x:y:width:height; three are refused.
  EXPECT_EQ(9, gMasterFrame.setAreaFromText("1:2:3"));
  EXPECT_EQ(0, gMasterFrame.setAreaFromText("40:50:600:400"));
  EXPECT_EQ(40, gMasterFrame.areaX);
  EXPECT_EQ(600, gMasterFrame.areaWidth);
  EXPECT_EQ(20, gMasterFrame.areaExtra);

  RECT work = gMasterFrame.workRect;
  // One number is the margin for all four sides, so width and height each lose 60.
  EXPECT_EQ(0, gMasterFrame.setSpaceFromText("30"));
  EXPECT_EQ(work.left + 30, gMasterFrame.areaX);
  EXPECT_EQ(work.right - work.left - 60, gMasterFrame.areaWidth);
  EXPECT_EQ(work.bottom - work.top - 60, gMasterFrame.areaHeight);
  // With two numbers the first is for top and bottom and the second for left and right, so the
  // height loses 2 * 10 and x moves by 20.
  EXPECT_EQ(0, gMasterFrame.setSpaceFromText("10:20"));
  EXPECT_EQ(work.top + 10, gMasterFrame.areaY);
  EXPECT_EQ(work.left + 20, gMasterFrame.areaX);
  EXPECT_EQ(work.bottom - work.top - 20, gMasterFrame.areaHeight);
  int top, right, bottom, left;
  gMasterFrame.marginsOf(&top, &right, &bottom, &left);
  // The top margin is counted from the screen's edge, so the part above the work area is taken
  // off.
  EXPECT_EQ(10, top - work.top);
  EXPECT_EQ(20, right);
  // Margins too large to leave an area are refused with 9.
  EXPECT_EQ(9, gMasterFrame.setSpaceFromText("10:5000"));
  EXPECT_EQ(9, gMasterFrame.setSpaceFromText("0:0:0:50000"));
}

// Real windows: the classes are registered once for the whole program.
class FrameWindows : public ::testing::Test {
 protected:
  // The window classes must exist before the first insertView. The start mode is set before
  // initArea, which reads it; a test that needs another mode sets it and calls initArea again.
  void SetUp() override {
    resetViewWorld();
    registerTestClasses();
    clearFrame();
    gStartMasterMode = 1;
    gIsolatedMode = 1;
    gMasterFrame.initArea();
    gMasterFrame.setArea(50, 50, 900, 600, 20, false);
  }
  // This also runs after a failed ASSERT, which leaves the test before its own clearBusy.
  void TearDown() override {
    clearBusy();
    clearFrame();
  }

  // The result is in screen coordinates, so child views and top level views can be compared
  // directly. It stays empty if the call fails.
  static RECT windowRect(HWND window) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    return rect;
  }
};

TEST_F(FrameWindows, MasterModeAddsAndClosesChildViews) {
  // The first insertion also creates the frame window, and in master mode the view becomes its
  // child.
  View *first = gMasterFrame.insertView(0);
  ASSERT_NE(nullptr, first);
  HWND frame = gMasterFrame.frameWindow;
  ASSERT_NE(nullptr, frame);
  EXPECT_EQ(frame, GetParent(first->hwnd));
  EXPECT_EQ(first, reinterpret_cast<View *>(GetWindowLongPtrA(first->hwnd, GWLP_USERDATA)));
  int clientWidth = gMasterFrame.clientRect.right;
  EXPECT_EQ(clientWidth, first->winW);

  // insertView takes the zero-based place of the new view. Both go to place 1, so the one inserted
  // later pushes the earlier one to place 2, and the names tell the final order.
  View *third = gMasterFrame.insertView(1);
  View *second = gMasterFrame.insertView(1);
  ASSERT_EQ(3, gViewCount);
  EXPECT_EQ(second, gViewTable[2]);
  EXPECT_EQ(2, third->viewIndex) << "a view inserted before it moves it up";
  for (int i = 1; i <= 3; i++) {
    RECT rect = windowRect(gViewTable[i]->hwnd);
    // One pixel of tolerance covers the rounding from relative parts to pixels.
    EXPECT_NEAR(clientWidth / 3, rect.right - rect.left, 1) << i;
  }
  // Neighbours must share an edge exactly, without a gap or an overlap.
  EXPECT_EQ(windowRect(first->hwnd).right, windowRect(second->hwnd).left);

  char title[100];
  GetWindowTextA(second->hwnd, title, sizeof title);
  // The number in the title is the view's place counted from 1.
  EXPECT_STREQ("tarn_2", title);
  updateAllViewTitles();
  GetWindowTextA(second->hwnd, title, sizeof title);
  EXPECT_STREQ("| tarn_2", title);

  third->weight = 1200;
  gMasterFrame.insertView(3);
  ASSERT_EQ(4, gViewCount);
  // The weight is set once more after the insertion, so the 1000 expected below must come from
  // closeView.
  third->weight = 1200;
  // Place 1 holds the second view. The views behind it move down by one slot, and the one that
  // arrives at the closed place becomes active.
  EXPECT_EQ(0, gMasterFrame.closeView(1));
  ASSERT_EQ(3, gViewCount);
  EXPECT_EQ(third, gViewTable[2]);
  EXPECT_EQ(1, third->viewIndex);
  EXPECT_EQ(1000, third->weight) << "a moved view goes back to the normal weight";
  EXPECT_TRUE(third->active) << "the view at the closed index takes the focus";
  EXPECT_FALSE(first->active);
  EXPECT_EQ(0, gMasterFrame.closeView(2));
  EXPECT_TRUE(third->active) << "closing the last focuses the new last";
  RECT rect = windowRect(third->hwnd);
  EXPECT_NEAR(clientWidth / 2, rect.right - rect.left, 1);

  // Closing is refused while a load is running, even for a view that exists. An index outside the
  // table is refused too, with an entry in the log, and both leave the count alone.
  setBusy(1, first, 0);
  EXPECT_EQ(9, gMasterFrame.closeView(0));
  EXPECT_TRUE(viewLogHas("close blocked, load ongoing"));
  clearBusy();
  EXPECT_EQ(9, gMasterFrame.closeView(5));
  EXPECT_TRUE(viewLogHas("int. #2154636"));
  EXPECT_EQ(2, gViewCount);
}

TEST_F(FrameWindows, MenuGreysTheAssistanceItems) {
  ASSERT_NE(nullptr, gMasterFrame.insertView(0));
  HMENU menu = GetMenu(gMasterFrame.frameWindow);
  ASSERT_NE(nullptr, menu);
  EXPECT_EQ(4, GetMenuItemCount(menu));
  // Submenus are counted from 0, so this is the second of the four.
  HMENU search = GetSubMenu(menu, 1);
  EXPECT_EQ(2088u, GetMenuItemID(search, 0));
  gConfigTable.setInt(kSettingAssist, 0);
  // Changing the setting does not touch the menu by itself; updateMenu carries it over. Items 0
  // and 1 depend on assistance, item 2 does not.
  EXPECT_EQ(0, gMasterFrame.updateMenu());
  EXPECT_TRUE(GetMenuState(search, 0, MF_BYPOSITION) & MF_GRAYED);
  EXPECT_TRUE(GetMenuState(search, 1, MF_BYPOSITION) & MF_GRAYED);
  EXPECT_FALSE(GetMenuState(search, 2, MF_BYPOSITION) & MF_GRAYED);
  gConfigTable.setInt(kSettingAssist, 1);
  gMasterFrame.updateMenu();
  EXPECT_FALSE(GetMenuState(search, 0, MF_BYPOSITION) & MF_GRAYED);

  // The command for tiling goes through the frame's window procedure. With one view it only logs a
  // hint and leaves the flag, and the same command works once there are two.
  SendMessageA(gMasterFrame.frameWindow, WM_COMMAND, 2101, 0);
  EXPECT_EQ(0, gMasterFrame.stackedTiling) << "one view cannot tile";
  EXPECT_TRUE(viewLogHas("please create another view first."));
  gMasterFrame.insertView(1);
  SendMessageA(gMasterFrame.frameWindow, WM_COMMAND, 2101, 0);
  EXPECT_EQ(1, gMasterFrame.stackedTiling);
  RECT a = windowRect(gViewTable[1]->hwnd), b = windowRect(gViewTable[2]->hwnd);
  EXPECT_EQ(a.bottom, b.top) << "stacked views lie in rows";
  EXPECT_EQ(a.left, b.left);
}

// The rows of every view follow its window at once: the find and path rows stay at its own
// bottom, the last text row whole, both when stacking and when going back side by side.
TEST_F(FrameWindows, TilingFitsEveryViewsRowsToItsNewHeight) {
  gMasterFrame.insertView(0);
  gMasterFrame.insertView(1);
  ASSERT_EQ(2, gViewCount);
  auto rowsOf = [](int i) { return gViewTable[i]->rows; };
  auto expectRowsFit = [](const char *layout) {
    for (int i = 1; i <= gViewCount; i++) {
      View *view = gViewTable[i];
      ASSERT_GT(view->cellHeight, 0);
      RECT client;
      GetClientRect(view->hwnd, &client);
      // The bottom 18 pixels are kept for the find and path rows. The two checks together say that
      // rows is the largest number that fits: a client height of 500 leaves 482, and at 16 pixels
      // 30 rows take 480 while 31 would need 496.
      int room = client.bottom - 18;
      EXPECT_LE(view->rows * view->cellHeight, room) << layout << " view " << i;
      EXPECT_GT((view->rows + 1) * view->cellHeight, room) << layout << " view " << i;
    }
  };
  // The count is kept to show that going back side by side restores it exactly.
  int sideRows = rowsOf(1);
  expectRowsFit("side by side");
  gMasterFrame.toggleTiling();
  ASSERT_EQ(1, gMasterFrame.stackedTiling);
  expectRowsFit("stacked");
  // Stacked views have about half the height, so a row count that did not follow the window would
  // fail here.
  EXPECT_LT(rowsOf(1), sideRows);
  gMasterFrame.toggleTiling();
  expectRowsFit("back side by side");
  EXPECT_EQ(sideRows, rowsOf(1));
  EXPECT_EQ(sideRows, rowsOf(2));
}

TEST_F(FrameWindows, FrameModesIsolatedAndOverscan) {
  gMasterFrame.insertView(0);
  gMasterFrame.insertView(1);
  ASSERT_EQ(2, gViewCount);
  // Leaving master mode destroys the frame window and makes the views top level windows. The View
  // objects stay the same, and only their window handles may be read anew.
  gMasterFrame.toggleFrameMode(false);
  EXPECT_FALSE(gMasterFrame.isMasterMode());
  EXPECT_EQ(nullptr, gMasterFrame.frameWindow);
  View *view = gViewTable[2];
  ASSERT_NE(nullptr, view->hwnd);
  EXPECT_EQ(nullptr, GetParent(view->hwnd));
  EXPECT_TRUE(GetWindowLongA(view->hwnd, GWL_STYLE) & WS_THICKFRAME);
  EXPECT_EQ(20, gViewMarginX);
  EXPECT_EQ(40, gViewMarginY);
  // A view with its own border loses the margins, so its inner width is 20 less than its window.
  EXPECT_EQ(view->winW - 20, view->innerW);
  RECT rect = windowRect(view->hwnd);
  EXPECT_EQ(gMasterFrame.areaX + gMasterFrame.areaWidth / 2, rect.left);

  gMasterFrame.toggleFrameMode(false);
  ASSERT_TRUE(gMasterFrame.isMasterMode());
  EXPECT_EQ(gMasterFrame.frameWindow, GetParent(gViewTable[1]->hwnd));
  EXPECT_EQ(0, gViewMarginX);

  // The argument true leads from master mode to borderless popup windows, which need no margins,
  // so the inner and outer widths agree.
  gMasterFrame.toggleFrameMode(true);
  EXPECT_TRUE(GetWindowLongA(view->hwnd, GWL_STYLE) & WS_POPUP);
  EXPECT_EQ(0, gIsolatedMode);
  EXPECT_EQ(0, gViewMarginX);
  rect = windowRect(view->hwnd);
  EXPECT_EQ(gMasterFrame.areaX + gMasterFrame.areaWidth / 2, rect.left) << "overscan views tile the area";
  EXPECT_EQ(gMasterFrame.areaWidth / 2, rect.right - rect.left);
  EXPECT_EQ(view->winW, view->innerW) << "without margins";
  // A change of mode is noted as touched for the configuration file.
  EXPECT_TRUE(gConfigFile.isTouched(kPseudoFrameMode));
}

TEST_F(FrameWindows, TableLimitAndWindowFailure) {
  int saved = gViewCount;
  // A full table is faked by the count alone. It is put back at once, because the slots up to it
  // hold no views.
  gViewCount = kMaxViews;
  EXPECT_EQ(nullptr, gMasterFrame.insertView(0)) << "the table holds 100 views";
  gViewCount = saved;

  gMasterFrame.insertView(0);
  // No window class has this name, so creating the window fails after the view was already put
  // into the table. The insertion has to undo that and give the remaining view the full width
  // again.
  setViewClassName("no-such-class");
  EXPECT_EQ(nullptr, gMasterFrame.insertView(1));
  setViewClassName("");
  EXPECT_EQ(1, gTestBoxes);
  EXPECT_EQ("cannot create window.", gTestBoxText);
  EXPECT_EQ("error", gTestBoxCaption);
  EXPECT_EQ(1, gViewCount) << "a view without a window leaves the table";
  EXPECT_EQ(nullptr, gViewTable[2]);
  EXPECT_EQ(gMasterFrame.clientRect.right, gViewTable[1]->winW);
}

TEST_F(FrameWindows, InstanceIdNamesClassAndTitles) {
  setViewClassName("abc");
  EXPECT_STREQ("Tarnwell_abc", gViewClassName);
  // The id changes the class name, and a class registered under another name does not serve for
  // it, so this one is registered before any view is inserted.
  ASSERT_NE(0, registerViewClass(gInstanceHandle));
  // Titles take the instance name from the configuration, separately from the class name.
  strcpy(gConfigFile.instanceName, "abc");
  gMasterFrame.insertView(0);
  View *second = gMasterFrame.insertView(1);
  ASSERT_NE(nullptr, second);
  char name[100], title[100];
  GetClassNameA(second->hwnd, name, sizeof name);
  GetWindowTextA(second->hwnd, title, sizeof title);
  EXPECT_STREQ("Tarnwell_abc", name);
  EXPECT_STREQ("abc_2", title);
  // Both names are global, so they are set back for the tests that follow.
  gConfigFile.instanceName[0] = 0;
  clearFrame();
  setViewClassName("");
}

TEST_F(FrameWindows, WindowMessagesOfTheFrame) {
  gMasterFrame.insertView(0);
  HWND frame = gMasterFrame.frameWindow;
  // Inserting a view may already have touched settings. They are cleared so that the checks below
  // see only what the messages do.
  gConfigFile.clearTouched();
  // A minimised window has no useful size, and taking it over would overwrite the stored area.
  // This must come before the real resize, which does touch the setting.
  SendMessageA(frame, WM_SIZE, SIZE_MINIMIZED, 0);
  EXPECT_FALSE(gConfigFile.isTouched(kPseudoSpace)) << "a minimised frame is ignored";
  // SetWindowPos sends its messages before it returns, so the results can be checked at once
  // without a message loop.
  SetWindowPos(frame, nullptr, 60, 70, 700, 500, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_TRUE(gConfigFile.isTouched(kPseudoSpace));
  EXPECT_TRUE(gConfigFile.isTouched(kPseudoArea));
  EXPECT_EQ(700, gMasterFrame.areaWidth);
  EXPECT_EQ(gMasterFrame.clientRect.right, gViewTable[1]->winW) << "the views follow the frame";
  int top, right, bottom, left;
  gMasterFrame.marginsOf(&top, &right, &bottom, &left);
  char space[40];
  // The stored text has the margins in the order top, right, bottom, left.
  snprintf(space, sizeof space, "%d:%d:%d:%d", top, right, bottom, left);
  EXPECT_STREQ(space, gConfigFile.space);
  SendMessageA(frame, WM_MENUSELECT, 0, 0);
  EXPECT_EQ(gTestNow, gMenuSelectTick);
}

TEST_F(FrameWindows, RelativeAndPixelGeometry) {
  gStartMasterMode = 0;
  // SetUp already ran initArea for master mode, so it is run again after the switch.
  gMasterFrame.initArea();
  gMasterFrame.setArea(100, 80, 800, 500, 20, false);
  gMasterFrame.insertView(0);
  gMasterFrame.insertView(1);
  EXPECT_FALSE(gMasterFrame.isMasterMode());
  EXPECT_EQ(100, gMasterFrame.frameX());
  // Half of 100000 is half of the 800 pixel area. Adding the area's x of 100 gives the 500 where
  // the second view starts.
  EXPECT_EQ(400, gMasterFrame.relToPixelsX(50000));
  RECT rect = windowRect(gViewTable[2]->hwnd);
  EXPECT_EQ(500, rect.left);
  EXPECT_EQ(80, rect.top);
  EXPECT_EQ(400, rect.right - rect.left);
  EXPECT_EQ(500, rect.bottom - rect.top);
  EXPECT_FALSE(gMasterFrame.findOverlappingWindow()) << "views side by side cover nothing";

  gMasterFrame.setArea(100, 80, 450, 200, 20, false);
  // Six views share 450 pixels. Each starts about 75 pixels after the one before but is 100 wide,
  // so it covers roughly 25 pixels of its neighbour.
  for (int i = 2; i < 6; i++) gMasterFrame.insertView(i);
  ASSERT_EQ(6, gViewCount);
  View *last = gViewTable[6];
  EXPECT_EQ(100, last->winW) << "75 pixels are raised to the minimum of 100";
  EXPECT_EQ(80, last->innerW);
  rect = windowRect(last->hwnd);
  EXPECT_EQ(100 + gMasterFrame.relToPixelsX(last->relX), rect.left);
  EXPECT_GE(rect.right - rect.left, 100);
  EXPECT_TRUE(gMasterFrame.findOverlappingWindow()) << "raised views overlap their neighbours";
  // gOverlapIndex counts from 0 like viewIndex, hence the + 1 for the table.
  EXPECT_EQ(2, gViewTable[gOverlapIndex + 1]->overlapState);
  EXPECT_EQ(0, strncmp(gOverlapName, "tarn_", 5)) << gOverlapName;
}

}  // namespace
