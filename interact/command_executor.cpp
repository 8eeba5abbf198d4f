// The numbered commands of the menu, the view buttons, some keys and the broadcasts to all
// views, run on one view. A number without an action of its own shows its how-to text.
#include <cstdio>
#include <cstring>

#include "settings/clipboard_holder.h"
#include "settings/config_file.h"
#include "settings/config_table.h"
#include "view/view_hooks.h"
#include "core/numbers.h"
#include "interact/about_dialog.h"
#include "interact/mask_input.h"
#include "interact/message_handler.h"
#include "interact/view_timers.h"
#include "view/display_cache.h"
#include "view/master_frame.h"
#include "view/view.h"
#include "view/view_state.h"

namespace {

// The cycle is 2, 3, 4, 8 and back to 2. A size outside it, such as 20 left by the wide cycle,
// enters at 3.
int nextTabSize(int size) {
  switch (size) {
    case 2: return 3;
    case 3: return 4;
    case 4: return 8;
    case 8: return 2;
    default: return 3;
  }
}

// The wide cycle runs 20, 30, 40, 50, 60 and back to 20. Size 50 passes the test and gives 60; 60
// fails the "below 60" part and gives 20, as does a narrow size such as 8.
int nextWideTabSize(int size) { return size >= 20 && size < 60 && size % 10 == 0 ? size + 10 : 20; }

// Tiling commands need a second view; the message does not stop them.
void noteSingleView(View *view) {
  if (gViewCount < 2) view->showMessage("please create another view first.", true, false);
}

// A view takes room from its neighbour; with one view the message says where to use it.
void changeWeightOrSay(View *view, int direction, const char *message) {
  if (gViewCount < 2)
    view->showMessage(message, true, false);
  else
    view->changeWeight(direction);
}

// Clears the clipboard and every view's position history and current bookmark.
void clearHistories() {
  // An empty text is copied once, before the loop, since the clipboard holder is shared by all
  // views.
  gClipboardHolder.copyText("");
  // View slots count from 1, and the loop stops at the first empty slot even if the count is
  // higher.
  for (int i = 1; i <= gViewCount && gViewTable[i]; i++) {
    View *view = gViewTable[i];
    // The history is wiped as raw bytes, so all zero must remain a valid empty state for its type.
    memset(static_cast<void *>(&view->history), 0, sizeof view->history);
    gBookmarkIndex = -1;
    view->repaint(0);
  }
}

// The load menu of the open button, opened from the frame menu.
void openLoadMenu(View *view) {
  // The other menu is closed before the load menu opens, so one repaint shows the change from one
  // to the other.
  view->clipUrlMenu.open = 0;
  view->loadMenu.open = 1;
  view->repaint(0);
}

// Both tab commands end here. The size goes into the state before the recompose, because the line
// layout depends on it, and the status text gets a deadline 500 ms ahead.
void setTabSize(View *view, int size) {
  view->state.tabSize = size;
  snprintf(view->statusText, sizeof view->statusText, "TAB size %ld", (long)size);
  view->messageDeadline = getTickCount64() + 500;
  view->recomposeAndRepaint(24104);
}

void toggleFilterWordHits(View *view) {
  view->hitHighlightFilter = !view->hitHighlightFilter;
  view->showMessage(view->hitHighlightFilter ? "word hits are higlighted in filter view."
                                             : "no higlight of word hits in filter view.",
                    false, false);
  view->recomposeAndRepaint(24104);
}

// The current hit's line is highlighted while it is a usable line of the display.
void toggleWholeResultLine(View *view) {
  view->highResultLine = !view->highResultLine;
  int hit = view->state.currentLine;
  // A line that is highlighted already does not count as usable. With hit 40 on a longer display,
  // switching on sets resultLine to 40 without a message. Switching off then finds hit equal to
  // resultLine, so usable is false, the highlight goes to -1 and the message appears. The test
  // must therefore run before resultLine changes.
  bool usable = hit != 0 && hit < view->lineCount(0) && hit != view->resultLine;
  if (view->highResultLine) {
    if (usable)
      view->resultLine = hit;
    else
      view->showMessage("search result lines will be highlighted.", false, false);
  } else {
    view->resultLine = -1;
    if (!usable) view->showMessage("search result highlighting switched off.", false, false);
  }
  view->recomposeAndRepaint(24104);
}

// An option check box of the setup changed: the view's byte for its setting follows.
void setOptionByte(View *view, int setting, int value) {
  // Only the low byte of the value is kept, and a setting without a byte in the view falls through
  // to the default and changes nothing.
  uint8_t byte = (uint8_t)value;
  switch (setting) {
    case kSettingAutoFilter: view->autoFilter = byte; break;
    case kSettingCaseSearch: view->state.findExpr.caseSensitive = byte; break;
    case kSettingSearchSeq: view->searchOptions.wordSequence = byte; break;
    case kSettingMarkCase: view->markCase = byte; break;
    case kSettingAccentSearch: view->searchOptions.accentSensitive = byte; break;
    case kSettingAllowOps: view->searchOptions.operatorsOn = byte; break;
    case kSettingPunctSearch: view->searchOptions.punctSensitive = byte; break;
    case kSettingOneClickSearch: view->oneClickSearch = byte; break;
    case kSettingHighResultLine: view->highResultLine = byte; break;
    case kSettingMarkExcluded: view->markExcluded = byte; break;
    default: break;
  }
}

// The view's position as a new bookmark, without the find mask (2061), or a remark line of
// the text the remark dialog takes (2060).
void bookmarkPosition(View *view, bool withRemark) {
  // A pending search is cancelled first, so that it cannot run on the mask emptied below. The
  // window test matters because KillTimer with a null window addresses a different kind of timer.
  if (view->hwnd) KillTimer(view->hwnd, kTimerSearch);
  view->searchPending = 0;
  gNextSearchDelay = 0;
  // The state is saved before the find mask is wiped; in the reverse order the mask could not be
  // brought back at the end.
  view->normalState.copyFrom(view->state);
  memset(view->state.findExpr.text, 0, sizeof view->state.findExpr.text);
  if (!withRemark)
    view->storeBookmark(0, 2);
  else if (view->editRemark(0) == 0)
    view->storeBookmark(0, 3);
  // Runs on each path, also when the remark dialog returned nonzero and nothing was stored, so the
  // user's find mask returns in every case. The status lines are composed only after that and show
  // the restored mask.
  view->state.copyFrom(view->normalState);
  view->composeStatusLines();
  view->repaint(0);
  view->notifyOptionsChanged();
}

void toggleSpeedUnit(View *view) {
  // The old value is read before the flip and also picks the message: if miles were on, the text
  // announces kilometers.
  bool miles = configGetBool(kSettingShowMiles);
  configSetBool(kSettingShowMiles, !miles);
  view->showMessageF(miles ? "showing kilometer speeds" : "showing mile speeds");
}

}  // namespace

