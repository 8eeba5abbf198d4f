// The setup dialog opened for a real view and used through its controls: every setting row
// has its control on its page, changes reach the setting table and come back on reopening,
// the bounded fields and steps; and the reload when the program becomes active again.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "settings/config_file.h"
#include "settings/config_table.h"
#include "app/program_start.h"
#include "app/setup_dialog.h"
#include "core/numbers.h"
#include "interact/message_handler.h"
#include "interact/view_timers.h"
#include "tests/settings/config_testing.h"
#include "tests/app/setup_testing.h"
#include "tests/view/paint_testing.h"
#include "tests/view/view_testing.h"
#include "view/master_frame.h"
#include "view/view.h"
#include "view/window_classes.h"

namespace {

bool isShown(HWND dialog, int id) { return (GetWindowLongA(GetDlgItem(dialog, id), GWL_STYLE) & WS_VISIBLE) != 0; }
bool isReadOnly(HWND dialog, int id) { return (GetWindowLongA(GetDlgItem(dialog, id), GWL_STYLE) & ES_READONLY) != 0; }

// The text a row's control shows after filling.
std::string expectedText(const SettingRow &row) {
  switch (row.type) {
    case kSettingText:
      return row.id == 108 ? gConfigTable.configPathCaption() : gConfigTable.getString(row.id);
    case kSettingNumber:
      return std::to_string(row.value);
    default:
      return row.label;
  }
}

class SetupDialogTest : public ::testing::Test {
 protected:
  View *view = nullptr;

