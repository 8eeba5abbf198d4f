/*
 * Checks the reader and writer of snapfiles, text streams in which each file is a header line, a
 * name line and its content. Both send their lines to gLineSink, which here records them, so a
 * test compares the collected text with the expected stream. The answer of the sink steers the
 * writer, and a non-zero one stops the current file. The fixtures reset counters, callbacks and
 * the sink around each test, because the code under test reads all of them from globals.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file_helpers.h"
#include "core/host_callbacks.h"
#include "core/numbers.h"
#include "core/snapfile_reader.h"
#include "core/snapfile_writer.h"
#include "tests/core/coi_test_support.h"

namespace {

// The request for a line end is kept apart from the text, so the wrapping test can see which line
// ends were added and which were in the content.
struct SunkLine {
  std::string text;
  bool addLineEnd;
};
std::vector<SunkLine> gSunk;
int gSinkAnswer = 0;

int collectLine(const char *text, int length, bool addLineEnd) {
  gSunk.push_back({length > 0 ? std::string(text, length) : std::string(text), addLineEnd});
  return gSinkAnswer;
}

int64_t gNow = 0;
int64_t fakeTick() { return gNow; }

int gProgressCalls = 0;
int countProgress(Coi *, int, int, int, int, const char *) {
  gProgressCalls++;
  return 0;
}

class SnapfileTest : public coitest::CoiTest {
 protected:
  void SetUp() override {
    coitest::CoiTest::SetUp();
    gSunk.clear();
    gSinkAnswer = 0;
    gLineSink = collectLine;
    gProgressCallback = nullptr;
    // File counts and the byte total add up over calls, and the tests compare them with exact
    // numbers.
    resetSnapProgress();
    gSnapByteTotal = 0;
  }
  void TearDown() override {
    gLineSink = nullptr;
    gProgressCallback = nullptr;
    gTickSource = nullptr;
    coitest::CoiTest::TearDown();
  }

  // The text the sink received, with the line ends the sink was asked to add.
  static std::string sunkText() {
    std::string text;
    for (const SunkLine &line : gSunk) text += line.text + (line.addLineEnd ? "\n" : "");
    return text;
  }

  std::string read(const std::string &content) {
    // Cleared on each call, so a test can read several snapfiles and get the text of each alone.
    gSunk.clear();
    std::string path = coitest::writeFile(basetest::tempPath("read.snap"), content);
    coitest::ItemHolder item(path);
    EXPECT_EQ(0, readSnapFile(item.item));
    return sunkText();
  }
};

}  // namespace

TEST_F(SnapfileTest, ReaderTurnsEveryHeaderFormIntoTheWritersForm) {
  // The cases differ in how a header marks an entry: lprefix puts the name on the next line,
  // prefix on the same line after the mark, and cluster after the word create. All come out with
  // :file: and a separate name line.
  const struct {
    const char *name;
    std::string snapfile;
    std::string expected;
  } cases[] = {
      {"lprefix :file:", ":snapfile pxk,1.0,lprefix=:file:\n:file: mtime=5\na.txt\none\n\n:file:\nb.txt\ntwo\n\n",
       ":file: mtime=5\na.txt\none\n\n:file:\nb.txt\ntwo\n\n"},
      {"other lprefix", ":snapfile pxk,1.0,lprefix=:x:,memory\r\n:x: size=3\r\na.txt\r\n:file: text\r\n",
       ":file: size=3\na.txt\n':file: text\n"},
      {"prefix", ":snapfile pxk,1.0,prefix=:p:\n:p:dir\\a.txt  \nline\n:snapfile pxk,inside\n",
       ":file:\ndir\\a.txt\nline\n':snapfile pxk,inside\n"},
      {"cluster", ":cluster pxk,1.0,prefix=#\n#create x.txt\nx\n#create y.txt\ny",
       ":file:\nx.txt\nx\n:file:\ny.txt\ny\n"},
      {"no header", "dropped\n:file:\nc.txt\nc\n", ":file:\nc.txt\nc\n"},
  };
  // Header attributes survive, carriage returns and blanks after a name do not, and a last line
  // without an end gets one. Content that would look like a header in the new form, such as
  // ":file: text" under the prefix :x:, gets an apostrophe in front. Lines before the first header
  // are dropped.
  for (const auto &c : cases) EXPECT_EQ(c.expected, read(c.snapfile)) << c.name;
  // The count runs on over all cases: 2 + 1 + 1 + 2 + 1.
  EXPECT_EQ(7u, gSnapProgress.files());
}

// An empty prefix would start an entry at every line: the file is read as one plain text.
TEST_F(SnapfileTest, EmptyLinePrefixReadsAsPlainText) {
  for (const char *header : {":snapfile pxk,1.0,lprefix=", ":snapfile pxk,1.0,lprefix=,memory", ":snapfile pxk,1.0,prefix="}) {
    // Created inside the loop, so only() sees the single warning of one header.
    MessageCapture messages;
    std::string path = basetest::tempPath("read.snap");
    // The snapfile itself becomes the one entry, named by its path. Its header and the :file: line
    // are now content and are quoted, and an empty line closes the entry as for other text files.
    EXPECT_EQ(":file:\n" + path + "\n'" + header + "\nline one\n':file:\nx\n\n",
              read(std::string(header) + "\nline one\n:file:\nx\n"))
        << header;
    EXPECT_EQ("snapfile without a line prefix, read as plain text: " + path, messages.only());
  }
}

TEST_F(SnapfileTest, ReaderKeepsLinesOfThePieceLengthWhole) {
  MessageCapture messages;
  std::string exact(kSnapPieceLength, 'e'), longer(kSnapPieceLength + 5, 'l');
  std::string text = read(":file:\nn\n" + exact + "\r\n" + longer + "\nend");
  EXPECT_EQ(":file:\nn\n" + exact + "\n" + longer.substr(0, kSnapPieceLength) + "\nlllll\nend\n", text);
  EXPECT_EQ("max line length 4096 reached, splitting. file " + basetest::tempPath("read.snap") + ", line 4",
            messages.only());
}

TEST_F(SnapfileTest, ReaderWarnsOfUnreadableFiles) {
  MessageCapture messages;
  coitest::ItemHolder item(basetest::tempPath("missing.snap"));
  // A file that cannot be read is a warning, not an error: the answer is still 0.
  EXPECT_EQ(0, readSnapFile(item.item));
  ASSERT_EQ(1u, messages.count());
  EXPECT_EQ(0u, messages.messages()[0].text.find("cannot read.25: "));
}

TEST_F(SnapfileTest, HeaderLineCarriesTheAttributesRightAligned) {
  std::string path = coitest::writeFile(basetest::tempPath("ten.txt"), "0123456789");
  coitest::ItemHolder item(path);
  char header[kSnapHeaderSize];
  setSnapAttributes(7);
  buildSnapHeader(item.item, header, sizeof header);
  std::string line = header;
  std::string tail = " mtime=" + std::string(numToDec(item->time())) + " size=10";
  // Blanks between the prefix and the attributes fill the line to 78 characters.
  EXPECT_EQ(78u, line.size());
  EXPECT_EQ(0u, line.find(":file:"));
  EXPECT_EQ(line.size() - tail.size(), line.rfind(tail));

  // Set by hand on a file with plain digits. The code attribute appears just for such items, which
  // is why the header above has none although 7 includes the 4 used here.
  item->utf16 = kUtf16LittleEndian;
  setSnapAttributes(4);
  buildSnapHeader(item.item, header, sizeof header);
  // The prefix takes 6 characters and " code=utf16le" takes 13, which leaves 59 blanks.
  EXPECT_EQ(":file:" + std::string(78 - 6 - 13, ' ') + " code=utf16le", std::string(header));
  setSnapAttributes(0);
  buildSnapHeader(item.item, header, sizeof header);
  EXPECT_STREQ(":file:", header);
}

TEST_F(SnapfileTest, NameLineCannotForgeAHeader) {
  coitest::ItemHolder item("a.zip\\\\entry\r\n:file:\tx");
  char name[100];
  buildSnapNameLine(item.item, name, sizeof name);
  // Each control character becomes one underscore, so \r\n gives two. A name with a line break
  // could otherwise start a line with :file: and pass for a new entry. The double backslash stays.
  EXPECT_STREQ("a.zip\\\\entry__:file:_x", name);
}

TEST_F(SnapfileTest, ProgressIsDueOnAGrowingStepOrOncePerSecond) {
  gTickSource = fakeTick;
  // The clock stands still, so the steps come from the file count alone.
  gNow = 0;
  resetSnapProgress();
  std::vector<int> due;
  for (int file = 1; file <= 12; file++)
    if (gSnapProgress.countFile()) due.push_back(file);
  // The gaps grow by one each time: 2, 3, 4.
  EXPECT_EQ(std::vector<int>({1, 3, 6, 10}), due);

  resetSnapProgress();
  gNow = 5000;
  int ticks = 0;
  while (!gSnapProgress.tick()) ticks++;
  EXPECT_EQ(10, ticks);  // the clock is read on the eleventh call
  // The eleventh of these calls reads the clock again, but no time has passed since the report at
  // 5000.
  for (int i = 0; i < 11; i++) EXPECT_FALSE(gSnapProgress.tick());
  // 1001 ms after the last report, but noticed only when the clock is next read, on the eleventh
  // call.
  gNow = 6001;
  for (int i = 0; i < 10; i++) EXPECT_FALSE(gSnapProgress.tick());
  EXPECT_TRUE(gSnapProgress.tick());
}

TEST_F(SnapfileTest, SkippedExtensionsAreRememberedOnce) {
  gSnapProgress.countSkipped("a.exe");
  gSnapProgress.countSkipped("dir\\b.exe");
  gSnapProgress.countSkipped("c.html");
  // The last four characters of a name serve as its extension, so c.html gives "html" and MAKEFILE
  // gives "FILE". The second .exe is counted but not listed again.
  EXPECT_STREQ(".exe html ", gSnapProgress.skippedExts());
  gSnapProgress.countSkipped("MAKEFILE");
  EXPECT_STREQ(".exe html FILE", gSnapProgress.skippedExts());
  EXPECT_EQ(4u, gSnapProgress.skipped());
}

TEST_F(SnapfileTest, ProgressReportGoesToTheCallback) {
  gProgressCalls = 0;
  gProgressCallback = countProgress;
  EXPECT_EQ(0, reportSnapProgress(nullptr, nullptr));
  EXPECT_EQ(1, gProgressCalls);
  EXPECT_TRUE(isBlankPrefix(" \t x", 3));
  EXPECT_FALSE(isBlankPrefix(" \t x", 4));
  // The length may exceed the text: the zero byte ends the test and the blanks before it are
  // enough.
  EXPECT_TRUE(isBlankPrefix("  ", 10));
}

TEST_F(SnapfileTest, BinaryPathLooksForAZeroByte) {
  // Just the start of a file is searched: a zero after 20000 characters is found, one after 20520
  // is not. A missing file counts as not binary.
  EXPECT_TRUE(isBinaryPath(coitest::writeFile(basetest::tempPath("zero.bin"), std::string(20000, 'a') + '\0').c_str()));
  EXPECT_FALSE(
      isBinaryPath(coitest::writeFile(basetest::tempPath("late.bin"), std::string(20520, 'a') + '\0').c_str()));
  EXPECT_FALSE(isBinaryPath(basetest::tempPath("none.bin").c_str()));
}

namespace {

int gFilterAnswer = 0;
int filterFile(const char *) { return gFilterAnswer; }

int64_t gWholeLines = 0;
// Plays a loader that handles the file itself and reports its lines and bytes for the totals.
int wholeFile(const char *, int64_t *lines, int64_t *bytes) {
  *lines = gWholeLines;
  *bytes = 100;
  return 0;
}

class SnapWriterTest : public SnapfileTest {
 protected:
  void SetUp() override {
    SnapfileTest::SetUp();
    gFilterAnswer = 0;
    gFileFilterCallback = nullptr;
    gWholeFileLoader = nullptr;
    setSnapAttributes(0);
  }
  void TearDown() override {
    gFileFilterCallback = nullptr;
    gWholeFileLoader = nullptr;
    // This switch is global as well and would make later tests read snapfiles instead of skipping
    // them.
    gReadSnapfilesDirect = 0;
    SnapfileTest::TearDown();
  }

  // The stream of one file and the handler's answer.
  std::string snap(const std::string &name, const std::string &content, int *result = nullptr) {
    gSunk.clear();
    std::string path = coitest::writeFile(basetest::tempPath(name.c_str()), content);
    Coi *item = new Coi(path.c_str(), nullptr);
    int rc = snapFile(item);
    // Checked before the item is destroyed, so each test that calls snap also proves that the
    // handler closed the file, even after a veto or a stop.
    EXPECT_FALSE(item->isOpen()) << name;
    Coi::destroy(item);
    if (result) *result = rc;
    return sunkText();
  }
  static std::string head(const std::string &name) { return ":file:\n" + basetest::tempPath(name.c_str()) + "\n"; }
};

}  // namespace

TEST_F(SnapWriterTest, TextFilesBecomeHeaderNameLinesAndAnEmptyLine) {
  EXPECT_EQ(head("three.txt") + "one\ntwo\nthree\n\n", snap("three.txt", "one\r\ntwo\nthree"));
  EXPECT_EQ(1u, gSnapProgress.files());
  EXPECT_EQ(3, gOptions.snapLineCount);
  // 4 + 4 + 5: the carriage return and the line end added after "three" are not counted.
  EXPECT_EQ(13, gSnapByteTotal);
  // Lines that look like a header get an apostrophe. A line that is itself an apostrophe is left
  // as it is.
  EXPECT_EQ(head("quoted.txt") + "':file: x\n':snapfile pxk,1.0\n'\n\n",
            snap("quoted.txt", ":file: x\n:snapfile pxk,1.0\n'\n"));

  // An empty file adds nothing to the stream and is not counted.
  EXPECT_EQ("", snap("empty.txt", ""));
  EXPECT_EQ(2u, gSnapProgress.files());

  std::string exact(kSnapPieceLength, 'x');
  EXPECT_EQ(head("exact.txt") + exact + "\nnext\n\n", snap("exact.txt", exact + "\r\nnext\n"));
}

TEST_F(SnapWriterTest, WrapsAtTheLastBlankWithinTheWidth) {
  gOptions.wrapWidth = 10;
  snap("wrap.txt", "abcd efgh ijkl\nshort\n");
  // The header, the name line, three pieces, the short line and the closing empty line.
  ASSERT_EQ(7u, gSunk.size());
  // A piece must stay below ten characters: "abcd efgh " has exactly ten, so the break falls after
  // "abcd ". The rest, "efgh ijkl" with its line end, has ten again and is broken once more. The
  // last piece brings its own line end.
  EXPECT_EQ("abcd ", gSunk[2].text);
  EXPECT_TRUE(gSunk[2].addLineEnd);
  EXPECT_EQ("efgh ", gSunk[3].text);
  EXPECT_TRUE(gSunk[3].addLineEnd);
  EXPECT_EQ("ijkl\n", gSunk[4].text);
  EXPECT_FALSE(gSunk[4].addLineEnd);
  EXPECT_EQ("short\n", gSunk[5].text);
}

TEST_F(SnapWriterTest, BinaryFilesAreSkippedUnlessTakenAndAlwaysClosed) {
  // The length 22 is given because the three zero bytes would otherwise end the literal after its
  // 19 letters and blanks.
  std::string binary = std::string("readable words here\0\0\0", 22) + "more words";
  EXPECT_EQ("", snap("skip.exe", binary));
  EXPECT_EQ(1u, gSnapProgress.skipped());
  EXPECT_STREQ(".exe ", gSnapProgress.skippedExts());

  gOptions.includeBinary = 1;
  // Binary content is reduced to its readable text: the run of zeros comes out as a single blank.
  EXPECT_EQ(head("take.exe") + "readable words here more words\n\n", snap("take.exe", binary));
  EXPECT_EQ(1u, gSnapProgress.files());

  gFilterAnswer = 1;
  gFileFilterCallback = filterFile;
  // The filter is asked for binary files too when they are included, and its veto counts as a
  // skip.
  EXPECT_EQ("", snap("veto.exe", binary));
  EXPECT_EQ(2u, gSnapProgress.skipped());
  int vetoed = 0;
  EXPECT_EQ("", snap("veto.txt", "text\n", &vetoed));
  EXPECT_EQ(1, vetoed);
  gFileFilterCallback = nullptr;

  // A stop on the name line leaves the file closed (checked by snap) and uncounted.
  gSinkAnswer = 19;
  int rc = 0;
  EXPECT_EQ(head("stop.exe"), snap("stop.exe", binary, &rc));
  EXPECT_EQ(19, rc);
  EXPECT_EQ(1u, gSnapProgress.files());
}

TEST_F(SnapWriterTest, StopOnTheNameLineEndsTheFileAfterItsFirstLine) {
  gSinkAnswer = 19;
  int rc = 0;
  // Unlike a binary file, a text file still sends its first line and the closing empty line after
  // the stop, and "second" is left out. The sink's answer is passed on and the file is not
  // counted.
  EXPECT_EQ(head("stop.txt") + "first\n\n", snap("stop.txt", "first\nsecond\n", &rc));
  EXPECT_EQ(19, rc);
  EXPECT_EQ(0u, gSnapProgress.files());
}

TEST_F(SnapWriterTest, SnapfilesAreSkippedOrReadAndWholeFileLoaderTakesOver) {
  MessageCapture messages;
  std::string snapfile = ":snapfile pxk,1.0,lprefix=:file:\n:file:\ninner.txt\ninner\n\n";
  EXPECT_EQ("", snap("skip.snap", snapfile));
  EXPECT_EQ("skipping snap file: " + basetest::tempPath("skip.snap"), messages.only());
  gReadSnapfilesDirect = 1;
  // The entries go to the stream as if read from disk; the snapfile gets no header of its own.
  EXPECT_EQ(":file:\ninner.txt\ninner\n\n", snap("read.snap", snapfile));

  gWholeFileLoader = wholeFile;
  gWholeLines = 7;
  // Earlier files have added to both totals, so they are zeroed to show what the loader reported.
  gOptions.snapLineCount = 0;
  gSnapByteTotal = 0;
  EXPECT_EQ("", snap("whole.txt", "x\n"));
  EXPECT_EQ(7, gOptions.snapLineCount);
  EXPECT_EQ(100, gSnapByteTotal);
}

TEST_F(SnapWriterTest, UnreadableFileIsWarnedAndDone) {
  MessageCapture messages;
  Coi *item = new Coi(basetest::tempPath("gone.txt").c_str(), nullptr);
  // The writer also answers 0 for an unreadable file, so one missing file does not stop a walk.
  // Its warning carries 24 where the reader's has 25.
  EXPECT_EQ(0, snapFile(item));
  Coi::destroy(item);
  ASSERT_EQ(1u, messages.count());
  EXPECT_EQ(0u, messages.messages()[0].text.find("cannot read.24: "));
}
