// A file's lines read in pieces are the lines of its whole text, also where a line, a CR LF
// pair or a rest of CR-only lines meets the edge of a piece.
#include "toolcmd/text_lines.h"

#include <string>
#include <vector>

#include "tests/toolcmd/tool_test_support.h"

namespace {

using tooltest::ToolTest;
using tooltest::writeFile;

struct Line {
  std::string text, ending;
  bool operator==(const Line &other) const { return text == other.text && ending == other.ending; }
};

std::vector<Line> wholeTextLines(const std::string &text) {
  std::vector<Line> lines;
  TextLines reader(text.data(), static_cast<int64_t>(text.size()));
  const char *line;
  int64_t length;
  while (reader.next(&line, &length)) lines.push_back({std::string(line, length), reader.ending});
  return lines;
}

std::vector<Line> fileLines(const std::string &path, int64_t limit, bool *failed) {
  std::vector<Line> lines;
  FILE *file = fopen(path.c_str(), "rb");
  EXPECT_NE(nullptr, file);
  FileLines reader(file, limit);
  const char *line;
  int64_t length;
  while (reader.next(&line, &length)) lines.push_back({std::string(line, length), reader.ending});
  *failed = reader.failed();
  fclose(file);
  return lines;
}

}  // namespace

TEST_F(ToolTest, FileLinesAreTheLinesOfTheWholeText) {
  const size_t piece = 1 << 20;
  std::string body;
  for (int i = 0; body.size() < 3 * piece; i++) body += "line " + std::to_string(i) + (i % 7 ? "\n" : "\r\n");
  const std::string cases[] = {
      "",
      "one line without an end",
      "a\rb\nc\rd",                                                  // CR-only lines only after the last LF
      std::string(piece - 1, 'x') + "\r\nnext\n",                    // CR LF across the edge
      std::string(piece - 1, 'x') + "\r\r\rz",                       // a CR-only rest across the edge
      std::string(2 * piece + 5, 'y') + "\nshort\n",                 // a line longer than a piece
      body.substr(0, piece - 3) + "\r" + body.substr(piece) + "\rtail",
      body,
  };
  std::string path = tooltest::freshFolder("lines") + "\\lines.txt";
  for (const std::string &text : cases) {
    writeFile(path, text);
    bool failed = true;
    EXPECT_TRUE(fileLines(path, static_cast<int64_t>(text.size()), &failed) == wholeTextLines(text))
        << text.size() << " bytes: " << text.substr(0, 40);
    EXPECT_FALSE(failed);
  }
  // A file shorter than its listed size is not taken for whole.
  writeFile(path, "a\nb\n");
  bool failed = false;
  fileLines(path, 10, &failed);
  EXPECT_TRUE(failed);
}
