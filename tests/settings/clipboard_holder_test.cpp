/*
 * Drives the global gClipboardHolder against the real Windows clipboard: text goes in through
 * copyText, or through putOnClipboard in the role of another program, and comes back through
 * readClipboard. Both the holder and the clipboard outlive a test, so the fixture resets them each
 * time, and a run replaces whatever the user had copied. A hidden window serves as clipboard
 * owner, and a fixed tick makes the write deadline predictable.
 */
#include "settings/clipboard_holder.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "settings/config_keywords.h"
#include "core/numbers.h"
#include "tests/settings/config_testing.h"

namespace {

// Global because the owner lookup takes no arguments and so has no other way to reach the
// fixture's window.
HWND gOwner;
HWND ownerWindow() { return gOwner; }
HWND noWindow() { return nullptr; }
int64_t fakeTick() { return 50000; }

// Puts blocks on the clipboard as another program would: each format with its bytes.
void putOnClipboard(const std::vector<std::pair<UINT, std::string>> &blocks) {
  ASSERT_TRUE(OpenClipboard(gOwner));
  // Makes gOwner the clipboard owner, which SetClipboardData needs. With no blocks given, the
  // clipboard simply stays empty.
  EmptyClipboard();
  for (const auto &block : blocks) {
    // SetClipboardData requires movable memory. The block gets exactly the given bytes, so a
    // terminator is there only if the caller's string includes one.
    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, block.second.size());
    memcpy(GlobalLock(handle), block.second.data(), block.second.size());
    GlobalUnlock(handle);
    // From here on the system owns the handle; it must not be freed or written to.
    SetClipboardData(block.first, handle);
  }
  CloseClipboard();
}

// A file drop block of the names, each ending in a zero byte, and a zero after the last.
std::string dropBlock(const std::vector<std::string> &names) {
  DROPFILES header = {};
  // The names begin right behind the header. The zeroed fWide field marks them as single-byte
  // text.
  header.pFiles = sizeof header;
  std::string block((const char *)&header, sizeof header);
  for (const std::string &name : names) block += name + '\0';
  return block + '\0';
}

struct Read {
  std::string text;
  bool isNull;
  int status;
  int64_t size;
};

Read readClipboard(bool force = false, bool sizeOnly = false) {
  Read read = {"", true, -1, -1};
  char *text = gClipboardHolder.getText(&read.status, force, &read.size, sizeOnly);
  // A null result leaves isNull set, but status and size were already written through the
  // pointers, so callers can still tell why there is no text.
  if (text) read = {text, false, read.status, read.size};
  // The returned text is a heap copy that belongs to the caller; free accepts null.
  free(text);
  return read;
}

class ClipboardHolderTest : public ::testing::Test {
protected:
  void SetUp() override {
    gOwner = CreateWindowA("STATIC", "clipboard owner", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, gOwner);
    gClipboardHolder.owner = ownerWindow;
    gClipboardHolder.clear();
    gTickSource = fakeTick;
    clearMessageLog();
    // Empties the clipboard so that no block from an earlier test is read.
    putOnClipboard({});
  }
  void TearDown() override {
    gClipboardHolder.clear();
    // The lookup is removed before the window it returns is destroyed.
    gClipboardHolder.owner = nullptr;
    gTickSource = nullptr;
    DestroyWindow(gOwner);
  }
};

}  // namespace

