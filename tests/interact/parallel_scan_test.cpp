// The scans spread over several threads show what one thread shows: a folder tree is loaded,
// and for a table of masks the search run and the Filtered Result View run on one thread and
// on several with small pieces; counts, first hit, density bar, list, log must be equal.
#include "interact/parallel_scan.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "settings/config_table.h"
#include "log/message_log.h"
#include "store/text_set.h"
#include "core/numbers.h"
#include "tests/interact/view_search_testing.h"
#include "tests/test_paths.h"
#include "view/master_frame.h"

namespace {

// A long run of one letter and a mask with a wildcard between many of the same letters. Matching
// the two reaches the limit on elements and logs an error instead of giving a hit.
const char kDeepWord[] = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
const char kDepthMask[] = "WORD a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a";

// A word longer than one wildcard segment: matching it logs the segment error.
std::string longWord() { return std::string(95, 'q') + "long"; }

// Binary mode keeps the line ends and the accented bytes as they are. The assertion leaves only
// this function, so after a failure makeTree goes on with the next file.
void writeFile(const std::string &path, const std::string &text) {
  FILE *file = fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, file) << path;
  fwrite(text.data(), 1, text.size(), file);
  fclose(file);
}

// Files of every size from one line to several pieces, with words in both cases, accents,
// TABs, and the two words that wildcard errors need, in files after the first.
std::string makeTree() {
  // The same words in several cases, with and without an accent, let the cases with and without
  // case and accent sensitivity count differently. The accented letters are single bytes, E9 for
  // the small and C9 for the capital one. One entry has a TAB inside it.
  static const char *const words[] = {"buffer", "Buffer", "BUFFER", "const", "char", "width", "height",
                                      "caf\xE9", "CAF\xC9", "cafe", "int", "return", "size_t", "x\ty",
                                      "alpha_beta", "nothing", "Width", "le", "the", "a"};
  std::string root = testTempPath("parallel_scan_tree");
  // CreateDirectoryA makes one level at a time, so each folder comes after its parent. A folder
  // left from an earlier run only makes the call fail, and its files are written over.
  for (const char *folder : {"", "\\src", "\\doc", "\\src\\deep"}) CreateDirectoryA((root + folder).c_str(), nullptr);
  const char *const folders[] = {"\\src\\", "\\doc\\", "\\src\\deep\\"};
  const char *const endings[] = {".cpp", ".txt", ".h"};
  // A fixed seed gives the same tree in every run, so a difference between thread counts can be
  // repeated.
  uint32_t seed = 12345;
  // Gives a number from 0 to range - 1; range must not be 0. The multiplication wraps round at 32
  // bits, and the upper bits are used because the low bits of such a generator repeat after a few
  // steps.
  auto next = [&seed](uint32_t range) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) % range;
  };
  for (int f = 0; f < 36; f++) {
    std::string text;
    // Files 0, 9, 18 and 27 get 700 to 999 lines, the others 1 to 90. Small pieces therefore split
    // the long files, while the short ones test the borders between files.
    int lines = f % 9 == 0 ? 700 + (int)next(300) : 1 + (int)next(90);
    for (int j = 0; j < lines; j++) {
      // 0 to 8 words, so some lines are empty.
      int count = (int)next(9);
      for (int w = 0; w < count; w++) {
        text += words[next(sizeof words / sizeof *words)];
        text += next(5) ? " " : "\t";
      }
      if (f > 20 && j % 97 == 5) text += std::string("the ") + kDeepWord;
      if (f > 25 && j % 89 == 7) text += " " + longWord();
      text += "\n";
    }
    // Folder and ending go by the same remainder, so each folder has one kind of file and a path
    // mask can pick either.
    writeFile(root + folders[f % 3] + "file" + std::to_string(f) + endings[f % 3], text);
  }
  return root;
}

// One search with its options. The last field says whether it should find anything, so that a case
// which silently matches nothing is noticed and does not pass as equal.
struct Case {
  const char *find, *path;
  bool caseSensitive, accentSensitive, sequence, fileHeaders;
  bool hits = true;
};

// All that one run leaves behind: first the results of the search in the text, then those of the
// filtered list, with the log over both.
struct Outcome {
  int32_t hits, currentLine, topLine, searched;
  std::vector<uint8_t> density;
  std::vector<std::string> entries, log;
  std::vector<int> attrs;
  int32_t listHits, firstHitLine, pad, listSearched;
};

