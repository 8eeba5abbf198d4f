// The load command of a view over the loader threads, the parameter texts it builds, and the
// decision the rest of the command line makes at start.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "settings/clipboard_holder.h"
#include "settings/config_file.h"
#include "settings/config_table.h"
#include "store/load_callbacks.h"
#include "app/load_commands.h"
#include "store/load_stats.h"
#include "app/loader_threads.h"
#include "log/message_log.h"
#include "app/reload.h"
#include "app/start_request.h"
#include "store/text_block.h"
#include "store/text_set.h"
#include "core/coi.h"
#include "core/content_cache.h"
#include "core/host_callbacks.h"
#include "core/options.h"
#include "core/strings.h"
#include "core/tables.h"
#include "tests/settings/config_testing.h"
#include "tests/test_paths.h"
#include "store/busy_mode.h"
#include "view/view.h"

namespace {

// Returns void because ASSERT_NE leaves the function with a plain return; the caller goes on after
// such a failure. Binary mode keeps each line feed a single byte.
void writeFile(const std::string &path, const std::string &text) {
  FILE *file = fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, file) << path;
  fputs(text.c_str(), file);
  fclose(file);
}

// A tree of three text files (one in a subfolder), each of two lines.
std::string makeTree(const char *name) {
  std::string root = testTempPath(name);
  // The result is not looked at: the folder may remain from an earlier run, and its files are
  // written anew.
  CreateDirectoryA(root.c_str(), nullptr);
  CreateDirectoryA((root + "\\sub").c_str(), nullptr);
  writeFile(root + "\\a.txt", "alpha one\nalpha two\n");
  writeFile(root + "\\b.log", "beta one\nbeta two\n");
  writeFile(root + "\\sub\\c.txt", "gamma one\ngamma two\n");
  return root;
}

// Starts at block 1, so block 0 is never listed. A block without a name gives an empty string,
// since a std::string cannot be made from null.
std::vector<std::string> blockNames() {
  std::vector<std::string> names;
  for (int i = 1; i < gTextSet.blockCount; i++) {
    const char *name = gTextSet.blockAt(i)->name();
    names.push_back(name ? name : "");
  }
  return names;
}

// Stands in for the thread starter; the null handle sends the load down its path without a thread.
HANDLE failToStart(LPTHREAD_START_ROUTINE) { return nullptr; }

// The load-limit question comes in the middle of a load: the user stops there.
int stopInTheMiddle(const char *, const char *) {
  // The answer is yes, so only the flag can stop the load.
  gAbortFlag = true;
  return IDYES;
}

// Counts log lines, not occurrences: a line holding the text twice counts once.
int countLog(const char *text) {
  int count = 0;
  for (int i = 0; i < kMessageLogLines; i++)
    if (strstr(gMessageLog.lines[i], text)) count++;
  return count;
}

// Gives each test a fresh view over the global text set. Settings, options, cache and text set are
// global, so they are reset before the view is made, and what a test changes in the loader's hooks
// is put back afterwards, even when an ASSERT ended the test early.
class LoaderTest : public ::testing::Test {
 protected:
  std::unique_ptr<View> view;

  void SetUp() override {
    resetConfiguration();
    gOptions.reset();
    gOptionsDefault.reset();
    gAbortFlag = false;
    gContentCache.clear();
    gTextSet.clear();
    view.reset(new View());
    view->attachTextSet(&gTextSet);
  }
  void TearDown() override {
    // The view goes before the set it is attached to is emptied.
    view.reset();
    gTextSet.clear();
    gLoaderThreadStarter = nullptr;
    gLoadLimitQuestion = nullptr;
    gLoadLimitContinue = 0;
    gSafeLoadLimitMb = 1000;
    gColorTextMode = 0;
    gAbortFlag = false;
  }
};

}  // namespace

TEST_F(LoaderTest, SubFolderFilterInTheLibrarysSyntax) {
  // A word without an exclamation mark gets a star in front, an excluded word stays as it is, and
  // runs of blanks shrink to one: "  a   b  " becomes "*a *b".
  struct Case {
    const char *raw, *converted;
  } cases[] = {
      {"tmp !save", "*tmp !save"}, {"  a   b  ", "*a *b"}, {"", ""}, {"!x", "!x"},
  };
  for (const Case &c : cases) {
    char out[100];
    EXPECT_EQ(0, subDirMaskToFileSet(c.raw, out, sizeof out)) << c.raw;
    EXPECT_STREQ(c.converted, out) << c.raw;
  }
  char small[16];
  // The result "*abc *defgh" would take 12 bytes with its terminator and is still refused for a
  // buffer of 16, so the function keeps a reserve.
  EXPECT_EQ(9, subDirMaskToFileSet("abc defgh", small, sizeof small));
  EXPECT_TRUE(logHas("sub dir mask is too long"));
}

