/*
 * Covers the life of the configuration file: finding it, parsing it, reading it again after a
 * change and writing changed settings back. A parse puts values into gConfigTable and gConfigFile
 * and notes which setting each line holds; reloadIfChanged and listTouched then depend on that
 * state, on the file time and on the marks of touched settings. Tests therefore parse first,
 * change a setting or the file next, and reload or save last. The fixture resets only the
 * configuration, so a test that changes the environment or the current folder puts it back itself.
 */
#include "settings/config_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "settings/command_line.h"
#include "settings/config_keywords.h"
#include "core/file_helpers.h"
#include "core/key_map.h"
#include "tests/settings/config_testing.h"

namespace {

class ConfigText : public ::testing::Test {
protected:
  void SetUp() override { resetConfiguration(); }
  void TearDown() override { resetConfiguration(); }
};

// The list stores the setting's number in place of a pointer, so it is read back through intptr_t
// before being narrowed to int. Lines count from 1.
int settingOfLine(int line) { return (int)(intptr_t)gConfigFile.lineSettings->getNum(line); }

}  // namespace

TEST_F(ConfigText, BuiltinTextParsesWithoutErrorsAndSetsItsValues) {
  // The text opens with a line break, so its first remark starts at offset 1.
  EXPECT_EQ('\n', kBuiltinConfigText[0]);
  EXPECT_EQ(0, strncmp(kBuiltinConfigText + 1, "//", 2));
  EXPECT_NE(nullptr, strstr(kBuiltinConfigText, "\n\nconfig-version 156\n"));
  EXPECT_EQ(0, gConfigFile.parse());
  EXPECT_FALSE(logHasError()) << messageHistoryText();
  EXPECT_EQ(156, gConfigFile.version);
  // No path is set here, so the built-in text is parsed and there is no file whose time could be
  // kept.
  EXPECT_EQ(0, gConfigFile.fileTime);
  struct Text {
    int id;
    const char *value;
  } texts[] = {{kSettingFileMask, ".txt .cpp .hpp !.bak !.tmp"},
               {kSettingDirMask, "!\\tmp !\\save"},
               {kSettingAutoReloadMask, "mydir1 mydir2 mydir3"},
               {kSettingReloadDelaySizeMb, "10"},
               {kSettingRunEditor, "notepad \"$absfile\""},
               {kSettingMainFont, "Fixedsys"}};
  for (const Text &t : texts) EXPECT_STREQ(t.value, gConfigTable.getString(t.id)) << t.id;
  struct Switch {
    int id, value;
  } switches[] = {{kSettingLinux, 0},      {kSettingLoadSub, 1},     {kSettingSaveConfigOnExit, 1},
                  {kSettingAutoSuggest, 1}, {kSettingGlobalDict, 0}, {kSettingBookmarkTabSize, 1},
                  {kSettingAllowOps, 1}};
  for (const Switch &s : switches) EXPECT_EQ(s.value, gConfigTable.getInt(s.id)) << s.id;
  EXPECT_EQ(std::string(40, '-'), gConfigFile.clipSeparator);
  // Index 1 is the second view, the one whose path the keyword view2clippath sets.
  EXPECT_STREQ("class *$clipline NOT ;", gConfigFile.clipFind[1]);
  EXPECT_STREQ("", gConfigFile.clipPath[1]);
  EXPECT_EQ(0x0060F0u, gConfigFile.syntaxColor(6));  // F06000 as 0x00BBGGRR
  EXPECT_EQ(0x608000u, gConfigFile.syntaxColor(7));
  EXPECT_EQ(0, gConfigFile.userCommands->size());
  EXPECT_EQ(0, gConfigFile.languages.count);
  // Values read from the text do not count as touched. The mark is for changes made afterwards,
  // which a reload keeps and a save writes out.
  EXPECT_EQ(0, gConfigFile.isTouched(kSettingLoadSub));
}

TEST_F(ConfigText, LinuxModeTurnsTheBuiltinLinuxEntryOn) {
  // The mode has to be set before the parse, which turns the linux entry on because of it.
  gConfigFile.linuxMode = 1;
  EXPECT_EQ(0, gConfigFile.parse());
  EXPECT_EQ(1, gConfigTable.getInt(kSettingLinux));
  EXPECT_STREQ("Courier New", gConfigTable.fontName(0));
  EXPECT_NE(nullptr, strstr(gConfigFile.referenceText, "\nlinux on     \n"));
}

