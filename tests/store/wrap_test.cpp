#include "log/message_log.h"
#include "app/reload.h"
#include "store/text_set.h"
#include "view/view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

static const char kName[] = "some dir\\a name with blanks.txt";

// A set with one file of the given text lines, as a load leaves it.
static void loadFile(TextSet &set, const std::vector<const char *> &lines) {
  set.addLine(":snapfile pxk,1.0.7,lprefix=:file:,memory", true);
  set.addLine("", true);
  set.addLine(":file:", true);
  set.addLine(kName, true);
  for (const char *line : lines) set.addLine(line, true);
  set.addLine("", true);
  set.finish();
}

// The block's lines joined by '|'.
static std::string linesOf(const TextBlock &block) {
  std::string all;
  for (int i = 0; i < block.lineCount; i++) all += std::string(i ? "|" : "") + block.line(i);
  return all;
}

static std::string withHeader(const std::string &content) {
  return ":file: |" + std::string(kName) + " |" + content + "| ";
}

TEST(Wrap, BreaksAtTheLastBlankThatFitsAndKeepsTheHeader) {
  struct Case {
    std::vector<const char *> lines;
    int width, tab;
    bool stream;
    const char *expected;
  } cases[] = {
      // The blank after a word counts as a column; the new line keeps the word it took over.
      {{"aaaaaaaaaa bbbbbbbbbb cccccccccc"}, 20, 8, false, "aaaaaaaaaa|bbbbbbbbbb|cccccccccc "},
      {{"aaaaaaaaaa bbbbbbbbbb cccccccccc"}, 21, 8, false, "aaaaaaaaaa|bbbbbbbbbb|cccccccccc "},
      {{"aaaaaaaaaa bbbbbbbbbb cccccccccc"}, 22, 8, false, "aaaaaaaaaa bbbbbbbbbb|cccccccccc "},
      // An indented line is not broken at its indentation; a word longer than the width stays.
      {{"    aaaaaaaaaaaaaaa bbb"}, 10, 8, false, "    aaaaaaaaaaaaaaa|bbb "},
      {{"xxxxxxxxxxxxxxxxxxxxxxxx"}, 10, 8, false, "xxxxxxxxxxxxxxxxxxxxxxxx "},
      // A TAB runs to the next multiple of the tab width, also at column 0; a TAB between
      // words is a place to break.
      {{"\taaaa bbbb"}, 14, 8, false, "\taaaa|bbbb "},
      {{"\taaaa bbbb"}, 14, 4, false, "\taaaa bbbb "},
      {{"ab\tcd ef"}, 10, 8, false, "ab|cd ef "},
      {{"ab\tcd ef"}, 10, 4, false, "ab\tcd ef "},
      {{"ab\tcd ef"}, 10, 0, false, "ab\tcd ef "},
      // Stream mode joins the lines of a paragraph first; an empty line ends the paragraph.
      {{"aaaa bbbb", "cccc dddd", "", "eeee"}, 30, 8, true, "aaaa bbbb  cccc dddd | |eeee "},
      {{"aaaa bbbb", "cccc dddd", "", "eeee"}, 12, 8, true, "aaaa bbbb |cccc dddd | |eeee "},
      {{"aaaa bbbb", "cccc dddd", "", "eeee"}, 30, 8, false, "aaaa bbbb |cccc dddd | |eeee "},
      {{"aa", "bb", "cc"}, 8, 8, true, "aa  bb |cc "},
  };
  for (const Case &c : cases) {
    TextSet set;
    loadFile(set, c.lines);
    TextBlock *block = set.blockAt(1);
    std::string before = linesOf(*block);
    block->wrapWidth = c.width;
    block->rewrapped = c.stream;
    EXPECT_EQ(0, block->wrap(c.tab));
    EXPECT_EQ(withHeader(c.expected), linesOf(*block)) << c.lines[0] << " at " << c.width;
    block->wrapWidth = 0;
    EXPECT_EQ(0, block->wrap(c.tab));
    EXPECT_EQ(before, linesOf(*block));
    EXPECT_EQ(nullptr, block->shadowText);
  }
}

TEST(Wrap, EveryWrapStartsFromTheUnwrappedText) {
  TextSet set;
  loadFile(set, {"one two three four five six", "seven eight"});
  TextBlock *block = set.blockAt(1);
  std::string unwrapped(block->text, (size_t)block->length);
  block->wrapWidth = 6;
  block->rewrapped = 1;
  EXPECT_EQ(0, block->wrap(8));
  EXPECT_EQ(withHeader("one|two|three|four|five|six |seven|eight "), linesOf(*block));
  block->wrapWidth = 20;
  block->rewrapped = 0;
  EXPECT_EQ(0, block->wrap(8));
  EXPECT_EQ(withHeader("one two three four|five six |seven eight "), linesOf(*block));
  EXPECT_EQ(block->length, block->shadowLength);
  block->wrapWidth = 0;
  EXPECT_EQ(0, block->wrap(8));
  EXPECT_EQ(unwrapped, std::string(block->text, (size_t)block->length));

  clearMessageLog();
  EXPECT_EQ(9, block->wrap(8));
  EXPECT_TRUE(strstr(gMessageLog.lines[0], "int. #211231952"));
}

TEST(Wrap, ReasonsAndKindsOfBlocks) {
  TextSet set;
  loadFile(set, {"x"});
  TextBlock *block = set.blockAt(1);
  EXPECT_EQ(nullptr, block->whyNotWrappable());
  EXPECT_TRUE(isPlainTextBlock(block));
  EXPECT_EQ(nullptr, textKindDescription(block, 0));
  block->wrapWidth = 10;
  EXPECT_STREQ("wrapped text", textKindDescription(block, 0));
  block->wrapWidth = 0;
  block->interleavedColor = 1;
  EXPECT_STREQ("interleaved color text", block->whyNotWrappable());
  EXPECT_FALSE(isPlainTextBlock(block));
  block->interleavedColor = 0;
  block->internalHelp = 1;
  EXPECT_STREQ("internal help text", textKindDescription(block, 0));
  EXPECT_FALSE(isPlainTextBlock(block));
  TextAttachment *attachment = new TextAttachment();
  attachment->attachTo(block);
  EXPECT_STREQ("text opened by editor(s)", block->whyNotWrappable());
  attachment->detachFrom(block);

  TextBlock *header = set.blockAt(0);
  EXPECT_FALSE(isPlainTextBlock(header));
  EXPECT_STREQ("text with undefined filename", textKindDescription(header, 0));
  TextSet empty;
  empty.finish();
  EXPECT_STREQ("tarn internal text", textKindDescription(empty.blockAt(1), 9));
  EXPECT_EQ(nullptr, textKindDescription(empty.blockAt(1), 10));
}
