// The command chain: text lines into the chain, joins and their limit, the swap between two
// steps with its conversions, and the colour-tagged printer.
#include "core/command_chain.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/coi.h"
#include "tests/core/coi_test_support.h"

namespace {

// Gives each test an empty global chain on top of the clean item state. Tests set switches such as
// collectText directly on gCommandChain.
class CommandChainTest : public coitest::CoiTest {
 protected:
  void SetUp() override {
    coitest::CoiTest::SetUp();
    ASSERT_EQ(0, gCommandChain.init());
    gCommandChain.reset();
  }
  void TearDown() override {
    gCommandChain.free();
    // Puts the switches back to their defaults so that they do not reach the next test. free()
    // comes first because the assignment overwrites the pipe pointers.
    gCommandChain = CommandChain();
    coitest::CoiTest::TearDown();
  }

  // Copies the lines into strings, so they outlast a later reset of the pipe. Missing attributes
  // become an empty string. Attributes are appended, so a vector used twice must be cleared in
  // between.
  static std::vector<std::string> lines(StringPipe *pipe, std::vector<std::string> *attributes = nullptr) {
    std::vector<std::string> texts;
    for (int i = 0; i < pipe->size(); i++) {
      const char *attributeLine = nullptr;
      texts.push_back(pipe->getLine(i, __LINE__, &attributeLine));
      if (attributes) attributes->push_back(attributeLine ? attributeLine : "");
    }
    return texts;
  }
};

TEST_F(CommandChainTest, AddTextModes) {
  using Lines = std::vector<std::string>;
  // Mode 0 stores the text whole, newlines included. Modes 1 and 2 split it at newlines, and only
  // mode 2 keeps the empty piece after the last one.
  struct Case {
    int mode;
    Lines expected;
  } cases[] = {{0, {"a\nb\n"}}, {1, {"a", "b"}}, {2, {"a", "b", ""}}};
  for (const Case &c : cases) {
    gCommandChain.outText->reset();
    EXPECT_EQ(0, gCommandChain.addText("a\nb\n", "xy", c.mode));
    EXPECT_EQ(c.expected, lines(gCommandChain.outText)) << "mode " << c.mode;
  }
  // Each piece takes the attributes at its own positions, or none when they fall short.
  for (const char *given : {"rr gg", "rr g"}) {
    // In ab, newline, cd the second piece sits at positions 3 and 4. The attributes rr gg cover
    // both, but rr g ends at 3, so cd gets none at all rather than a part.
    gCommandChain.outText->reset();
    gCommandChain.addText("ab\ncd", given, 1);
    Lines attributes;
    EXPECT_EQ((Lines{"ab", "cd"}), lines(gCommandChain.outText, &attributes));
    EXPECT_EQ((Lines{"rr", strlen(given) == 5 ? "gg" : ""}), attributes) << given;
  }
}

TEST_F(CommandChainTest, JoinsUpToTheLineLimit) {
  std::vector<std::string> attributes;
  EXPECT_EQ(0, gCommandChain.joinText("ab", "rr", false));
  EXPECT_EQ(0, gCommandChain.joinText("cd", nullptr, false));
  // true starts a new line, so ef does not join abcd.
  EXPECT_EQ(0, gCommandChain.joinText("ef", "gg", true));
  EXPECT_EQ((std::vector<std::string>{"abcd", "ef"}), lines(gCommandChain.outText, &attributes));
  // Text joined without attributes is padded with blanks, which keeps the attribute line as long
  // as the text.
  EXPECT_EQ("rr  ", attributes[0]);

  MessageCapture capture;
  gCommandChain.outText->addLine(std::string(4090, 'x').c_str(), "");
  // 4090 characters plus 10 exceed the limit. Both joins fail, but only the first one reports it.
  EXPECT_EQ(1, gCommandChain.joinText("0123456789", "", false));
  EXPECT_EQ(1, gCommandChain.joinText("0123456789", "", false));
  ASSERT_EQ(2u, capture.count()) << "the error and its note, once";
  EXPECT_EQ("line buffer overflow: cannot join \"0123456789\" and following", capture.messages()[0].text);
  EXPECT_EQ("buffered lines may have 4086 characters max.", capture.messages()[1].text);
}

TEST_F(CommandChainTest, SwapPassesFilesOrText) {
  Coi *item = new Coi("a.txt", nullptr);
  gCommandChain.collectFiles = 1;
  gCommandChain.addOutFile(item);
  // The test gives up its item before the swap, so the name read below has to come from what the
  // chain keeps.
  Coi::destroy(item);
  EXPECT_EQ(0, swapChainBuffers("detab"));
  EXPECT_EQ(1, gCommandChain.useFiles);
  EXPECT_EQ(0, gCommandChain.useText);
  ASSERT_EQ(1, gCommandChain.inFileCount());
  EXPECT_STREQ("a.txt", gCommandChain.inFile(0)->name());
  EXPECT_EQ(0, gCommandChain.outFiles->size());

  // Nothing collected: nothing is used and nothing converted.
  EXPECT_EQ(0, swapChainBuffers("list"));
  // The earlier input must not linger: collectFiles is still 1, yet the empty output side switches
  // file use off again.
  EXPECT_EQ(0, gCommandChain.useFiles + gCommandChain.useText);

  // Text lines become file names when the next step asks for them.
  gCommandChain.collectText = 1;
  // Mode 0 leaves the newline in the stored line, so the conversion has to strip it to arrive at
  // b.txt.
  gCommandChain.addText("b.txt\n", "", 0);
  gCommandChain.textToFiles = 1;
  EXPECT_EQ(0, swapChainBuffers("detab"));
  EXPECT_EQ(1, gCommandChain.useFiles);
  ASSERT_EQ(1, gCommandChain.inFileCount());
  EXPECT_STREQ("b.txt", gCommandChain.inFile(0)->name());
}

TEST_F(CommandChainTest, EmptyTextStopsAChainThatWantsFiles) {
  MessageCapture capture;
  gCommandChain.collectText = 1;
  gCommandChain.textToFiles = 1;
  // 1 ends the chain in an orderly way, with a message naming the step that would have come next.
  EXPECT_EQ(1, swapChainBuffers("detab"));
  EXPECT_EQ("chaining stops before detab: no more filenames", capture.only());

  // Both conversions at once contradict each other, which is answered by 9 instead of 1.
  gCommandChain.textToFiles = gCommandChain.filesToText = 1;
  EXPECT_EQ(9, swapChainBuffers("detab"));
}

TEST_F(CommandChainTest, ColourTagsBecomeAttributes) {
  gCommandChain.collectText = 1;
  // Doubled brackets print as literal ones. Tags match in any case and give lower-case letters
  // here, and a colour also covers the argument filled in after it.
  printColorTagged(false, "[[red]] [RED]x[def]y[Blue]%s", "z");
  std::vector<std::string> attributes;
  EXPECT_EQ((std::vector<std::string>{"[red] xyz"}), lines(gCommandChain.outText, &attributes));
  // Six blanks for the literal [red] and its space, then r for x, a blank for y and b for z.
  EXPECT_EQ("      r b", attributes[0]);

  gCommandChain.outText->reset();
  // 1 opens a new line and 0 continues it. The letter is repeated per character, so name gets four
  // f and the blank with 12 gets three t.
  chainPrintfAttr(gCommandChain, 'f', 1, "%s", "name");
  chainPrintfAttr(gCommandChain, 't', 0, " %d", 12);
  attributes.clear();
  EXPECT_EQ((std::vector<std::string>{"name 12"}), lines(gCommandChain.outText, &attributes));
  EXPECT_EQ("ffffttt", attributes[0]);
}

}  // namespace
