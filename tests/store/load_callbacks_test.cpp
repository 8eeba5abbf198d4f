/*
 * Calls the load callbacks directly, in place of a real walk over files. Lines given to
 * loadLineCallback() go into the set that gLoadTarget names, with gLoadState deciding what happens
 * to a collection header, while loadProgressCallback() feeds the statistics, the load limit and
 * the rows of the loading view. Target, state, abort flag and limit answer are global, so the
 * fixture sets them before each test and puts them back afterwards.
 */
#include "store/load_callbacks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "settings/config_table.h"
#include "store/load_stats.h"
#include "log/message_log.h"
#include "store/text_set.h"
#include "archive/zip_log.h"
#include "core/coi.h"
#include "core/file_helpers.h"
#include "core/host_callbacks.h"
#include "core/snapfile_writer.h"
#include "store/busy_mode.h"
#include "view/view.h"

namespace {

bool logHas(const std::string &text) {
  for (int i = 0; i < kMessageLogLines; i++)
    if (strstr(gMessageLog.lines[i], text.c_str())) return true;
  return false;
}

int gQuestions = 0;
int gAnswer = IDNO;
// Takes the place of the limit question: it counts the calls and gives the answer that the test
// has put into gAnswer.
int askLoadLimit(const char *text, const char *title) {
  EXPECT_STREQ("LOAD LIMIT REACHED", title);
  EXPECT_TRUE(strstr(text, "safe load limit of 100 mbytes reached,\n"));
  gQuestions++;
  return gAnswer;
}

class LoadCallbacksTest : public ::testing::Test {
 protected:
  TextSet set;

  void SetUp() override {
    clearMessageLog();
    gAbortFlag = false;
    gLoadTarget = &set;
    gLoadTargetBlock = nullptr;
    gLoadState = kLoadInsertHeader;
    gLoadLimitContinue = 0;
    gLoadLimitQuestion = askLoadLimit;
    gQuestions = 0;
    setLoadThrottles();
    gLoadStats.begin(0);
  }
  void TearDown() override {
    // The set dies with the fixture, and a busy view with the test that made it, so no global may
    // go on pointing at them.
    gLoadTarget = nullptr;
    gLoadLimitQuestion = nullptr;
    gLoadLimitContinue = 0;
    gSafeLoadLimitMb = 1000;
    gBusyView.store(nullptr);
    gAbortFlag = false;
    gConfigTable.setInt(kSettingShowSpeed, 1);
  }

  // Hands over lines with length 0, which means up to the closing NUL. A failed line ends the
  // feeding but not the calling test.
  void feed(const std::vector<std::string> &lines) {
    for (const std::string &line : lines) ASSERT_EQ(0, loadLineCallback(line.c_str(), 0, true)) << line;
  }
  std::vector<std::string> stored() {
    EXPECT_EQ(0, set.finish());
    std::vector<std::string> lines;
    for (int i = 0; i < set.totalLines; i++) lines.push_back(set.line(i));
    return lines;
  }
};

}  // namespace

TEST_F(LoadCallbacksTest, CollectionHeaderGoesInFrontOfAStreamWithoutOne) {
  feed({":file:", "a.txt", "hello", ""});
  using Lines = std::vector<std::string>;
  // A fed line is stored with a closing blank, so an empty one becomes " ". The line added behind
  // the inserted header is stored without it. These two lines form a block of their own, which
  // puts a.txt into block 1.
  EXPECT_EQ(Lines({std::string(kLoadCollectionHeader) + " ", "", ":file: ", "a.txt ", "hello ", " "}), stored());
  ASSERT_EQ(2, set.blockCount);
  EXPECT_EQ(2, set.blockAt(0)->endLine);
  EXPECT_STREQ("a.txt", set.blockAt(1)->name());
}

TEST_F(LoadCallbacksTest, OwnHeaderIsKeptOrSkippedWhenAppending) {
  feed({":snapfile pxk,1.0,lprefix=:file:", ":file:", "x", ""});
  EXPECT_EQ(":snapfile pxk,1.0,lprefix=:file: ", stored()[0]);

  TextSet appended;
  gLoadTarget = &appended;
  gLoadState = kLoadSkipHeader;
  EXPECT_EQ(0, loadLineCallback(":snapfile pxk,1.0,lprefix=:file:", 0, true));
  // While the header is being skipped, empty lines and a lone CR are dropped as well, and no block
  // is created. The first other line is stored and switches the state to kLoadPassAll.
  EXPECT_EQ(0, loadLineCallback("", 0, true));
  EXPECT_EQ(0, loadLineCallback("\r", 0, true));
  EXPECT_EQ(nullptr, appended.blocks);
  EXPECT_EQ(0, loadLineCallback(":file:", 0, true));
  EXPECT_EQ(kLoadPassAll, gLoadState);
}

TEST_F(LoadCallbacksTest, LineEndsAreNormalisedAndLongLinesCut) {
  gLoadState = kLoadPassAll;
  std::string longLine(5000, 'q');
  ASSERT_EQ(0, loadLineCallback(longLine.c_str(), 0, true));
  ASSERT_EQ(0, loadLineCallback("cr\r", 0, false));
  ASSERT_EQ(0, loadLineCallback("cr\r", 0, true));
  ASSERT_EQ(0, loadLineCallback("lf\n", 0, false));
  // A length other than 0 limits the line: 8 characters of the text are "piece of".
  ASSERT_EQ(0, loadLineCallback("piece of more", 8, true));
  std::vector<std::string> lines = stored();
  using Lines = std::vector<std::string>;
  EXPECT_EQ(Lines({std::string(4096, 'q') + " ", "cr ", "cr ", "lf ", "piece of "}), lines);
}

