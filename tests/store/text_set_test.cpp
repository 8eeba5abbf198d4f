/*
 * Checks the set that turns a stream of lines into blocks and finds them again by line number,
 * address or name. The first line fixes the prefix; after that addLine starts a block at each line
 * beginning with it, and finish closes the last block and numbers the lines over the whole set.
 * Lookups come after finish and answer a shared empty block or a placeholder text for an unknown
 * line number. Some tests switch search options in the global configuration and set them back,
 * since later tests share it.
 */
#include "settings/code_pages.h"
#include "settings/config_file.h"
#include "log/message_log.h"
#include "store/text_set.h"
#include "store/busy_mode.h"

#include <gtest/gtest.h>

#include "tests/test_paths.h"

#include <cstring>
#include <string>
#include <vector>

static bool logHas(const char *text) {
  for (int i = 0; i < kMessageLogLines; i++)
    if (strstr(gMessageLog.lines[i], text)) return true;
  return false;
}

// Adds the lines with a closing blank and leaves the last block open, so the caller still has to
// call finish.
static void feed(TextSet &set, const std::vector<const char *> &lines) {
  for (const char *line : lines) ASSERT_EQ(0, set.addLine(line, true)) << line;
}

TEST(TextSetStream, PrefixOnItsOwnLineWithNameBelow) {
  TextSet set;
  feed(set, {":snapfile pxk,1.0.7,lprefix=:file:,memory", "",
             ":file:        mtime=1700000000 size=12", "dir\\a.txt", "hello world", "second", "",
             ":file: mtime=0x10 size=5", "b.cpp", "x", ""});
  EXPECT_EQ(0, set.finish());
  EXPECT_TRUE(set.snapfile);
  EXPECT_STREQ(":file:", set.prefixText());
  EXPECT_FALSE(set.nameOnPrefixLine);
  ASSERT_EQ(3, set.blockCount);
  EXPECT_EQ(2, set.fileCount());
  EXPECT_EQ(11, set.totalLines);
  // Leaves the header block's lines, and the prefix, name and closing blank line of each file, out
  // of the count: "hello world", "second" and "x" make 3.
  EXPECT_EQ(11 - 9 + 1, set.contentLineCount());

  TextBlock *header = set.blockAt(0);
  EXPECT_EQ(nullptr, header->name());
  EXPECT_EQ(0, header->firstLine);
  EXPECT_EQ(2, header->endLine);
  EXPECT_EQ(0u, header->attrWords[0] & 0xFF);

  TextBlock *a = set.blockAt(1);
  EXPECT_STREQ("dir\\a.txt", a->name());
  EXPECT_EQ(1700000000, a->fileTime);
  EXPECT_EQ(12, a->fileSize);
  EXPECT_EQ(2, a->firstLine);
  EXPECT_EQ(7, a->endLine);
  // The blanks stand for the 8 already there, "mtime=1700000000" (16), the blank between, and
  // "size=12" (7). The last one is the closing blank of the line.
  EXPECT_EQ(":file:" + std::string(8 + 16 + 1 + 7, ' ') + " ", set.line(2));
  EXPECT_STREQ("dir\\a.txt ", set.line(3));
  EXPECT_STREQ("hello world ", set.line(4));
  EXPECT_STREQ(" ", set.line(6));
  uint32_t attr = 0;
  EXPECT_STREQ("second ", set.lineWithAttr(5, &attr));
  EXPECT_EQ(textClassMask("second "), attr);
  EXPECT_EQ(set.blockAt(1)->attrWords[3], *set.lineAttr(5));

  TextBlock *b = set.blockAt(2);
  EXPECT_STREQ("b.cpp", b->name());
  // Header numbers may be hexadecimal: 0x10 is 16.
  EXPECT_EQ(16, b->fileTime);
  EXPECT_EQ(5, b->fileSize);
  EXPECT_EQ(7, b->firstLine);
  EXPECT_STREQ("x ", set.line(9));
  EXPECT_EQ(b->lineStart(2), set.line(9));
  // Eleven lines have the numbers 0 to 10, so 11 is the first one out of range.
  EXPECT_STREQ("[null3]", set.line(11));
}

