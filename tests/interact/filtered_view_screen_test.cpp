// The Filtered Result View on the screen: run by paint_screenshot.sh, which takes a screenshot
// of the display while this test holds the window open. Every list row with text must show
// ink there and every empty row none; the rows are found at the cell height, and the best
// vertical alignment within two rows is taken, so that the check holds whatever the painter
// draws above the text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

#include "settings/config_table.h"
#include "tests/interact/view_search_testing.h"
#include "tests/view/paint_testing.h"
#include "view/master_frame.h"
#include "view/pixel_image.h"

namespace {

bool hasText(const char *text) {
  for (const char *p = text; *p; p++)
    if (*p != ' ') return true;
  return false;
}

// Ink: at least six pixels far from the band's most common colour (its background).
bool bandHasInk(const PixelImage &shot, int left, int right, int top, int bottom) {
  std::map<uint32_t, int> counts;
  for (int y = top; y < bottom; y++)
    for (int x = left; x < right; x += 2) counts[shot.getPixel(x, y) & 0xFFFFFF]++;
  uint32_t background = 0;
  int most = 0;
  for (const auto &entry : counts)
    if (entry.second > most) background = entry.first, most = entry.second;
  int distant = 0;
  for (const auto &entry : counts) {
    int distance = 0;
    for (int shift = 0; shift < 24; shift += 8)
      distance += abs((int)(entry.first >> shift & 0xFF) - (int)(background >> shift & 0xFF));
    if (distance > 90) distant += entry.second;
  }
  return distant >= 6;
}

TEST(FilteredViewScreen, ListRowsAsPainted) {
  if (!screenshotFolder()) GTEST_SKIP() << "runs from paint_screenshot.sh, which takes the screenshot";
  resetViewWorld();
  loadPaintResources();
  gConfigTable.setInt(kSettingAssist, 0);
  View *view = framedView(makeFiles(6, 40, [](int f, int j) { return (f == 1 && j % 9 == 2) || (f == 4 && j == 30); }));
  ASSERT_NE(nullptr, view);
  SetWindowPos(gMasterFrame.frameWindow, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  view->autoFilter = 1;
  SendMessageA(view->hwnd, WM_USER + 0x100, 0, 20);
  typeText(view, "a hit");
  ASSERT_TRUE(pumpUntil([&] { return !view->searchPending && !view->searchProgress; }));
  ASSERT_EQ(1, view->filterMode);
  ASSERT_EQ(6, view->state.hitCount);
  PixelImage shot(false);
  ASSERT_TRUE(takeScreenshot("filtered-view", &shot)) << "no screenshot came";

  POINT origin = {0, 0};
  ClientToScreen(view->hwnd, &origin);
  RECT client;
  GetClientRect(view->hwnd, &client);
  int cell = view->cellHeight;
  ASSERT_GT(cell, 4);
  // Row 0 may carry buttons and the last two rows are the mask lines: they are not checked.
  std::string expected;
  for (int row = 1; row < view->rows - 2; row++) {
    int line = view->state.topLine + row;
    expected += line < view->filteredCount && hasText(view->filteredLines[line]) ? '1' : '0';
  }
  int left = origin.x + view->textLeft, right = origin.x + std::min((int)client.right - 60, view->textLeft + 600);
  std::string best;
  int bestAgree = -1;
  for (int shift = -2 * cell; shift <= 2 * cell; shift++) {
    std::string seen;
    for (int row = 1; row < view->rows - 2; row++) {
      int top = origin.y + view->textTop + row * cell + shift + 2;
      bool inside = top >= origin.y && top + cell - 4 <= origin.y + client.bottom;
      seen += !inside ? '?' : bandHasInk(shot, left, right, top, top + cell - 4) ? '1' : '0';
    }
    int agree = 0;
    for (size_t i = 0; i < seen.size(); i++) agree += seen[i] == expected[i];
    if (agree > bestAgree) bestAgree = agree, best = seen;
  }
  EXPECT_GE(bestAgree, (int)expected.size() - 1) << "rows expected " << expected << "\nrows seen     " << best;
  EXPECT_GE((int)std::count(expected.begin(), expected.end(), '1'), 10) << "the list is on the screen";
}

}  // namespace
