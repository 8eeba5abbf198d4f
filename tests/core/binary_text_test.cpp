/*
 * Checks how BinaryTextExtractor pulls readable words out of binary bytes and folds them into
 * lines. In snap mode the extractor passes each line to gLineSink, which the fixture points at
 * collectLine, so the tests compare the contents of gSunk. Search mode is checked through captured
 * standard output instead. Width, high-character threshold and patterns are globals, so they have
 * to be set before run() is called.
 */
#include "core/binary_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file_helpers.h"
#include "core/param_parser.h"
#include "core/snapfile_writer.h"
#include "tests/core/coi_test_support.h"

namespace {

std::vector<std::string> gSunk;
int gSinkAnswer = 0;

// A length of 0 or less means the text ends at its zero byte. The answer goes back to the
// extractor, where a nonzero value ends the run.
int collectLine(const char *text, int length, bool addLineEnd) {
  EXPECT_TRUE(addLineEnd);
  gSunk.push_back(length > 0 ? std::string(text, length) : std::string(text));
  return gSinkAnswer;
}

class BinaryTextTest : public coitest::CoiTest {
 protected:
  void SetUp() override {
    coitest::CoiTest::SetUp();
    gSunk.clear();
    gSinkAnswer = 0;
    // Set after the base class SetUp, so that its reset cannot undo these values.
    gLineSink = collectLine;
    gProgressCallback = nullptr;
    gHighCharThreshold = 255;
  }
  void TearDown() override {
    gLineSink = nullptr;
    gHighCharThreshold = 255;
    coitest::CoiTest::TearDown();
  }

  // The snap-mode lines of the bytes, read from a file.
  std::vector<std::string> extract(const std::string &bytes, int *result = nullptr) {
    // Cleared per call, so that a test can extract several times and see just the lines of the
    // last run.
    gSunk.clear();
    std::string path = coitest::writeFile(basetest::tempPath("binary-text.bin"), bytes);
    coitest::ItemHolder item(path);
    EXPECT_EQ(0, item->open("rb"));
    BinaryTextExtractor extractor(item.item);
    int rc = extractor.run(kExtractSnap);
    item->close();
    if (result) *result = rc;
    return gSunk;
  }
};

std::string withoutBlanks(const std::string &text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

}  // namespace

TEST_F(BinaryTextTest, WordsAndLinesFollowTheWidthAndBinaryBytes) {
  using Lines = std::vector<std::string>;
  // With the width left at its default, 200 letters are cut into 80, 80 and 40.
  EXPECT_EQ(Lines({std::string(80, 'a'), std::string(80, 'a'), std::string(40, 'a')}), extract(std::string(200, 'a')));
  // The run "cd" between binary bytes is too short to count as a word and is dropped, while "abc"
  // stays. The literal is split because \x02 would otherwise swallow the c and d as hex digits.
  EXPECT_EQ(Lines({"abc xyzw"}), extract("abc\x01\x02" "cd\x01xyzw"));
  EXPECT_EQ(Lines({"xyzw"}), extract("ab\x01xyzw"));
  EXPECT_EQ(Lines({"first line second line "}), extract("first line\nsecond line\n"));
  // A word of 25 letters ends at the blank behind it, which stays part of it.
  std::string longWord(25, 'w');
  EXPECT_EQ(Lines({longWord + " next"}), extract(longWord + " next"));
  EXPECT_EQ(Lines(), extract(""));
}

TEST_F(BinaryTextTest, HighThresholdDecidesWhichHighBytesAreLetters) {
  gHighCharThreshold = 192;
  // 0xC4, 0xD6 and 0xFC lie at or above 192 and stay letters; 0xA9 is 169, so it separates words
  // like a binary byte.
  EXPECT_EQ(std::vector<std::string>({"\xC4rger \xD6l \xFC" "ber"}), extract("\xC4rger \xD6l \xFC" "ber"));
  EXPECT_EQ(std::vector<std::string>({"abc def"}), extract("abc\xA9" "def"));
  EXPECT_TRUE(isExtractWordChar(0xDF));
  EXPECT_FALSE(isExtractWordChar(0xFF));
  EXPECT_FALSE(isWordLetter('7'));
  gHighCharThreshold = 255;
  EXPECT_FALSE(isPrintableChar(0xC4));
}

// Every word comes out at every width, also where words no longer fit the kept line.
TEST_F(BinaryTextTest, NoWordIsLostAtAnyWidth) {
  std::string text;
  // Gives 30 words of 1, 8, 15 up to 204 letters, 3105 bytes in all, so some exceed the smaller
  // widths.
  for (int i = 0; text.size() < 3000; i++) text += std::string(1 + i * 7 % 230, static_cast<char>('a' + i % 26)) + " ";
  for (int width : {1, 10, 80, 150, 189, 190, 400, 5000}) {
    gOptions.binaryTextWidth = width;
    std::string joined;
    for (const std::string &line : extract(text)) {
      EXPECT_LE(line.size(), static_cast<size_t>(kExtractLineKeep)) << width;
      joined += line;
    }
    // Blanks are left out of the comparison because a line break may fall where a blank was.
    EXPECT_EQ(withoutBlanks(text), withoutBlanks(joined)) << width;
  }
}

TEST_F(BinaryTextTest, SnapLinesAreCountedQuotedAndStopTheRun) {
  gOptions.snapLineCount = 0;
  gSnapByteTotal = 0;
  // A line that looks like a snapfile file header gets a quote in front. The 20 characters and the
  // quote make 21, which is also the byte total.
  EXPECT_EQ(std::vector<std::string>({"':file: forged header"}), extract(":file: forged header"));
  EXPECT_EQ(1, gOptions.snapLineCount);
  EXPECT_EQ(21, gSnapByteTotal);

  // 500 letters would fill several lines, but the first nonzero sink answer stops the run and
  // becomes its result.
  gSinkAnswer = 19;
  int rc = 0;
  EXPECT_EQ(1u, extract(std::string(500, 'x'), &rc).size());
  EXPECT_EQ(19, rc);
}

TEST_F(BinaryTextTest, SearchModeFindsAllWordsAcrossACutLine) {
  // The needle spans columns 77 to 82 and so crosses the default width of 80. The zero bytes need
  // an explicit length, or the string would end before them.
  std::string path = coitest::writeFile(basetest::tempPath("search.bin"),
                                        std::string(75, 'x') + " needle" + std::string("\0\0", 2) + "haystack here\n");
  gGrepPatterns.clear();
  gGrepPatterns.addText("needle");
  gGrepPatterns.addText("haystack");
  for (int namesOnly : {1, 0}) {
    gOptions.namesOnly = static_cast<uint8_t>(namesOnly);
    gOptions.firstHit = 7;
    coitest::ItemHolder item(path);
    ASSERT_EQ(0, item->open("rb"));
    basetest::OutputCapture out(stdout);
    BinaryTextExtractor extractor(item.item);
    int rc = extractor.run(kExtractSearch);
    item->close();
    // text() puts standard output back before the checks, so that their failure messages reach the
    // console.
    std::string printed = out.text();
    // With names only, a hit gives 1; otherwise the result is the value of firstHit.
    EXPECT_EQ(namesOnly ? 1 : 7, rc);
    EXPECT_NE(std::string::npos, printed.find(path)) << printed;
    if (!namesOnly) {
      EXPECT_NE(std::string::npos, printed.find(" / ")) << printed;
      EXPECT_NE(std::string::npos, printed.find("   haystack here")) << printed;
    }
  }
  gGrepPatterns.clear();
}
