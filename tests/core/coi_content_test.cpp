/*
 * Checks how a Coi item delivers its content: line by line, as raw bytes, or loaded as a whole.
 * The same reads run on files on disk and on content held in memory through setContent, and both
 * must give the same lines. Other tests cover telling text from binary, UTF-16 and snapfile
 * content, turning UTF-16 into ANSI text, and the refusals. In those, most failures show twice, as
 * a return code and as a message that MessageCapture collects, so the messages are cleared between
 * steps.
 */
#include "core/coi_content.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/coi.h"
#include "core/numbers.h"
#include "core/options.h"
#include "core/transfer_stats.h"
#include "tests/core/coi_test_support.h"

using coitest::CoiTest;
using coitest::ItemHolder;

namespace {

// The item's lines read with the given buffer size, until the first 0.
std::vector<std::string> readLines(Coi *item, int size, const char *mode = "rb") {
  std::vector<std::string> lines;
  // A failed open gives an empty list, the same as an empty file.
  if (item->open(mode)) return lines;
  std::vector<char> buffer(size);
  while (int n = item->readLine(buffer.data(), size)) {
    // The returned length must match the terminated text, so a line cannot contain a zero byte;
    // such bytes arrive as dots.
    EXPECT_EQ(n, static_cast<int>(strlen(buffer.data())));
    lines.push_back(buffer.data());
  }
  item->close();
  return lines;
}

// Leaves ten zero bytes behind the content. Callers hand the buffer to setContent and do not free
// it themselves.
char *contentCopy(const std::string &bytes) {
  char *buffer = static_cast<char *>(calloc(bytes.size() + 10, 1));
  memcpy(buffer, bytes.data(), bytes.size());
  return buffer;
}

class CoiContentTest : public CoiTest {};

}  // namespace

TEST_F(CoiContentTest, ReadsLinesFromFilesAndHeldContent) {
  // Longer than the 4096-byte buffer used below. The line comes in pieces: 4086 characters first,
  // ten less than the buffer, then the remaining 914 with the line feed.
  std::string longLine(5000, 'x');
  // A carriage return is dropped if the text has line feeds, so "a\rb\n" is the one line "ab".
  // Without any line feed, carriage returns end the lines themselves, and two in a row give an
  // empty line. A last line without an end comes back without one.
  struct Case {
    const char *label;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"crlf", "a\r\nbc\r\n", {"a\n", "bc\n"}},
      {"lone cr", "a\rb\n", {"ab\n"}},
      {"a text without lf ends its lines at crs", "one\rtwo\r\rfour", {"one\n", "two\n", "\n", "four"}},
      {"no final line end", "x\ny", {"x\n", "y"}},
      {"nul and eof bytes", std::string("a\0b\x1A\n", 5), {"a.b.\n"}},
      {"empty", "", {}},
      {"long line", longLine + "\n", {std::string(4086, 'x'), std::string(914, 'x') + "\n"}},
      {"cr run longer than the window", "a\n" + std::string(30000, '\r') + "b\n", {"a\n", "b\n"}},
  };
  std::string path = basetest::tempPath("coi_lines.txt");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    coitest::writeFile(path, c.bytes);
    ItemHolder file(path);
    EXPECT_EQ(c.lines, readLines(file.item, 4096));
    // The same bytes held in memory have to give the same lines as the file.
    ItemHolder held("held.txt");
    held->setContent(contentCopy(c.bytes), c.bytes.size(), 0);
    EXPECT_EQ(c.lines, readLines(held.item, 4096));
  }
  remove(path.c_str());
}

TEST_F(CoiContentTest, ManyLinesCrossTheWindowRefills) {
  std::string bytes, expected;
  for (int i = 0; i < 20000; i++) {
    // The 0 to 96 dashes vary the line length, so that line ends fall at many different places
    // relative to the window border. Every third line ends with CR LF, which has to come back as a
    // plain line feed even when the border splits the pair.
    std::string line = "line " + std::to_string(i) + std::string(i % 97, '-');
    bytes += line + (i % 3 ? "\n" : "\r\n");
    expected += line + "\n";
  }
  std::string path = coitest::writeFile(basetest::tempPath("coi_many.txt"), bytes);
  ItemHolder item(path);
  std::string joined;
  for (const std::string &line : readLines(item.item, 4096)) joined += line;
  EXPECT_EQ(expected, joined);
  remove(path.c_str());
  // Held content is read through the same window rules, without copying it.
  ItemHolder held("held.txt");
  held->setContent(contentCopy(bytes), bytes.size(), 0);
  joined.clear();
  for (const std::string &line : readLines(held.item, 4096)) joined += line;
  EXPECT_EQ(expected, joined);
}

