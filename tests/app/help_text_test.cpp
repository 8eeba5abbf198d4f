// The packed help text: unpacking by its control bytes, the packer's output read back by the
// unpacker (awkward inputs and the real help), and the anchor table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/help_text.h"
#include "tests/settings/config_testing.h"

namespace {

// Reads in binary mode so that line ends and control bytes arrive unchanged. A file that cannot be
// opened gives the same empty string as an empty file, so a caller that needs the file must check
// for that itself.
std::string readFile(const std::string &path) {
  std::string data;
  FILE *file = fopen(path.c_str(), "rb");
  if (!file) return data;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, file)) > 0;) data.append(buffer, n);
  fclose(file);
  return data;
}

struct Unpacked {
  int status;
  std::string text;
};

Unpacked unpack(const std::vector<unsigned char> &packed, int size) {
  // The extra byte behind the size is a guard: it must still be '#' after unpacking.
  std::string out(size + 1, '#');
  // If the unpacker left the length unset, -1 would become the largest count in substr and the
  // result would include the guard, so the text comparison would fail.
  int32_t length = -1;
  int status = unpackRunLength(packed.data(), (int32_t)packed.size(), &out[0], size, &length);
  EXPECT_EQ('#', out[size]) << "nothing is written behind the size";
  return {status, out.substr(0, length)};
}

// Builds packed input, repeating the last value: {63, 'q'} with 62 repeats gives the control byte
// and 63 letters. The list must not be empty when repeats are asked for.
std::vector<unsigned char> bytes(std::initializer_list<int> values, int repeatLast = 0) {
  std::vector<unsigned char> out(values.begin(), values.end());
  for (int i = 0; i < repeatLast; i++) out.push_back(out.back());
  return out;
}

TEST(HelpText, UnpacksByControlBytes) {
  const std::string letters63(63, 'q');
  struct Case {
    const char *what;
    // The upper two bits of a control byte give the unit length and the lower six the count: 130
    // is 2 * 64 + 2, two bytes written twice. Upper bits of zero mean a literal of that many
    // bytes, so 3 copies the next three.
    std::vector<unsigned char> packed;
    int size;
    int status;
    // For failing cases too, this is what must be out: the whole items before the failure. With
    // "hi" and a run of 63, 65 bytes are needed, so at size 64 nothing of the run counts.
    std::string text;
  } cases[] = {
      {"literal of 3", bytes({3, 'a', 'b', 'c'}), 10, 0, "abc"},
      {"unit 2 twice", bytes({130, 'x', 'y'}), 10, 0, "xyxy"},
      {"64 writes nothing and skips one byte", bytes({64, 'q', 1, 'z'}), 10, 0, "z"},
      {"0 copies nothing", bytes({0, 2, 'o', 'k'}), 10, 0, "ok"},
      {"longest literal", bytes({63, 'q'}, 62), 63, 0, letters63},
      {"unit 1, 63 times", bytes({127, 'q'}), 63, 0, letters63},
      {"unit 3, 63 times", bytes({255, 'a', 'b', 'c'}), 189, 0, [] {
         std::string s;
         for (int i = 0; i < 63; i++) s += "abc";
         return s;
       }()},
      {"unit 3, no times", bytes({192, 'a', 'b', 'c', 1, 'd'}), 10, 0, "d"},
      {"empty input", {}, 10, 0, ""},
      {"output one short of a run", bytes({2, 'h', 'i', 127, 'q'}), 64, 9, "hi"},
      {"output exactly full", bytes({2, 'h', 'i', 127, 'q'}), 65, 0, "hi" + letters63},
      {"literal cut off by the input's end", bytes({2, 'h', 'i', 5, 'a', 'b'}), 10, 9, "hi"},
      {"unit cut off by the input's end", bytes({1, 'h', 194, 'a', 'b'}), 10, 9, "h"},
  };
  for (const Case &c : cases) {
    Unpacked got = unpack(c.packed, c.size);
    EXPECT_EQ(c.status, got.status) << c.what;
    EXPECT_EQ(c.text, got.text) << c.what;
  }
}

// Pairs of an input and its packing, written by the packer (tests.cmake).
std::vector<std::string> packerCases() {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(testTempPath("help-pack\\*.raw").c_str(), &found);
  // No match gives an empty list, which the caller's minimum count turns into a failure instead of
  // a loop that checks nothing.
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    std::string name = found.cFileName;
    names.push_back(name.substr(0, name.size() - 4));
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

TEST(HelpText, PackerOutputUnpacksToItsInput) {
  std::vector<std::string> names = packerCases();
  ASSERT_GE(names.size(), 15u) << "the packer's cases are missing";
  for (const std::string &name : names) {
    // The real help text has its own test below.
    if (name == "help") continue;
    std::string raw = readFile(testTempPath(("help-pack\\" + name + ".raw").c_str()));
    std::string packedText = readFile(testTempPath(("help-pack\\" + name + ".packed").c_str()));
    std::vector<unsigned char> packed(packedText.begin(), packedText.end());
    Unpacked got = unpack(packed, (int)raw.size());
    EXPECT_EQ(0, got.status) << name;
    EXPECT_EQ(raw, got.text) << name;
    // An empty input has no size one smaller; -1 would be passed.
    if (!raw.empty()) {
      EXPECT_EQ(9, unpack(packed, (int)raw.size() - 1).status) << name << " one byte short";
    }
    // rfind with position 0 matches only at the start of the name.
    if (name.rfind("same", 0) == 0 || name.rfind("pair", 0) == 0 || name.rfind("triple", 0) == 0) {
      EXPECT_LT(packed.size(), raw.size() / 8) << name << " is packed as repeats";
    }
  }
}

TEST(HelpText, BuiltInTextIsTheSourceText) {
  std::string source = readFile(testTempPath("help-pack\\help.raw"));
  ASSERT_FALSE(source.empty());
  EXPECT_EQ((int32_t)source.size(), gHelpTextSize);
  EXPECT_LT(gPackedHelpSize, gHelpTextSize);
  std::string out(gHelpTextSize, 0);
  EXPECT_EQ(0, unpackHelpText(&out[0], gHelpTextSize));
  EXPECT_EQ(source, out);
  // One byte too few must be reported, not cut off silently.
  EXPECT_EQ(9, unpackHelpText(&out[0], gHelpTextSize - 1));

  clearMessageLog();
  const char *text = helpText();
  ASSERT_NE(nullptr, text);
  EXPECT_EQ(source, std::string(text)) << "terminated right behind the text";
  EXPECT_EQ(text, helpText()) << "unpacked once";
  EXPECT_FALSE(logHasError());
}

TEST(HelpText, AnchorTable) {
  clearMessageLog();
  gHelpLinks.clear();
  // The given length ends the name, so the text from the bracket on is not part of the key.
  helpLinkAdd("keys)rest", 4, 17);
  EXPECT_EQ(17, helpLinkLine("keys"));
  helpLinkAdd("keys", 4, 0);
  EXPECT_EQ(0, helpLinkLine("keys")) << "replaced, and line 0 is a line";
  std::string longName(95, 'n');
  helpLinkAdd(longName.c_str(), 95, 5);
  EXPECT_EQ(5, helpLinkLine(longName.substr(0, 90).c_str())) << "names keep their first 90 characters";
  // Looked at before the lookup of an unknown name, which writes to the log itself.
  EXPECT_FALSE(logHasError());
  EXPECT_EQ(-1, helpLinkLine("nowhere"));
  EXPECT_TRUE(logHas("broken help link: nowhere"));
  gHelpLinks.clear();
}

}  // namespace