TEST_F(LoadCallbacksTest, StopAndMissingTargetAnswerTheStopCode) {
  gAbortFlag = true;
  EXPECT_EQ(19, loadLineCallback("x", 0, true));
  EXPECT_EQ(19, loadProgressCallback(nullptr, 1, 1, 0, 0, ""));
  int64_t lines = 0, bytes = 0;
  EXPECT_EQ(19, loadFileDataCallback("x.txt", &lines, &bytes));
  gAbortFlag = false;
  gLoadTarget = nullptr;
  EXPECT_EQ(19, loadLineCallback("x", 0, true));
  EXPECT_TRUE(logHas("missing load target"));
}

TEST_F(LoadCallbacksTest, LoadLimitAsksOnceAndNoStopsTheLoad) {
  gSafeLoadLimitMb = 100;
  EXPECT_EQ(0, checkLoadLimit(99));
  gAnswer = IDNO;
  // The fourth argument is the loaded size in megabytes. Reaching the limit exactly is enough to
  // ask; 99 was still below it.
  EXPECT_EQ(19, loadProgressCallback(nullptr, 5, 50, 100, 0, ""));
  EXPECT_TRUE(gAbortFlag);
  EXPECT_TRUE(gLoadStats.stoppedAtLimit);
  int64_t stoppedAt = gLoadStats.stopTick;
  EXPECT_GT(stoppedAt, 0);
  gLoadStats.report();
  // The report measures up to the saved stop tick and not up to the time of the report.
  EXPECT_TRUE(logHas("loaded 5 files, 50 lines, " + std::to_string(stoppedAt - gLoadStats.startTick) + " msec."));

  gAbortFlag = false;
  gAnswer = IDYES;
  EXPECT_EQ(0, checkLoadLimit(150));
  // A Yes holds for the rest of the load, so 900 does not ask again; the two questions are the No
  // above and the one at 150.
  EXPECT_EQ(0, checkLoadLimit(900));
  EXPECT_EQ(2, gQuestions);
}

TEST_F(LoadCallbacksTest, ReportSummarisesTheLoadAndTheStore) {
  gConfigTable.setInt(kSettingShowSpeed, 1);
  feed({":file:", "a.txt", "one", "two", "", ":file:", "b.txt", "three", ""});
  set.finish();
  // The files and lines reported as loaded come from this call, not from the lines fed above; the
  // limit test gets "5 files, 50 lines" with nothing fed.
  loadProgressCallback(nullptr, 2, 3, 0, 0, "");
  gLoadStats.report();
  EXPECT_TRUE(logHas("loaded 2 files, 3 lines, "));
  EXPECT_TRUE(logHas(" km, "));
  EXPECT_TRUE(logHas("total "));
  EXPECT_FALSE(logHas("archive entries"));
  // Archive entries passed over during the load are counted in the summary.
  gSkippedEntries = 3;
  gLoadStats.report();
  EXPECT_TRUE(logHas("skipped 3 archive entries."));
  gLoadStats.begin(0);
  EXPECT_EQ(0, gSkippedEntries);
}

TEST_F(LoadCallbacksTest, ProgressRowsInTheLoadingView) {
  std::unique_ptr<View> view(new View());
  view->innerW = view->winW = 800;
  view->innerH = view->winH = 600;
  view->cellWidth = 8;
  view->cellHeight = 16;
  gBusyView.store(view.get());
  gConfigTable.setInt(kSettingShowSpeed, 0);
  feed({":file:", "a.txt", "x", ""});
  // The expected text row in integer arithmetic: 720 * 220 / 1300 = 121, plus 80 is 201, and 201 /
  // 16 gives row 12.
  const int r0 = ((800 - 80) * 220 / 1300 + 80) / 16;

  EXPECT_EQ(0, loadProgressCallback(nullptr, 0, 20000, 3, 2, ".exe .dll "));
  std::string row = view->screen.textRows[r0];
  EXPECT_EQ("          loading 2 files, 20000 lines, 3 mb.     2 binary files skipped (.exe .dll ).", row);
  std::string attrs = view->screen.attrRows[r0];
  size_t period = row.find('.');
  // The first period ends "3 mb." and five blanks follow, so the note on skipped files starts at
  // period + 6, where the attribute changes from 2 to g.
  EXPECT_EQ(std::string(period + 6, '2'), attrs.substr(0, period + 6));
  EXPECT_EQ(std::string(50, 'g'), attrs.substr(period + 6, 50));

  Coi *item = new Coi("dir\\named.txt", nullptr);
  // Without an interval the second call draws at once, though it follows directly on the first.
  gProgressRowThrottle.setInterval(0);
  EXPECT_EQ(0, loadProgressCallback(item, 1, 0, 0, 0, ""));
  // Counts of zero lines and zero skipped files are left out, and nothing of the longer earlier
  // row may remain.
  EXPECT_STREQ("          loading 1 files, 0 mb.", view->screen.textRows[r0]);
  EXPECT_STREQ("          dir\\named.txt", view->screen.textRows[r0 + 2]);
  Coi::destroy(item);
}

TEST(LoadHelpersTest, SmallHelpers) {
  EXPECT_TRUE(isUrl("http://host/x"));
  EXPECT_TRUE(isUrl("ftp://host"));
  EXPECT_FALSE(isUrl("https://host"));
  EXPECT_STREQ("sets.12.twbm", bookmarkFileName("sets", 12));
  EXPECT_EQ(0, skipNoFileCallback("any"));
  clearMessageLog();
  libraryLogCallback(3, "root");
  libraryLogCallback(4, "mask");
  libraryLogCallback(7, "ignored");
  EXPECT_TRUE(logHas("[blue] root"));
  EXPECT_TRUE(logHas("[note] mask"));
  EXPECT_FALSE(logHas("ignored"));
}