TEST_F(CoiContentTest, TextModeEndsAtALineWithNul) {
  ItemHolder item("held.txt");
  // The length of 15 is given because the string would otherwise end at the zero byte inside it.
  std::string bytes("one\ntw\0o\nthree\n", 15);
  item->setContent(contentCopy(bytes), bytes.size(), 0);
  EXPECT_EQ(std::vector<std::string>({"one\n", "tw.o\n", "three\n"}), readLines(item.item, 100, "rb"));
  // In mode "r" the line with the zero byte ends the reading and is not returned itself, nor is
  // anything behind it. Mode "rb" shows the byte as a dot and goes on. Held content survives the
  // close, so the same item can be opened twice.
  EXPECT_EQ(std::vector<std::string>({"one\n"}), readLines(item.item, 100, "r"));
}

TEST_F(CoiContentTest, RawReadsCountBytesAndEndWithZero) {
  std::string path = coitest::writeFile(basetest::tempPath("coi_raw.txt"), "hello");
  ItemHolder item(path);
  ASSERT_EQ(0, item->open("rb"));
  EXPECT_TRUE(item->isOpen());
  char buffer[8] = {};
  EXPECT_EQ(3, item->readRaw(buffer, 3));
  EXPECT_EQ(0, memcmp(buffer, "hel", 3));
  // read() goes on where readRaw() stopped, so of eight bytes asked for only the last two arrive,
  // and the next call gives 0.
  EXPECT_EQ(2, item->read(buffer, 8));
  EXPECT_EQ(0, memcmp(buffer, "lo", 2));
  EXPECT_EQ(0, item->read(buffer, 8));
  // Both kinds of read add to the counter: 3 + 2.
  EXPECT_EQ(5, item->data()->bytesRead);
  EXPECT_EQ(0, item->seek(1, 0));
  EXPECT_EQ(2, item->read(buffer, 2));
  EXPECT_EQ(0, memcmp(buffer, "el", 2));
  EXPECT_EQ(0, item->close());
  EXPECT_FALSE(item->isOpen());
  MessageCapture capture;
  // A second close is an error with a message, unlike the first, which returned 0.
  EXPECT_EQ(9, item->close());
  EXPECT_EQ("close on non-open file: " + path, capture.only());
  remove(path.c_str());
}

TEST_F(CoiContentTest, SeekOnHeldContent) {
  MessageCapture capture;
  ItemHolder item("held.txt");
  item->setContent(contentCopy("abcdef"), 6, 0);
  ASSERT_EQ(0, item->open("rb"));
  // Position 6 is the end of the six bytes and still allowed; 7 is the first one refused.
  EXPECT_EQ(0, item->seek(6, 0));
  EXPECT_EQ(0, capture.count());
  EXPECT_EQ(9, item->seek(7, 0));
  EXPECT_EQ("cannot seek to position 7", capture.only());
  MessageCapture::messages().clear();
  // An origin of 1 is SEEK_CUR, which is refused whatever the offset.
  EXPECT_EQ(9, item->seek(0, 1));
  EXPECT_EQ("internal: seek: supports only SEEK_SET", capture.only());
  // The refused seeks leave the item usable: from position 4 the last two bytes follow.
  EXPECT_EQ(0, item->seek(4, 0));
  char buffer[8];
  EXPECT_EQ(2, item->read(buffer, 8));
  EXPECT_EQ(0, memcmp(buffer, "ef", 2));
  item->close();
}

TEST_F(CoiContentTest, LoadsWholeContentWithinTheSizeGuard) {
  std::string path = coitest::writeFile(basetest::tempPath("coi_whole.txt"), std::string(1000, 'w'));
  ItemHolder item(path);
  char *buffer;
  int64_t size;
  ASSERT_EQ(0, item->loadContent(&buffer, &size));
  EXPECT_EQ(1000, size);
  EXPECT_EQ(std::string(1000, 'w'), std::string(buffer, size));
  // The loaded buffer has at least 100 zero bytes behind the content. This is checked before
  // releaseContent, while the item still holds the buffer.
  for (int i = 0; i < 100; i++) EXPECT_EQ(0, buffer[size + i]);
  EXPECT_TRUE(item->hasContent());
  EXPECT_EQ(item->time(), item->data()->contentTime);
  EXPECT_EQ(0, item->releaseContent());
  EXPECT_FALSE(item->hasContent());

  MessageCapture capture;
  // One byte less than the file size, so the guard refuses the load and sets the buffer pointer to
  // null. The message says 0 mb because 1000 bytes round down.
  gMemLimit = 999;
  ItemHolder large(path);
  EXPECT_EQ(9, large->loadContent(&buffer, &size));
  EXPECT_EQ(nullptr, buffer);
  EXPECT_FALSE(large->hasContent());
  EXPECT_EQ("too large to load: " + path + " (0 mb)", capture.only());

  MessageCapture::messages().clear();
  ItemHolder missing(basetest::tempPath("coi_nowhere.txt"));
  EXPECT_EQ(9, missing->loadContent(&buffer, &size));
  EXPECT_EQ("unable to read: " + std::string(missing->name()), capture.only());
  remove(path.c_str());
}