  void SetUp() override {
    openPaintFrame();
    resetConfiguration();
    gSetupPage = 1;
    view = gMasterFrame.insertView(0);
    ASSERT_NE(nullptr, view);
  }
  void TearDown() override {
    clearFrame();
    resetConfiguration();
    gTickSource = nullptr;
    gMessageBoxHook = nullptr;
  }
};

// The saving switches are set by keyword only and have no control.
// The two save switches have none, nor the unlabelled switch 246 and its text 247, which
// switch nothing: no check box without a label is offered.
bool hasControl(int id) {
  return id != kSettingSaveConfigOnExit && id != kSettingSaveConfigOnCtrlS && id != 246 && id != 247;
}

TEST_F(SetupDialogTest, EveryRowHasItsControlShownOnItsOwnPage) {
  int pagesSeen = 0;
  EXPECT_EQ(0, runSetupDialog(view, 1, [&](HWND dialog) {
    char caption[100];
    GetWindowTextA(dialog, caption, sizeof caption);
    EXPECT_STREQ("Tarnwell Options Setup", caption);
    EXPECT_EQ(0u, itemText(dialog, 136).find("the PATH contains:\n")) << itemText(dialog, 136);
    EXPECT_EQ("create", itemText(dialog, 109)) << "no configuration file exists";
    EXPECT_EQ("suggested path:", itemText(dialog, 107));
    for (int page = 1; page <= kSetupPages; page++, pagesSeen++) {
      clickItem(dialog, kSetupPageButton + page);
      EXPECT_EQ(page, gSetupPage);
      EXPECT_EQ(GetDlgItem(dialog, kSetupPageButton + page), GetFocus());
      for (int id = kSettingFirstId; id <= kSettingLastId; id++) {
        SettingRow &row = *gConfigTable.row(id);
        if (!hasControl(id)) {
          EXPECT_EQ(nullptr, GetDlgItem(dialog, id)) << id;
          continue;
        }
        ASSERT_NE(nullptr, GetDlgItem(dialog, id)) << id;
        EXPECT_EQ(row.page == 0 || row.page == page, isShown(dialog, id)) << id << " on page " << page;
        if (page != 1 || (row.flags & kSettingInfoField) || row.type == kSettingList) continue;
        EXPECT_EQ(expectedText(row), itemText(dialog, id)) << id;
        if (row.type == kSettingSwitch) {
          EXPECT_EQ(row.value != 0, isChecked(dialog, id)) << id;
        }
        EXPECT_EQ(!(row.flags & kSettingGreyed), IsWindowEnabled(GetDlgItem(dialog, id)) != 0) << id;
      }
    }
    // Fields that only show a value.
    for (int id : {108, 115, 139, 174, 183, 192, 201, 210, 177, 186, 195, 204}) EXPECT_TRUE(isReadOnly(dialog, id)) << id;
    for (int id : {142, 145, 150, 243, 280}) EXPECT_FALSE(isReadOnly(dialog, id)) << id;
  }));
  EXPECT_EQ(kSetupPages, pagesSeen);
  EXPECT_EQ(nullptr, gSetupDialog);
}

TEST_F(SetupDialogTest, ChangesReachTheTableAndShowAgainOnReopening) {
  std::string whole(2048, 'm'), tooLong(2100, 'n');
  EXPECT_EQ(0, runSetupDialog(view, 2, [&](HWND dialog) {
    typeInto(dialog, kSettingFileMask, ".log .txt");
    checkItem(dialog, kSettingLoadHidden, true);
    typeInto(dialog, kSettingAutoReloadMask, whole);
    EXPECT_EQ(whole, gConfigTable.autoReloadMask()) << "the whole text up to the row's maximum";
    typeInto(dialog, kSettingAutoReloadMask, tooLong);
    EXPECT_EQ(tooLong.substr(0, 2048), gConfigTable.autoReloadMask());
    typeInto(dialog, kSettingAutoReloadMask, "src\\core");
    // A field that only shows its value is never read back.
    SetDlgItemTextA(dialog, kSettingWorkspacePath, "C:\\elsewhere");
    clickItem(dialog, 105);
    typeInto(dialog, kSettingHistoryMaxSteps, "20");
    EXPECT_EQ("up to 15 history steps are supported.", itemText(dialog, 297));
    EXPECT_EQ("15", itemText(dialog, kSettingHistoryMaxSteps));
  }));
  EXPECT_STREQ(".log .txt", gConfigTable.fileMask());
  EXPECT_TRUE(gConfigFile.isTouched(kSettingFileMask));
  EXPECT_EQ(1, gConfigTable.getInt(kSettingLoadHidden));
  EXPECT_STREQ("src\\core", gConfigTable.autoReloadMask());
  EXPECT_STREQ("", gConfigTable.workspacePath());
  EXPECT_STREQ("15", gConfigTable.getString(kSettingHistoryMaxSteps));

  EXPECT_EQ(0, runSetupDialog(view, -1, [&](HWND dialog) {
    EXPECT_EQ(5, gSetupPage) << "the page shown last";
    EXPECT_TRUE(isShown(dialog, kSettingHistoryMaxSteps));
    EXPECT_EQ("15", itemText(dialog, kSettingHistoryMaxSteps));
    EXPECT_EQ(".log .txt", itemText(dialog, kSettingFileMask));
    EXPECT_TRUE(isChecked(dialog, kSettingLoadHidden));
  }));
}

TEST_F(SetupDialogTest, SecondOpeningIsRefused) {
  EXPECT_EQ(0, runSetupDialog(view, 1, [&](HWND) {
    EXPECT_TRUE(isSetupDialogOpen());
    EXPECT_EQ(9, view->openSetup());
    EXPECT_STREQ("Setup dialog is already open.", view->statusText);
    EXPECT_EQ(9, view->openLoadOptions());
    EXPECT_EQ(9, openSetupPage(view, 3));
    EXPECT_TRUE(logHas("Dialog already open, please close first"));
  }));
  EXPECT_FALSE(isSetupDialogOpen());
  EXPECT_EQ(0, runSetupDialog(view, -1, [&](HWND dialog) { EXPECT_TRUE(isShown(dialog, 136)); }));
}

// The "-" and "+" buttons of a font slot step its line spacing within -30..100 and make the
// slot the one of its pair in use.
TEST_F(SetupDialogTest, LineSpacingStepsStayWithinBoundsAndSelectTheSlot) {
  struct Case {
    int button, spacingRow, start, expected;
  } cases[] = {{178, 177, -30, -30}, {179, 177, 100, 100}, {179, 177, 0, 1},
               {187, 186, 5, 4},     {206, 204, 99, 100},  {196, 195, -29, -30}};
  EXPECT_EQ(0, runSetupDialog(view, 3, [&](HWND dialog) {
    for (const Case &c : cases) {
      gConfigTable.setListItem(c.spacingRow - 2, 3, c.start);
      gConfigTable.setInt(c.spacingRow, c.start);
      clickItem(dialog, c.button);
      EXPECT_EQ(c.expected, gConfigTable.getListItem(c.spacingRow - 2, 3)) << c.button << " from " << c.start;
      EXPECT_EQ(std::to_string(c.expected), itemText(dialog, c.spacingRow)) << c.button;
    }
    EXPECT_EQ(1, gUseMainFont2) << "the second main font's step selected it";
    EXPECT_TRUE(isChecked(dialog, kSettingUseMainFont2));
    EXPECT_FALSE(isChecked(dialog, kSettingUseMainFont1));
    EXPECT_EQ(0, gBookFontFlags & 2) << "the first book font's step came last";
    EXPECT_TRUE(isChecked(dialog, kSettingUseBookFont1));
    checkItem(dialog, kSettingUseMainFont1, true);
    EXPECT_EQ(0, gUseMainFont2);
    EXPECT_FALSE(isChecked(dialog, kSettingUseMainFont2));
  }));
}

TEST_F(SetupDialogTest, OneClickSearchAndOneClickEditExcludeEachOther) {
  EXPECT_EQ(0, runSetupDialog(view, 4, [&](HWND dialog) {
    checkItem(dialog, kSettingOneClickSearch, true);
    checkItem(dialog, kSettingOneClickEdit, true);
    EXPECT_FALSE(isChecked(dialog, kSettingOneClickSearch));
    EXPECT_EQ(0, gConfigTable.getInt(kSettingOneClickSearch));
    checkItem(dialog, kSettingOneClickSearch, true);
    EXPECT_FALSE(isChecked(dialog, kSettingOneClickEdit));
    EXPECT_EQ(1, gConfigTable.getInt(kSettingOneClickSearch));
    EXPECT_EQ(0, gConfigTable.getInt(kSettingOneClickEdit));
    checkItem(dialog, kSettingCaseSearch, true);
    EXPECT_EQ(1, gConfigTable.getInt(kSettingCaseSearch));
  }));
}

// Every page in a screenshot of the display (taken by view/paint_screenshot.sh).
TEST_F(SetupDialogTest, ScreenshotOfEveryPage) {
  if (!screenshotFolder()) GTEST_SKIP() << "runs from paint_screenshot.sh, which takes the screenshot";
  EXPECT_EQ(0, runSetupDialog(view, 1, [&](HWND dialog) {
    SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    RECT rect;
    GetWindowRect(dialog, &rect);
    for (int page = 1; page <= kSetupPages; page++) {
      clickItem(dialog, kSetupPageButton + page);
      RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      PixelImage shot(false);
      std::string name = "setup-page-" + std::to_string(page);
      ASSERT_TRUE(takeScreenshot(name.c_str(), &shot)) << "no screenshot came";
      EXPECT_GT(countPixels(shot, rect, kInk), 2000) << name << ": captions and frames drawn";
    }
  }));
}

// The program becoming active again, with a configuration file of its own.
class ActivationReload : public SetupDialogTest {
 protected:
  std::string path;

