// User key commands: the arguments a started program receives, and bound keys run on a view
// with their variables, their modifiers and the reasons a command fails.
#include "interact/user_key_commands.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "settings/clipboard_holder.h"
#include "settings/config_file.h"
#include "core/tables.h"
#include "interact/message_handler.h"
#include "tests/interact/view_search_testing.h"

namespace {

// The arguments the started program's start-up code makes of the command line.
std::vector<std::string> splitAsStarted(const char *line) {
  wchar_t wide[4096];
  // CommandLineToArgvW exists for wide text only, so the line is widened here and each argument
  // narrowed again with the same code page.
  MultiByteToWideChar(CP_ACP, 0, line, -1, wide, 4096);
  int count = 0;
  wchar_t **arguments = CommandLineToArgvW(wide, &count);
  std::vector<std::string> out;
  for (int i = 0; i < count; i++) {
    char narrow[4096];
    WideCharToMultiByte(CP_ACP, 0, arguments[i], -1, narrow, sizeof narrow, nullptr, nullptr);
    out.push_back(narrow);
  }
  // The pointer array and its strings are one block from the system, to be freed once, after the
  // strings have been copied into the result.
  LocalFree(arguments);
  return out;
}

// The name is resolved against the current directory. The file need not exist, which suits the
// made-up files of these stores.
std::string fullNameOf(const char *name) {
  char full[MAX_PATH];
  GetFullPathNameA(name, sizeof full, full, nullptr);
  return full;
}

}  // namespace

// The first word of a command line is split by simpler rules, in which a backslash does not escape
// a quote. With "prog" in front, every value under test is read by the rules for ordinary
// arguments.
TEST(UserCommandArguments, EachArgumentArrivesWhole) {
  const std::vector<std::string> values = {"plain",   "two words", "",          "quote\"inside", "back\\slash",
                                           "trail\\", "blank end\\", "\\\"",    "a\\\\\"b",      "tab\there",
                                           "C:\\Program Files\\x y\\", "\"\""};
  char line[4096] = "";
  ASSERT_TRUE(appendArgument(line, sizeof line, "prog"));
  for (const std::string &value : values) ASSERT_TRUE(appendArgument(line, sizeof line, value.c_str()));
  std::vector<std::string> expected = {"prog"};
  expected.insert(expected.end(), values.begin(), values.end());
  EXPECT_EQ(expected, splitAsStarted(line)) << line;

  // Quotes are written only where the argument is empty or holds a blank or a quote. A backslash
  // matters only in front of a quote: the one ending "trail" stays single, while the one ending
  // "blank end" is doubled, or it would escape the closing quote. No blank is put in front when
  // the line is still empty.
  const struct {
    const char *argument, *written;
  } cases[] = {
      {"plain", "plain"},           {"trail\\", "trail\\"},           {"two words", "\"two words\""},
      {"", "\"\""},                 {"blank end\\", "\"blank end\\\\\""}, {"say \"hi\"", "\"say \\\"hi\\\"\""},
  };
  for (const auto &c : cases) {
    char one[100] = "";
    EXPECT_TRUE(appendArgument(one, sizeof one, c.argument));
    EXPECT_STREQ(c.written, one) << c.argument;
  }
  // The quoted argument takes 10 characters, so with "prog", a blank and the terminator the line
  // would need 16 bytes, not 8.
  char small[8] = "prog";
  EXPECT_FALSE(appendArgument(small, sizeof small, "too long"));
  EXPECT_STREQ("prog", small) << "a refused argument leaves the line as it was";
}

// The fixture puts its own command table in place of the configured one. The table dies with the
// fixture, so TearDown must give the saved pointer back. The blanks in the file's directory and
// name make the quoting count.
class UserKeys : public ::testing::Test {
 protected:
  View *view = nullptr;
  StringTable *savedCommands = nullptr;
  StringTable commands;

  void SetUp() override {
    resetViewWorld();
    view = framedView({{"my dir\\a b.txt", {"first words here", "second line"}}});
    ASSERT_NE(nullptr, view);
    view->state.topLine = kFirstLine - view->headerRowCount() - 1;
    pointAt(kFirstLine, 8);  // "words"
    savedCommands = gConfigFile.userCommands;
    gConfigFile.userCommands = &commands;
    gConfigFile.userKeysActive = 1;
  }
  void TearDown() override {
    gConfigFile.userCommands = savedCommands;
    // One test switches user keys off, and the switch is global.
    gConfigFile.userKeysActive = 1;
    gAltDown = gCtrlDown = gShiftDown = 0;
    // The clipboard holder would otherwise keep handing out the window of a view that is about to
    // close.
    clipboardOwnedBy(nullptr);
    closeViews();
  }
  // The first text line of the store: behind its header, the file's prefix and name lines.
  static const int kFirstLine = 4;

