// The help text shown in a view: the help block behind the loaded texts with its header,
// contents and anchors, every link and picture of the real help resolving, the platform
// lines, positions of links, and a help page with a picture in a screenshot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "settings/config_file.h"
#include "settings/config_table.h"
#include "app/help_text.h"
#include "log/message_log.h"
#include "store/text_set.h"
#include "tests/view/paint_testing.h"
#include "tests/view/view_testing.h"
#include "view/builtin_pictures.h"
#include "store/busy_mode.h"
#include "view/master_frame.h"
#include "view/pixel_image.h"
#include "view/view.h"

namespace {

class HelpView : public ::testing::Test {
 protected:
  TextSet set;
  View *view = nullptr;

  void SetUp() override {
    resetViewWorld();
    // The help text depends on this global, so it is set before a test builds the help and again
    // in TearDown.
    gConfigFile.linuxMode = 0;
    fillStore(set, {{"notes.txt", {"first", "second"}}, {"src\\main.cpp", {"int main() {}"}}});
    view = newStoreView(set);
    setTestMetrics(view, 30);
  }
  void TearDown() override {
    delete view;
    gConfigFile.linuxMode = 0;
    clearBusy();
  }

  // Help is appended as the last block, so only that one is looked at. Null means that no help has
  // been built yet.
  TextBlock *helpBlock() {
    TextBlock *last = set.blockAt(set.blockCount - 1);
    return last->internalHelp ? last : nullptr;
  }
  // The lines are copied, so they stay usable after the store is refilled. Without a help block
  // the list is empty.
  std::vector<std::string> helpLines() {
    std::vector<std::string> lines;
    TextBlock *help = helpBlock();
    for (int i = 0; help && i < help->lineCount; i++) lines.push_back(help->line(i));
    return lines;
  }
  // The global line a click on the link of a help line leads to, -1 for none.
  int linkTarget(int line) {
    const char *text = set.line(line);
    const char *open = strstr(text, "<<");
    char out[kComposeLineSize];
    int target = -1;
    // The offset of the first "<<" serves as the clicked column, so a further link on the line
    // would go unnoticed. The expanded text is not needed here, but the call has to have a buffer
    // for it.
    if (!open || !expandHelpMarkup(view, line, text, out, sizeof out, nullptr, 0, (int)(open - text), &target))
      return -1;
    return target;
  }
};

// compare cuts the range at the end of the text, so a text shorter than start is simply unequal.
bool startsWith(const std::string &text, const std::string &start) { return text.compare(0, start.size(), start) == 0; }

TEST_F(HelpView, BuildsOneHelpBlockBehindTheTexts) {
  int blocksBefore = set.blockCount;
  int linesBefore = set.totalLines;
  view->showHelp(nullptr);
  TextBlock *help = helpBlock();
  ASSERT_NE(nullptr, help);
  EXPECT_EQ(blocksBefore + 1, set.blockCount);
  EXPECT_STREQ("// help", help->name());
  EXPECT_EQ(linesBefore, help->firstLine);
  EXPECT_EQ(set.totalLines, help->endLine);
  std::vector<std::string> lines = helpLines();
  // This also guards the fixed indexes read below.
  ASSERT_GT(lines.size(), 500u);
  EXPECT_EQ(":file: ", lines[0]) << "the set's prefix line, then the name";
  EXPECT_EQ("// help ", lines[1]);
  EXPECT_TRUE(startsWith(lines[2], "Tarnwell"));
  EXPECT_TRUE(startsWith(lines[3], "Release 1.0.0 of Dec 17 2026"));
  EXPECT_EQ(" ", lines[5]);
  EXPECT_EQ(help->firstLine - 1, view->state.topLine) << "the start, one line up";
  EXPECT_EQ(8, view->lineAttr(help->firstLine + 10, 0)[0] & 0x3f) << "help lines are coloured as help";
  // The source of the help has markers for anchors, for the place of the contents and for line
  // kinds. None of them may be left in the finished block.
  for (const std::string &line : lines) {
    EXPECT_EQ(std::string::npos, line.find("@(")) << "anchors are blanked: " << line;
    EXPECT_NE("{index} ", line);
    EXPECT_FALSE(startsWith(line, "b:")) << line;
  }
  EXPECT_FALSE(viewLogHas("[error]"));

  // The view is moved away first, so the second request has to scroll back to the help and not
  // merely find it.
  view->state.topLine = 0;
  view->showHelp(nullptr);
  EXPECT_EQ(blocksBefore + 1, set.blockCount) << "a second request finds the block";
  EXPECT_EQ(help->firstLine - 1, view->state.topLine);
}

TEST_F(HelpView, ContentsLeadToEveryChapterAndHeading) {
  view->showHelp(nullptr);
  TextBlock *help = helpBlock();
  ASSERT_NE(nullptr, help);
  std::vector<std::string> lines = helpLines();
  int chapters = 0, headings = 0, chapterEntries = 0, headingEntries = 0;
  for (size_t i = 0; i < lines.size(); i++) {
    const std::string &line = lines[i];
    chapters += startsWith(line, "Chapter ");
    headings += line[0] == '[';
    // Contents lines are told apart by their indent: three blanks before the link for a chapter,
    // six for a heading.
    bool chapterEntry = startsWith(line, "   <<") && !startsWith(line, "    ");
    bool headingEntry = startsWith(line, "      <<");
    if (!chapterEntry && !headingEntry) continue;
    chapterEntries += chapterEntry;
    headingEntries += headingEntry;
    int target = linkTarget(help->firstLine + (int)i);
    // An entry must lead forward. The search could otherwise find the contents line itself or one
    // above it.
    ASSERT_GT(target, help->firstLine + (int)i) << line;
    // The key lies between the slash and the ">>", so "   <<2/Chapter 2>>" would give "Chapter 2".
    // Without a slash, find returns npos, adding 1 wraps to 0, and the key starts with the line's
    // blanks, which makes the next check fail.
    std::string key = line.substr(line.find('/') + 1);
    key = key.substr(0, key.find(">>"));
    EXPECT_TRUE(startsWith(set.line(target), key)) << line << " leads to " << set.line(target);
    EXPECT_TRUE(startsWith(set.line(target), chapterEntry ? "Chapter " : "[")) << line;
  }
  EXPECT_GE(chapters, 10);
  // Equal counts catch a chapter missing from the contents, which following the entries alone
  // would not show.
  EXPECT_EQ(chapters, chapterEntries) << "every chapter has a back link and so an entry";
  EXPECT_EQ(headings, headingEntries);
}

// Every link of the help leads into the help, every picture is known and ready, and every
// anchor that buttons and tooltips use exists; on both platforms.
TEST_F(HelpView, EveryLinkPictureAndAnchorResolves) {
  for (int linuxMode = 0; linuxMode <= 1; linuxMode++) {
    SCOPED_TRACE(linuxMode ? "Linux mode" : "Windows");
    gConfigFile.linuxMode = (uint8_t)linuxMode;
    // Refilling the store removes the help block of the pass before. Without it showHelp would
    // find that block and the second platform would never be tested.
    fillStore(set, {{"notes.txt", {"first"}}});
    // The log is emptied so that the checks at the end of the pass see only its own entries.
    clearMessageLog();
    view->showHelp(nullptr);
    TextBlock *help = helpBlock();
    ASSERT_NE(nullptr, help);
    std::vector<std::string> pictures;
    int links = 0;
    for (int i = 0; i < help->lineCount; i++) {
      int line = help->firstLine + i;
      std::string text = set.line(line);
      size_t picture = text.find("{pic:");
      if (picture != std::string::npos) {
        // The name starts 5 characters behind the brace and ends before the closing one. In
        // "{pic:logo}" at position 0 that brace is at 9, and 9 - 0 - 5 = 4 characters are taken.
        pictures.push_back(text.substr(picture + 5, text.find('}', picture) - picture - 5));
        char out[kComposeLineSize];
        // Column -1 and a null target mean that nothing was clicked and only the markup is
        // expanded.
        EXPECT_TRUE(expandHelpMarkup(view, line, text.c_str(), out, sizeof out, nullptr, 0, -1, nullptr));
        continue;
      }
      if (text.find("<<") == std::string::npos) continue;
      links++;
      // linkTarget follows the first link only, so the test is complete only while a line has no
      // second one.
      EXPECT_EQ(text.find("<<"), text.rfind("<<")) << "one link per line: " << text;
      int target = linkTarget(line);
      // The target must stay inside the help block; a match in the loaded text would be as wrong
      // as none.
      EXPECT_GE(target, help->firstLine) << text;
      EXPECT_LT(target, help->endLine) << text;
    }
    EXPECT_GT(links, 80);
    EXPECT_FALSE(viewLogHas("pic:")) << "no unknown or incomplete picture";
    EXPECT_FALSE(viewLogHas("[error]"));
    for (const char *anchor : {"1", "2", "10"}) EXPECT_GE(helpLinkLine(anchor), 0) << anchor;
    if (linuxMode) continue;
    for (const char *name : {"basekeys", "bmindent", "bmseq", "bookmarks", "dragex", "dragicon", "htile", "log", "logo"})
      EXPECT_NE(pictures.end(), std::find(pictures.begin(), pictures.end(), name)) << name << " is shown";
  }
}

TEST_F(HelpView, PlatformLines) {
  auto has = [](const std::vector<std::string> &lines, const char *start) {
    for (const std::string &line : lines)
      if (startsWith(line, start)) return true;
    return false;
  };
  view->showHelp(nullptr);
  std::vector<std::string> windows = helpLines();
  EXPECT_TRUE(has(windows, "Linux mode is off now."));
  EXPECT_FALSE(has(windows, "Linux mode is on now."));
  EXPECT_TRUE(has(windows, "The configuration file is looked for in this order:"));
  EXPECT_TRUE(has(windows, "Tarnwell runs under Wine on Linux.")) << "x: lines show on both";

  gConfigFile.linuxMode = 1;
  // The text for Windows is still in the store, and a new block is built only after it is gone.
  fillStore(set, {{"notes.txt", {"first"}}});
  view->showHelp(nullptr);
  std::vector<std::string> linuxLines = helpLines();
  EXPECT_TRUE(has(linuxLines, "Linux mode is on now."));
  EXPECT_FALSE(has(linuxLines, "Linux mode is off now."));
  EXPECT_FALSE(has(linuxLines, "The configuration file is looked for in this order:")) << "a w: line";
  EXPECT_TRUE(has(linuxLines, "Tarnwell runs under Wine on Linux."));
  // The lines meant for Windows alone are dropped here, and they outnumber those added for Linux.
  EXPECT_LT(linuxLines.size(), windows.size());
  for (const std::string &line : linuxLines) EXPECT_FALSE(startsWith(line, "u:") || startsWith(line, "w:")) << line;
}

TEST_F(HelpView, LinksScrollToTheirAnchor) {
  view->showHelp("10");
  TextBlock *help = helpBlock();
  ASSERT_NE(nullptr, help);
  // helpLinkLine counts from the start of the help block, so firstLine is added to get a line of
  // the store.
  int anchor = helpLinkLine("10");
  ASSERT_GT(anchor, 0);
  EXPECT_EQ(help->firstLine + anchor - 2, view->state.topLine) << "the anchor's line two below the top";
  EXPECT_TRUE(isBlankText(set.line(view->state.topLine + 2))) << "the anchor itself is blanked";
  // The heading follows directly on the blanked anchor line, which puts it three lines below the
  // top.
  EXPECT_STREQ("[Loading a folder] ", set.line(view->state.topLine + 3));

  view->showHelp("1");
  EXPECT_STREQ("[Keys at a glance] ", set.line(view->state.topLine + 3));

  // This is checked before the broken link is tried, so the entry found afterwards belongs to that
  // link.
  EXPECT_FALSE(viewLogHas("broken help link"));
  view->showHelp("no-such-anchor");
  EXPECT_TRUE(viewLogHas("broken help link: no-such-anchor"));
  EXPECT_EQ(help->firstLine - 1, view->state.topLine) << "a broken link shows the start";
}

TEST_F(HelpView, NothingWhileBusyAndFilterLeftFirst) {
  int blocksBefore = set.blockCount;
  // Building help changes the store, which a running load is still filling, so the request is
  // dropped without adding a block.
  setBusy(1, view, 0);
  view->showHelp(nullptr);
  EXPECT_EQ(blocksBefore, set.blockCount);
  clearBusy();

  view->filterMode = 1;
  // The help block is not part of a filtered result, so showHelp ends the filter before it
  // scrolls.
  view->showHelp(nullptr);
  EXPECT_EQ(0, view->filterMode);
  EXPECT_EQ(blocksBefore + 1, set.blockCount);
}

TEST_F(HelpView, NameOnThePrefixLine) {
  set.clear();
  // In a store of this form the name follows the prefix on one line. The help block adopts the
  // form, so its header takes one line instead of two and the title moves up to index 1.
  set.addLine(":snapfile pxk,1.0.7,prefix=:file:,memory", true);
  set.addLine("", true);
  set.addLine(":file: notes.txt", true);
  set.addLine("first", true);
  set.finish();
  ASSERT_TRUE(set.nameOnPrefixLine);
  view->showHelp(nullptr);
  std::vector<std::string> lines = helpLines();
  ASSERT_GT(lines.size(), 3u);
  EXPECT_EQ(":file: // help ", lines[0]);
  EXPECT_TRUE(startsWith(lines[1], "Tarnwell"));
}

// A help page with a picture in a real window, taken from the display by
// paint_screenshot.sh.
TEST(HelpWindow, ScreenshotOfHelpWithPicture) {
  if (!screenshotFolder()) GTEST_SKIP() << "runs from paint_screenshot.sh, which takes the screenshot";
  openPaintFrame(40, 40, 1000, 700);
  // A view inserted by the frame shows the global store, so that one is filled instead of a local
  // set.
  fillStore(gTextSet, {{"notes.txt", {"first", "second"}}});
  View *view = gMasterFrame.insertView(0);
  ASSERT_NE(nullptr, view);
  // Topmost keeps other windows from covering the page in the screenshot. Position and size stay
  // as they are.
  SetWindowPos(gMasterFrame.frameWindow, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  view->showHelp("1");
  ASSERT_GE(view->pictureCount, 1) << "the key picture stands beside the key list";
  PlacedPicture placed = view->pictures[0];
  const BuiltinPicture &picture = gBuiltinPictures[placed.picture];
  EXPECT_STREQ("basekeys", picture.name);
  // RDW_UPDATENOW paints before the call returns, so the page is complete when the screenshot is
  // taken.
  RedrawWindow(view->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  PixelImage shot(false);
  ASSERT_TRUE(takeScreenshot("help-page", &shot)) << "no screenshot came";
  POINT origin = {0, 0};
  // The screenshot covers the display, so each client position below needs this offset.
  ClientToScreen(view->hwnd, &origin);

  // The middle of a band that the painter drew shows the picture's own pixels.
  int ch = view->cellHeight;
  // The picture is drawn in bands one cell high. The loop steps down to the first band at or below
  // the picture's middle, and the assertion makes sure that it lies fully inside the picture.
  int band = view->textTop;
  while (band < placed.top + picture.height / 2) band += ch;
  ASSERT_LT(band + ch, placed.bottom);
  int y = band + ch / 2, same = 0, samples = 0;
  for (int x = 4; x < picture.width - 4; x += 7, samples++) {
    // Picture rows follow each other without padding, three bytes per pixel in the order blue,
    // green, red. They are put together with blue on top, as getPixel returns them.
    const uint8_t *bgr = picture.pixels + ((y - placed.top) * picture.width + x) * 3;
    uint32_t expected = (uint32_t)bgr[0] << 16 | bgr[1] << 8 | bgr[2];
    uint32_t got = shot.getPixel(origin.x + placed.left + x, origin.y + y) & 0xFFFFFF;
    same += got == expected;
  }
  // A tenth of the samples may differ, so a small disturbance on the display does not fail the
  // test.
  EXPECT_GT(same, samples * 9 / 10) << "picture pixels on screen";

  // The back link of the chapter line shows its blue underline.
  int linkRow = -1;
  // The header row and the last two rows are left out, so that an "l" there is not taken for a
  // link.
  for (int row = 1; row < view->rows - 2 && linkRow < 0; row++)
    if (strchr(view->screen.attrRows[row], 'l')) linkRow = row;
  ASSERT_GE(linkRow, 0) << "a link on the page";
  const char *attr = view->screen.attrRows[linkRow];
  int first = (int)(strchr(attr, 'l') - attr), blue = 0;
  // The underline is the last pixel line of the row, one above the start of the next row.
  int underline = origin.y + view->textTop + (linkRow + 1) * ch - 1;
  // The run of "l" cells ends at the first other attribute, or at the terminator at the end of the
  // row.
  for (int cell = first; attr[cell] == 'l'; cell++)
    for (int px = 0; px < view->cellWidth; px++)
      blue += (shot.getPixel(origin.x + view->textLeft + cell * view->cellWidth + px, underline) & 0xFFFFFF) == 0xFF0000;
  // Two cell widths of pure blue are more than a stray match would give, and a short link still
  // passes.
  EXPECT_GT(blue, view->cellWidth * 2) << "link underline";
  clearFrame();
}

}  // namespace
