/*
 * Checks a single text block through its life: opened, filled by append or from a file or memory,
 * closed, read by line, and reopened or reset. While open, the text is one buffer with line feeds;
 * close turns it into separate zero-ended lines, builds the line table and attributes, and reads
 * name, time and size from the header lines. The owning set decides how this goes, through its
 * prefix and its interleaved color flag. Refused calls return 9 and leave a message, so the tests
 * clear the shared message log before they search it.
 */
#include "settings/code_pages.h"
#include "log/message_log.h"
#include "store/text_set.h"

#include <gtest/gtest.h>

#include "tests/test_paths.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Looks for a part of a message anywhere in the log, so a message left by an earlier step would
// also answer true.
static bool logHas(const char *text) {
  for (int i = 0; i < kMessageLogLines; i++)
    if (strstr(gMessageLog.lines[i], text)) return true;
  return false;
}

// Takes the stored length instead of stopping at a zero byte, so the whole buffer is compared.
static std::string bufferOf(const TextBlock &block) { return std::string(block.text, (size_t)block.length); }

// A missing closing blank and a missing line feed are added, and ones already there are not
// doubled. The exception is an empty line put into an empty block: it gives a bare "\n", while the
// same line behind "x \n" gives " \n".
TEST(TextBlockAppend, BlankEndAndLineFeedRules) {
  struct Case {
    const char *before;
    const char *line;
    bool blankEnd;
    const char *expected;
  } cases[] = {
      {"", "abc", true, "abc \n"},
      {"", "abc\n", true, "abc \n"},
      {"", "abc \n", true, "abc \n"},
      {"", "abc ", true, "abc \n"},
      {"", "", true, "\n"},
      {"x", "", true, "x \n \n"},
      {"x", "", false, "x \n\n"},
      {"", "abc", false, "abc\n"},
      {"", "abc\n", false, "abc\n"},
      {"", "\n", true, " \n"},
  };
  for (const Case &c : cases) {
    TextSet set;
    TextBlock block(&set);
    block.openForAdding();
    if (c.before[0]) block.append(c.before, true);
    EXPECT_EQ(0, block.append(c.line, c.blankEnd));
    EXPECT_EQ(c.expected, bufferOf(block)) << '"' << c.line << '"';
    // A zero byte stands right behind the text though the length does not count it, so the buffer
    // can be read as a C string.
    EXPECT_EQ(0, block.text[block.length]);
  }
}

TEST(TextBlockAppend, RefusedWhenClosedAndGrowsGeometrically) {
  TextSet set;
  TextBlock block(&set);
  clearMessageLog();
  EXPECT_EQ(9, block.append("x", true));
  EXPECT_TRUE(logHas("add on non-open textblock"));
  block.openForAdding();
  EXPECT_EQ(9, block.openForAdding());
  EXPECT_TRUE(logHas("text block opened twice for adding"));
  // Each line takes 99 + 1 blank + 1 line feed = 101 bytes, so 20,000 lines make 2,020,000 bytes.
  // Fewer than 12 capacity changes on the way there means the buffer grows in proportion to its
  // size, not by a fixed step.
  std::string line(99, 'w');
  std::string expected;
  int reserves = 0;
  int64_t lastCapacity = 0;
  for (int i = 0; i < 20000; i++) {
    ASSERT_EQ(0, block.append(line.c_str(), true));
    expected += line + " \n";
    if (block.capacity != lastCapacity) reserves++;
    lastCapacity = block.capacity;
  }
  EXPECT_EQ(expected, bufferOf(block));
  EXPECT_LT(reserves, 12);
  EXPECT_EQ(20000, block.lineCount);
  EXPECT_EQ(0, block.close());
  // Closing gives back the unused growth and keeps 10 spare bytes behind the text.
  EXPECT_EQ(block.length + 10, block.capacity);
  EXPECT_EQ(20000, block.lineCount);
  EXPECT_EQ(line + " ", block.line(19999));
  EXPECT_EQ(9, block.close());
  EXPECT_TRUE(logHas("close on closed text block"));
}

