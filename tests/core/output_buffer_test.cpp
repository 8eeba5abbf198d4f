#include "core/output_buffer.h"

#include <gtest/gtest.h>

#include <string>

#include "base_test_support.h"

using basetest::LibraryStateTest;
using basetest::OutputCapture;

namespace {

// Pieces around the buffer's size of 1 MB: a line feed as its last byte, writes larger than
// it, single characters and formatted text.
std::string writeTestPieces(OutputBuffer &out) {
  std::string written;
  auto add = [&](const std::string &piece) {
    out.write(piece.data(), piece.size());
    written += piece;
  };
  add(std::string((1 << 20) - 1, 'a') + "\n");
  add("b\nc\r\n");
  add(std::string(3 << 20, 'd') + "\n\n");
  for (char c : std::string("e\nf")) {
    out.put(c);
    written += c;
  }
  out.printf("%d-%s\n", 42, "g");
  written += "42-g\n";
  out.text("");
  return written;
}

}  // namespace

TEST_F(LibraryStateTest, BufferedFileGetsEveryByte) {
  std::string path = basetest::tempPath("buffered.txt");
  FILE *file = fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, file);
  std::string written;
  {
    OutputBuffer out(file);
    written = writeTestPieces(out);
    EXPECT_EQ(0, out.flush());
  }
  fclose(file);
  EXPECT_TRUE(basetest::readFile(path) == written);
  remove(path.c_str());
  OutputBuffer nowhere(nullptr);
  nowhere.text("taken by nothing");
  EXPECT_EQ(0, nowhere.flush());
}

// Standard output keeps the line ends of the runtime's text mode, after what the runtime held.
TEST_F(LibraryStateTest, BufferedStandardOutputKeepsTheTextMode) {
  for (int mode : {_O_TEXT, _O_BINARY}) {
    OutputCapture capture(stdout);
    _setmode(_fileno(stdout), mode);
    fputs("before\n", stdout);
    std::string written;
    {
      StdoutBuffering buffering;
      ASSERT_NE(nullptr, stdoutBuffer());
      written = "before\n" + writeTestPieces(*stdoutBuffer());
      writeStdout("last\n", 5);
      written += "last\n";
    }
    EXPECT_EQ(nullptr, stdoutBuffer());
    std::string expected;
    for (char c : written) expected += mode == _O_TEXT && c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_TRUE(capture.text() == expected) << "mode " << mode;
  }
  _setmode(_fileno(stdout), _O_TEXT);
}

// A console shows colours as the text is written: nothing is held back there.
TEST_F(LibraryStateTest, NothingIsHeldOnAConsole) {
  gConsoleAvailable = true;
  StdoutBuffering buffering;
  EXPECT_EQ(nullptr, stdoutBuffer());
}
