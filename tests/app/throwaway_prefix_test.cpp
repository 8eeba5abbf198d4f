// Tests that change the registry and the desktop. They run only inside the Wine prefix that
// tests/app/throwaway_prefix.sh makes for them and removes afterwards.
#include <shlobj.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/desktop_shortcut.h"
#include "app/setup_dialog.h"
#include "app/shell_integration.h"
#include "core/numbers.h"
#include "tests/settings/config_testing.h"
#include "tests/app/setup_testing.h"
#include "tests/core/base_test_support.h"
#include "tests/view/paint_testing.h"
#include "tests/view/view_testing.h"
#include "view/master_frame.h"
#include "view/window_classes.h"

namespace {

// Both variables must be set and hold the same text, so a marker left over from another prefix
// does not count. The path must also contain "/testtmp/": with both set to a home directory's
// .wine folder the answer is still false, and the fixture skips the test.
bool inThrowawayPrefix() {
  const char *marker = getenv("TARNWELL_THROWAWAY_PREFIX");
  const char *prefix = getenv("WINEPREFIX");
  return marker && prefix && !strcmp(marker, prefix) && strstr(prefix, "/testtmp/");
}

// Stands for a missing key and for a missing value alike; where a test must tell the two apart it
// asks classKeyExists instead.
const char kAbsent[] = "<absent>";

// A value under HKEY_CLASSES_ROOT (null name: the default value), or kAbsent.
std::string classValue(const char *path, const char *name = nullptr, DWORD *outType = nullptr) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return kAbsent;
  // The buffer is zeroed and one byte is held back from the query, because the registry may return
  // text without its final NUL. A value over 2047 bytes makes the query fail and reads as kAbsent.
  // Variables such as %SystemRoot% come back unexpanded.
  char data[2048] = "";
  DWORD size = sizeof data - 1, type = 0;
  LONG status = RegQueryValueExA(key, name, nullptr, &type, (BYTE *)data, &size);
  RegCloseKey(key);
  if (outType) *outType = type;
  return status == ERROR_SUCCESS ? std::string(data) : kAbsent;
}

bool classKeyExists(const char *path) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// Missing keys along the path are created too, so ".twold\\ShellNew" needs one call. A failed
// ASSERT_EQ leaves only this helper: the failure is recorded, but the calling test goes on.
void setClassValue(const char *path, const char *name, const std::string &text, DWORD type = REG_SZ) {
  HKEY key;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CLASSES_ROOT, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr));
  // The size counts the terminating NUL, as string types require; an empty text is stored as one
  // byte.
  RegSetValueExA(key, name, 0, type, (const BYTE *)text.c_str(), (DWORD)text.size() + 1);
  RegCloseKey(key);
}

// Removes the key with its values and subkeys. Tests call it at their end because the prefix is
// shared, and a key left behind would change what a later test finds.
void deleteClassTree(const char *path) { RegDeleteTreeA(HKEY_CLASSES_ROOT, path); }

class ThrowawayPrefix : public ::testing::Test {
protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so outside the prefix no test of this
    // fixture reaches the registry or the desktop.
    if (!inThrowawayPrefix()) GTEST_SKIP() << "changes the registry: runs in its own Wine prefix only";
    resetConfiguration();
    // A message left by an earlier test would satisfy the later takeMessage checks, so each test
    // starts with none.
    gShellIntegration.clearMessage();
  }
};

std::string desktopFolder() {
  char path[MAX_PATH];
  EXPECT_EQ(0, gShellIntegration.specialFolderPath(CSIDL_DESKTOPDIRECTORY, path, sizeof path));
  return path;
}