// A set whose lines carry the ":file:" prefix, for blocks filled by hand.
static void usePrefix(TextSet &set) { set.setPrefixFromHeader(":snapfile pxk,1.0.7,lprefix=:file:,memory"); }

// Leaves the block open: the caller closes it, or works on the open buffer.
static void fill(TextBlock &block, const char *const *lines, int count) {
  block.openForAdding();
  for (int i = 0; i < count; i++) block.append(lines[i], true);
}

TEST(TextBlockClose, HeaderFieldsAreReadAndBlanked) {
  TextSet set;
  usePrefix(set);
  TextBlock block(&set);
  // The hexadecimal size 0x1F is read as 31. Both fields are then overwritten with blanks in
  // place, 3 + 16 + 1 + 9 = 29 of them, so the line keeps its length and the tab and "x" behind
  // them keep their position.
  const char *lines[] = {":file:   mtime=1700000000 size=0x1F\tx", "dir\\name.txt   ", "Hello", ""};
  fill(block, lines, 4);
  EXPECT_EQ(0, block.close());
  EXPECT_EQ(1700000000, block.fileTime);
  EXPECT_EQ(31, block.fileSize);
  EXPECT_EQ(31, block.observedSize);
  EXPECT_EQ(":file:" + std::string(29, ' ') + "\tx ", block.line(0));
  EXPECT_STREQ("dir\\name.txt", block.name());
  ASSERT_EQ(4, block.lineCount);
  // The line table has ten slots more than the block has lines.
  EXPECT_EQ(14, block.lineSlots);
  EXPECT_STREQ("Hello ", block.line(2));
  EXPECT_STREQ(" ", block.line(3));
  EXPECT_EQ(textClassMask("Hello "), block.attrWords[2]);
  // The class mask of a text line leaves the low byte of its attribute word zero.
  EXPECT_EQ(0u, block.attrWords[2] & 0xFF);
  EXPECT_NE(0u, block.attrWords[2]);
  // Of the four lines, the prefix line, the name line and the closing blank line are not content.
  EXPECT_EQ(1, block.contentLineCount());
}

// Without a prefix in the set no line is taken as a header, so the block has no name, and the
// class masks are not computed either.
TEST(TextBlockClose, WithoutPrefixAttributesStayZero) {
  TextSet set;
  TextBlock block(&set);
  const char *lines[] = {"abc", "def"};
  fill(block, lines, 2);
  block.close();
  EXPECT_EQ(0u, block.attrWords[0]);
  EXPECT_EQ(0u, block.attrWords[1]);
  EXPECT_EQ(nullptr, block.name());
}

TEST(TextBlockLines, OutOfRangeIndexesAnswerPlaceholders) {
  TextSet set;
  TextBlock block(&set);
  const char *lines[] = {"one", "two"};
  fill(block, lines, 2);
  EXPECT_STREQ("[null2]", block.line(0));  // not indexed while open
  block.close();
  uint32_t attr = 7;
  // The first index just past the end, a negative one, and one so large that scaling it to a byte
  // offset could overflow. Each gives a readable placeholder instead of null, a zeroed attribute,
  // and a spare word, so that a write through attrPointer changes no real line.
  for (int index : {2, -1, 1 << 30}) {
    EXPECT_STREQ("[null2]", block.line(index));
    EXPECT_STREQ("[null9]", block.lineWithAttr(index, &attr));
    EXPECT_EQ(0u, attr);
    EXPECT_EQ(&block.spareAttr[0], block.attrPointer(index));
  }
  EXPECT_STREQ("two ", block.lineWithAttr(1, &attr));
  EXPECT_EQ(&block.attrWords[1], block.attrPointer(1));
  // The answer is the block's first line plus the local index, 40 + 1 = 41, and just for a pointer
  // to the exact start of a line. One byte further in, or the end of the text, gives -1.
  block.firstLine = 40;
  EXPECT_EQ(41, block.globalLineOf(block.line(1)));
  EXPECT_EQ(-1, block.globalLineOf(block.line(1) + 1));
  EXPECT_EQ(-1, block.globalLineOf(block.text + block.length));
}

