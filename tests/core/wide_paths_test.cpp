// Names from Windows in their wide form: converted exactly or refused, never to a look-alike;
// folders walked with names beside their look-alikes and deeper than 260 characters.
#include "core/wide_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "core/file_helpers.h"
#include "core/file_status.h"
#include "core/file_set.h"
#include "core/param_parser.h"
#include "core/tree_walker.h"
#include "tests/core/coi_test_support.h"

namespace {

std::wstring toWide(const std::string &text, UINT codePage) {
  // One wide unit per byte is enough for every code page used here, plus one for the terminator.
  // With -1 as length the returned count includes that terminator, so it is taken off again; a
  // failed conversion gives 0 and an empty string.
  std::wstring wide(text.size() + 1, L'\0');
  int n = MultiByteToWideChar(codePage, 0, text.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
  wide.resize(n > 0 ? n - 1 : 0);
  return wide;
}

std::string utf8(const std::wstring &wide) {
  char text[1000];
  int n = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, text, sizeof text, nullptr, nullptr);
  return n > 0 ? text : "";
}

// Whether the code page holds the text as it is, tested by the system's own round trip.
bool codePageHolds(const std::wstring &wide) {
  char text[1000];
  BOOL lost = FALSE;
  int n = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, text, sizeof text, nullptr, &lost);
  return n > 0 && !lost && toWide(text, CP_ACP) == wide;
}

TEST(WideNames, ConvertExactlyOrNotAtAll) {
  struct Case {
    const wchar_t *wide;
    const char *escaped;
  } cases[] = {
      {L"plain.txt", "plain.txt"},
      {L"caf\u00e9.txt", "caf<U+00E9>.txt"},
      {L"\u03a9mega.txt", "<U+03A9>mega.txt"},       // best fit: "Omega.txt"
      {L"\u65e5\u672c\u8a9e.txt", "<U+65E5><U+672C><U+8A9E>.txt"},
      {L"\u2024\u2024.txt", "<U+2024><U+2024>.txt"},  // best fit: "...txt" or ".."
      {L"smile\U0001F600.txt", "smile<U+1F600>.txt"},
      {L"tab\tname", "tab<U+0009>name"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.escaped);
    char name[300];
    int length = wideToNameExact(c.wide, -1, name, sizeof name);
    // The outcome depends on the code page of the machine, so each name is checked for whichever
    // of the two results applies.
    if (codePageHolds(c.wide)) {
      ASSERT_EQ(static_cast<int>(strlen(name)), length);
      EXPECT_EQ(std::wstring(c.wide), toWide(name, CP_ACP));
    } else {
      // A refusal also empties the buffer, so no partly converted name is left to be used.
      EXPECT_EQ(-1, length);
      EXPECT_STREQ("", name);
    }
    char escaped[300];
    escapeWideName(c.wide, -1, escaped, sizeof escaped);
    EXPECT_STREQ(c.escaped, escaped);
  }
  char small[4];
  // -2 means that the buffer is too small, to be told apart from -1 for a name that can't be
  // converted.
  EXPECT_EQ(-2, wideToNameExact(L"toolong", -1, small, sizeof small));
  char cut[12];
  // One escape takes 8 characters, two need 16 and a terminator. Of the 12 bytes the second would
  // fill only a part, so it is left out whole.
  escapeWideName(L"\u03a9\u03a9", -1, cut, sizeof cut);
  EXPECT_STREQ("<U+03A9>", cut);
}

// What the walk handed on: each name with the content its file gave.
struct Walked {
  std::vector<std::pair<std::string, std::string>> files;
};
Walked gWalked;

int recordFile(Coi *item) {
  if (item->isDir()) return 0;
  // The file is opened by the very name the walk handed on, so its content shows which file that
  // name really reaches.
  char *content = loadFile(item->name(), false);
  gWalked.files.push_back({item->name(), content ? content : "<unreadable>"});
  free(content);
  return 0;
}

class WideWalkTest : public coitest::CoiTest {
 protected:
  void SetUp() override {
    coitest::CoiTest::SetUp();
    resetFileSet();
    // A walk stopped earlier would otherwise block the next one.
    gWalkStopped = 0;
    gWalked = Walked();
    gItemHook = recordFile;
  }
  void TearDown() override {
    gItemHook = nullptr;
    resetFileSet();
    coitest::CoiTest::TearDown();
  }
  int walk(const std::string &root) {
    EXPECT_EQ(0, processFlatDirParms(nullptr, ("-dir " + root + " -file *").c_str(), 1));
    int files = 0, dirs = 0;
    int64_t bytes = 0;
    return walkAllTrees(3, &files, &dirs, &bytes);
  }
};