TEST_F(LoaderTest, FilteredFolderTextQuotesTheFolderAndRefusesQuotesInIt) {
  gConfigTable.setInt(kSettingUseFileMask, 1);
  gConfigTable.setString(kSettingFileMask, "*.txt");
  gConfigTable.setInt(kSettingUseDirMask, 1);
  gConfigTable.setString(kSettingDirMask, "tmp !save");
  char text[kFilteredDirTextSize];
  ASSERT_EQ(0, filteredDirParameters("C:\\my dir", text, sizeof text));
  EXPECT_STREQ("-dir \"C:\\my dir\" *tmp !save -file *.txt", text);
  ASSERT_EQ(0, filteredDirParameters("\"C:\\quoted\"", text, sizeof text));
  EXPECT_STREQ("-dir \"C:\\quoted\" *tmp !save -file *.txt", text);
  // An empty folder name stands for the current folder.
  ASSERT_EQ(0, filteredDirParameters("", text, sizeof text));
  EXPECT_STREQ("-dir \".\" *tmp !save -file *.txt", text);
  EXPECT_TRUE(logHas("using filename filter:"));
  // A quote inside the name would close the folder's quotes and let the rest become options.
  EXPECT_EQ(9, filteredDirParameters("http://host/a\" -file \"*.exe", text, sizeof text));
  EXPECT_TRUE(logHas("double quote"));
  gConfigTable.setInt(kSettingUseDirMask, 0);
  ASSERT_EQ(0, filteredDirParameters("C:\\x", text, sizeof text));
  // With the folder filter off its place stays empty, which leaves two blanks before the file
  // option.
  EXPECT_STREQ("-dir \"C:\\x\"  -file *.txt", text);
}

TEST_F(LoaderTest, ChosenPathsRelativeToTheCurrentFolder) {
  char cwd[MAX_PATH];
  GetCurrentDirectoryA(sizeof cwd, cwd);
  std::string here = cwd;
  struct Case {
    std::string path, relative;
  } cases[] = {
      {here, "."},
      {here + "\\a\\b.txt", "a\\b.txt"},
      {here + "x\\b.txt", here + "x\\b.txt"},  // a longer folder name is no prefix
      {"Q:\\other\\c.txt", "Q:\\other\\c.txt"},
  };
  // With the setting on, only the current folder and what lies below it are shortened. In C:\w,
  // the path C:\w\a\b.txt becomes a\b.txt, while C:\wx\b.txt stays, because the match must end at
  // a backslash.
  gConfigTable.setInt(kSettingLoadRelNames, 1);
  for (const Case &c : cases) {
    char path[kLoadPathSize];
    strcopy(path, c.path.c_str(), sizeof path);
    relativeToCwd(path, sizeof path);
    EXPECT_EQ(c.relative, path) << c.path;
  }
  // With the setting off even a path below the current folder stays absolute.
  gConfigTable.setInt(kSettingLoadRelNames, 0);
  char path[kLoadPathSize];
  strcopy(path, (here + "\\a.txt").c_str(), sizeof path);
  relativeToCwd(path, sizeof path);
  EXPECT_EQ(here + "\\a.txt", path);
}