TEST_F(ConfigText, TheBackupTakesOwnCopies) {
  ASSERT_EQ(0, parseConfigText("config-version 1\nbackground sky.jpg\n"));
  gConfigBackup.copyFrom(gConfigFile);
  EXPECT_STREQ(gConfigFile.parseText, gConfigBackup.parseText);
  // Equal text at a different address shows a real copy. With a shared pointer the backup would
  // change or dangle as soon as the next parse replaced the text.
  EXPECT_NE(gConfigFile.parseText, gConfigBackup.parseText);
  EXPECT_STREQ("sky.jpg", gConfigBackup.backgroundPicture);
  ASSERT_EQ(0, parseConfigText("config-version 1\n"));
  EXPECT_STREQ("sky.jpg", gConfigBackup.backgroundPicture);
  // The second text names no background, so the field is null again while the backup still holds
  // sky.jpg.
  EXPECT_EQ(nullptr, gConfigFile.backgroundPicture);
  gConfigBackup.clear();
}

TEST_F(ConfigText, EntriesRemarksAndTheirLines) {
  const char *text =
      "// title\n"
      "\n"
      "config-version 3\n"
      "loadhidden yes\r\n"
      "runeditor notepad \"$absfile\"   \t// remark\n"
      "   \n"
      "filemask see http://example.org/x\n"
      "separatorline ======\n"
      "dirmask =bad\n"
      "LOADZIPS on\n";
  EXPECT_EQ(0, parseConfigText(text));
  EXPECT_EQ(1, gConfigTable.getInt(kSettingLoadHidden));
  // The value ends before the remark, and the blanks and the tab in front of the remark are cut
  // off as well.
  EXPECT_STREQ("notepad \"$absfile\"", gConfigTable.getString(kSettingRunEditor));
  // Two slashes start a remark anywhere in the line, so a web address loses everything from its
  // slashes on.
  EXPECT_STREQ("see http:", gConfigTable.getString(kSettingFileMask));
  // The separator line may consist of equals signs; the rule against a leading '=' that refuses
  // the dirmask entry does not apply to it.
  EXPECT_STREQ("======", gConfigFile.clipSeparator);
  // The refused entry leaves the value from before the parse, and the entries after it are still
  // read.
  EXPECT_STREQ("!\\tmp", gConfigTable.getString(kSettingDirMask));
  EXPECT_TRUE(logHas("config file entry \"dirmask\" : do not use '=' to set a value."));
  EXPECT_TRUE(logHas("near config file line 9, key \"dirmask\""));
  EXPECT_EQ(1, gConfigTable.getInt(kSettingLoadZips));
  EXPECT_EQ(kSettingLoadHidden, settingOfLine(4));
  EXPECT_EQ(kSettingRunEditor, settingOfLine(5));
  EXPECT_EQ(kPseudoSeparatorLine, settingOfLine(8));
  EXPECT_EQ(kSettingLoadZips, settingOfLine(10));
  // The keyword is found whatever its case, but its spelling in the file is kept.
  EXPECT_STREQ("LOADZIPS", gConfigFile.keywordTexts[kSettingLoadZips]);
}