TEST_F(ClipboardHolderTest, CopiedTextsAreCountedAndComeBack) {
  struct Case {
    const char *text, *status;
    // A final newline ends its line without opening another, so "a\n" is one line, and a single
    // line is reported in characters. The last row has 3 lines, the empty one included, and 4
    // words: foo, bar_baz, 12 and x.
    int lines, words;
  } cases[] = {
      {"abc", "copied 3 chars", 1, 1},
      {"a\nb", "copied 2 lines", 2, 2},
      {"a\n", "copied 2 chars", 1, 1},
      {"", "copied 0 chars", 0, 0},
      {"foo bar_baz, 12\r\n\r\nx", "copied 3 lines", 3, 4},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(0, gClipboardHolder.copyText(c.text)) << c.text;
    EXPECT_STREQ(c.status, gClipboardHolder.statusText());
    int bytes, lines, words;
    gClipboardHolder.stats(&bytes, &lines, &words);
    EXPECT_EQ((int)strlen(c.text), bytes);
    EXPECT_EQ(c.lines, lines) << c.text;
    EXPECT_EQ(c.words, words) << c.text;
    EXPECT_TRUE(gClipboardHolder.hasText());
    EXPECT_STREQ(c.text, gClipboardHolder.heldText);
    Read read = readClipboard();
    EXPECT_EQ(0, read.status);
    EXPECT_EQ(c.text, read.text);
  }
  EXPECT_EQ(50000 + gClipWriteDelay, gClipboardHolder.ownWriteDeadline);
  EXPECT_EQ(0, gClipboardHolder.ownWrites);
}

// Readers that take a block whole (the X11 side takes all of it) find the text and nothing
// else: no byte after the terminator, in the copied form and the converted one.
TEST_F(ClipboardHolderTest, TheBlockHoldsOnlyTheCopiedText) {
  for (const char *text : {"", "short", "two\r\nlines"}) {
    // The longer text goes first so that its bytes would show up behind the shorter one if memory
    // were reused without clearing.
    ASSERT_EQ(0, gClipboardHolder.copyText("an earlier, longer text that leaves bytes behind"));
    ASSERT_EQ(0, gClipboardHolder.copyText(text));
    ASSERT_TRUE(OpenClipboard(gOwner));
    HANDLE data = GetClipboardData(CF_TEXT);
    ASSERT_NE(nullptr, data);
    const char *bytes = (const char *)GlobalLock(data);
    // GlobalSize may exceed the size asked for, so the whole block is compared with the text
    // padded by zeros.
    std::string block(bytes, GlobalSize(data));
    GlobalUnlock(data);
    EXPECT_EQ(std::string(text) + std::string(block.size() - strlen(text), '\0'), block) << text;
    // Windows makes this form from the CF_TEXT block on request. The clipboard keeps owning both
    // handles, so the data is copied out before closing.
    HANDLE wide = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(nullptr, wide);
    std::wstring converted((const wchar_t *)GlobalLock(wide));
    GlobalUnlock(wide);
    CloseClipboard();
    EXPECT_EQ(strlen(text), converted.size()) << text;
  }
}

TEST_F(ClipboardHolderTest, TextOfAnotherProgramIsReadWithinItsBlock) {
  // 14 characters, a zero and 6 more give 21 bytes; the read must stop at the zero although the
  // block goes on.
  putOnClipboard({{CF_TEXT, std::string("from elsewhere\0hidden", 21)}});
  Read read = readClipboard();
  EXPECT_EQ(0, read.status);
  EXPECT_EQ("from elsewhere", read.text);

  // No terminator inside the block: the text ends with the block at the latest (the system
  // may put its own terminator into the last byte).
  putOnClipboard({{CF_TEXT, std::string(64, 'x')}});
  read = readClipboard();
  EXPECT_EQ(0, read.status);
  EXPECT_EQ(std::string(read.text.size(), 'x'), read.text);
  EXPECT_GE(read.text.size(), 63u);
  EXPECT_LE(read.text.size(), (size_t)read.size);
}

TEST_F(ClipboardHolderTest, SizeOnlyGivesTheBlockSize) {
  ASSERT_EQ(0, gClipboardHolder.copyText("0123456789"));
  Read read = readClipboard(false, true);
  EXPECT_TRUE(read.isNull);
  EXPECT_EQ(0, read.status);
  // Ten characters and the terminator make 11; the allocation may be larger, so this is a lower
  // bound.
  EXPECT_GE(read.size, 11);
}