// Loads the tree once per test and runs searches on it through run, which sets the spread, the
// masks and the options each time. Outcomes can be compared because every run starts from the same
// state.
class ParallelScan : public ::testing::Test {
 protected:
  View *view = nullptr;

  void SetUp() override {
    resetViewWorld();
    gConfigTable.setInt(kSettingAssist, 0);
    view = windowlessView({});
    ASSERT_EQ(0, view->loadTexts(makeTree().c_str(), 0, nullptr));
    // The 36 files and one block more.
    ASSERT_EQ(37, gTextSet.blockCount);
    // The text set reports its prefix flags, and the view gets them before the first search.
    uint8_t inUse = 0, onNameLine = 0;
    gTextSet.linePrefix(&inUse, &onNameLine);
    view->setPrefixFlags(inUse, onNameLine);
    view->autoFilter = 0;
    view->state.densityHeight = 700;
    view->state.focusOffset = 6;
    view->searchOptions.anchorWords = 1;
    run({"buffer", "", false, false, false, true}, {1, 4096, 0});  // logs what a first search loads
  }
  // The spread is a global, so its usual values are put back for other tests.
  void TearDown() override {
    gScanSpread = {0, 4096, 32768};
    closeViews();
  }

  Outcome run(const Case &c, ScanSpread spread) {
    gScanSpread = spread;
    strcpy(view->state.findMask(), c.find);
    strcpy(view->state.pathMask, c.path);
    view->invalidatePathMatch();
    view->state.findExpr.caseSensitive = c.caseSensitive;
    view->searchOptions.accentSensitive = c.accentSensitive;
    view->searchOptions.wordSequence = c.sequence;
    view->fileHeaders = c.fileHeaders;
    view->state.topLine = view->state.currentLine = 0;
    clearMessageLog();
    Outcome o;
    view->runSearch(true);
    o.hits = view->state.hitCount;
    o.currentLine = view->state.currentLine;
    o.topLine = view->state.topLine;
    o.searched = view->state.searchedLines;
    o.density.assign(view->state.densityBar, view->state.densityBar + kDensitySlots);
    // The list is built after the values of the search have been copied, since both use the same
    // hitCount and searchedLines.
    EXPECT_EQ(0, view->enterFilterMode(1, true));
    EXPECT_EQ(0, view->updateFilterList(true, false, 1));
    o.entries = listEntries(view);
    // Only the low byte of each attribute is compared.
    for (int i = 0; i < view->filteredCount; i++) o.attrs.push_back(view->filteredAttrs[i] & 0xFF);
    o.listHits = view->state.hitCount;
    o.firstHitLine = view->firstHitLine;
    o.pad = view->filterCentreLines;
    o.listSearched = view->state.searchedLines;
    // Goes back to the text, so that the next run does not begin inside a list.
    view->leaveFilterMode(true);
    // Index 0 holds the newest message, so the log is read from its far end to get the messages in
    // the order in which they came.
    for (int i = kMessageLogLines - 1; i >= 0; i--)
      if (gMessageLog.lines[i][0]) o.log.push_back(gMessageLog.lines[i]);
    return o;
  }
};