// Closing replaced the line feeds with zero bytes. Opening again has to put them back, or the
// appended line would follow text that no longer splits into lines.
TEST(TextBlockLines, ReopeningRestoresLineFeeds) {
  TextSet set;
  TextBlock block(&set);
  const char *lines[] = {"one", "two"};
  fill(block, lines, 2);
  block.close();
  EXPECT_EQ(0, block.openForAdding());
  block.append("three", true);
  EXPECT_EQ("one \ntwo \nthree \n", bufferOf(block));
  block.close();
  EXPECT_EQ(3, block.lineCount);
}

// With the color flag on, lines come in pairs of text and attributes, and just the text lines get
// a number: four rows give two lines. A last text line without its attribute row still counts if
// it has a line feed; without one it is dropped with a message. The color header row is not
// counted.
TEST(TextBlockColor, OnlyTextLinesAreIndexed) {
  TextSet set;
  set.interleavedColor = 1;
  struct Case {
    const char *text;
    int lines;
    const char *first, *last;
    bool wrongEnding;
  } cases[] = {
      {"t1\na1\nt2\na2\n", 2, "t1", "t2", false},
      {"t1\na1\nt2\n", 2, "t1", "t2", false},
      {"t1\na1\nt2", 1, "t1", "t1", true},
      {"<interleaved-attributes-text version=\"1.0\" prefix=\"\">\nt1\na1\nt2\na2\n", 2, "t1", "t2", false},
  };
  for (const Case &c : cases) {
    clearMessageLog();
    TextBlock block(&set);
    block.openForAdding();
    block.append(c.text, false);
    // append adds the missing line feed itself, so it is cut off again here to get a text that
    // really ends in mid-line.
    if (c.text[strlen(c.text) - 1] != '\n') block.text[--block.length] = 0;
    block.close();
    ASSERT_EQ(c.lines, block.lineCount) << c.text;
    EXPECT_STREQ(c.first, block.line(0));
    EXPECT_STREQ(c.last, block.line(c.lines - 1));
    EXPECT_EQ(c.wrongEnding, logHas("[info] wrong color text ending"));
    // The attribute line stays right behind its text line.
    if (!c.wrongEnding) {
      // "t1" and its zero byte take offsets 0 to 2, so the attribute row begins at offset 3.
      EXPECT_EQ('a', block.line(0)[3]);
    }
  }
  // With the flag off the same unfinished text gives three lines: the last one counts even without
  // a line feed.
  set.interleavedColor = 0;
  TextBlock plain(&set);
  plain.openForAdding();
  plain.append("t1\na1\nt2", false);
  plain.text[--plain.length] = 0;  // drop the final line feed
  plain.close();
  EXPECT_EQ(3, plain.lineCount);
  EXPECT_STREQ("t2", plain.line(2));
}

TEST(TextBlockNames, NameLineAndFirstContentLine) {
  TextSet set;
  usePrefix(set);
  clearMessageLog();
  TextBlock block(&set);
  const char *lines[] = {":file:", "a.txt", "text", ""};
  fill(block, lines, 4);
  block.close();
  block.firstLine = 10;
  // nameLine answers the prefix line, 10, and firstContentLine the row after it, 11. When names
  // stand on the prefix line itself, firstContentLine answers that line too.
  EXPECT_EQ(10, block.nameLine("a.txt"));
  EXPECT_EQ(11, block.firstContentLine("a.txt"));
  set.nameOnPrefixLine = 1;
  EXPECT_EQ(10, block.firstContentLine("a.txt"));
  set.nameOnPrefixLine = 0;

  TextBlock shifted(&set);
  const char *lines2[] = {"lead", ":file:", "b.txt", ""};
  fill(shifted, lines2, 4);
  shifted.close();
  shifted.firstLine = 20;
  EXPECT_EQ(21, shifted.nameLine("b.txt"));
  EXPECT_EQ(22, shifted.firstContentLine(nullptr));
  EXPECT_FALSE(logHas("no prefix on"));

  TextBlock none(&set);
  const char *lines3[] = {"x", "y"};
  fill(none, lines3, 2);
  none.close();
  none.firstLine = 30;
  // With no prefix line in the block both methods fall back to the block's first line plus one, 30
  // + 1, and log it. A set without a prefix, below, gives 0.
  EXPECT_EQ(31, none.nameLine("c.txt"));
  EXPECT_TRUE(logHas("[blue] no prefix on c.txt"));
  EXPECT_EQ(31, none.firstContentLine("c.txt"));
  EXPECT_TRUE(logHas("[blue] no prefix on c.txt ll=30"));

  TextSet plainSet;
  TextBlock unprefixed(&plainSet);
  EXPECT_EQ(0, unprefixed.nameLine("d.txt"));
  EXPECT_EQ(0, unprefixed.firstContentLine("d.txt"));
}