bool fileExists(const std::string &path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

struct LinkFields {
  std::string target, arguments, folder;
};

// COM must be initialised on the calling thread. If the link object cannot be made or the file
// does not load, the fields stay empty and the caller's comparisons fail.
LinkFields readLink(const std::string &file) {
  LinkFields fields;
  IShellLinkA *link = nullptr;
  IPersistFile *persist = nullptr;
  CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, (void **)&link);
  if (!link) return fields;
  WCHAR wide[MAX_PATH];
  // IPersistFile::Load takes a wide path; the length -1 converts the terminating NUL as well.
  MultiByteToWideChar(CP_ACP, 0, file.c_str(), -1, wide, MAX_PATH);
  if (link->QueryInterface(IID_IPersistFile, (void **)&persist) == S_OK && persist->Load(wide, STGM_READ) == S_OK) {
    char text[MAX_PATH] = "";
    link->GetPath(text, sizeof text, nullptr, 0);
    fields.target = text;
    link->GetArguments(text, sizeof text);
    fields.arguments = text;
    link->GetWorkingDirectory(text, sizeof text);
    fields.folder = text;
  }
  if (persist) persist->Release();
  link->Release();
  return fields;
}

int gBoxAnswer;
std::string gBoxes;
// Takes the place of the message box: it appends "caption: text|" to gBoxes and answers with
// gBoxAnswer at once, so a test sets the answer first and then searches the collected text.
int answerBox(const char *text, const char *caption, unsigned) {
  gBoxes += std::string(caption) + ": " + text + "|";
  return gBoxAnswer;
}

}  // namespace

TEST_F(ThrowawayPrefix, NewExtensionKeyComesAndGoesWhole) {
  EXPECT_EQ(0, registerExtension(".twnew", false));
  EXPECT_EQ("TarnwellArchive", classValue(".twnew"));
  // The key had no default value before, so there was nothing to back up and no backup entry is
  // written.
  EXPECT_EQ(kAbsent, classValue(".twnew", "TarnwellBackupEntry"));
  EXPECT_TRUE(isExtensionRegistered(".twnew"));
  // With true, an extension that is already registered is refused with 5; with false, the same
  // repeat succeeds, as the .twold test shows.
  EXPECT_EQ(5, registerExtension(".twnew", true));
  EXPECT_EQ(0, unregisterExtension(".twnew"));
  EXPECT_FALSE(classKeyExists(".twnew"));
  EXPECT_FALSE(isExtensionRegistered(".twnew"));
  // Unregistering what is not there counts as success, so callers need not check first.
  EXPECT_EQ(0, unregisterExtension(".twnew"));
}

TEST_F(ThrowawayPrefix, PreviousValueIsKeptWholeAndComesBack) {
  // A long previous value of another type, a further value and a subkey of another program.
  std::string previous = "%SystemRoot%\\" + std::string(300, 'p');
  // The value has 13 + 300 = 313 characters, more than MAX_PATH (260), so a copy through a
  // path-sized buffer would be cut and fail the comparison. The type REG_EXPAND_SZ must survive
  // the backup as well.
  setClassValue(".twold", nullptr, previous, REG_EXPAND_SZ);
  setClassValue(".twold", "Content Type", "text/x-old");
  setClassValue(".twold\\ShellNew", "NullFile", "");
  EXPECT_FALSE(isExtensionRegistered(".twold"));

  EXPECT_EQ(0, registerExtension(".twold", false));
  EXPECT_EQ(previous, classValue(".twold", "TarnwellBackupEntry"));
  // Registering again never puts this program's own value into the backup.
  EXPECT_EQ(0, registerExtension(".twold", false));
  EXPECT_EQ(previous, classValue(".twold", "TarnwellBackupEntry"));
  EXPECT_EQ("TarnwellArchive", classValue(".twold"));

  EXPECT_EQ(0, unregisterExtension(".twold"));
  DWORD type = 0;
  EXPECT_EQ(previous, classValue(".twold", nullptr, &type));
  EXPECT_EQ((DWORD)REG_EXPAND_SZ, type);
  EXPECT_EQ(kAbsent, classValue(".twold", "TarnwellBackupEntry"));
  EXPECT_EQ("text/x-old", classValue(".twold", "Content Type"));
  EXPECT_TRUE(classKeyExists(".twold\\ShellNew"));
  deleteClassTree(".twold");
}