TEST_F(ParallelScan, EveryThreadCountFindsWhatOneThreadFinds) {
  // The cases keep bare pointers into these strings, so the strings must live as long as the
  // table.
  const std::string longMask = "WORD " + longWord();
  const std::string bothErrors = longMask + " OR the NEAR " + kDepthMask;
  // The four flags are case, accents, word sequence and file headers. A trailing false marks the
  // masks that find nothing: the two that run into a wildcard error by themselves and the one
  // whose words do not occur.
  const Case cases[] = {
      {"buffer", "", false, false, false, true},
      {"Buffer", "", true, false, false, true},
      {"caf\xE9", "", false, true, false, true},
      {"caf\xE9", "", false, false, false, false},
      {"const*char", "", false, false, true, true},
      {"const*char", "", false, false, false, true},
      {"const AND char", "", false, false, false, true},
      {"width OR height", "", false, false, false, true},
      {"width NOT height", "", false, false, false, true},
      {"NOT a", "", false, false, false, true},
      {"width NEAR height", "", false, false, false, true},
      {"width ALT height", "", false, false, false, true},
      {"x TAB y", "", false, false, false, true},
      {"x y", "", false, false, false, true},
      {"WORD al*ta", "", false, false, true, true},
      {"size_t", ".h OR .txt", false, false, false, true},
      {"return", "deep", false, false, false, false},
      {"le", "src*.cpp", false, false, false, true},
      {"file3", "", false, false, false, true},
      {kDepthMask, "", false, false, true, true, false},
      {longMask.c_str(), "", false, false, true, true, false},
      {bothErrors.c_str(), "", false, false, true, true},
      {"nowhere to be found", "", false, false, false, true, false},
  };
  // Pieces of 7 cut through most files, and 16 threads on pieces of 1 give the greatest mixing of
  // the order in which pieces finish.
  const ScanSpread spreads[] = {{2, 7, 0}, {4, 7, 0}, {3, 1000, 0}, {16, 1, 0}};
  for (const Case &c : cases) {
    std::string label = std::string("'") + c.find + "' in '" + c.path + "'";
    // One thread is the reference for all spreads. Its own count is also checked against the
    // expectation and against the list.
    Outcome one = run(c, {1, 4096, 0});
    EXPECT_EQ(c.hits, one.hits > 0) << label;
    EXPECT_EQ(one.hits, one.listHits) << label;
    for (const ScanSpread &spread : spreads) {
      Outcome many = run(c, spread);
      std::string on = label + " on " + std::to_string(spread.threads) + " threads";
      EXPECT_EQ(one.hits, many.hits) << on;
      EXPECT_EQ(one.currentLine, many.currentLine) << on;
      EXPECT_EQ(one.topLine, many.topLine) << on;
      EXPECT_EQ(one.searched, many.searched) << on;
      EXPECT_EQ(one.density, many.density) << on;
      EXPECT_EQ(one.entries, many.entries) << on;
      EXPECT_EQ(one.attrs, many.attrs) << on;
      EXPECT_EQ(one.listHits, many.listHits) << on;
      EXPECT_EQ(one.firstHitLine, many.firstHitLine) << on;
      EXPECT_EQ(one.pad, many.pad) << on;
      EXPECT_EQ(one.listSearched, many.listSearched) << on;
      EXPECT_EQ(one.log, many.log) << on;
    }
  }
}

// Several threads may meet the errors in any order, but the log must show them in the order of the
// text, as one thread would write them.
TEST_F(ParallelScan, WildcardErrorsAreLoggedOnceInTextOrder) {
  const std::string longMask = "WORD " + longWord();
  const std::string bothErrors = longMask + " OR the NEAR " + kDepthMask;
  const std::string depth = "[error] error: too many elements in search expression";
  const std::string segment = "[error] error: int. #219191851";
  int deep = -1, segmentLong = -1;
  // Finds the first line with each word. Which of the two comes first depends on the generated
  // tree, so the expected order is worked out from it.
  for (int line = 0; line < gTextSet.totalLines; line++) {
    if (deep < 0 && strstr(gTextSet.line(line), kDeepWord)) deep = line;
    if (segmentLong < 0 && strstr(gTextSet.line(line), longWord().c_str())) segmentLong = line;
  }
  ASSERT_TRUE(deep >= 0 && segmentLong >= 0);
  const std::string first = deep < segmentLong ? depth : segment, second = deep < segmentLong ? segment : depth;
  std::vector<std::string> oneThread;
  for (ScanSpread spread : {ScanSpread{1, 4096, 0}, ScanSpread{4, 7, 0}}) {
    Outcome o = run({bothErrors.c_str(), "", false, false, true, true}, spread);
    std::vector<std::string> errors;
    // Keeps the error messages and cuts the line end and blanks off, so that they compare with the
    // plain strings above.
    for (const std::string &line : o.log)
      if (line.find("[error]") == 0) errors.push_back(line.substr(0, line.find_last_not_of("\n ") + 1));
    // The search run's scan logs first; screen composition and the list rebuild parse the
    // masks again and log anew.
    ASSERT_GE(errors.size(), 2u);
    EXPECT_EQ(std::vector<std::string>({first, second}), std::vector<std::string>(errors.begin(), errors.begin() + 2))
        << spread.threads;
    // The run on one thread comes first and sets the reference; the run on four is then compared
    // with the whole list, including the later messages.
    if (spread.threads == 1) oneThread = errors;
    EXPECT_EQ(oneThread, errors);
  }
}

// A key pressed while the threads scan stops them all; timer 1 runs the search again, which
// then finds every hit.

