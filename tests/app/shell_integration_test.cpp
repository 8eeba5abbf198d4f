/*
 * Checks how the program picks its mode from its own path, translates keypad keys, decides what
 * the shell may open, reads library versions and hands over a pending message. The code under test
 * works through process-wide state such as gVerbose, gConfigFile and gShellIntegration, so the
 * tests set a global, make the call and read back a global, an answer or the message log. The
 * fixture resets the configuration before each test and clears mode flags after it. Nothing is
 * really opened: shellOpen gets only targets it must refuse, and the permitted ones go to
 * shellOpenAllowed alone.
 */
#include "app/shell_integration.h"

#include <gtest/gtest.h>

#include <string>

#include "core/strings.h"
#include "tests/settings/config_testing.h"

namespace {

class ShellIntegrationTest : public ::testing::Test {
protected:
  void SetUp() override { resetConfiguration(); }
  // The version test ends with trace still at 1, which would carry over into later tests.
  void TearDown() override {
    gVerbose.portable = 0;
    gVerbose.trace = 0;
    gConfigFile.linuxMode = 0;
    gConfigFile.keypadUsed = 0;
    gColonNegation = false;
  }
};

// Cuts at the last backslash and leaves it out, so "C:\t\a.exe" gives "C:\t".
std::string folderOfExe() {
  std::string exe = ownExePath();
  return exe.substr(0, exe.rfind('\\'));
}

}  // namespace

TEST_F(ShellIntegrationTest, ModesFromTheExecutableName) {
  // Both names are matched with their case. The portable name counts anywhere in the path, even as
  // a folder, while "twzip" needs a folder before it and does not count with a plain ".exe"
  // ending.
  struct Case {
    const char *path;
    uint8_t portable, linuxMode;
  } cases[] = {
      {"C:\\tools\\twzip", 0, 1},
      {"C:\\tools\\twzip-linux.exe", 0, 1},
      {"C:\\tools\\twziplx.exe", 0, 1},
      {"C:\\tools\\twzip.exe", 0, 0},
      {"C:\\tools\\TWZIP", 0, 0},
      {"C:\\TarnZipPortable.exe\\tarn.exe", 1, 0},
      {"D:\\apps\\TarnZipPortable.exe", 1, 0},
      {"D:\\apps\\tarnzipportable.exe", 0, 0},
      {"twzip", 0, 0},
  };
  for (const Case &c : cases) {
    // Cleared for each row, so a flag set by one path cannot pass as the result of the next.
    gVerbose.portable = 0;
    gConfigFile.linuxMode = 0;
    detectModeByPath(c.path);
    EXPECT_EQ(c.portable, gVerbose.portable) << c.path;
    EXPECT_EQ(c.linuxMode, gConfigFile.linuxMode) << c.path;
  }
  EXPECT_TRUE(logHas("linux mode by binary name"));
  EXPECT_TRUE(logHas("using PortableApps mode."));
}

TEST_F(ShellIntegrationTest, KeypadDigitsStayUntranslatedWhileBound) {
  struct Case {
    uint8_t keypadUsed;
    UINT message;
    WPARAM key;
    bool translated;
  } cases[] = {
      {1, WM_KEYDOWN, VK_NUMPAD0, false}, {1, WM_KEYUP, VK_NUMPAD9, false},  {1, WM_KEYDOWN, VK_MULTIPLY, true},
      {1, WM_KEYDOWN, 'A', true},         {0, WM_KEYDOWN, VK_NUMPAD5, true},
  };
  for (const Case &c : cases) {
    gConfigFile.keypadUsed = c.keypadUsed;
    MSG message = {};
    message.message = c.message;
    message.wParam = c.key;
    EXPECT_EQ(c.translated, translateMessageKeepKeypad(&message)) << c.key;
    MSG taken;
    // Translating a key press can post a character message to this thread's queue; it is emptied
    // so that nothing is left for later cases.
    while (PeekMessageA(&taken, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
}

TEST_F(ShellIntegrationTest, OnlyWebAddressesAndOwnFoldersMayBeOpened) {
  std::string exeFolder = folderOfExe();
  std::string configFolder = testTempPath("");
  // Makes the temp folder the configuration file's folder, and so one of the own folders beside
  // that of the executable.
  gConfigFile.setPath(testTempPath("tarn-config.txt").c_str());
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, sizeof windows);
  // An own folder passes with or without a closing backslash, but a program inside it does not. A
  // web address passes in either case of its scheme, but not with a blank or a quote in it.
  struct Case {
    std::string target;
    bool allowed;
  } cases[] = {
      {"http://example.com/tarnwell?twver=1", true},
      {"HTTPS://example.com/", true},
      {"http://example.com/a b", false},
      {"http://example.com/\"x", false},
      {"ftp://example.com/", false},
      {"file:///C:/windows/notepad.exe", false},
      {"javascript:alert(1)", false},
      {"notepad", false},
      {std::string(windows) + "\\notepad.exe", false},
      {windows, false},
      {exeFolder + "\\test_app.exe", false},
      {exeFolder, true},
      {exeFolder + "\\", true},
      {configFolder, true},
      {configFolder + "absent", false},
      {"", false},
  };
  for (const Case &c : cases) EXPECT_EQ(c.allowed, shellOpenAllowed(c.target.c_str())) << c.target;
  EXPECT_FALSE(shellOpenAllowed(nullptr));

  EXPECT_EQ(9, shellOpen((std::string(windows) + "\\notepad.exe").c_str()));
  EXPECT_TRUE(logHas("not opened, neither a web address nor an own folder"));
  EXPECT_EQ(9, shellOpen(nullptr));
}

TEST_F(ShellIntegrationTest, ShellLibraryVersions) {
  EXPECT_EQ(0u, dllVersion("no-such-library.dll"));
  // kernel32 exists but exports no DllGetVersion, so it answers 0 like a missing library.
  EXPECT_EQ(0u, dllVersion("kernel32.dll"));
  // The major version sits in the high word, so 4u << 16 stands for version 4.0.
  EXPECT_GE(dllVersion("shell32.dll"), 4u << 16);
  gVerbose.trace = 1;
  logShellDllVersions();
  EXPECT_EQ(dllVersion("comctl32.dll"), gShellIntegration.comctlVersion);
  EXPECT_TRUE(logHas("comctl32 = "));
  EXPECT_TRUE(logHas("shell32 = "));
}

TEST_F(ShellIntegrationTest, MessageForTheSetupDialogIsTakenOnce) {
  gShellIntegration.setMessage("cannot write registry");
  // Taking the message also empties the slot, so the second call answers null.
  EXPECT_STREQ("cannot write registry", gShellIntegration.takeMessage());
  EXPECT_EQ(nullptr, gShellIntegration.takeMessage());
  gShellIntegration.setMessage("x");
  gShellIntegration.clearMessage();
  EXPECT_EQ(nullptr, gShellIntegration.takeMessage());
}