TEST_F(ThrowawayPrefix, OnlyThisProgramsValuesAreRemoved) {
  // Another program's key with one value stays as it is.
  setClassValue(".twother", nullptr, "Other.Document");
  EXPECT_EQ(0, unregisterExtension(".twother"));
  EXPECT_EQ("Other.Document", classValue(".twother"));

  // Taken over by another program after the registration: only the backup value goes.
  EXPECT_EQ(0, registerExtension(".twother", false));
  // The default is now "Newer.Document" while the backup still holds "Other.Document". Restoring
  // the backup here would undo the newer program's choice.
  setClassValue(".twother", nullptr, "Newer.Document");
  EXPECT_EQ(0, unregisterExtension(".twother"));
  EXPECT_EQ("Newer.Document", classValue(".twother"));
  EXPECT_EQ(kAbsent, classValue(".twother", "TarnwellBackupEntry"));
  deleteClassTree(".twother");

  // This program's default value under a key with a subkey: the value goes, the key stays.
  setClassValue(".twsub\\OpenWithProgids", "Some.Program", "");
  EXPECT_EQ(0, registerExtension(".twsub", false));
  EXPECT_EQ(0, unregisterExtension(".twsub"));
  EXPECT_EQ(kAbsent, classValue(".twsub"));
  EXPECT_TRUE(classKeyExists(".twsub\\OpenWithProgids"));
  deleteClassTree(".twsub");

  // A backup that holds the class itself counts as registered and is never restored.
  setClassValue(".twloop", nullptr, "TarnwellArchive");
  // Restoring this backup would write the class straight back and leave the extension registered
  // for good. With both values dropped nothing remains in the key, so the key goes too.
  setClassValue(".twloop", "TarnwellBackupEntry", "TarnwellArchive");
  EXPECT_TRUE(isExtensionRegistered(".twloop"));
  EXPECT_EQ(0, unregisterExtension(".twloop"));
  EXPECT_FALSE(classKeyExists(".twloop"));
}

TEST_F(ThrowawayPrefix, ArchiveClassAndExtensionGroups) {
  const char *exe = ownExePath();
  ASSERT_NE(nullptr, exe);
  EXPECT_FALSE(isArchiveClassRegistered());
  EXPECT_EQ(0, registerArchiveClass());
  EXPECT_TRUE(isArchiveClassRegistered());
  EXPECT_EQ("Tarn Browsable Archive", classValue("TarnwellArchive"));
  EXPECT_EQ("Browse with Tarnwell", classValue("TarnwellArchive\\shell\\open"));
  // The quotes around %1 keep a path with blanks together as one argument.
  EXPECT_EQ("\"" + std::string(exe) + "\" \"%1\"", classValue("TarnwellArchive\\shell\\open\\command"));

  // The flag chooses between registering and unregistering the whole group. Group 2 holds these
  // four extensions and leaves .zip alone; the numbers 0 and 5 name no group and give 9.
  EXPECT_EQ(0, registerExtensionGroup(2, true));
  for (const char *extension : {".jar", ".ear", ".war", ".aar"}) EXPECT_TRUE(isExtensionRegistered(extension));
  EXPECT_FALSE(isExtensionRegistered(".zip"));
  EXPECT_EQ(0, registerExtensionGroup(2, false));
  for (const char *extension : {".jar", ".ear", ".war", ".aar"}) EXPECT_FALSE(isExtensionRegistered(extension));
  EXPECT_EQ(9, registerExtensionGroup(5, true));
  EXPECT_EQ(9, registerExtensionGroup(0, false));

  EXPECT_EQ(0, unregisterArchiveClass());
  EXPECT_FALSE(isArchiveClassRegistered());
  EXPECT_FALSE(classKeyExists("TarnwellArchive"));
  EXPECT_EQ(0, unregisterArchiveClass());
}