TEST(TextSetStream, NamesOnThePrefixLine) {
  TextSet set;
  // The header says "prefix=" and not "lprefix=", which makes the name follow the prefix on the
  // same line and end before the fields.
  feed(set, {":snapfile pxk,1.0,prefix=:f:", ":f:one.txt mtime=7 size=3", "abc", "",
             ":f:two.txt    mtime=8 size=0", "", "", ":f:three.txt", ""});
  set.finish();
  EXPECT_TRUE(set.nameOnPrefixLine);
  ASSERT_EQ(4, set.blockCount);
  EXPECT_STREQ("one.txt", set.blockAt(1)->name());
  EXPECT_EQ(7, set.blockAt(1)->fileTime);
  EXPECT_EQ(3, set.blockAt(1)->fileSize);
  EXPECT_STREQ("two.txt", set.blockAt(2)->name());
  EXPECT_EQ(0, set.blockAt(2)->fileSize);
  // Too short to name itself: a block needs two lines behind its prefix line.
  EXPECT_EQ(nullptr, set.blockAt(3)->name());
  EXPECT_EQ(1, set.blockAt(1)->firstContentLine(nullptr));
}

TEST(TextSetStream, HeaderForms) {
  // The prefix ends at a comma or at the line end, and the line end is not part of it. A cluster
  // header gets "create " added to its prefix, so "##" becomes "##create ". A header without a
  // prefix field leaves the prefix empty.
  struct Case {
    const char *header, *prefix;
    bool namesOnPrefixLine;
  } cases[] = {
      {":snapfile pxk,1.0.7,lprefix=:file:,memory", ":file:", false},
      {":snapfile pxk,1.0,prefix=:p:\r\n", ":p:", true},
      {":snapfile pxk,1.0,memory", "", false},
      {":cluster pxk,1.0,prefix=##,x", "##create ", true},
      {":cluster pxk,1.0", "", false},
      {"plain first line", "", false},
  };
  for (const Case &c : cases) {
    TextSet set;
    set.addLine(c.header, true);
    EXPECT_STREQ(c.prefix, set.prefixText()) << c.header;
    EXPECT_EQ((int)strlen(c.prefix), set.prefixLength);
    EXPECT_EQ(c.namesOnPrefixLine, set.nameOnPrefixLine != 0) << c.header;
  }
  TextSet set;
  std::string longHeader = ":snapfile pxk,1.0,lprefix=" + std::string(120, 'p');
  set.setPrefixFromHeader(longHeader.c_str());
  // A prefix of 120 characters is cut to 90.
  EXPECT_EQ(90, set.prefixLength);
}

TEST(TextSetStream, BlocksStartAtPrefixLinesOnly) {
  TextSet set;
  // Two prefix lines in a row start two blocks, so the first of them holds a single line. The
  // counts 1, 1 and 4 add up to the six lines fed.
  feed(set, {":snapfile pxk,1.0.7,lprefix=:file:", ":file:", ":file:", "n", "t", ""});
  set.finish();
  ASSERT_EQ(3, set.blockCount);
  EXPECT_EQ(1, set.blockAt(0)->lineCount);
  EXPECT_EQ(1, set.blockAt(1)->lineCount);
  EXPECT_EQ(4, set.blockAt(2)->lineCount);

  TextSet noPrefix;
  // With an empty prefix no line can start a block, so even ":file:" is plain text and the four
  // lines stay together.
  feed(noPrefix, {":snapfile pxk,1.0,memory", ":file:", "a", ":file:"});
  noPrefix.finish();
  EXPECT_EQ(1, noPrefix.blockCount);
  EXPECT_EQ(4, noPrefix.totalLines);
}

TEST(TextSetStream, ColorTextHeaderIsNotStored) {
  TextSet set;
  feed(set, {"<interleaved-attributes-text version=\"1.0\" prefix=\"\">", "red", "rrr", "blue", "bbbb"});
  set.finish();
  EXPECT_TRUE(set.interleavedColor);
  ASSERT_EQ(1, set.blockCount);
  ASSERT_EQ(2, set.totalLines);
  EXPECT_STREQ("red ", set.line(0));
  EXPECT_STREQ("blue ", set.line(1));
  // "red " and its zero byte take five bytes, so the attribute row is found right behind them
  // though it has no line number of its own.
  EXPECT_STREQ("rrr ", set.line(0) + 5);
}

// finish never leaves an empty set behind here: it adds the intro block, so a caller has lines to
// show.
TEST(TextSetFinish, EmptySetGetsTheIntroText) {
  TextSet set;
  EXPECT_EQ(0, set.finish());
  ASSERT_EQ(2, set.blockCount);
  EXPECT_STREQ("// intro", set.blockAt(1)->name());
  EXPECT_EQ(5, set.totalLines);
}

