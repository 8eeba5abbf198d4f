// Real keystrokes through the X server (xdotool, sent by paint_screenshot.sh) into a view in
// the frame: a typed search, F4 into the Filtered Result View and back, F3 and Shift+F3
// through the hits, a click on a result line back into the text, Escape. Skipped unless the
// script runs the test.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "settings/clipboard_holder.h"
#include "settings/config_table.h"
#include "interact/message_handler.h"
#include "tests/interact/view_search_testing.h"
#include "tests/view/paint_testing.h"
#include "view/master_frame.h"
#include "view/screen_lines.h"

namespace {

bool hitAt(int f, int j) { return f % 2 == 0 && j % 9 == 4; }

HWND gOwner;
HWND owner() { return gOwner; }

bool clipboardHas(const char *line) {
  char *text = gClipboardHolder.getText(nullptr, true, nullptr, false);
  bool has = text && strstr(text, line);
  free(text);
  return has;
}

bool searchDone(View *view) { return !view->searchPending && !view->searchProgress; }

// Puts the pointer over the view: without a window manager the keyboard follows the pointer.
void pointAt(View *view) {
  RECT rect;
  GetWindowRect(view->hwnd, &rect);
  char arguments[100];
  snprintf(arguments, sizeof arguments, "mousemove %ld %ld", (rect.left + rect.right) / 2L,
           (rect.top + rect.bottom) / 2L);
  ASSERT_TRUE(sendXdotool(arguments));
}

// The first screen row that shows the text; -1 when none does.
int rowShowing(View *view, const char *text) {
  for (int row = 0; row < view->rows && row < kWrittenRows; row++)
    if (strstr(view->screen.textRows[row], text)) return row;
  return -1;
}

// A click on the second character of the screen row.
bool clickOnRow(View *view, int row) {
  POINT point = {view->textLeft + view->cellWidth * 3 / 2, view->textTop + row * view->cellHeight + view->cellHeight / 2};
  ClientToScreen(view->hwnd, &point);
  char arguments[100];
  snprintf(arguments, sizeof arguments, "mousemove %ld %ld click 1", (long)point.x, (long)point.y);
  return sendXdotool(arguments);
}

TEST(KeyStrokes, SearchFilterHitsAndEscapeByRealKeys) {
  if (!screenshotFolder()) GTEST_SKIP() << "real keys come from paint_screenshot.sh";
  resetViewWorld();
  gConfigTable.setInt(kSettingAssist, 0);
  gConfigTable.setInt(kSettingEscCloseApp, 0);
  loadPaintResources();
  View *view = framedView(makeFiles(6, 40, hitAt));
  ASSERT_NE(nullptr, view);
  view->autoFilter = 0;
  gOwner = view->hwnd;
  gClipboardHolder.owner = owner;
  SetForegroundWindow(gMasterFrame.frameWindow);
  SetFocus(view->hwnd);
  pointAt(view);

  ASSERT_TRUE(sendXdotool("type --delay 80 hit"));
  ASSERT_TRUE(pumpUntil([&] { return !strcmp(view->state.findMask(), "hit") && searchDone(view); }))
      << "typed: " << view->state.findMask();
  EXPECT_EQ(3 * 4, view->state.hitCount);
  int first = view->state.currentLine;
  EXPECT_EQ(globalLineOf(6, 40, 0, 4), first);

  ASSERT_TRUE(sendXdotool("key F4"));
  ASSERT_TRUE(pumpUntil([&] { return view->filterMode == 1 && searchDone(view); }));
  EXPECT_EQ(12, view->state.hitCount);
  PixelImage shot(true);
  ASSERT_TRUE(takeScreenshot("keys_filtered_view", &shot));
  RECT client;
  GetWindowRect(view->hwnd, &client);
  EXPECT_GT(countPixels(shot, client, kInk), 500) << "the result list is drawn";

  ASSERT_TRUE(sendXdotool("key F4"));
  ASSERT_TRUE(pumpUntil([&] { return view->filterMode == 0; }));
  ASSERT_TRUE(sendXdotool("key F3"));
  ASSERT_TRUE(pumpUntil([&] { return view->state.currentLine == globalLineOf(6, 40, 0, 13); }))
      << view->state.currentLine;
  ASSERT_TRUE(sendXdotool("key F3"));
  ASSERT_TRUE(pumpUntil([&] { return view->state.currentLine == globalLineOf(6, 40, 0, 22); }));
  ASSERT_TRUE(sendXdotool("key shift+F3"));
  ASSERT_TRUE(pumpUntil([&] { return view->state.currentLine == globalLineOf(6, 40, 0, 13); }))
      << view->state.currentLine;

  ASSERT_TRUE(sendXdotool("key ctrl+c"));
  ASSERT_TRUE(pumpUntil([&] { return clipboardHas("line 13 has a hit here"); })) << "the screen with the hit line";

  ASSERT_TRUE(sendXdotool("key F4"));
  ASSERT_TRUE(pumpUntil([&] { return view->filterMode == 1 && searchDone(view); }));
  int row = rowShowing(view, "line 22 has a hit here");
  ASSERT_GE(row, 0) << "the result of file 0's line 22 is listed";
  ASSERT_TRUE(clickOnRow(view, row));
  ASSERT_TRUE(pumpUntil([&] { return view->filterMode == 0; })) << "the click leads back into the text";
  EXPECT_EQ(globalLineOf(6, 40, 0, 22), view->targetLine);
  EXPECT_EQ(globalLineOf(6, 40, 0, 22), view->state.topLine + row) << "the line stands on the clicked row";
  pointAt(view);

  view->statusText[0] = 0;
  ASSERT_TRUE(sendXdotool("key Escape"));
  ASSERT_TRUE(pumpUntil([&] { return !strcmp(view->statusText, "Press SHIFT+ESCAPE to close Tarnwell."); }))
      << view->statusText;
  EXPECT_EQ(1, gViewCount) << "Escape leaves the last view open";
  gClipboardHolder.owner = nullptr;
  closeViews();
}

}  // namespace