TEST_F(ThrowawayPrefix, FolderPopupCommand) {
  EXPECT_EQ(0, registerFolderPopup("C:\\Tools\\tarn.exe"));
  EXPECT_EQ("Browse with Tarnwell", classValue("Folder\\shell\\Tarn"));
  EXPECT_EQ("\"C:\\Tools\\tarn.exe\" \"%L\"", classValue("Folder\\shell\\Tarn\\command"));
  EXPECT_EQ(0, unregisterFolderPopup());
  EXPECT_FALSE(classKeyExists("Folder\\shell\\Tarn"));
  // Only the program's own verb may go: the shell key above it also holds verbs of others.
  EXPECT_TRUE(classKeyExists("Folder\\shell"));
  EXPECT_EQ(0, unregisterFolderPopup());

  // A verb of that name that another program wrote stays, and the dialog learns why.
  setClassValue("Folder\\shell\\Tarn", nullptr, "Another tool");
  EXPECT_EQ(5, unregisterFolderPopup());
  EXPECT_EQ("Another tool", classValue("Folder\\shell\\Tarn"));
  EXPECT_NE(nullptr, gShellIntegration.takeMessage());
  deleteClassTree("Folder\\shell\\Tarn");

  // A command that does not fit is a failure, not a cut command.
  EXPECT_EQ(11, registerFolderPopup(("C:\\" + std::string(1100, 'd') + "\\tarn.exe").c_str()));
  // The path has 3 + 1100 + 9 = 1112 characters. The refusal must leave a message that explains
  // it.
  EXPECT_NE(nullptr, gShellIntegration.takeMessage());
}

TEST_F(ThrowawayPrefix, DesktopShortcutIsWrittenOnce) {
  ASSERT_EQ(S_OK, CoInitialize(nullptr));
  std::string link = desktopFolder() + "\\TarnTest.lnk";
  EXPECT_EQ(0, createShortcut(nullptr, "C:\\windows\\notepad.exe", "TarnTest", "C:\\windows", "-x"));
  ASSERT_TRUE(fileExists(link));
  // The file's bytes are kept so that the second call, which names another target, can be shown to
  // have changed nothing.
  std::string written = basetest::readFile(link);
  LinkFields fields = readLink(link);
  // Windows paths are compared without regard to case, since the shell may return another spelling
  // of the same path.
  EXPECT_EQ(0, _stricmp("C:\\windows\\notepad.exe", fields.target.c_str())) << fields.target;
  EXPECT_EQ("-x", fields.arguments);
  EXPECT_EQ(0, _stricmp("C:\\windows", fields.folder.c_str())) << fields.folder;

  // 4 reports that a link of this name already exists.
  EXPECT_EQ(4, createShortcut(nullptr, "C:\\windows\\regedit.exe", "TarnTest", nullptr, nullptr));
  EXPECT_EQ(written, basetest::readFile(link));
  DeleteFileA(link.c_str());
  CoUninitialize();
}

TEST_F(ThrowawayPrefix, DesktopIconOnlyWhenTheUserAsks) {
  ASSERT_EQ(S_OK, CoInitialize(nullptr));
  gConfigMessageBox = answerBox;
  std::string link = desktopFolder() + "\\Tarnwell.lnk";
  gBoxAnswer = IDNO;
  gBoxes.clear();
  // 1 reports that the user declined; no file may appear then.
  EXPECT_EQ(1, createDesktopIcon(nullptr));
  EXPECT_FALSE(fileExists(link));
  EXPECT_NE(std::string::npos, gBoxes.find("Tarnwell Desktop Icon Creation: Make sure that tarn.exe"));

  gBoxAnswer = IDYES;
  gBoxes.clear();
  EXPECT_EQ(0, createDesktopIcon(nullptr));
  EXPECT_EQ(std::string::npos, gBoxes.find("info:"));
  std::string exe = ownExePath();
  LinkFields fields = readLink(link);
  EXPECT_EQ(0, _stricmp(exe.c_str(), fields.target.c_str())) << fields.target;
  // The working folder is the program's path up to its last backslash: "C:\\a\\tarn.exe" gives
  // "C:\\a".
  EXPECT_EQ(0, _stricmp(exe.substr(0, exe.rfind('\\')).c_str(), fields.folder.c_str())) << fields.folder;

  gBoxes.clear();
  // The user agrees again, but the existing link wins: the result is 4 and a second box says so.
  EXPECT_EQ(4, createDesktopIcon(nullptr));
  EXPECT_NE(std::string::npos, gBoxes.find("info: shortcut icon already exists."));
  DeleteFileA(link.c_str());
  CoUninitialize();
}