// A set of files with 1..7 text lines each; expected[n] is the block index of global line n.
struct ManyFiles {
  TextSet set;
  std::vector<int> blockOf;
  std::vector<std::string> text;

  // File f adds a prefix line, a name line, f % 7 + 1 text lines and a blank line: file 1 has 5
  // lines, file 6 has 10 and file 7 has 4. The differing sizes keep a lookup from passing by
  // simple division. The header is block 0, so block f is file f.
  explicit ManyFiles(int files) {
    set.addLine(":snapfile pxk,1.0.7,lprefix=:file:,memory", true);
    blockOf.push_back(0);
    text.push_back(":snapfile pxk,1.0.7,lprefix=:file:,memory ");
    for (int f = 1; f <= files; f++) {
      std::vector<std::string> lines = {":file: mtime=1 size=1", "f" + std::to_string(f)};
      for (int i = 0; i < f % 7 + 1; i++) lines.push_back("line " + std::to_string(f) + "." + std::to_string(i));
      lines.push_back("");
      for (const std::string &line : lines) {
        set.addLine(line.c_str(), true);
        blockOf.push_back(f);
        text.push_back(line + " ");
      }
      // Puts the stored form in place of the line as fed: the fields of " mtime=1 size=1", 15
      // characters with their blanks, are blanked when the block closes. The index goes back by
      // this file's line count to its first row.
      text[text.size() - lines.size()] = ":file:" + std::string(15, ' ') + " ";
    }
    set.finish();
  }
};

TEST(TextSetLookup, EveryLineFindsItsBlockForwardsAndBackwards) {
  ManyFiles many(1000);
  TextSet &set = many.set;
  int total = (int)many.blockOf.size();
  ASSERT_EQ(total, set.totalLines);
  ASSERT_EQ(1001, set.blockCount);
  clearMessageLog();
  for (int pass = 0; pass < 2; pass++) {
    for (int k = 0; k < total; k++) {
      // The second pass runs backwards, so a search that starts from the last block found is tried
      // in both directions.
      int n = pass == 0 ? k : total - 1 - k;
      int index = -5;
      TextBlock *block = set.blockOfLine(n, nullptr, &index, 1);
      ASSERT_EQ(many.blockOf[n], index) << n;
      ASSERT_EQ(set.blockAt(index), block);
      ASSERT_EQ(many.text[n], set.line(n)) << n;
      ASSERT_EQ(index, set.blockIndexOfLine(n, nullptr));
      // Jump far away between lookups so that the cache is missed too.
      ASSERT_EQ(many.text[(n * 7919) % total], set.line((n * 7919) % total));
    }
  }
  // An empty first log line shows that none of these lookups left a note.
  EXPECT_EQ(0, gMessageLog.lines[0][0]);
  TextBlock *hint = set.blockAt(5);
  EXPECT_EQ(hint, set.blockOfLine(hint->firstLine, hint, nullptr, 2));
}

TEST(TextSetLookup, LinearSearchAgrees) {
  ManyFiles many(50);
  // Switches to the linear search, which has to give the same block for every line as the halving
  // search does.
  gConfigFile.textHalvingSearch = 0;
  for (int n = (int)many.blockOf.size() - 1; n >= 0; n--) {
    int index = -1;
    many.set.blockOfLine(n, nullptr, &index, 0);
    ASSERT_EQ(many.blockOf[n], index);
  }
  gConfigFile.textHalvingSearch = 1;
}