TEST(ParallelScanInput, AKeyStopsEveryThreadAndTheSearchRunsAgain) {
  // Long enough that the key comes while the scan is still running. With pieces of 2048 each file
  // of 3000 lines is cut in two. The loop goes through the text view and the result list.
  const int files = 8, lines = 3000;
  for (int autoFilter = 0; autoFilter <= 1; autoFilter++) {
    resetViewWorld();
    gConfigTable.setInt(kSettingAssist, 0);
    gScanSpread = {4, 2048, 0};
    View *view = framedView(makeFiles(files, lines, [](int, int) { return true; }));
    ASSERT_NE(nullptr, view);
    view->autoFilter = autoFilter;
    view->state.densityHeight = 500;
    SetForegroundWindow(gMasterFrame.frameWindow);
    SetFocus(view->hwnd);
    SendMessageA(view->hwnd, WM_USER + 0x100, 0, 20);  // the next search after 20 ms
    typeText(view, "hit");
    pressKeyDuringSearch(view);
    // Waits until the key has been given and the progress has left 2, which is the moment to look
    // at the stopped scan before the timer starts it again.
    ASSERT_TRUE(pumpUntil([&] { return keyPressedDuringSearch() && view->searchProgress != 2; })) << autoFilter;
    stopPressingKeys();
    EXPECT_EQ(1, view->searchPending) << "timer 1 armed again";
    EXPECT_LT(view->state.hitCount, files * lines) << "the GUI thread's own piece was left unfinished";
    ASSERT_TRUE(pumpUntil([&] { return !view->searchPending && !view->searchProgress; }));
    EXPECT_EQ(autoFilter, view->filterMode);
    EXPECT_EQ(files * lines, view->state.hitCount);
    // The count of searched lines includes three more per file than its text: 8 * 3003 = 24024,
    // against 24000 hits.
    EXPECT_EQ(files * (lines + 3), view->state.searchedLines);
    gTickSource = nullptr;
    closeViews();
  }
  // These tests have no fixture, so they put the spread back themselves.
  gScanSpread = {0, 4096, 32768};
}

// The first file, one long piece, holds its only hit in its last line. A key stops the scan
// at the GUI thread's seventh look at the input, long before that line, while the other threads
// have met the hits at the start of the next files: the view must not move to those, and the
// list must keep no flags of the scan cut short.
TEST(ParallelScanInput, AStoppedScanNeverShowsALaterHitAsTheFirst) {
  const int files = 4, lines = 8000, hitAt = lines - 1;
  const int first = globalLineOf(files, lines, 0, hitAt);
  for (int autoFilter = 0; autoFilter <= 1; autoFilter++) {
    resetViewWorld();
    gConfigTable.setInt(kSettingAssist, 0);
    gScanSpread = {4, 8192, 0};
    // Every line of the other three files is a hit, so threads working there have results at once.
    View *view = framedView(makeFiles(files, lines, [](int f, int j) { return f > 0 || j == hitAt; }));
    ASSERT_NE(nullptr, view);
    view->autoFilter = autoFilter;
    SetForegroundWindow(gMasterFrame.frameWindow);
    SetFocus(view->hwnd);
    SendMessageA(view->hwnd, WM_USER + 0x100, 0, 20);
    typeText(view, "hit");
    pressKeyDuringSearch(view, 7);
    ASSERT_TRUE(pumpUntil([&] { return keyPressedDuringSearch() && view->searchProgress != 2; })) << autoFilter;
    stopPressingKeys();
    EXPECT_EQ(1, view->searchPending) << "stopped: timer 1 armed again";
    if (autoFilter) {
      ASSERT_EQ(1, view->filterMode);
      // Asks for the list while the new search is still pending, so that it can show only what the
      // stopped scan has left.
      EXPECT_EQ(0, view->updateFilterList(true, true, 1));
      EXPECT_EQ(0, view->state.hitCount) << "no hit flag of the stopped scan is left";
    } else {
      EXPECT_LE(view->state.currentLine, first) << "no later hit became the current line";
      EXPECT_LE(view->state.topLine, first) << "the view did not move past the first hit";
    }
    ASSERT_TRUE(pumpUntil([&] { return !view->searchPending && !view->searchProgress; }));
    // The one hit of the first file and 3 * 8000 others, 24001 in all, so the second search has
    // missed nothing.
    EXPECT_EQ(1 + (files - 1) * lines, view->state.hitCount);
    if (!autoFilter) {
      EXPECT_EQ(first, view->state.currentLine);
    }
    gTickSource = nullptr;
    closeViews();
  }
  gScanSpread = {0, 4096, 32768};
}

}  // namespace