  // The two extra pixels put the point inside the cell instead of on its edge. The position holds
  // only for the present top line, so call this again after scrolling.
  void pointAt(int line, int column) {
    view->mouseX = view->textLeft + column * view->cellWidth + 2;
    view->mouseY = view->textTop + (line - view->state.topLine) * view->cellHeight + 2;
  }
  void bind(const char *block) { commands.insert(block, -1); }
  // True means that a block was found for this key with exactly these modifiers. It says nothing
  // about success: a block whose command fails gives true as well, with the reason in statusText.
  bool press(const char *key, bool alt, bool ctrl, bool shift) {
    gAltDown = alt, gCtrlDown = ctrl, gShiftDown = shift;
    bool ran = view->runUserKeyCommand(key, 0);
    gAltDown = gCtrlDown = gShiftDown = 0;
    return ran;
  }
};

TEST_F(UserKeys, RunCommandLineKeepsEachVariableWholeInItsArgument) {
  char line[2048];
  const char *error = nullptr;
  // Variables are replaced inside an argument too, so "-n$line" becomes "-n1", as lines count from
  // 1. The file name stays one argument despite its blanks, and the double blank before it makes
  // no empty argument.
  ASSERT_EQ(0, buildRunCommandLine(view, "prog -n$line  $absfile \"two words\" x$word", line, sizeof line, &error));
  std::vector<std::string> expected = {"prog", "-n1", fullNameOf("my dir\\a b.txt"), "two words", "xwords"};
  EXPECT_EQ(expected, splitAsStarted(line)) << line;
  EXPECT_EQ(5, buildRunCommandLine(view, "  ", line, sizeof line, &error));
  EXPECT_STREQ("run needs a program", error);
}

TEST_F(UserKeys, BoundKeysRunTheirLinesOnTheView) {
  bind("key ctrl+f9\n   find class $word");
  // The remark starts in the first column, unlike the commands, and still does not end the block:
  // the find below it runs.
  bind("key alt+shift+f10\n   path .cpp\n// a remark line\n   find TODO");
  EXPECT_TRUE(press("f9", false, true, false));
  EXPECT_STREQ("class words", view->state.findMask());
  // The mask is emptied so that a block run by mistake would show in it.
  view->setFindMask("", false);
  EXPECT_FALSE(press("f9", false, false, false)) << "without its modifier the key is not bound";
  EXPECT_FALSE(press("f9", false, true, true)) << "nor with one more";
  EXPECT_STREQ("", view->state.findMask());
  EXPECT_TRUE(press("f10", true, false, true));
  EXPECT_STREQ(".cpp", view->state.pathMask);
  EXPECT_STREQ("TODO", view->state.findMask());

  gConfigFile.userKeysActive = 0;
  view->setFindMask("", false);
  EXPECT_FALSE(press("f9", false, true, false)) << "user keys switched off";
  EXPECT_STREQ("", view->state.findMask());
}

TEST_F(UserKeys, TheClipboardLineAndTheCurrentLine) {
  bind("key f6\n   find $clipline");
  bind("key f12\n   clip");
  clipboardOwnedBy(view->hwnd);
  // The text has two lines, and $clipline takes only the first, without its line end.
  ASSERT_EQ(0, gClipboardHolder.copyText("from the clipboard\r\nsecond"));
  EXPECT_TRUE(press("f6", false, false, false));
  EXPECT_STREQ("from the clipboard", view->state.findMask());
  pointAt(kFirstLine + 1, 2);
  EXPECT_TRUE(press("f12", false, false, false));
  EXPECT_EQ("second line\r\n", clipboardText());
  EXPECT_STREQ("clip: line 2 copied.", view->statusText);
}

// Each block is run alone against a mask of "kept". That mask must survive, both when a find has a
// variable that cannot be filled in and when the find stands behind a command that failed.
TEST_F(UserKeys, AFailingCommandSaysWhyAndStopsItsBlock) {
  const struct {
    const char *block, *key, *status;
    bool mouseAway;
  } cases[] = {
      {"key f7\n   bogus x\n   find never", "f7", "user key f7: unknown command \"bogus\".", false},
      {"key f8\n   find $nosuch", "f8", "user key f8: unknown variable $nosuch.", false},
      {"key f9\n   find $word", "f9", "user key f9: no word under the mouse.", true},
      {"key f10\n   run prog $line", "f10", "user key f10: no file line under the mouse.", true},
      {"key num5down\n   view 2", "num5down", "user key num5down: there is no view 2.", false},
      {"key f11\n   run no-such-program.exe $word", "f11",
       "user key f11: cannot start no-such-program.exe: ", false},
  };
  for (const auto &c : cases) {
    commands.clear();
    bind(c.block);
    view->setFindMask("kept", false);
    view->statusText[0] = 0;
    pointAt(c.mouseAway ? kFirstLine + 5 : kFirstLine, 8);
    EXPECT_TRUE(press(c.key, false, false, false)) << c.block;
    // Only the beginning is compared, because the message for a program that cannot start goes on
    // after the colon.
    EXPECT_EQ(0, strncmp(view->statusText, c.status, strlen(c.status))) << view->statusText;
    EXPECT_STREQ("kept", view->state.findMask()) << c.block;
  }
}