TEST_F(ConfigText, BadLinesEndOrStopTheParse) {
  struct Case {
    const char *text;
    // A result of 0 does not mean that the whole text was applied. An unknown keyword or a refused
    // value is reported and the parse goes on, while a line starting with a blank ends it, also
    // with 0. A missing version, text after a comment's close or an unclosed comment gives 1.
    int result;
    const char *message;
    int loadHidden;  // the value the entry before the bad line or after it leaves
  } cases[] = {
      {"maxload 300\nconfig-version 1\nloadhidden yes\n", 1, "near config file line 1, key \"maxload\"", 0},
      {"config-version 0\nloadhidden yes\n", 1, "config-version must be first entry.", 0},
      {"config-version 1\nloadhidden yes\n  loadsub no\nloadzips yes\n", 0, "blank at line start in config line 3:", 1},
      {"config-version 1\n\t\nloadhidden yes\n", 0, "please remove all superfluous whitespace.", 0},
      {"config-version 1\n/* one line */\nloadhidden yes\n", 0, nullptr, 1},
      {"config-version 1\n/* one line */ x\nloadhidden yes\n", 1, "text not allowed after */ within config line:", 0},
      {"config-version 1\n/* a\nloadhidden no\n*/\nloadhidden yes\n", 0, nullptr, 1},
      {"config-version 1\n/* a\nb\n*/x\nloadhidden yes\n", 1, "text not allowed after */ in config:", 0},
      {"config-version 1\nloadhidden yes\n/* a\nloadsub no\n", 1, "missing block comment close in config after:", 1},
      {"config-version 1\nloadhidden yes\n/* a\nloadsub no\n", 1, "near config file line 3, key \"/*\"", 1},
      {"config-version 1\nbogus 1\nloadhidden yes\n", 0, "unknown config keyword: \"bogus\"", 1},
      {"config-version 1\ncursorblinkspeed 40\nloadhidden yes\n", 0, "near config file line 2, key \"cursorblinkspeed\"", 1},
  };
  for (const Case &c : cases) {
    // Each case needs the defaults back, or a loadhidden set by the case before would hide that
    // the parse stopped early.
    resetConfiguration();
    EXPECT_EQ(c.result, parseConfigText(c.text)) << c.text;
    if (c.message) {
      EXPECT_TRUE(logHas(c.message)) << c.text << "\n" << messageHistoryText();
    }
    // loadhidden shows how far the parse came. The other two must keep their defaults 1 and 0 in
    // each case, since their entries stand inside a comment, on the bad line or after it.
    EXPECT_EQ(c.loadHidden, gConfigTable.getInt(kSettingLoadHidden)) << c.text;
    EXPECT_EQ(1, gConfigTable.getInt(kSettingLoadSub)) << c.text;
    EXPECT_EQ(0, gConfigTable.getInt(kSettingLoadZips)) << c.text;
  }
}

TEST_F(ConfigText, UserCommandBlocksAndTheirKeys) {
  // A block starts at "on key" and runs on through indented lines and remarks up to the next
  // entry, here loadhidden. It is stored without the leading "on " and without its last line end.
  // A key without further lines, such as z, is stored too.
  const char *text =
      "config-version 1\n"
      "on key ctrl+f9\n"
      "  find one\n"
      "// still the command\n"
      "\tpath two\n"
      "loadhidden yes\n"
      "on key shift+ctrl+f9\n"
      "on key ctrl+f13\n"
      "on key alt+num5down\n"
      "  view 2\n"
      "on key hyper+a\n"
      "on key ctrl+\n"
      "on key xbutton0down\n"
      "on key z\n"
      "on keyonly\n";
  EXPECT_EQ(0, parseConfigText(text));
  // Only ctrl+f9, alt+num5down and z are accepted. The test must stop here on another count, as
  // the lines below index the list.
  ASSERT_EQ(3, gConfigFile.userCommands->size());
  EXPECT_STREQ("key ctrl+f9\n  find one\n// still the command\n\tpath two", gConfigFile.userCommands->get(0, 0));
  EXPECT_STREQ("key alt+num5down\n  view 2", gConfigFile.userCommands->get(1, 0));
  EXPECT_STREQ("key z", gConfigFile.userCommands->get(2, 0));
  EXPECT_EQ(1, gConfigTable.getInt(kSettingLoadHidden));
  EXPECT_TRUE(logHas("wrong modifier sequence: shift+ctrl"));
  EXPECT_TRUE(logHas("near config file line 7, key \"on key shift+ctrl+f9\""));
  EXPECT_TRUE(logHas("use ctrl+shift instead (alphabetical)."));
  EXPECT_TRUE(logHas("unsupported key: \"ctrl+f13\""));
  EXPECT_TRUE(logHas("unsupported key: \"xbutton0down\""));
  EXPECT_TRUE(logHas("unknown modifier: hyper"));
  EXPECT_TRUE(logHas("wrong command syntax: key ctrl+"));
  EXPECT_TRUE(logHas("wrong command syntax: keyonly"));
  EXPECT_EQ(1, gConfigFile.keypadUsed);
  EXPECT_TRUE(logHas("numeric keypad is used for user functions."));
  EXPECT_TRUE(gConfigFile.hasUserCommand("key"));
  // The command word is compared whole, so a mere beginning of it is not found.
  EXPECT_FALSE(gConfigFile.hasUserCommand("ke"));
}