// Most commands ignore kind and value; 2350, 2351 and 2356 hand kind on, and 2355 uses both. The
// result is a fixed 0 or 1 for each listed command, while an unlisted number returns what
// showHowToText gives.
int View::executeCommand(int id, int kind, int value) {
  switch (id) {
    case 2000:  // the file, editor and placeholder commands that have no action
    case 2003:
    case 2004:
    case 2005:
    case 2006:
    case 2009:
    case 2011:
      return 1;
    case 2001: openZipFile(8, nullptr); return 1;
    case 2002: openZipFile(1, nullptr); return 1;
    case 2012: openLoadMenu(this); return 1;
    case 2013: loadClipboard(0, 0); return 1;
    case 2007:
      closeOrExit(1);
      return 1;
    // Differs from 2007 only in the shift flag, which must be set before the call. It is a global
    // and is not reset here.
    case 2008:
      gShiftDown = 1;
      closeOrExit(1);
      return 1;
    case 2017:
      reloadTexts(2, nullptr, nullptr, 0, false);
      reloadConfigOnActivation();
      return 0;
    case 2050: openFindDialog(0); return 1;
    case 2051: findNext(); return 1;
    case 2052: findPrevious(); return 1;
    case 2057: toggleFilter(); return 1;
    case 2058: toggleAutoFilter(); return 1;
    // Both numbers share one routine, and the comparison with 2060 turns the remark on.
    case 2060:
    case 2061:
      bookmarkPosition(this, id == 2060);
      return 0;
    case 2068: copyVisibleText(); return 0;
    case 2070: askHighlightWord(); return 0;
    case 2074:
      noteKeyTime(VK_INSERT);
      setFindMask("", false);
      return 0;
    case 2075:
      noteKeyTime(VK_INSERT);
      setPathMask("", false);
      return 0;
    case 2081: toggleFilenamesInFilter(); return 1;
    case 2083: toggleBookmarkColumn(false); return 0;
    case 2084: copyBookmarkList(); return 0;
    case 2085: pasteClipboard(true); return 0;
    case 2086: toggleFileList(); return 1;
    case 2087: minimizeAll(); return 1;
    // The message about a second view comes first and the command then runs regardless, unlike
    // 2111 and 2112, which do nothing but show their message when there is one view.
    case 2100:
      noteSingleView(this);
      toggleMaximize(false);
      return 1;
    case 2101:
      noteSingleView(this);
      gMasterFrame.toggleTiling();
      return 1;
    case 2102:
      noteSingleView(this);
      raiseAllViews(false);
      return 1;
    case 2103:
    case 2104:
      gMasterFrame.toggleFrameMode(id == 2104);
      return 1;
    case 2105:
    case 2106:
      chooseFont(id == 2105 ? 0 : 2);
      return 1;
    case 2107: reloadFonts(); return 1;
    case 2108: toggleTabMarks(); return 1;
    case 2111: changeWeightOrSay(this, -1, "create another view first, then use this in second view."); return 1;
    case 2112: changeWeightOrSay(this, 1, "create another view first, then use this in first view."); return 1;
    case 2113: toggleLargeMainFont(); return 1;
    case 2114: toggleLargeBookmarkFont(); return 1;
    // Both tab commands step the same field, so they can be mixed: from 4, command 2168 gives 20,
    // and 2167 then gives 3.
    case 2167: setTabSize(this, nextTabSize(state.tabSize)); return 1;
    case 2168: setTabSize(this, nextWideTabSize(state.tabSize)); return 1;
    case 2171: toggleFilterWordHits(this); return 0;
    case 2172: toggleWholeResultLine(this); return 0;
    // The changed case rule affects which lines match, so the search is started again through its
    // timer with delay argument 0.
    case 2176:
      state.findExpr.caseSensitive = !state.findExpr.caseSensitive;
      restartSearchTimer(0);
      return 0;
    case 2200: openSetup(); return 1;
    case 2202: {
      bool exists = false;
      if (reloadConfig(&exists, true) == 1) showMessage("config file reloaded.", true, true);
      return 1;
    }
    case 2206: gConfigFile.reportSaveError(); return 1;
    case 2207: clearHistories(); return 0;
    case 2208: toggleClipboardWordGroup(); return 0;
    // Listed apart from the default, which shows the same text, so that the result is 1 whatever
    // showHowToText returns.
    case 2209: showHowToText(id); return 1;
    case 2210: toggleLineMatch(); return 0;
    case 2211: showHowToText(id); return 1;
    case 2250: showHelp(nullptr); return 1;
    case 2251: showAbout(); return 1;
    case 2252: gViewHooks.shellOpen(feedbackPageAddress()); return 0;
    case 2253: toggleSpeedUnit(this); return 0;
    case 2350: updateCellMetrics(nullptr, kind); return 1;
    case 2351: recomposeAndRepaint(kind); return 1;
    // A view may have no display cache yet; the command then has nothing to clear and still
    // returns 1.
    case 2352:
      if (displayCache) displayCache->clear();
      return 1;
    // Here kind carries the number of the setting and value its new state.
    case 2355: setOptionByte(this, kind, value); return 0;
    case 2356: sendToRightView("", -1, -1, 'b', 8, kind); return 0;
    default: return showHowToText(id);
  }
}