TEST(TextSetLookup, OutOfRangeAnswersTheEmptyBlockNeverNull) {
  ManyFiles many(3);
  TextSet &set = many.set;
  int total = set.totalLines;
  clearMessageLog();
  for (int n : {-1, total, total + 100}) {
    int index = 0;
    // The last argument is a number for the log: 77 comes back in the message "for line -1 (77)",
    // which shows the place of the call.
    EXPECT_EQ(&set.emptyBlock, set.blockOfLine(n, nullptr, &index, 77));
    EXPECT_EQ(-1, index);
    EXPECT_STREQ("[null3]", set.line(n));
    uint32_t attr = 9;
    EXPECT_STREQ("[null4]", set.lineWithAttr(n, &attr));
    EXPECT_EQ(0u, attr);
    EXPECT_EQ(&set.spareAttrWord, set.lineAttr(n));
    EXPECT_EQ(&set.spareAttrByte, set.lineAttrBytes(n));
    bool missing = false;
    // 0 is also the index of a real block, so the flag is what tells a missing line from a line in
    // block 0.
    EXPECT_EQ(0, set.blockIndexOfLine(n, &missing));
    EXPECT_TRUE(missing);
  }
  EXPECT_TRUE(logHas("[note] no text block for line -1 (77)"));
  EXPECT_TRUE(logHas("[note] no text index for line -1"));
  EXPECT_FALSE(logHas("notxt"));
  // findLine tests a number without leaving a "notxt" message, so it can be used to ask whether a
  // line exists.
  EXPECT_FALSE(set.findLine(-1));
  EXPECT_FALSE(logHas("notxt"));
  for (int index : {-1, set.blockCount}) {
    clearMessageLog();
    EXPECT_EQ(&set.emptyBlock, set.blockAt(index));
    EXPECT_TRUE(logHas("no text block for index"));
  }
  EXPECT_STREQ("[null2]", set.emptyBlock.line(0));

  // A set without blocks gives the same placeholders but logs nothing, as shown by the empty log
  // at the end.
  TextSet empty;
  clearMessageLog();
  EXPECT_EQ(&empty.emptyBlock, empty.blockAt(-1));
  EXPECT_EQ(&empty.emptyBlock, empty.blockOfLine(0, nullptr, nullptr, 0));
  EXPECT_STREQ("[null3]", empty.line(0));
  EXPECT_EQ(0, gMessageLog.lines[0][0]);
}

TEST(TextSetLookup, PointerFindsItsBlockThroughTheAddressIndex) {
  ManyFiles many(300);
  TextSet &set = many.set;
  ASSERT_NE(nullptr, set.addressIndex);
  // Runs once with the address index and once without; both ways must find the same blocks.
  for (int useIndex = 1; useIndex >= 0; useIndex--) {
    gConfigFile.textAddressIndex = (uint8_t)useIndex;
    for (int n = 0; n < set.totalLines; n += 3) {
      const char *line = set.line(n);
      TextBlock *expected = set.blockAt(many.blockOf[n]);
      // The pointer goes one byte into the line: any address within the text finds the block,
      // while globalLineOf below needs the exact start.
      ASSERT_EQ(expected, set.blockOfPointer(line + 1, nullptr)) << n;
      ASSERT_EQ(n, expected->globalLineOf(line));
    }
    TextBlock *last = set.blockAt(set.blockCount - 1);
    // The end of the text is not part of the block, and a pointer to foreign memory gives null
    // here, not the empty block.
    EXPECT_EQ(nullptr, set.blockOfPointer(last->text + last->length, nullptr));
    EXPECT_EQ(nullptr, set.blockOfPointer("elsewhere", nullptr));
  }
  gConfigFile.textAddressIndex = 1;
  TextBlock *hint = set.blockAt(7);
  EXPECT_EQ(hint, set.blockOfPointer(hint->text, hint));
  // In busy mode both lookups answer null, even with the right block as hint. Callers therefore
  // have to expect null for a block that exists.
  setBusy(1, nullptr, 0);
  EXPECT_EQ(nullptr, set.blockOfPointer(hint->text, hint));
  EXPECT_EQ(nullptr, set.findBlockByName("f7"));
  clearBusy();
  EXPECT_EQ(hint, set.findBlockByName("f7"));
  // The name comparison minds upper and lower case, unlike the mask functions.
  EXPECT_EQ(nullptr, set.findBlockByName("F7"));
}

TEST(TextSetLookup, InsertionBuiltIndexMatchesSortedOne) {
  ManyFiles many(40);
  TextSet &set = many.set;
  // Copies the entries first, because dropIndex takes the array away before the second one is
  // built.
  std::vector<TextBlock *> sorted(set.addressIndex, set.addressIndex + set.blockCount);
  set.dropIndex();
  gConfigFile.textIndexBySort = 0;
  clearMessageLog();
  set.renumber();
  gConfigFile.textIndexBySort = 1;
  ASSERT_NE(nullptr, set.addressIndex);
  EXPECT_EQ(sorted, std::vector<TextBlock *>(set.addressIndex, set.addressIndex + set.blockCount));
  EXPECT_EQ(0, gMessageLog.lines[0][0]);
  // renumber expects the index to have been dropped before; calling it with one in place logs an
  // internal message.
  set.renumber();
  EXPECT_TRUE(logHas("int. #205080651"));
}