TEST(TextBlockFile, StatusAndChangeCodes) {
  std::string path = testTempPath("block_status.txt");
  FILE *file = fopen(path.c_str(), "wb");
  ASSERT_TRUE(file);
  fwrite("one\r\ntwo\0x\nthree", 1, 16, file);
  fclose(file);

  TextSet set;
  usePrefix(set);
  TextBlock block(&set);
  int code = 0;
  // The return value says whether the file changed and the code says why: 1 has no name, 2 has a
  // name but no recorded status, 6 is unchanged, 5 differs in size, 4 in time, and 7 is gone.
  EXPECT_EQ(0, block.fileChanged(&code));
  EXPECT_EQ(1, code);
  block.setName(path.c_str());
  EXPECT_EQ(0, block.fileChanged(&code));
  EXPECT_EQ(2, code);
  EXPECT_EQ(0, block.refreshFileStat());
  EXPECT_EQ(16, block.fileSize);
  EXPECT_EQ(0, block.fileChanged(&code));
  EXPECT_EQ(6, code);
  block.fileSize = 3;
  EXPECT_EQ(1, block.fileChanged(&code));
  EXPECT_EQ(5, code);
  EXPECT_EQ(16, block.observedSize);
  block.fileTime -= 10;
  EXPECT_EQ(1, block.fileChanged(&code));
  EXPECT_EQ(4, code);
  // Gone is a change; a status that cannot be read for another reason is not.
  TextBlock elsewhere(&set);
  elsewhere.setName((path + ".moved").c_str());
  // Without a recorded time the block would count as never read, code 2, and the missing file
  // would not be noticed.
  elsewhere.fileTime = block.fileTime;
  EXPECT_EQ(1, elsewhere.fileChanged(&code));
  EXPECT_EQ(7, code);
  // The bar is not allowed in a Windows file name, so reading the status fails for a reason other
  // than a missing file, and the code stays as it was.
  elsewhere.setName("\\\\?\\bad|name");
  code = 0;
  EXPECT_EQ(0, elsewhere.fileChanged(&code));
  EXPECT_EQ(0, code);

  TextBlock loaded(&set);
  ASSERT_EQ(0, loaded.loadFile(path.c_str()));
  EXPECT_FALSE(loaded.isOpen());
  // Prefix line, name line, three text lines and the closing blank line. The zero byte in the file
  // is stored as a dot, since it would otherwise end the line early, and the last line counts
  // though it has no line end.
  ASSERT_EQ(6, loaded.lineCount);
  EXPECT_STREQ(":file: ", loaded.line(0));
  EXPECT_STREQ((path + " ").c_str(), loaded.line(1));
  EXPECT_STREQ("one ", loaded.line(2));
  EXPECT_STREQ("two.x ", loaded.line(3));
  EXPECT_STREQ("three ", loaded.line(4));
  EXPECT_STREQ(" ", loaded.line(5));
  EXPECT_STREQ(path.c_str(), loaded.name());
  EXPECT_EQ(16, loaded.fileSize);
  EXPECT_NE(0, loaded.loadFile((path + ".missing").c_str()));
}