TEST_F(ConfigText, LanguageBlocksArePassedOverAndTheNextLineApplies) {
  const char *text =
      "config-version 1\n"
      "<Language name=\"x\" ext=\"xx\">\n"
      "  <Keywords name=\"keys1\">if else</Keywords>\n"
      "</Language>\n"
      "loadhidden yes\n";
  // The parse must resume exactly on the line after the closing tag: one line early would read the
  // tag as an entry, one line late would lose loadhidden.
  EXPECT_EQ(0, parseConfigText(text));
  EXPECT_EQ(1, gConfigTable.getInt(kSettingLoadHidden));

  resetConfiguration();
  // Without the closing tag the rest of the text belongs to the block, so loadhidden is not read
  // and the parse fails.
  EXPECT_EQ(1, parseConfigText("config-version 1\n<Language name=\"x\" ext=\"xx\">\nloadhidden yes\n"));
  EXPECT_TRUE(logHas("missing </Language> in config after:"));
  EXPECT_EQ(0, gConfigTable.getInt(kSettingLoadHidden));
}

TEST_F(ConfigText, ColoursByNameAndValue) {
  struct Case {
    // The 0x is optional, but six hex digits are required. The blank after the name decides which
    // part is reported missing: without it the name, with it the value.
    const char *value;
    int result;
    const char *message;
  } cases[] = {
      {"shl-remarks 0x112233", 0, nullptr},
      {"shl-remarks 112233", 0, nullptr},
      {"shl-remarks 1122", 9, "wrong color value: 1122"},
      {"shl-remarks 11223G", 9, "wrong color value"},
      {"shl-remarks", 9, "color: missing color name"},
      {"shl-remarks ", 9, "missing color value: shl-remarks"},
      {"no-such-name 112233", 9, "unknown color name: no-such-name"},
  };
  for (const Case &c : cases) {
    resetConfiguration();
    EXPECT_EQ(c.result, processConfigKeyword("color", c.value)) << c.value;
    // Colours are stored with red in the lowest byte, so 112233 becomes 0x332211. A refused value
    // leaves the default colour.
    EXPECT_EQ(c.result ? rgbToColor(0x008060) : 0x332211u, gConfigFile.syntaxColor(7)) << c.value;
    if (c.message) {
      EXPECT_TRUE(logHas(c.message)) << c.value;
    }
  }
  EXPECT_EQ(0u, gConfigFile.syntaxColor(11));
}

// A changed configuration file is read again; what TARN_CONFIG, the command line and the
// session set stays, and an unchanged file is not read at all.
TEST_F(ConfigText, ReloadReadsOnlyAChangedFileAndKeepsWhatOthersSet) {
  std::string path = testTempPath("reload-config.txt");
  // The file contradicts both other sources: TARN_CONFIG says yes to searchseq, and -clean
  // switches assist off.
  writeTextFile(path, "config-version 1\nsearchseq no\nassist yes\nloadhidden no\n");
  // The file times are set by hand, 100 seconds apart, because two writes in quick succession
  // could carry the same time and the change would go unseen.
  ASSERT_TRUE(setFileTime(path, 1600000000));
  std::string commandLine = "-conf " + path + " -miles -clean target";
  const char *cursor = commandLine.c_str();
  _putenv("TARN_CONFIG=searchseq:yes");
  ASSERT_EQ(0, parseCommandLine(&gConfigFile, &cursor));
  // The variable is gone before the reload, so searchseq can stay 1 only if the value it gave was
  // remembered.
  _putenv("TARN_CONFIG=");
  EXPECT_STREQ("target", cursor);
  // Ends the start phase: from here on only what the session changes, such as autofilter below, is
  // marked as touched.
  gConfigFile.clearTouched();
  EXPECT_NE(0, gConfigFile.fileTime);
  EXPECT_EQ(1, gConfigTable.getInt(kSettingSearchSeq));
  EXPECT_EQ(0, gConfigTable.getInt(kSettingAssist));
  EXPECT_EQ(1, gConfigTable.getInt(kSettingShowMiles));
  gConfigTable.setInt(kSettingAutoFilter, 0);  // as the setup dialog would

  // The results are 1 for an unchanged file, 0 for one that was read again and 2 for one that is
  // gone.
  EXPECT_EQ(1, gConfigFile.reloadIfChanged());

  writeTextFile(path, "config-version 1\nsearchseq no\nassist yes\nloadhidden yes\nautofilter yes\n");
  ASSERT_TRUE(setFileTime(path, 1600000100));
  EXPECT_EQ(0, gConfigFile.reloadIfChanged());
  EXPECT_EQ(1, gConfigTable.getInt(kSettingLoadHidden));
  EXPECT_EQ(1, gConfigTable.getInt(kSettingSearchSeq));
  EXPECT_EQ(0, gConfigTable.getInt(kSettingAssist));
  EXPECT_EQ(1, gConfigTable.getInt(kSettingShowMiles));
  EXPECT_EQ(0, gConfigTable.getInt(kSettingAutoFilter));
  EXPECT_EQ(1, gConfigFile.isTouched(kSettingAutoFilter));
  // The reload has taken over the new file time, so the same file is not read twice.
  EXPECT_EQ(1, gConfigFile.reloadIfChanged());

  DeleteFileA(path.c_str());
  EXPECT_EQ(2, gConfigFile.reloadIfChanged());
}