  void SetUp() override {
    SetupDialogTest::SetUp();
    path = testTempPath("activation-config.txt");
    writeTextFile(path, "config-version 1\ncasesearch yes\n");
    gConfigFile.setPath(path.c_str());
    gConfigFile.useFile = 1;
    gConfigFile.fileTime = 0;
    gConfigFile.reloadOnActivate = 1;
    gStartupDone = 1;
    view->autoReloadOnActivate(false);
  }
  void TearDown() override {
    view->autoReloadOnActivate(false);
    gStartupDone = 0;
    gShiftDown = gCtrlDown = gAltDown = 0;
    DeleteFileA(path.c_str());
    SetupDialogTest::TearDown();
  }

  // True when the timer was running (it is stopped).
  bool timerRan(int id) { return KillTimer(view->hwnd, id) != 0; }
  // Serves the view's messages until the timer has fired.
  void serveTimer(int id) {
    for (int i = 0; i < 500; i++) {
      MSG message;
      while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
      if (!KillTimer(view->hwnd, id)) return;
      SetTimer(view->hwnd, id, 10, nullptr);
      Sleep(20);
    }
    FAIL() << "timer " << id << " never fired";
  }
  // The program loses and regains the activation, as the system tells the view.
  void activate() {
    SendMessageA(view->hwnd, WM_ACTIVATEAPP, FALSE, 0);
    SendMessageA(view->hwnd, WM_ACTIVATEAPP, TRUE, 0);
  }
};

TEST_F(ActivationReload, ModifierKeysSkipTheAutoReload) {
  gConfigTable.setAutoReload(true);
  struct Case {
    uint8_t shift, ctrl, alt;
    const char *message;
  } cases[] = {{1, 1, 1, "AutoReload skipped by SHIFT key."},
               {0, 1, 1, "AutoReload skipped by CTRL key."},
               {0, 0, 1, "AutoReload skipped by ALT key."}};
  // The view's message handler reads the keys from the keyboard: here they are set as it
  // would have read them, and the activation is given directly.
  for (const Case &c : cases) {
    gShiftDown = c.shift, gCtrlDown = c.ctrl, gAltDown = c.alt;
    view->hoverMark = 0;
    view->autoReloadOnActivate(false);
    view->autoReloadOnActivate(true);
    EXPECT_STREQ(c.message, view->statusText);
    EXPECT_EQ(1, view->hoverMark);
    EXPECT_FALSE(timerRan(kTimerReload)) << c.message;
    EXPECT_FALSE(timerRan(kTimerConfigReload)) << c.message;
  }
  gShiftDown = gCtrlDown = gAltDown = 0;
  activate();
  EXPECT_TRUE(timerRan(kTimerReload));
  EXPECT_FALSE(timerRan(kTimerConfigReload));
}

TEST_F(ActivationReload, NothingWhileActiveOrBeforeTheFirstLoad) {
  gConfigTable.setAutoReload(true);
  activate();
  EXPECT_TRUE(timerRan(kTimerReload));
  SendMessageA(view->hwnd, WM_ACTIVATEAPP, TRUE, 0);
  EXPECT_FALSE(timerRan(kTimerReload)) << "already active";
  gStartupDone = 0;
  activate();
  EXPECT_FALSE(timerRan(kTimerReload)) << "start-up has not finished";
}

// A changed configuration file is parsed again once the program is active again, by the
// configuration timer or by the reload command of the auto reload; what the user changed
// in the session stays.
TEST_F(ActivationReload, ChangedConfigurationFileIsReloaded) {
  activate();
  serveTimer(kTimerConfigReload);
  EXPECT_TRUE(logHas("config file reloaded."));
  EXPECT_EQ(1, gConfigTable.getInt(kSettingCaseSearch));

  clearMessageLog();
  activate();
  serveTimer(kTimerConfigReload);
  EXPECT_FALSE(logHas("config file reloaded.")) << "the file did not change";

  gConfigTable.setInt(kSettingAutoFilter, 0);
  writeTextFile(path, "config-version 1\ncasesearch no\nautofilter yes\n");
  ASSERT_TRUE(setFileTime(path, 1700000000));
  gConfigTable.setAutoReload(true);
  activate();
  EXPECT_FALSE(timerRan(kTimerConfigReload)) << "the auto reload's command reads the configuration too";
  serveTimer(kTimerReload);
  EXPECT_TRUE(logHas("config file reloaded."));
  EXPECT_EQ(0, gConfigTable.getInt(kSettingCaseSearch));
  EXPECT_EQ(0, gConfigTable.getInt(kSettingAutoFilter)) << "the session's own change stays";
  EXPECT_EQ(1, gConfigFile.reloadOnActivate);
}

TEST_F(ActivationReload, MissingConfigurationFileEndsTheConfigurationReload) {
  DeleteFileA(path.c_str());
  activate();
  serveTimer(kTimerConfigReload);
  EXPECT_EQ(0, gConfigFile.reloadOnActivate);
  activate();
  EXPECT_FALSE(timerRan(kTimerConfigReload));
}

}  // namespace
