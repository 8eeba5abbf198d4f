// Selections made with the real mouse and keyboard through the X server (xdotool, sent by
// paint_screenshot.sh) on a view in the frame, each checked through the clipboard: a word by a
// CTRL double click, a phrase by a CTRL drag along a line, whole lines by CTRL clicks on the
// first and the last of them, a trimmed line by a CTRL+SHIFT click.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "settings/clipboard_holder.h"
#include "settings/config_table.h"
#include "core/numbers.h"
#include "tests/interact/view_search_testing.h"
#include "tests/view/paint_testing.h"
#include "view/master_frame.h"

namespace {

const int kLines = 16;

// Line j of the only file: four numbered words, the last indented line blanks at both ends.
std::string lineText(int j) {
  char text[80];
  snprintf(text, sizeof text, "alpha%d beta%d gamma%d delta%d", j, j, j, j);
  return j == kLines - 1 ? std::string("   ") + text + "   " : std::string(text);
}

// The display line of line j: behind the collection header and the file's prefix and name.
int displayLine(int j) { return globalLineOf(1, kLines, 0, j); }

// xdotool's move to the middle of a cell of line j: the offset-th character of word (0-3).
std::string moveTo(View *view, int j, int word, int offset = 1) {
  std::string text = lineText(j);
  size_t column = 0;
  for (int w = 0; w < word; w++) column = text.find(' ', column) + 1;
  POINT point = {view->textLeft + (int)(column + offset) * view->cellWidth + view->cellWidth / 2,
                 view->textTop + (displayLine(j) - view->state.topLine) * view->cellHeight + view->cellHeight / 2};
  ClientToScreen(view->hwnd, &point);
  return "mousemove " + std::to_string(point.x) + " " + std::to_string(point.y);
}

void drive(const std::vector<std::string> &steps) {
  for (const std::string &step : steps) ASSERT_TRUE(sendXdotool(step.c_str())) << step;
}

bool clipboardBecomes(const std::string &text) {
  return pumpUntil([&] { return clipboardText() == text; }, 10000);
}

TEST(SelectionDrive, WordPhraseAndLinesReachTheClipboard) {
  if (!screenshotFolder()) GTEST_SKIP() << "real input comes from paint_screenshot.sh";
  resetViewWorld();
  gTickSource = nullptr;  // double clicks are timed by the real clock here
  gConfigTable.setInt(kSettingAssist, 0);
  loadPaintResources();
  TestFile file;
  file.name = "dir\\words.txt";
  for (int j = 0; j < kLines; j++) file.lines.push_back(lineText(j));
  View *view = framedView({file});
  ASSERT_NE(nullptr, view);
  view->state.topLine = 0;
  view->recomposeAndRepaint(0);
  clipboardOwnedBy(view->hwnd);
  SetWindowPos(gMasterFrame.frameWindow, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  PixelImage shot(false);
  ASSERT_TRUE(takeScreenshot("selection_drive_before", &shot)) << "the view is on the display";

  drive({moveTo(view, 4, 2), "keydown ctrl", "click --repeat 2 --delay 60 1", "keyup ctrl"});
  EXPECT_TRUE(clipboardBecomes("gamma4")) << "word: " << clipboardText();

  drive({moveTo(view, 7, 1), "keydown ctrl", "mousedown 1", moveTo(view, 7, 3, 2), "mouseup 1", "keyup ctrl"});
  EXPECT_TRUE(clipboardBecomes("beta7 gamma7 delta7")) << "phrase: " << clipboardText();

  drive({moveTo(view, 10, 0), "keydown ctrl", "click 1", moveTo(view, 13, 3), "click 1", "keyup ctrl"});
  std::string lines;
  for (int j = 10; j <= 13; j++) lines += lineText(j) + "\r\n";
  EXPECT_TRUE(clipboardBecomes(lines)) << "lines: " << clipboardText();

  // A line copies from the clicked column on (here in its leading blanks), without blanks at
  // either end.
  drive({moveTo(view, kLines - 1, 0, 1), "keydown ctrl+shift", "click 1", "keyup ctrl+shift"});
  EXPECT_TRUE(clipboardBecomes("alpha15 beta15 gamma15 delta15")) << "one line: " << clipboardText();

  drive({"mousemove 5 5"});
  gClipboardHolder.clear();
  clipboardOwnedBy(nullptr);
  closeViews();
}

}  // namespace
