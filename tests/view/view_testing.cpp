/*
 * Puts the globals that the view tests share into a known state and builds stores and views on top
 * of them. resetViewWorld hooks in testClock and countBox, so code under test reads gTestNow and
 * leaves its box texts in the gTestBox globals. newStoreView copies the prefix fields as they
 * stand at that moment, so fillStore has to run on the store first.
 */
#include "tests/view/view_testing.h"

#include <cstring>
#include <new>

#include "settings/config_file.h"
#include "settings/config_keywords.h"
#include "settings/config_table.h"
#include "log/message_log.h"
#include "core/numbers.h"
#include "view/master_frame.h"
#include "view/window_classes.h"

int64_t gTestNow;
int gTestBoxes;
std::string gTestBoxText, gTestBoxCaption;

static int64_t testClock() { return gTestNow; }

// Answers IDOK, as if the user had confirmed. Only the last box's texts are kept, while the count
// adds up.
static int countBox(HWND, const char *text, const char *caption, UINT) {
  gTestBoxes++;
  gTestBoxText = text;
  gTestBoxCaption = caption;
  return IDOK;
}

bool viewLogHas(const char *text) {
  for (int i = 0; i < kMessageLogLines; i++)
    if (strstr(gMessageLog.lines[i], text)) return true;
  return false;
}

void resetViewWorld() {
  gConfigTable.init();
  gConfigTable.apply();
  clearMessageLog();
  gTestNow = 100000;
  gTickSource = testClock;
  gTestBoxes = 0;
  gMessageBoxHook = countBox;
  gBookmarkIndex = -1;
  gBookmarkSet = -1;
}

void fillStore(TextSet &set, const std::vector<TestFile> &files) {
  set.clear();
  // Announces the ":file:" prefix with which each file's block below begins.
  set.addLine(":snapfile pxk,1.0.7,lprefix=:file:,memory", true);
  set.addLine("", true);
  for (const TestFile &file : files) {
    set.addLine(":file: mtime=1 size=1", true);
    set.addLine(file.name.c_str(), true);
    for (const std::string &line : file.lines) set.addLine(line.c_str(), true);
    set.addLine("", true);
  }
  set.finish();
}

View *newStoreView(TextSet &set) {
  View *view = new View();
  view->attachTextSet(&set);
  view->setPrefixFlags(set.prefixInUse, set.nameOnPrefixLine);
  return view;
}

void setTestMetrics(View *view, int rows) {
  view->rows = rows;
  view->cellWidth = 8;
  view->cellHeight = 16;
  view->innerW = 800;
  view->state.tabSize = 4;
}

void clearFrame() {
  for (int i = gViewCount; i >= 1; i--) {
    gViewTable[i]->destroyWindow();
    delete gViewTable[i];
    gViewTable[i] = nullptr;
  }
  gViewCount = 0;
  if (gMasterFrame.frameWindow) DestroyWindow(gMasterFrame.frameWindow);
  // Builds a fresh frame in place without running the old one's destructor. The window goes first,
  // because its handle is lost here.
  new (&gMasterFrame) MasterFrame();
  gViewMarginX = gViewMarginY = 0;
  gLeanStart = 0;
}

void registerTestClasses() {
  static bool registered = false;
  setInstanceHandle(GetModuleHandleA(nullptr), SW_SHOWNOACTIVATE);
  setViewClassName("");
  // A class name can be registered once per process. After a failure the flag stays false and the
  // next call tries again.
  if (registered) return;
  registered = registerViewClass(gInstanceHandle) && registerFrameClass(gInstanceHandle);
}