TEST_F(ClipboardHolderTest, FileDropsAndEmptyClipboard) {
  Read read = readClipboard();
  EXPECT_TRUE(read.isNull);
  EXPECT_EQ(1, read.status);

  putOnClipboard({{CF_HDROP, dropBlock({"C:\\data\\one.txt"})}});
  read = readClipboard();
  EXPECT_EQ(0, read.status);
  EXPECT_EQ("C:\\data\\one.txt", read.text);

  putOnClipboard({{CF_HDROP, dropBlock({"C:\\a.txt", "C:\\b.txt"})}});
  read = readClipboard();
  EXPECT_TRUE(read.isNull);
  // Only a single dropped name can be returned as text; with two, the status is 11 and the count
  // is logged.
  EXPECT_EQ(11, read.status);
  EXPECT_TRUE(logHas("[blue] cannot process 2 filenames"));

  putOnClipboard({{CF_HDROP, dropBlock({"C:\\a.txt"})}, {CF_TEXT, std::string("text wins", 10)}});
  read = readClipboard();
  EXPECT_EQ("text wins", read.text);

  // A list that runs past its block is not read.
  std::string broken = dropBlock({"C:\\a.txt"});
  // Removes both closing zeros and the last letter, so the name reaches the end of the block
  // without a terminator.
  broken.resize(broken.size() - 3);
  putOnClipboard({{CF_HDROP, broken}});
  read = readClipboard();
  EXPECT_TRUE(read.isNull);
  EXPECT_EQ(3, read.status);
}

TEST_F(ClipboardHolderTest, HeldCopyServesReadsWhenKept) {
  gClipboardHolder.keepOwnCopy = 1;
  Read read = readClipboard();
  // With keepOwnCopy set, a read does not fall back to the clipboard when nothing is held.
  EXPECT_EQ(10, read.status);
  gClipboardHolder.setText("held");
  putOnClipboard({{CF_TEXT, std::string("board", 6)}});
  read = readClipboard();
  EXPECT_EQ("held", read.text);
  // For the held copy the size is the text length without terminator, 4 for "held", not a block
  // size.
  EXPECT_EQ(4, readClipboard(false, true).size);
  // Forcing goes past the held copy to the clipboard and then replaces the held text with what it
  // found.
  read = readClipboard(true);
  EXPECT_EQ("board", read.text);
  EXPECT_STREQ("board", gClipboardHolder.heldText);
  gClipboardHolder.setText(nullptr);
  EXPECT_FALSE(gClipboardHolder.hasText());
}

TEST_F(ClipboardHolderTest, WithoutOwnerWindowNothingHappens) {
  struct Case {
    ClipboardOwnerLookup lookup;
    const char *logged;
  } cases[] = {{nullptr, "int. #2117701"}, {noWindow, "int. #2117702"}};
  for (const Case &c : cases) {
    clearMessageLog();
    gClipboardHolder.owner = c.lookup;
    EXPECT_EQ(9, gClipboardHolder.copyText("x"));
    EXPECT_TRUE(readClipboard().isNull);
    EXPECT_TRUE(logHas(c.logged));
  }
  EXPECT_EQ(9, gClipboardHolder.copyText(nullptr));
  EXPECT_TRUE(logHas("int. #2117709"));
}

TEST_F(ClipboardHolderTest, ClearKeepsTheOwnerLookup) {
  // Gives nonzero counts first (3 bytes, 1 line, 2 words), so the zeros below can only come from
  // clear().
  gClipboardHolder.copyText("a b");
  gClipboardHolder.clear();
  EXPECT_FALSE(gClipboardHolder.hasText());
  EXPECT_STREQ("", gClipboardHolder.statusText());
  int bytes, lines, words;
  gClipboardHolder.stats(&bytes, &lines, &words);
  EXPECT_EQ(0, bytes + lines + words);
  EXPECT_EQ(ownerWindow, gClipboardHolder.owner);
}
