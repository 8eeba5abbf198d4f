// Format escapes, percent coding and base64 as tables.
#include "toolcmd/codecs.h"

#include <algorithm>
#include <string>
#include <vector>

#include "tests/toolcmd/tool_test_support.h"

namespace {

using tooltest::OutputCapture;
using tooltest::ToolTest;
using tooltest::writeFile;

// Checks three text codecs by tables of input and expected output: format escapes, percent coding
// and base64. This helper decodes escapes into a local buffer, hands the return code back through
// rc and gives an empty string on an error, so the buffer is read only after a success. Error
// texts are caught by a MessageCapture that lives for one case, so each case sees its own
// messages. The base64 functions for files write to stdout and stderr; their captured output is
// compared with what the functions for memory give for the same bytes.
std::string escapes(const std::string &source, int *rc, int size = 200) {
  // The size passed on must not exceed these 300 bytes; a smaller one, such as 20 below, provokes
  // the overflow error while real room remains.
  char out[300];
  *rc = decodeFormatEscapes(out, size, source.data(), static_cast<int>(source.size()), 0);
  return *rc ? "" : out;
}

TEST_F(ToolTest, FormatEscapesOnlyWithSlashPatterns) {
  struct Case {
    const char *source;
    bool slash;
    const char *expected;  // null: refused with the "illegal value" error
  } cases[] = {{"a\\tb", true, "a\tb"},       {"\\x41", true, "A"},         {"\\q\\\\\\n\\r", true, "\"\\\n\r"},
               {"\\x00", true, nullptr},      {"\\xZZ", true, nullptr},     {"a\\zb\\", true, "a\\zb\\"},
               {"a\\,b", true, "a\\,b"},      {"a\\tb", false, "a\\tb"},    {"\\x41\\x00", false, "\\x41\\x00"}};
  // With slash patterns on, \q gives a double quote, while an unknown \z and a single backslash at
  // the end stay as written. With them off nothing is examined, so even \x00 passes.
  for (const Case &c : cases) {
    gOptions.slashPatterns = c.slash;
    MessageCapture capture;
    int rc = 0;
    std::string out = escapes(c.source, &rc);
    if (c.expected) {
      EXPECT_EQ(0, rc) << c.source;
      EXPECT_EQ(c.expected, out) << c.source;
    } else {
      EXPECT_EQ(9, rc) << c.source;
      EXPECT_EQ("illegal value for \\xnn in format string. use 01 to FF, e.g. \\x09", capture.only());
    }
  }
  char out[20];
  gOptions.slashPatterns = 1;
  // The table above kept the backslash of the same text with flags 0; only kEscapeComma turns \,
  // into a plain comma.
  EXPECT_EQ(0, decodeFormatEscapes(out, sizeof out, "a\\,b", 4, kEscapeComma));
  EXPECT_STREQ("a,b", out);
  MessageCapture capture;
  int rc = 0;
  escapes(std::string(30, 'x'), &rc, 20);
  EXPECT_EQ(9, rc);
  EXPECT_EQ("format string too long: \"" + std::string(30, 'x') + "\"", capture.only());
}

TEST_F(ToolTest, UrlCoding) {
  char out[64];
  EXPECT_EQ(0, encodeUrl("a b&c", out, sizeof out));
  EXPECT_STREQ("a%20b%26c", out);
  EXPECT_EQ(0, encodeUrl("AZaz09-._()", out, sizeof out));
  EXPECT_STREQ("AZaz09-._()", out);
  // 0xE4 is negative where char is signed, so the encoder has to take it as an unsigned byte to
  // get %E4.
  EXPECT_EQ(0, encodeUrl("{~}\x7f\xe4", out, sizeof out));
  EXPECT_STREQ("%7B%7E%7D%7F%E4", out);
  {
    MessageCapture capture;
    // "ab%20c" takes 6 characters and the NUL; the next blank would need three more and does not
    // fit in 8 bytes. Plain characters stop at 6 as well, one short of the 7 that would fit beside
    // the NUL.
    char small[8];
    EXPECT_EQ(9, encodeUrl("ab cd ef", small, sizeof small));
    EXPECT_STREQ("ab%20c", small) << "a shortened, terminated result stays";
    EXPECT_EQ("encodeUrl buffer overflow", capture.only());
    EXPECT_EQ(9, encodeUrl("abcdefghij", small, sizeof small)) << "plain characters never pass the size";
    EXPECT_EQ(6u, strlen(small));
  }
  struct Case {
    const char *text, *decoded;
    bool warned;
  } cases[] = {{"a%20b", "a b", false}, {"a%2", "a%2", true},   {"%zz", "%zz", true},
               {"%2541", "%41", false}, {"x%00y", "x%00y", true}, {"100%", "100%", true}};
  // Decoding makes a single pass: in %2541 the %25 becomes a percent sign, and the 41 after it is
  // not decoded again. Broken entities and %00 stay in the text with one message each, and the
  // return code is still 0.
  for (const Case &c : cases) {
    MessageCapture capture;
    // decodeUrl changes the text in place, so it needs a writable copy of the literal.
    char text[32];
    strcpy(text, c.text);
    EXPECT_EQ(0, decodeUrl(text));
    EXPECT_STREQ(c.decoded, text) << c.text;
    EXPECT_EQ(c.warned ? 1u : 0u, capture.count()) << c.text;
  }
  MessageCapture capture;
  char text[] = "a%00b";
  decodeUrl(text);
  EXPECT_EQ("wrong url entity code: %00", capture.only()) << "a NUL would cut the text silently";
}

TEST_F(ToolTest, Base64WithPaddingAndLines) {
  struct Case {
    const char *bytes, *encoded;
  } cases[] = {{"abc", "YWJj\r\n"}, {"ab", "YWI=\r\n"}, {"a", "YQ==\r\n"}, {"", ""}, {"abcd", "YWJjZA==\r\n"}};
  // Each output line ends with \r\n, the last one too, but empty input gives no line at all. The
  // decoder gets these line ends along with the text and has to pass over them.
  for (const Case &c : cases) {
    char out[64];
    int length = static_cast<int>(strlen(c.bytes));
    EXPECT_EQ(0, base64Encode(reinterpret_cast<const unsigned char *>(c.bytes), length, out, sizeof out, 76));
    EXPECT_STREQ(c.encoded, out);
    unsigned char decoded[64];
    int encodedLength = static_cast<int>(strlen(out));
    ASSERT_EQ(length, base64Decode(out, encodedLength, decoded, sizeof decoded)) << c.encoded;
    EXPECT_EQ(std::string(c.bytes), std::string(reinterpret_cast<char *>(decoded), length));
  }
  std::string bytes(100, 'x');
  char out[300];
  // 100 bytes make 34 groups or 136 characters, that is 17 lines of 8, and with their line ends
  // 170 bytes plus the NUL.
  ASSERT_EQ(0, base64Encode(reinterpret_cast<const unsigned char *>(bytes.data()), 100, out, sizeof out, 8));
  std::string text = out;
  EXPECT_EQ("eHh4eHh4\r\n", text.substr(0, 10)) << "two groups per line of 8";
  unsigned char decoded[100];
  EXPECT_EQ(100, base64Decode(out, static_cast<int>(text.size()), decoded, sizeof decoded));
  // One byte less than the decoded length is refused with -1, while exactly 100 was enough.
  EXPECT_EQ(-1, base64Decode(out, static_cast<int>(text.size()), decoded, 99));
  char small[8];
  // Six bytes give 8 characters, which leaves no room for the line end and the NUL.
  EXPECT_EQ(9, base64Encode(reinterpret_cast<const unsigned char *>("abcdef"), 6, small, sizeof small, 76));
  unsigned char three[3];
  EXPECT_EQ(3, base64Decode("Y W\nJ j", 7, three, 3)) << "other bytes are passed over";
  EXPECT_EQ(0, memcmp(three, "abc", 3));
  // The value is the base64 index plus one, so that 0 can mean "not a digit"; the padding
  // character counts as such.
  EXPECT_EQ(1, base64CharValue('A'));
  EXPECT_EQ(64, base64CharValue('/'));
  EXPECT_EQ(0, base64CharValue('='));
}

// A file coded in pieces gives what the whole text coded at once gives, whatever the line
// length and wherever the pieces end; the decoder passes over the same bytes.
TEST_F(ToolTest, Base64OfAFileIsTheBase64OfItsWholeText) {
  // 786432 bytes, a multiple of 3, so a piece of this size ends on a whole group. A line of 76
  // holds 57 bytes, which does not divide it, so the edge falls inside a line; a line of 8 holds 6
  // bytes, and there the edge is also a line end.
  const int piece = 3 << 18;
  std::string path = tooltest::freshFolder("codecs") + "\\coded.bin";
  for (int size : {0, 1, piece - 1, piece, piece + 1, 2 * piece + 5}) {
    std::string bytes(size, 0);
    // Unsigned multiplication wraps by definition, so this scatters the byte values and yet gives
    // the same file on each run.
    for (int i = 0; i < size; i++) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    writeFile(path, bytes);
    for (int lineLength : {76, 8, 0}) {
      // Three bytes cost 4 characters, and at 8 per line one more for their share of the \r\n; 8
      // per group is ample, and the 64 covers the tiny sizes.
      std::vector<char> whole(size / 3 * 8 + 64);
      ASSERT_EQ(0, base64Encode(reinterpret_cast<const unsigned char *>(bytes.data()), size, whole.data(),
                                static_cast<int>(whole.size()), lineLength));
      std::string expected;
      for (const char *c = whole.data(); *c; c++)
        if (*c != '\r') expected += *c;
      FILE *file = fopen(path.c_str(), "rb");
      OutputCapture out(stdout);
      EXPECT_EQ(0, base64EncodeFile(file, lineLength));
      fclose(file);
      // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts, which can exceed a
      // megabyte, on a failure.
      EXPECT_TRUE(out.text() == expected) << size << " bytes, lines of " << lineLength;
    }
    // The text again, with bytes to pass over everywhere and across the pieces' edges.
    std::vector<char> text(size / 3 * 8 + 64);
    ASSERT_EQ(0, base64Encode(reinterpret_cast<const unsigned char *>(bytes.data()), size, text.data(),
                              static_cast<int>(text.size()), 76));
    std::string noisy;
    // Noise goes in before the characters 5, 1002, 1999 and so on. As 997 is not a multiple of 4,
    // it hits different places within the groups, and its '=' must not end the decoding early.
    for (size_t i = 0; text[i]; i++) noisy += std::string(i % 997 == 5 ? " =!\r\n" : "") + text[i];
    std::vector<unsigned char> decoded(size + 4);
    ASSERT_EQ(size, base64Decode(noisy.data(), static_cast<int>(noisy.size()), decoded.data(),
                                 static_cast<int>(decoded.size())));
    writeFile(path + ".b64", noisy);
    FILE *file = fopen((path + ".b64").c_str(), "rb");
    OutputCapture out(stdout), err(stderr);
    int junk = static_cast<int>(std::count(noisy.begin(), noisy.end(), '!'));
    // Just the '!' count as junk; blanks, line ends and stray '=' pass without a report. Junk
    // gives 1 although all bytes are decoded. Size 0 has no text and so no junk, while size 1
    // gives 6 characters and gets one '!' before the last.
    EXPECT_EQ(junk ? 1 : 0, base64DecodeFile(file, "coded.b64"));
    fclose(file);
    EXPECT_TRUE(out.text() == bytes) << size << " bytes decoded";
    // The '!' were passed over, every one counted wherever its piece began.
    std::string shown;
    // The message shows at most 16 of the junk bytes and then " ...". The first offset is 7: five
    // characters of text, then the blank and the '=' of the noise.
    for (int i = 0; i < junk && i < 16; i++) shown += " !";
    std::string line = err.text(), expectedLine = "error: coded.b64: " + std::to_string(junk) +
                                                  " bytes that are not base64 were passed over, the first at offset " +
                                                  std::to_string(noisy.find('!')) + ":" + shown +
                                                  (junk > 16 ? " ..." : "") + "\n";
    EXPECT_EQ(junk ? expectedLine : "", line);
  }
}

}  // namespace