TEST_F(LoaderTest, TheRestOfTheCommandLineDecidesTheStart) {
  std::string root = makeTree("start_tree");
  writeFile(testTempPath("start.snap"), ":snapfile pxk,1.0.7,lprefix=:file:\n\n:file:\nx.txt\nx\n");
  writeFile(testTempPath("start.colour"), "<interleaved-attributes-text version=\"1.0\" prefix=\"\">\nab\n11\n");
  struct Case {
    std::string rest;
    int loadKind;
    bool help, intro, folder;
    // The rest is edited in place: help switches are consumed, and a folder loses its quotes and
    // trailing backslashes. An unknown option stays and brings neither load, help nor intro.
    std::string restAfter;
  } cases[] = {
      {"", kStartNoLoad, false, true, false, ""},
      {"-h", kStartNoLoad, true, true, false, ""},
      {"/?  ", kStartNoLoad, true, true, false, ""},
      {"-nosuchword", kStartNoLoad, false, false, false, "-nosuchword"},
      {"-dir x -file *.c", kStartFileSet, false, false, false, "-dir x -file *.c"},
      {".", kStartFileSet, false, false, true, "."},
      {root + "\\\\", kStartFileSet, false, false, true, root},
      {"\"" + root + "\"", kStartFileSet, false, false, true, root},
      {root + "\\a.txt " + root + "\\b.log", kStartFileSet, false, false, false, root + "\\a.txt " + root + "\\b.log"},
      {root + "\\a.txt", kStartFileSet, false, false, false, root + "\\a.txt"},
      {testTempPath("start.snap"), kStartCollection, false, false, false, testTempPath("start.snap")},
  };
  for (const Case &c : cases) {
    // A fresh writable copy for each case, since the call may change it.
    char rest[kStartRestMin + 100];
    strcopy(rest, c.rest.c_str(), sizeof rest);
    StartRequest request;
    ASSERT_EQ(0, decideStartRequest(rest, sizeof rest, &request)) << c.rest;
    EXPECT_EQ(c.loadKind, request.loadKind) << c.rest;
    EXPECT_EQ(c.help, request.help != 0) << c.rest;
    EXPECT_EQ(c.intro, request.intro != 0) << c.rest;
    EXPECT_EQ(c.folder, request.folderLoad != 0) << c.rest;
    EXPECT_EQ(c.restAfter, rest) << c.rest;
  }
  // A single file names the load path and the bookmark path; a colour text switches its mode on.
  EXPECT_EQ(testTempPath("start.snap"), gConfigTable.workspacePath());
  char rest[kStartRestMin];
  strcopy(rest, testTempPath("start.colour").c_str(), sizeof rest);
  StartRequest request;
  ASSERT_EQ(0, decideStartRequest(rest, sizeof rest, &request));
  EXPECT_EQ(kStartCollection, request.loadKind);
  EXPECT_EQ(1, gColorTextMode);
  char token[100];
  // A quoted part counts as one token even with blanks inside, and the buffer receives the first
  // token without its quotes.
  EXPECT_EQ(3, countStartTokens("a \"b c\" d", token, sizeof token));
  EXPECT_STREQ("a", token);
  EXPECT_EQ(1, countStartTokens("\"b c\"", token, sizeof token));
  EXPECT_STREQ("b c", token);
}

TEST_F(LoaderTest, ACachedItemReplacesTheRestWithItsWholeName) {
  // The copy of the rest is large enough for the longest name that can replace a short token.
  std::string longName = testTempPath("") + std::string(400, 'n') + ".txt";
  Coi *item = new Coi(longName.c_str(), nullptr);
  // This reference is the test's own and is given back by the release below; from then on the
  // lookup relies on the cache to keep the item alive.
  item->incref("test");
  ASSERT_EQ(0, gContentCache.put("short", item, "test", true));
  Coi::release(item);
  // The buffer has exactly the minimum size, and the name of more than 400 characters must fit
  // where five stood.
  char rest[kStartRestMin] = "short";
  StartRequest request;
  ASSERT_EQ(0, decideStartRequest(rest, sizeof rest, &request));
  EXPECT_EQ(longName, rest);
  gContentCache.clear();
}

TEST_F(LoaderTest, AViewLoadsAFolderTheNamesOfAListAndNothingFromANameThatIsNot) {
  std::string root = makeTree("load_tree");
  EXPECT_EQ(0, view->loadTexts(root.c_str(), 0, nullptr));
  EXPECT_EQ(std::vector<std::string>({root + "\\a.txt", root + "\\b.log", root + "\\sub\\c.txt"}), blockNames());
  EXPECT_EQ(root, gConfigTable.workspacePath());
  // Three files of two lines make 6; the header and name lines that a block also holds are not
  // counted.
  EXPECT_TRUE(logHas("loaded 3 files, 6 lines"));
  EXPECT_EQ(0, gBusyKind.load());
  EXPECT_FALSE(isLoadRunning());

  StringTable names;
  names.insert((root + "\\b.log").c_str(), -1);
  names.insert((root + "\\sub").c_str(), -1);
  // With a list the path is null. An entry may be a file or a folder, here one of each, and the
  // load replaces the three blocks from before.
  EXPECT_EQ(0, view->loadTexts(nullptr, 0, &names));
  EXPECT_EQ(std::vector<std::string>({root + "\\b.log", root + "\\sub\\c.txt"}), blockNames());

  // Nothing to load leaves the intro collection, so the "no text files" line does not come.
  clearMessageLog();
  view->loadTexts((root + "\\absent").c_str(), 0, nullptr);
  // Block 0 and the intro block, which makes two.
  EXPECT_EQ(2, gTextSet.blockCount);
  EXPECT_STREQ("// intro", gTextSet.blockAt(1)->name());
  EXPECT_FALSE(logHas("no text files found to load."));
}