TEST(TextBlockMemory, LoneLineFeedsGetABlankAndCarriageReturnsBecomeBlanks) {
  TextSet set;
  usePrefix(set);
  const char source[] = ":file:\r\nm.txt\nbody\r\n";
  // Spare room is needed because the text can grow: the lone line feed behind "m.txt" gets a blank
  // before it, so 20 bytes become 21. The carriage returns are turned into blanks in place and
  // cost nothing.
  char *buffer = (char *)malloc(sizeof source + 4);
  memcpy(buffer, source, sizeof source);
  TextBlock block(&set);
  EXPECT_EQ(0, block.loadFromMemory("mem", buffer, sizeof source - 1, sizeof source + 4));
  ASSERT_EQ(3, block.lineCount);
  EXPECT_STREQ(":file: ", block.line(0));
  EXPECT_STREQ("m.txt ", block.line(1));
  EXPECT_STREQ("body ", block.line(2));
  // The name comes from the argument, not from the name line in the text.
  EXPECT_STREQ("mem", block.name());
  char wrong[] = "no header";
  clearMessageLog();
  // The text has to begin with the set's prefix; otherwise it is refused.
  EXPECT_EQ(9, block.loadFromMemory("x", wrong, 9, 10));
  EXPECT_TRUE(logHas("wrong text format while loading"));
}

TEST(TextBlockReset, LevelsKeepTheirFields) {
  TextSet set;
  TextBlock block(&set);
  block.setName("n");
  block.fileTime = 5;
  block.wrapWidth = 80;
  const char *lines[] = {"x"};
  fill(block, lines, 1);
  // A higher level clears less: 2 drops the text and closes the block, 1 also clears the file
  // time, and 0 clears name and wrap width too. The owner stays even at level 0.
  block.reset(2);
  EXPECT_STREQ("n", block.name());
  EXPECT_EQ(5, block.fileTime);
  EXPECT_EQ(80, block.wrapWidth);
  EXPECT_EQ(nullptr, block.text);
  EXPECT_FALSE(block.isOpen());
  block.reset(1);
  EXPECT_EQ(0, block.fileTime);
  EXPECT_STREQ("n", block.name());
  block.reset(0);
  EXPECT_EQ(nullptr, block.name());
  EXPECT_EQ(0, block.wrapWidth);
  EXPECT_EQ(&set, block.owner);
  EXPECT_EQ(-1, block.languageCache);
}

TEST(TextBlockHeader, AddHeaderLinesReplacesBlankText) {
  TextSet set;
  usePrefix(set);
  TextBlock block(&set);
  block.setName("h.txt");
  const char *lines[] = {"  \t"};
  fill(block, lines, 1);
  EXPECT_EQ(0, block.addHeaderLines());
  EXPECT_EQ(":file: \nh.txt \n \n", bufferOf(block));
  EXPECT_TRUE(isBlankText(" \t\r\n"));
  EXPECT_FALSE(isBlankText(" x"));
}

// The line table keeps two bytes a line while a group of lines spans less than 64 KB; a
// longer group turns it into a full offset a line, the lines recorded before included.
TEST(TextBlockLines, EveryLineIsFoundWithShortAndLongLines) {
  // The line of 70,000 characters, and the table's bytes a line: a long last line moves no start.
  struct Case {
    // The -1 matches no line, so that case has short lines throughout. A long line at 3 or 100
    // pushes the later starts beyond 65,535 and costs two more bytes for each line, 8 instead of
    // 6. At 199 no start follows it, so the short form is kept.
    int longLine, bytesPerLine;
  } cases[] = {{-1, 6}, {3, 8}, {100, 8}, {199, 6}};
  for (const Case &c : cases) {
    int longLine = c.longLine;
    TextSet set;
    TextBlock block(&set);
    std::vector<std::string> lines;
    for (int i = 0; i < 200; i++) lines.push_back(i == longLine ? std::string(70000, 'x') : "line " + std::to_string(i));
    ASSERT_EQ(0, block.openForAdding());
    for (const std::string &line : lines) ASSERT_EQ(0, block.append(line.c_str(), false));
    ASSERT_EQ(0, block.close());
    ASSERT_EQ(200, block.lineCount);
    block.firstLine = 10;
    for (int i = 0; i < 200; i++) {
      EXPECT_EQ(lines[i], block.line(i)) << "line " << i << ", long line " << longLine;
      // Checks the way back as well: from the start of the line to its number, in either table
      // form.
      EXPECT_EQ(10 + i, block.globalLineOf(block.line(i)));
    }
    EXPECT_EQ(c.bytesPerLine, block.lineTableBytes() / block.lineSlots) << "long line " << longLine;
  }
}