TEST(TextSetClear, KeepsNetLogBlocksAndEmptiesTheSet) {
  ManyFiles many(5);
  TextSet &set = many.set;
  TextBlock *netLog = new TextBlock(&set);
  netLog->netLog = 1;
  EXPECT_EQ(netLog, set.addBlock(netLog));
  TextBlock plain(&set);
  clearMessageLog();
  // A ready-made block is taken just when it is marked as a net log; another one is refused with
  // null, so this local variable never becomes part of the set. Null as argument makes the set
  // create a closed block of its own.
  EXPECT_EQ(nullptr, set.addBlock(&plain));
  EXPECT_TRUE(logHas("int. #2129209"));
  TextBlock *added = set.addBlock(nullptr);
  ASSERT_NE(nullptr, added);
  EXPECT_FALSE(added->isOpen());
  set.clear();
  EXPECT_EQ(0, set.blockCount);
  EXPECT_EQ(0, set.totalLines);
  EXPECT_EQ(nullptr, set.blocks);
  EXPECT_EQ(0, set.prefixLength);
  EXPECT_EQ(&set, set.emptyBlock.owner);
  EXPECT_EQ(1, netLog->netLog);
  // clear leaves net log blocks alive, so the test still owns this one, reads it after the
  // clearing and deletes it itself.
  delete netLog;
  // After clear the set can be filled from the start again, and its first line decides anew about
  // the prefix.
  set.addLine("again", true);
  set.finish();
  EXPECT_STREQ("again ", set.line(0));
}

TEST(TextSetStats, CountsAndMasks) {
  ManyFiles many(12);
  TextSet &set = many.set;
  // A mask matches the beginning of a name without regard to case, so "F1" also takes in f10, f11
  // and f12. An empty mask matches nothing.
  EXPECT_EQ(4, set.countBlocksMatchingMask("F1"));        // f1, f10, f11, f12
  EXPECT_EQ(5, set.countBlocksMatchingMask("\"f1\" f2"));  // plus f2
  EXPECT_EQ(0, set.countBlocksMatchingMask(""));
  EXPECT_EQ(set.totalLength / 1048576, set.allocatedMb());
  TextAttachment *attachment = new TextAttachment;
  int live = gTextAttachmentCount;
  attachment->attachTo(set.blockAt(2));
  EXPECT_EQ(1, set.blockAt(2)->attachmentState());
  attachment->modified = 1;
  // The attachment is marked as modified, but the count stays 0 until the set itself is marked as
  // changed.
  EXPECT_EQ(0, set.modifiedBlockCount());
  set.changed = 1;
  EXPECT_EQ(1, set.modifiedBlockCount());
  EXPECT_EQ(2, set.blockAt(2)->attachmentState());
  clearMessageLog();
  // Detaching from a block it doesn't belong to is refused and leaves the attachment where it is.
  // Detaching from the right block clears the block's pointer and lowers the live count by one,
  // without a delete in this test.
  EXPECT_EQ(9, attachment->detachFrom(set.blockAt(3)));
  EXPECT_TRUE(logHas("int. #215301148"));
  EXPECT_EQ(0, attachment->detachFrom(set.blockAt(2)));
  EXPECT_EQ(nullptr, set.blockAt(2)->attachment);
  EXPECT_EQ(live - 1, gTextAttachmentCount);
}

TEST(TextSetFill, AddTextSplitsLinesAndCutsLongOnes) {
  TextSet set;
  std::string longLine(5000, 'L');
  std::string text = "first\nsecond\n" + longLine + "\nrest";
  EXPECT_EQ(0, set.addText(text.c_str()));
  set.finish();
  ASSERT_EQ(4, set.totalLines);
  EXPECT_STREQ("second ", set.line(1));
  // The line of 5000 is cut to 4086 characters and a closing blank. The rest is dropped and not
  // carried into another line, so the total stays at four.
  EXPECT_EQ(std::string(4086, 'L') + " ", set.line(2));
  EXPECT_STREQ("rest ", set.line(3));
}