// The lines of a block, its header and name lines included.
std::vector<std::string> blockLines(TextBlock *block) {
  std::vector<std::string> lines;
  for (int i = 0; i < block->lineCount; i++) lines.push_back(block->line(i));
  return lines;
}

// The holder's owner hook takes no arguments, so the window reaches it through this global.
HWND gClipOwner;
HWND clipOwner() { return gClipOwner; }

TEST_F(LoaderTest, AppendsKeepTheTextsAndTheClipboardLoadsItsTextOrTheFilesItLists) {
  // The window has no visible style and only serves as clipboard owner.
  gClipOwner = CreateWindowA("STATIC", "clipboard owner", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  gClipboardHolder.owner = clipOwner;
  std::string root = makeTree("clip_tree");
  std::string a = root + "\\a.txt", b = root + "\\b.log", c = root + "\\sub\\c.txt";
  // An append over nothing is a plain load.
  EXPECT_EQ(0, view->loadTexts(a.c_str(), 1, nullptr));
  EXPECT_EQ(std::vector<std::string>({a}), blockNames());
  // Here the append argument is 9 where it was 1 above; this value appends as well.
  EXPECT_EQ(0, view->loadTexts(b.c_str(), 9, nullptr));
  EXPECT_EQ(std::vector<std::string>({a, b}), blockNames());
  EXPECT_TRUE(logHas("load: append text"));

  // The clipboard's text appended as a file: a line that would read as a file start is quoted
  // as in a loaded file, and the view shows where it begins.
  gClipboardHolder.copyText("clip one\r\n:file: no start\r\n\r\nclip end");
  EXPECT_EQ(0, view->loadClipboard(1, 0));
  EXPECT_EQ(std::vector<std::string>({a, b, "clipboard"}), blockNames());
  TextBlock *clip = gTextSet.blockAt(3);
  EXPECT_TRUE(clip->clipboard);
  // Two lines of header and name, four from the clipboard and a closing empty one. Each line ends
  // in a blank in place of its line end, and a CR LF pair leaves just one.
  EXPECT_EQ(std::vector<std::string>({":file: ", "clipboard ", "clip one ", "':file: no start ", " ", "clip end ", " "}),
            blockLines(clip));
  // The view starts three lines above the block's first line, so the end of the text before it
  // remains in sight.
  EXPECT_EQ(clip->firstLine - 3, view->state.topLine);
  // Reloading passes the clipboard's text by.
  EXPECT_EQ(2, view->reloadTexts(kReloadAlways, nullptr, nullptr, 0, false));
  // Without append the clipboard's text replaces all blocks, and the view returns to the top.
  EXPECT_EQ(0, view->loadClipboard(0, 0));
  EXPECT_EQ(std::vector<std::string>({"clipboard"}), blockNames());
  EXPECT_EQ(0, view->state.topLine);

  // The files a list names, replacing or appending; quotes and blanks around a name go.
  gClipboardHolder.copyText((a + "\r\n  \"" + root + "\\sub\"  \r\n\r\n").c_str());
  EXPECT_EQ(0, view->loadFromClipList(false));
  EXPECT_EQ(std::vector<std::string>({a, c}), blockNames());
  gClipboardHolder.copyText(b.c_str());
  EXPECT_EQ(0, view->loadFromClipList(true));
  EXPECT_EQ(std::vector<std::string>({a, c, b}), blockNames());

  // What names nothing loadable is refused whole, and an empty clipboard loads nothing.
  const struct {
    // The middle case has one good name and one bad line: the good one must not be loaded alone.
    const char *text, *status;
  } refusals[] = {{"relative\\name.txt", "the clipboard lists no absolute file names or URLs."},
                  {"C:\\x.txt\r\nnot a name", "the clipboard list holds lines that are no absolute file names or URLs."},
                  {" \r\n", "the clipboard holds no text to load."}};
  for (const auto &refusal : refusals) {
    gClipboardHolder.copyText(refusal.text);
    // A refusal returns 1, explains itself in the view's status text and leaves the loaded blocks
    // as they were.
    EXPECT_EQ(1, view->loadFromClipList(false)) << refusal.text;
    EXPECT_STREQ(refusal.status, view->statusText) << refusal.text;
    EXPECT_EQ(std::vector<std::string>({a, c, b}), blockNames());
  }
  // The clipboard still holds the blank line of the last refusal, so loading it as text finds
  // nothing either.
  EXPECT_EQ(1, view->loadClipboard(0, 0));
  EXPECT_EQ(3u, blockNames().size());
  // The hook is removed before the window is destroyed, so that the holder cannot be handed a dead
  // window.
  gClipboardHolder.owner = nullptr;
  DestroyWindow(gClipOwner);
}

TEST_F(LoaderTest, ConfiguredFiltersSelectWhatAFolderLoadTakes) {
  std::string root = makeTree("filter_tree");
  gConfigTable.setInt(kSettingUseFileMask, 1);
  gConfigTable.setString(kSettingFileMask, "*.txt");
  EXPECT_EQ(0, view->loadTexts(root.c_str(), 0, nullptr));
  EXPECT_EQ(std::vector<std::string>({root + "\\a.txt", root + "\\sub\\c.txt"}), blockNames());
  // The file filter is still on, so both apply now: b.log fails the name filter and sub is
  // excluded, which leaves a.txt.
  gConfigTable.setInt(kSettingUseDirMask, 1);
  gConfigTable.setString(kSettingDirMask, "!sub");
  EXPECT_EQ(0, view->loadTexts(root.c_str(), 0, nullptr));
  EXPECT_EQ(std::vector<std::string>({root + "\\a.txt"}), blockNames());
}

TEST_F(LoaderTest, WithoutALoaderThreadTheLoadRunsHere) {
  std::string root = makeTree("nothread_tree");
  // From here every attempt to start a loader thread fails, and the walk must run in the calling
  // thread with the same result.
  gLoaderThreadStarter = failToStart;
  clearMessageLog();
  EXPECT_EQ(0, view->loadTexts(root.c_str(), 0, nullptr));
  EXPECT_EQ(3u, blockNames().size());
  EXPECT_EQ(1, countLog("[note] failed to create loader thread."));
  int files = 0, dirs = 0;
  int64_t bytes = 0;
  // Called directly, without loadTexts around it, the walk needs its target set by hand, and the
  // target is taken away again afterwards.
  gLoadTarget = &gTextSet;
  EXPECT_EQ(0, runDirLoaderThread(view.get(), 2, &files, &dirs, &bytes));
  gLoadTarget = nullptr;
  EXPECT_EQ(3, files);  // the counts come back only from a walk without a thread
  // The log was not cleared in between, so this is the note from the load above plus one from the
  // direct call.
  EXPECT_EQ(2, countLog("[note] failed to create loader thread."));
}

TEST_F(LoaderTest, AStopKeepsWhatWasLoaded) {
  std::string root = testTempPath("stop_tree");
  CreateDirectoryA(root.c_str(), nullptr);
  std::string text;
  // A line has 59 bytes, so a file has 1,180,000 and the six together about 7 million. With the
  // limit set to 2 MB, two files already exceed it and the question comes while others are still
  // to be loaded.
  for (int n = 0; n < 20000; n++) text += "a line that makes every file of this tree a megabyte long \n";
  for (int i = 0; i < 6; i++) writeFile(root + "\\part" + std::to_string(i) + ".txt", text);
  gSafeLoadLimitMb = 2;
  gLoadLimitQuestion = stopInTheMiddle;
  clearMessageLog();
  EXPECT_EQ(1, view->loadTexts(root.c_str(), 0, nullptr));
  EXPECT_TRUE(logHas("[note] file collection aborted"));
  size_t kept = blockNames().size();
  // Only a range is checked: something must be kept, but not all six files.
  EXPECT_GE(kept, 1u);
  EXPECT_LT(kept, 6u);
  // The load clears the flag itself; left set, it could stop the next load.
  EXPECT_FALSE(gAbortFlag.load());
}

TEST_F(LoaderTest, ALoadGivesUpWhenAnotherViewStaysInItsMessages) {
  std::string root = makeTree("busy_tree");
  View other;
  // Both guards last until the end of the test and belong to the thread that loads, so waiting for
  // the other view can never succeed and the load has to run into its timeout.
  MessageNestingGuard first(view.get()), second(&other);
  clearMessageLog();
  EXPECT_EQ(1, view->loadTexts(root.c_str(), 0, nullptr));
  EXPECT_TRUE(logHas("busy timeout reached (2)"));
  EXPECT_TRUE(logHas("... loading cancelled."));
  EXPECT_EQ(0, gBusyKind.load());  // the program is not left in busy mode
  // The load gives up before it builds anything: not even the intro block is there.
  EXPECT_EQ(0, gTextSet.blockCount);
}

namespace {

std::wstring wideOf(const std::string &text) {
  std::wstring wide(text.size() + 1, L'\0');
  // With length -1 the conversion includes the terminator in its count, so one is taken off to get
  // the length of the string.
  wide.resize(MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], static_cast<int>(wide.size())) - 1);
  return wide;
}