TEST_F(ConfigText, AFileThatCannotBeReadIsReportedOnceAndTheBuiltinTextStands) {
  std::string path = testTempPath("locked-config.txt");
  writeTextFile(path, "config-version 1\nloadhidden yes\n");
  gConfigFile.setPath(path.c_str());
  // A share mode of 0 keeps others from opening the file while the handle is open, so the file
  // exists but cannot be read.
  HANDLE lock = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, lock);
  EXPECT_EQ(0, gConfigFile.parse());
  EXPECT_EQ(156, gConfigFile.version);
  EXPECT_EQ(0, gConfigTable.getInt(kSettingLoadHidden));
  EXPECT_TRUE(logHas("cannot read config file"));
  clearMessageLog();
  // The second failure in a row is silent, but the file is tried again at each parse, so it is
  // read as soon as the lock is gone.
  EXPECT_EQ(0, gConfigFile.parse());
  EXPECT_FALSE(logHas("cannot read config file"));
  CloseHandle(lock);
  EXPECT_EQ(0, gConfigFile.parse());
  EXPECT_EQ(1, gConfigTable.getInt(kSettingLoadHidden));
  DeleteFileA(path.c_str());
}

TEST_F(ConfigText, TheCurrentFolderIsNeverSearchedButPathFoldersAre) {
  std::string planted = testTempPath("planted");
  std::string onPath = testTempPath("onpath");
  CreateDirectoryA(planted.c_str(), nullptr);
  CreateDirectoryA(onPath.c_str(), nullptr);
  writeTextFile(planted + "\\tarn-config.txt", "config-version 1\non key ctrl+f9\n  run evil\n");
  char oldFolder[MAX_PATH];
  GetCurrentDirectoryA(sizeof oldFolder, oldFolder);
  // The value is copied before PATH is changed, because the pointer from getenv may not survive
  // _putenv. The variable can also be unset, which gives null.
  std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
  SetCurrentDirectoryA(planted.c_str());
  // A dot in PATH would bring the current folder back into the search, so it has to be passed
  // over.
  _putenv(("PATH=.;" + oldPath).c_str());

  // The path is emptied before each call of locate so that it searches anew instead of using a
  // path set earlier.
  gConfigFile.setPath("");
  bool exists = false;
  std::string found = gConfigFile.locate(false, &exists);
  EXPECT_EQ(std::string::npos, found.find("planted")) << found;

  writeTextFile(onPath + "\\tarn-config.txt", "config-version 1\n");
  _putenv(("PATH=.;" + onPath + ";" + oldPath).c_str());
  gConfigFile.setPath("");
  found = gConfigFile.locate(false, &exists);
  EXPECT_TRUE(exists);
  EXPECT_EQ(onPath + "\\tarn-config.txt", found);
  gConfigFile.linuxMode = 1;  // Linux mode does not search PATH
  gConfigFile.setPath("");
  found = gConfigFile.locate(false, &exists);
  EXPECT_EQ(std::string::npos, found.find("onpath")) << found;

  // The folder and PATH belong to the whole process, so both are restored before the next test.
  SetCurrentDirectoryA(oldFolder);
  _putenv(("PATH=" + oldPath).c_str());
  DeleteFileA((onPath + "\\tarn-config.txt").c_str());
  DeleteFileA((planted + "\\tarn-config.txt").c_str());
}