// The registry switches of the setup dialog: each shows what the registry holds, and a
// refused change is taken back with the hint to run as administrator.
TEST_F(ThrowawayPrefix, SetupDialogRegistrySwitches) {
  openPaintFrame();
  resetConfiguration();
  View *view = gMasterFrame.insertView(0);
  ASSERT_NE(nullptr, view);
  auto enabled = [](HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != 0; };
  // The checks run in the callback while the dialog is open. Each switch writes to the registry as
  // soon as it is set, so the registry can be read right after checkItem.
  EXPECT_EQ(0, runSetupDialog(view, 1, [&](HWND dialog) {
    // The folder switch also registers the archive class, which the extension switches depend on;
    // they are enabled only with it.
    checkItem(dialog, kSettingRegisterFolder, true);
    EXPECT_EQ("Browse with Tarnwell", classValue("Folder\\shell\\Tarn"));
    EXPECT_TRUE(isArchiveClassRegistered());
    for (int id = kSettingRegisterAll; id <= kSettingRegisterXpi; id++) EXPECT_TRUE(enabled(dialog, id)) << id;

    // Setting "all" turns on every single switch, and clearing one of them clears "all" but leaves
    // the other extensions registered. The loops rely on the ids being consecutive.
    checkItem(dialog, kSettingRegisterAll, true);
    for (const char *extension : {".zip", ".jar", ".tar", ".xpi"}) EXPECT_TRUE(isExtensionRegistered(extension));
    for (int id = kSettingRegisterZip; id <= kSettingRegisterXpi; id++) EXPECT_TRUE(isChecked(dialog, id)) << id;
    checkItem(dialog, kSettingRegisterJar, false);
    EXPECT_FALSE(isExtensionRegistered(".jar"));
    EXPECT_TRUE(isExtensionRegistered(".zip"));
    EXPECT_FALSE(isChecked(dialog, kSettingRegisterAll));

    // Another program's verb of the same name is not removed: the switch stays on.
    setClassValue("Folder\\shell\\Tarn", nullptr, "Another tool");
    checkItem(dialog, kSettingRegisterFolder, false);
    EXPECT_TRUE(isChecked(dialog, kSettingRegisterFolder));
    EXPECT_EQ("ERROR: missing admin rights. Please rerun Tarnwell as Administrator to allow such changes.",
              itemText(dialog, 136));
    // The dialog has already taken the message of the refused removal, so none is left here.
    EXPECT_EQ(nullptr, gShellIntegration.takeMessage()) << "the registry's message went to the log";
    deleteClassTree("Folder\\shell\\Tarn");

    // The verb is already gone, and removing an absent verb succeeds, so this time the switch
    // stays off and takes the archive class with it.
    checkItem(dialog, kSettingRegisterFolder, false);
    EXPECT_FALSE(isChecked(dialog, kSettingRegisterFolder));
    EXPECT_FALSE(classKeyExists("Folder\\shell\\Tarn"));
    EXPECT_FALSE(isArchiveClassRegistered());
    for (int id = kSettingRegisterAll; id <= kSettingRegisterXpi; id++) EXPECT_FALSE(enabled(dialog, id)) << id;
  }));
  // .jar is not in the list because its switch was cleared inside the dialog.
  for (const char *extension : {".zip", ".tar", ".xpi"}) unregisterExtension(extension);
  clearFrame();
  // Both hooks are global and outlive the test, so they are cleared for the next one.
  gTickSource = nullptr;
  gMessageBoxHook = nullptr;
}