// A file made by its wide name (the long form reaches any depth), holding one line.
void writeWide(const std::wstring &path, const std::string &line) {
  HANDLE file = CreateFileW((L"\\\\?\\" + path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  DWORD written;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
}

}  // namespace

// Names the code page cannot hold beside their look-alikes, and a folder deeper than 260
// characters: every file loads under its own name with its own text, or is named as skipped.
TEST_F(LoaderTest, LookAlikeNamesAndDeepFoldersLoadAsThemselves) {
  std::string root = testTempPath("load_names");
  std::wstring wideRoot = wideOf(root);
  CreateDirectoryW(wideRoot.c_str(), nullptr);
  writeWide(wideRoot + L"\\Omega.txt", "latin omega\n");
  // A best-fit conversion may turn the Greek letter into a plain O, which would name the Latin
  // file beside it and load that one twice.
  writeWide(wideRoot + L"\\\u03a9mega.txt", "greek omega\n");
  writeWide(wideRoot + L"\\\u65e5\u672c\u8a9e.txt", "japanese\n");
  std::wstring deep = wideRoot;
  // Each round adds 51 characters, a backslash and fifty letters, until the path has at least 300.
  // Every level is created in turn, because CreateDirectoryW makes only the last folder of a path.
  while (deep.size() < 300) {
    deep += L"\\" + std::wstring(50, L'f');
    CreateDirectoryW((L"\\\\?\\" + deep).c_str(), nullptr);
  }
  writeWide(deep + L"\\deep.txt", "deep text\n");
  clearMessageLog();
  // The notes about skipped names come through this callback, so it has to be in place before the
  // load.
  HostMessageCallback saved = gHostMessageCallback;
  gHostMessageCallback = libraryMessageCallback;  // as start-up does: library lines reach the log
  ASSERT_EQ(0, view->loadTexts(root.c_str(), 0, nullptr));
  gHostMessageCallback = saved;
  char deepName[1000];
  WideCharToMultiByte(CP_ACP, 0, (deep + L"\\deep.txt").c_str(), -1, deepName, sizeof deepName, nullptr, nullptr);
  // Listed in sorted order, as the names are sorted before the comparison: O comes before f in
  // byte order. The texts below follow the same order.
  std::vector<std::string> expected = {root + "\\Omega.txt", deepName};
  std::vector<std::string> texts = {"latin omega ", "deep text "};
  for (const char *escaped : {"<U+03A9>mega.txt", "<U+65E5><U+672C><U+8A9E>.txt"})
    EXPECT_EQ(1, countLog((std::string("name outside the code page, skipped: ") + root + "\\" + escaped).c_str()))
        << escaped;
  std::vector<std::string> names = blockNames();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(expected, names);
  for (int i = 1; i < gTextSet.blockCount; i++) {
    TextBlock *block = gTextSet.blockAt(i);
    // The position of the name in the expected list selects its text. An unknown name gives the
    // list's size, 2, which the next check catches before it is used as an index.
    size_t at = std::find(expected.begin(), expected.end(), block->name()) - expected.begin();
    ASSERT_LT(at, texts.size()) << block->name();
    EXPECT_STREQ(texts[at].c_str(), block->line(2)) << block->name();
  }
}