TEST_F(CoiContentTest, ContentTest) {
  struct Case {
    const char *label;
    std::string name;
    std::string bytes;
    bool detectUtf16;
    bool binary;
    int utf16Kind;
    bool snapfile;
  } cases[] = {
      {"text", "t.txt", "plain text\n", false, false, 0, false},
      {"zero byte", "z.txt", std::string("ab\0cd", 5), false, true, 0, false},
      {"utf16 le", "u.txt", std::string("\xFF\xFE" "A\0B\0", 6), true, false, kUtf16LittleEndian, false},
      {"utf16 le off", "u.txt", std::string("\xFF\xFE" "A\0B\0", 6), false, true, 0, false},
      {"utf16 be", "u.txt", std::string("\xFE\xFF\0A\0B", 6), true, false, kUtf16BigEndian, false},
      {"mark alone", "m.txt", "\xFF\xFE", true, false, kUtf16LittleEndian, false},
      {"snapfile", "s.txt", ":snapfile pxk,1.0.7\nx\n", false, false, 0, true},
      {"bare header", "s.txt", ":snapfile pxk,", false, false, 0, false},
      {"cluster", "c.txt", ":cluster pxk,1\n", false, false, 0, true},
      {"database", "d.twdb", ":tarnwell-database,1\n", false, true, 0, false},
      {"empty", "e.txt", "", false, false, 0, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    gOptions.detectUtf16 = c.detectUtf16;
    // Some cases share a file name, so each one writes its bytes anew and uses a fresh item that
    // has no kept result.
    std::string path = coitest::writeFile(basetest::tempPath(("coi_ct_" + c.name).c_str()), c.bytes);
    ItemHolder item(path);
    EXPECT_EQ(c.binary, item->isBinaryFile());
    EXPECT_EQ(c.utf16Kind, item->utf16Kind());
    EXPECT_EQ(c.snapfile, item->isSnapfile());
    // The test opens the file by itself and has to leave it closed.
    EXPECT_FALSE(item->isOpen());
    // The file is deleted first, so the same answer can only come from the kept result. The empty
    // case is left out of this.
    if (!c.bytes.empty()) {
      remove(path.c_str());
      EXPECT_EQ(c.binary, item->isBinaryFile());  // kept, not read again
    }
    remove(path.c_str());
  }
}

TEST_F(CoiContentTest, Utf16TextReadsAsAnsiText) {
  gOptions.detectUtf16 = 1;
  // The mark and six two-byte units make 14 bytes. 0xE9 is the same character in UTF-16 and in the
  // expected ANSI text, and the CR LF pair becomes one line feed.
  std::string bytes("\xFF\xFE" "A\0\r\0\n\0\xE9\0B\0\n\0", 14);
  std::string path = coitest::writeFile(basetest::tempPath("coi_utf16.txt"), bytes);
  ItemHolder item(path);
  EXPECT_FALSE(item->isBinaryFile());
  EXPECT_EQ(std::vector<std::string>({"A\n", "\xE9" "B\n"}), readLines(item.item, 4096));
  coitest::writeFile(path, std::string("\xFE\xFF\0A\0\n\0B", 8));
  ItemHolder bigEndian(path);
  EXPECT_FALSE(bigEndian->isBinaryFile());
  EXPECT_EQ(std::vector<std::string>({"A\n", "B"}), readLines(bigEndian.item, 4096));
  // The expected bytes hold for code page 1252 only, so other systems skip this part.
  if (GetACP() == 1252) {
    // Characters without an ANSI form become the default character, never their low byte.
    std::string other("\xFF\xFE\x41\x01\xAC\x20\x2D\x4E", 8);
    // The units are 0x0141, 0x20AC and 0x4E2D. Only the second, the euro sign, has a form in code
    // page 1252, namely 0x80; taking the low byte would have turned the first into "A".
    coitest::writeFile(path, other);
    ASSERT_EQ(0, item->open("rb"));
    char buffer[16];
    int n = item->read(buffer, sizeof buffer);
    item->close();
    EXPECT_EQ("?\x80?", std::string(buffer, n));
  }
  MessageCapture capture;
  ASSERT_EQ(0, item->open("rb"));
  char small[2];
  // One byte cannot take a two-byte unit. The result is 0, as at the end of the content, so only
  // the message tells the two apart.
  EXPECT_EQ(0, item->read(small, 1));
  EXPECT_EQ("cannot read ucs-2, buffer too small: " + path, capture.only());
  item->close();
  remove(path.c_str());
}

TEST_F(CoiContentTest, WritesAndRefusals) {
  MessageCapture capture;
  std::string path = basetest::tempPath("coi_write.txt");
  remove(path.c_str());
  ItemHolder item(path);
  ASSERT_EQ(0, item->open("wb"));
  EXPECT_EQ(5, item->write("hello", 5));
  EXPECT_EQ(0, item->close());
  EXPECT_EQ("hello", coitest::readFile(path));
  // Writing to a closed item gives 0, while the conflicts with held content and zip entries
  // further down give -1.
  EXPECT_EQ(0, item->write("x", 1));
  EXPECT_EQ("write on non-open file: " + path, capture.only());

  // Each name and mode pair is refused by open itself: a web address opened for update, an append
  // mode, and a folder inside a zip file, recognizable by the backslash at its end.
  struct Refusal {
    const char *name;
    const char *mode;
    const char *message;
  } refusals[] = {
      {"http://h/x", "r+b", "write not supported: http://h/x"},
      {"C:\\a.txt", "ab", "unsupported mode \"ab\": C:\\a.txt"},
      {"C:\\a.zip\\\\d\\", "rb", "zip dir entry, cannot open: C:\\a.zip\\\\d\\"},
  };
  for (const Refusal &r : refusals) {
    MessageCapture::messages().clear();
    ItemHolder refused(r.name);
    EXPECT_EQ(9, refused->open(r.mode));
    EXPECT_EQ(r.message, capture.only());
  }

  MessageCapture::messages().clear();
  ItemHolder held("held.txt");
  held->setContent(contentCopy("abc"), 3, 0);
  // Held content would no longer match the file after a write, so the write is refused even though
  // the item was never opened.
  EXPECT_EQ(-1, held->write("x", 1));
  EXPECT_EQ("write: conflict with cached data", capture.only());
  MessageCapture::messages().clear();
  ItemHolder entry("C:\\a.zip\\\\x.txt");
  EXPECT_EQ(-1, entry->write("x", 1));
  EXPECT_EQ("cannot write on zip entry", capture.only());
  remove(path.c_str());
}

TEST_F(CoiContentTest, FailedOpenLeavesAReasonAndNoMessage) {
  MessageCapture capture;
  ItemHolder item(basetest::tempPath("coi_absent.txt"));
  EXPECT_EQ(9, item->open("rb"));
  EXPECT_FALSE(item->isOpen());
  // A failed open reports nothing itself; the caller decides whether to show the reason.
  EXPECT_EQ(0u, capture.count());
  // The reason starts with " - " so that it can be appended to a message, and the length check
  // makes sure that some text follows. An item that was never opened has an empty reason.
  EXPECT_EQ(0, strncmp(" - ", item->errorText(), 3));
  EXPECT_GT(strlen(item->errorText()), 3u);
  ItemHolder fresh("x.txt");
  EXPECT_STREQ("", fresh->errorText());
}

TEST_F(CoiContentTest, OpenAndCloseResetTransferStatsAndStampTheOpen) {
  // Static, because a lambda has to be free of captures to serve as a plain function pointer.
  static int64_t now = 5000;
  gTickSource = [] { return now; };
  ItemHolder item("held.txt");
  item->setContent(contentCopy("abc"), 3, 0);
  // Before the first open there is no start time, and the answer is 0 rather than the clock value.
  EXPECT_EQ(0, item->msSinceOpen());
  gTransferStats.start("download");
  ASSERT_EQ(0, item->open("rb"));
  int64_t elapsed, bytes, extra;
  // The started download statistics are gone after open, which a null result shows.
  EXPECT_EQ(nullptr, getTransferStats(&elapsed, &bytes, &extra));
  now = 5400;
  // 5400 minus the 5000 stamped at the open.
  EXPECT_EQ(400, item->msSinceOpen());
  item->close();
}

TEST(CoiContent, PlainBytes) {
  for (int b = 0; b < 256; b++) {
    // Tab, line feed, form feed and carriage return (9, 10, 12 and 13) count as plain, as do 8, 26
    // to 31 and all bytes from 128 up. Zero is among the 21 control values.
    bool control = b <= 7 || b == 11 || (b >= 14 && b <= 25);
    EXPECT_EQ(!control, isPlainByte(static_cast<unsigned char>(b))) << b;
  }
}