// A file made by its wide name, holding that name in UTF-8: its bytes tell whose they are.
void makeWideFile(const std::wstring &folder, const std::wstring &name) {
  // The wide call takes the name as it is, so files with look-alike names can exist side by side.
  HANDLE file = CreateFileW((folder + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  std::string bytes = utf8(name);
  DWORD written;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

TEST_F(WideWalkTest, EveryFileShowsItsOwnBytesOrIsNamedAsSkipped) {
  std::string root = coitest::freshFolder("wide_names");
  std::wstring wideRoot = toWide(root, CP_ACP);
  const std::wstring names[] = {L"Omega.txt", L"\u03a9mega.txt", L"\u65e5\u672c\u8a9e.txt", L"abc.txt",
                                L"caf\u00e9.txt", L"\u2024\u2024.txt"};
  for (const std::wstring &name : names) makeWideFile(wideRoot, name);
  MessageCapture messages;
  ASSERT_EQ(0, walk(root));
  size_t skipped = 0;
  for (const std::wstring &name : names) {
    SCOPED_TRACE(utf8(name));
    // Names the code page holds must not be reported; they are checked by content in the last
    // loop.
    if (codePageHolds(name)) continue;
    char escaped[300];
    escapeWideName(name.c_str(), -1, escaped, sizeof escaped);
    std::string line = "name outside the code page, skipped: " + root + "\\" + escaped;
    EXPECT_EQ(1, std::count_if(messages.messages().begin(), messages.messages().end(),
                               [&](const MessageCapture::Message &m) { return m.kind == 2 && m.text == line; }));
    skipped++;
  }
  // There is no message beyond the one for each skipped name.
  EXPECT_EQ(skipped, messages.count());
  ASSERT_EQ(std::size(names) - skipped, gWalked.files.size());
  for (const auto &file : gWalked.files) {
    std::string name = file.first.substr(root.size() + 1);
    // The narrow name, turned back into UTF-8, must equal the bytes makeWideFile stored, so a file
    // reached through a look-alike name shows other content.
    EXPECT_EQ(utf8(toWide(name, CP_ACP)), file.second) << name;
  }
}

// A tree whose deepest folder lies beyond 260 characters: walked, read and measured whole.
TEST_F(WideWalkTest, FoldersBeyondTwoHundredSixtyCharacters) {
  std::string root = coitest::freshFolder("long_paths");
  std::string folder = root;
  // Each pass adds a backslash and 60 letters and creates that one level, so every parent exists
  // before its child. The loop ends with the path longer than 300 characters.
  while (folder.size() <= 300) {
    folder += "\\" + std::string(60, 'd');
    ASSERT_TRUE(createFolder(folder.c_str())) << folder.size();
  }
  std::string deep = folder + "\\deep.txt";
  // Binary mode keeps the line feed a single byte, which makes the size below exactly 10.
  FILE *file = openFile(deep.c_str(), "wb");
  ASSERT_NE(nullptr, file);
  fputs("deep text\n", file);
  fclose(file);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(deep.c_str())) << "the plain form cannot reach it";
  EXPECT_EQ(10, getFileSize(deep.c_str()));
  EXPECT_TRUE(isDirectory(folder.c_str()));
  EXPECT_TRUE(fileExists(deep.c_str(), false));
  char *content = loadFile(deep.c_str(), true);
  ASSERT_NE(nullptr, content);
  EXPECT_STREQ("deep text\n", content);
  free(content);

  MessageCapture messages;
  ASSERT_EQ(0, walk(root));
  EXPECT_EQ(0u, messages.count()) << messages.only();
  ASSERT_EQ(1u, gWalked.files.size());
  EXPECT_EQ(deep, gWalked.files[0].first);
  EXPECT_TRUE(deleteFile(deep.c_str()));
  EXPECT_FALSE(fileExists(deep.c_str(), false));
  // Folders must be empty to be removed, so the file goes first and then the deepest folder.
  // Cutting at the last backslash moves up one level until only the root is left.
  for (; folder.size() > root.size(); folder.resize(folder.rfind('\\'))) EXPECT_TRUE(removeFolder(folder.c_str()));
}

}  // namespace
