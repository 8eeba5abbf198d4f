// The Filtered Result View on the screen: run by filtered_view_screen.sh, which takes the
// screenshot while this test holds the window open, and checks its rows against the layout
// written here. Without the script's folder the test is skipped.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/config_table.h"
#include "interact/mask_input.h"
#include "tests/interact/view_search_testing.h"
#include "view/master_frame.h"

namespace {

bool fileExists(const std::string &name) { return GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool hasInk(const char *text) {
  for (const char *p = text; *p; p++)
    if (*p != ' ') return true;
  return false;
}

TEST(FilteredViewScreen, ListRowsAsPainted) {
  const char *folder = getenv("TARNWELL_SHOT_DIR");
  if (!folder) GTEST_SKIP() << "run by filtered_view_screen.sh";
  resetViewWorld();
  gConfigTable.setInt(kSettingAssist, 0);
  View *view = framedView(makeFiles(6, 40, [](int f, int j) { return (f == 1 && j % 9 == 2) || (f == 4 && j == 30); }));
  ASSERT_NE(nullptr, view);
  view->autoFilter = 1;
  SendMessageA(view->hwnd, WM_USER + 0x100, 0, 20);
  typeText(view, "a hit");
  ASSERT_TRUE(pumpUntil([&] { return !view->searchPending && !view->searchProgress; }));
  ASSERT_EQ(1, view->filterMode);
  ASSERT_EQ(6, view->state.hitCount);
  pumpUntil([] { return false; }, 300);  // the window paints meanwhile

  POINT origin = {0, 0};
  ClientToScreen(view->hwnd, &origin);
  RECT client;
  GetClientRect(view->hwnd, &client);
  // Row 0 may carry buttons and the last two rows are the mask lines: they are not checked.
  std::string expected;
  for (int row = 0; row < view->rows; row++) {
    int line = view->state.topLine + row;
    if (row == 0 || row >= view->rows - 2)
      expected += '-';
    else
      expected += line < view->filteredCount && hasInk(view->filteredLines[line]) ? '1' : '0';
  }
  std::string base = std::string(folder) + "\\";
  FILE *layout = fopen((base + "layout.txt").c_str(), "w");
  ASSERT_NE(nullptr, layout);
  fprintf(layout, "client %ld %ld %ld %ld\n", origin.x, origin.y, client.right, client.bottom);
  fprintf(layout, "text %d %d %d\n", view->textLeft, view->textTop, view->cellHeight);
  fprintf(layout, "rows %s\n", expected.c_str());
  fclose(layout);
  fclose(fopen((base + "ready").c_str(), "w"));
  EXPECT_TRUE(pumpUntil([&] { return fileExists(base + "taken"); }, 60000)) << "no screenshot was taken";
}

}  // namespace