TEST(TextSetFill, ScanSnapfilePrefixCountsPrefixLines) {
  const char *lines[] = {":snapfile pxk,1.0,lprefix=:x:", ":x:", "n1", "t", ":x:", "n2", ":x:"};
  uint8_t types[7];
  char prefix[10];
  // Both flags start with the opposite of the expected answer, so the test shows that the scan
  // writes them. The prefix lines are at positions 1, 4 and 6, which makes 3.
  uint8_t inUse = 0, namesOn = 1;
  EXPECT_EQ(3, scanSnapfilePrefix(lines, types, 7, prefix, sizeof prefix, &inUse, &namesOn));
  EXPECT_STREQ(":x:", prefix);
  EXPECT_EQ(1, inUse);
  EXPECT_EQ(0, namesOn);
}

TEST(TextCompare, FileMaskAndTrimmedComparison) {
  // A mask is a list of name beginnings separated by blanks; quotes hold one with blanks together,
  // and a missing closing quote is accepted. An empty pair of quotes matches nothing.
  struct MaskCase {
    const char *name, *mask;
    bool matches;
  } masks[] = {
      {"C:\\My Files\\a.txt", "\"c:\\my files\" d:\\", true},
      {"D:\\x", "\"c:\\my files\" d:\\", true},
      {"E:\\x", "\"c:\\my files\" d:\\", false},
      {"abc", "", false},
      {"abc", "  \"\"  ", false},
      {"abc", "\"ab", true},
  };
  for (const MaskCase &c : masks) EXPECT_EQ(c.matches, fileMaskMatches(c.name, c.mask)) << c.name << " / " << c.mask;
  // 0 means equal. Case and trailing blanks, tabs and line ends are ignored; leading blanks are
  // ignored too unless keepLeading is set, which makes "  Abc" differ from "abc".
  struct TrimCase {
    const char *a, *b;
    bool keepLeading;
    int expected;
  } trims[] = {
      {"  Abc \t", "abc", false, 0}, {"  Abc", "abc", true, 1}, {"abc  ", "ABC\r\n", true, 0},
      {"abcd", "abc", false, 1},     {"", " \t", false, 0},
  };
  for (const TrimCase &c : trims) EXPECT_EQ(c.expected, sameTextTrimmed(c.a, c.b, c.keepLeading)) << c.a;
  // The field needs 501 bytes, because byte 500 behind the text is set to 1 on success. A text of
  // 491 characters is refused, and a length of 3 takes just "abc" from "abcdef".
  char field[501] = {0};
  std::string tooLong(491, 'x');
  EXPECT_EQ(9, setShortTextField(field, tooLong.c_str(), -1));
  EXPECT_EQ(0, setShortTextField(field, "abcdef", 3));
  EXPECT_STREQ("abc", field);
  EXPECT_EQ(1, field[500]);
}

TEST(TextSetFill, AddFileBlockLoadsWholeFiles) {
  std::string path = testTempPath("whole_file.txt");
  FILE *file = fopen(path.c_str(), "wb");
  ASSERT_TRUE(file);
  fputs("alpha\n:file: mtime=5 size=3\nbeta\n", file);
  fclose(file);

  TextSet set;
  feed(set, {":snapfile pxk,1.0.7,lprefix=:file:,memory", ""});
  int64_t lines = 0, bytes = 0;
  // The header block is still open from feed; adding a whole file closes it first.
  EXPECT_EQ(0, set.addFileBlock(path.c_str(), &lines, &bytes));
  ASSERT_EQ(2, set.blockCount);
  EXPECT_FALSE(set.blockAt(0)->isOpen());
  set.finish();
  TextBlock *block = set.blockAt(set.blockCount - 1);
  EXPECT_STREQ(path.c_str(), block->name());
  // Prefix line, name line, three text lines and the closing blank line. The byte count is the
  // length of the stored block, headers included, not the size of the file.
  EXPECT_EQ(6, lines);
  EXPECT_EQ(block->length, bytes);
  EXPECT_STREQ("alpha ", block->line(2));
  // A text line that looks like a file start stays text and gives the block no fields.
  EXPECT_STREQ("':file: mtime=5 size=3 ", block->line(3));
  EXPECT_NE(5, block->fileTime);
  clearMessageLog();
  // A file that cannot be loaded leaves no half-made block behind: the count is still 2.
  EXPECT_EQ(1, set.addFileBlock((path + ".none").c_str(), &lines, &bytes));
  EXPECT_TRUE(logHas("failed to load, rc 5:"));
  EXPECT_EQ(2, set.blockCount);
}