TEST_F(ConfigText, SavingRewritesChangedLinesAndAppendsTheRest) {
  std::string path = testTempPath("save-config.txt");
  writeTextFile(path, "config-version 1\n// keep me\nloadsub yes   // walk down\nwordshowdelay 0\n");
  gConfigFile.setPath(path.c_str());
  ASSERT_EQ(0, gConfigFile.parse());
  // listTouched returns 1 when there is nothing to write and 0 when settings have changed.
  EXPECT_EQ(1, gConfigFile.listTouched());  // nothing changed
  // loadsub has a line in the file, which is rewritten in place with its remark; filemask has
  // none, so it is added at the end.
  gConfigTable.setInt(kSettingLoadSub, 0);
  gConfigTable.setString(kSettingFileMask, ".md");
  EXPECT_EQ(0, gConfigFile.listTouched());
  char *written = loadFile(path.c_str(), true);
  ASSERT_NE(nullptr, written);
  // Only the entries written change: every other byte stays, line ends and remarks too.
  EXPECT_STREQ("config-version 1\n// keep me\nloadsub no   // walk down\r\nwordshowdelay 0\nfilemask .md\r\n", written);
  free(written);
  EXPECT_EQ(1, gConfigFile.reloadIfChanged());  // its own write is no change
  DeleteFileA(path.c_str());
}

namespace {

std::string fileBytes(const std::string &path) {
  FILE *file = fopen(path.c_str(), "rb");
  std::string bytes;
  if (!file) return bytes;
  // c is an int so that the byte 0xFF stays different from EOF.
  for (int c; (c = fgetc(file)) != EOF;) bytes += (char)c;
  fclose(file);
  return bytes;
}

void writeBytes(const std::string &path, const std::string &bytes) {
  // Binary mode writes line ends as given, and the explicit size lets NUL bytes through.
  FILE *file = fopen(path.c_str(), "wb");
  fwrite(bytes.data(), 1, bytes.size(), file);
  fclose(file);
}

}  // namespace

// A session that changes a setting: a sound file keeps every byte it does not rewrite; a file
// whose parse was refused or that holds a NUL byte is never rewritten, and that is said once.
TEST_F(ConfigText, SavingNeverDamagesTheFile) {
  std::string path = testTempPath("save-exact.txt");
  const struct {
    const char *what;
    // In the first case the rewritten line swaps its odd \r\r\n for \r\n, and the last line gets a
    // line end before filemask is appended. The NUL case passes its length of 49, since a string
    // built from the literal alone would end at the NUL.
    std::string before, after;  // after: empty for "unchanged"
  } cases[] = {
      {"mixed line ends, blanks and no last line end",
       std::string("config-version 1\r\n// r\xe9sum\xe9  \nloadsub yes\r\r\n\n  \nloadzips no"),
       std::string("config-version 1\r\n// r\xe9sum\xe9  \nloadsub no\r\n\n  \nloadzips no\r\nfilemask .md\r\n")},
      {"refused parse", std::string("loadsub yes\nconfig-version 1\n"), ""},
      {"NUL byte", std::string("config-version 1\nloadsub yes\n// a\0b\nloadzips yes\n", 49), ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    resetConfiguration();
    writeBytes(path, c.before);
    gConfigFile.setPath(path.c_str());
    gConfigFile.parse();
    clearMessageLog();
    // The settings change after the parse, which would otherwise overwrite them, and after the log
    // is emptied, so a message found below comes from saving.
    gConfigTable.setInt(kSettingLoadSub, 0);
    gConfigTable.setString(kSettingFileMask, ".md");
    EXPECT_EQ(0, gConfigFile.listTouched());
    // The second call must leave the bytes as the first did, without another filemask line. Both
    // return 0 even when the file is refused, so the result does not tell whether it was written.
    EXPECT_EQ(0, gConfigFile.listTouched());
    EXPECT_EQ(c.after.empty() ? c.before : c.after, fileBytes(path));
    EXPECT_EQ(c.after.empty(), logHas("config file not saved: it was not read whole")) << messageHistoryText();
  }
  DeleteFileA(path.c_str());
}
