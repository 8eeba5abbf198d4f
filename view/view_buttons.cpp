// What a click on a view's controls does: the view buttons by click, the bookmark and frame
// bar buttons by press, the load and clip-URL menu entries, and the statistics and info box.
#include "view/view_buttons.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "settings/clipboard_holder.h"
#include "settings/code_pages.h"
#include "settings/config_file.h"
#include "settings/config_keywords.h"
#include "settings/config_table.h"
#include "settings/fonts.h"
#include "view/view_hooks.h"
#include "log/message_log.h"
#include "view/reload_modes.h"
#include "store/text_set.h"
#include "core/host_callbacks.h"
#include "core/numbers.h"
#include "core/strings.h"
#include "store/busy_mode.h"
#include "view/interaction_state.h"
#include "view/master_frame.h"
#include "view/message_overlay.h"
#include "view/status_lines.h"
#include "view/view.h"
#include "view/view_operations.h"

// Turns a mouse position into an action along two routes: onButtonClick tries the two menus and
// then kViewButtonOrder, while onButtonRightClick walks kBarButtonOrder. Both look up rectangles
// through View::button and hand the id to a switch, clickViewButton or pressBarButton, where the
// right button and the global Ctrl and Shift flags select a variant. Where no rectangle is hit the
// result is 0. The statistics text takes its clipboard counts from gClipboardHolder and, for the
// tooltip, adds the view's path and search figures.
uint8_t gShowEmptyBookmarkSets;
// Room for 199 characters and the terminator; setInfoPageAddress refuses a longer address instead
// of cutting it.
char gInfoPageAddress[200] = "https://tarnwell.example.org/";

namespace {

// The view buttons in the order a click tests them.
const int kViewButtonOrder[] = {
    kButtonCycle,       kButtonFrameMode,      kButtonNewView,   kButtonTiling,      kButtonFullscreen,
    kButtonMinimizeAll, kButtonClose,          kButtonStopShift, kButtonOpen,        kButtonIntro,
    kButtonNextResult,  kButtonNextResult2,    kButtonPreviousResult, kButtonPreviousResult2, kButtonBack,
    kButtonForward,     kButtonWebPage,        kButtonCase,      kButtonAccents,     kButtonPunct,
    kButtonNoOps,       kButtonNoSeq,          kButtonDetails,   kButtonClearFind,   kButtonClearPath,
    kButtonLocal,       kButtonPathUp,         kButtonReset,     kButtonFilter,      kButtonFilterState,
    kButtonFileList,    kButtonFileList2,      kButtonNextFile,  kButtonFileStart,   kButtonStatistics,
    kButtonInfoClose,   kButtonReloadLarge,    kButtonReload,    kButtonOptions};

// The bookmark and frame bar buttons in the order a press tests them.
const int kBarButtonOrder[] = {kButtonEmptyBookSets, kButtonStopLoading, kButtonCopyBookSet, kButtonBookmarks,
                               kButtonHelp,          kButtonSearchSettings, kButtonUserKeys, kButtonClearBookSet,
                               kButtonEventLog,      kButtonLoadFilter,  kButtonLoadClip,   kButtonAssist,
                               kButtonDesktopIcon,   kButtonShowTab,     kButtonShigh,      kButtonRfocus,
                               kButtonSearch,        kButtonCopy,        kButtonBookmark,   kButtonStatistics};

// Order has no meaning in this group or the next, because groupContains only answers whether some
// shown button of the group is hit. In the two order tables above, the first hit wins.
const int kLowerGroup[] = {kButtonEditSave,   kButtonEditRevert,  kButtonEditSaveAll, kButtonEditDropAll,
                           kButtonEditFirst,  kButtonEditNext,    kButtonEditStop,    kButtonStopShift,
                           kButtonStopMonitor, kButtonFilterState, kButtonPreviousResult, kButtonNextResult,
                           kButtonBack,       kButtonForward,     kButtonWebPage,     kButtonFileList,
                           kButtonNextFile,   kButtonFileStart};

const int kUpperGroup[] = {kButtonNoOps,     kButtonNoSeq,     kButtonSearchSettings, kButtonCase,
                           kButtonReset,     kButtonShowTab,   kButtonCopy,           kButtonShigh,
                           kButtonUserKeys,  kButtonLocal,     kButtonSearch,         kButtonBookmark,
                           kButtonRfocus,    kButtonStatistics, kButtonNextResult2,   kButtonPreviousResult2,
                           kButtonFilter,    kButtonFileList2, kButtonClearFind,      kButtonClearPath,
                           kButtonPathUp};

const int kSiteButtons = 23124;

bool isWebAddress(const char *address) {
  return (!strncmp(address, "http://", 7) || !strncmp(address, "https://", 8)) && gViewHooks.shellOpenAllowed(address);
}

// Taking the array by reference lets the compiler deduce N, so groups of different lengths need no
// separate count. Buttons that are not shown are passed over before their coordinates are looked
// at.
template <size_t N>
bool groupContains(View *view, const int (&group)[N], int x, int y) {
  for (int id : group) {
    const ButtonRect &rect = *view->button(id);
    if (rect.shown() && SpriteRect::contains(x, y, rect)) return true;
  }
  return false;
}

void logLines(std::initializer_list<const char *> lines) {
  for (const char *line : lines) logMessage("%s", line);
}

}  // namespace

void ButtonRect::init() {
  left = right = top = bottom = -1;
  tipShown = 0;
  tick = 0;
}

// Right and bottom are stored as edges, not sizes: set(10, 5, 20, 8) gives right 30 and bottom 13,
// one past the last covered column and row.
void ButtonRect::set(int x, int y, int w, int h) {
  left = x;
  right = x + w;
  top = y;
  bottom = y + h;
}

void ButtonRect::fromRect(const RECT &rect) {
  left = rect.left;
  right = rect.right;
  top = rect.top;
  bottom = rect.bottom;
}

// Returns 0 on success. On failure it returns logError's result plus 9 and the previous address
// stays in place, since the copy comes after the checks. The length test counts the terminator:
// 199 characters fit, 200 do not.
int setInfoPageAddress(const char *address) {
  if (!isWebAddress(address) || strlen(address) >= sizeof gInfoPageAddress)
    return logError(0, "infopage must be an http:// or https:// address: %.60s", address) + 9;
  strcopy(gInfoPageAddress, address, sizeof gInfoPageAddress);
  return 0;
}

void clipboardStatsText(char *buffer, int size) {
  int bytes, lines, words;
  gClipboardHolder.stats(&bytes, &lines, &words);
  // The limit stays 9 below the buffer size: 200 lets snprintf use 191 bytes with the terminator.
  // For a size of 10 or less the limit is 1, which writes just the terminator, so size must be at
  // least 1.
  snprintf(buffer, size > 10 ? size - 9 : 1, "clipboard:\n%d bytes, %d lines, %d words", bytes, lines, words);
}

const char *tooltipText(const char *text) {
  // The prefix is 6 characters long, and what follows it goes to showCodePageInfo. Other text
  // comes back as the caller's own pointer, so it lives only as long as the caller keeps it.
  return strncmp(text, ":code:", 6) ? text : showCodePageInfo(text + 6);
}

void View::initControls() {
  for (ButtonRect *rect : {&infoCloseRect, &scrollRect, &thumbRect}) rect->init();
  loadMenu.init();
  clipUrlMenu.init();
  searchReplaceMenu.init();
  mouseSurf.reset();
  mouseSurf.setOwner(this);
  iconPopup.setOwner(this);
  pressX = pressY = -1;
  pressTick = -1;
}

ButtonRect *View::button(int id) {
  switch (id) {
    case kButtonIntro: return &introRect;
    case kButtonInfoClose: return &infoCloseRect;
    case kButtonEventLog: return &logButtonRect;
    case kButtonStopLoading: return &stopButtonRect;
    default: break;
  }
  if (id >= 0 && id < kViewButtons) return &buttons[id];
  if (id >= kViewButtons && id < kViewButtons + kViewButtonsExtra) return &extraButtons[id - kViewButtons];
  logError(0, "int. #2312401 button %d", id);
  return &extraButtons[kViewButtonsExtra - 1];
}

bool View::isOnLowerButtons(int x, int y) { return groupContains(this, kLowerGroup, x, y); }

bool View::isOnUpperButtons(int x, int y) { return groupContains(this, kUpperGroup, x, y); }

// Null text closes the box: the text becomes empty and the close button's left edge goes to -1,
// while infoTime and infoKind keep their old values. New text restarts infoTime.
void View::showInfoBox(const char *text, int kind) {
  if (text) {
    strcopy(infoText, text, sizeof infoText);
    infoTime = getTickCount64();
    infoKind = kind;
  } else {
    infoText[0] = 0;
    infoCloseRect.left = -1;
  }
  repaint(0);
}

// The two forms differ in content as well as place: the info box shows the clipboard counts alone
// and ignores x and y, while the tooltip adds files, lines, lengths and search speed.
void View::showStatistics(bool asTooltip, int x, int y) {
  if (!asTooltip) {
    char text[200];
    clipboardStatsText(text, sizeof text);
    showInfoBox(text, 2);
    return;
  }
  TextSet *set = textSet ? textSet : &gTextSet;
  // The path figures are used only when positive. toggleSearchSwitch sets them to -1 when the path
  // selection has to be computed again, and until then the totals of the whole text set appear
  // here. A path that selects 0 files shows the totals too.
  int files = state.pathFileCount > 0 ? state.pathFileCount : set->fileCount();
  int64_t lines = state.pathLineSum > 0 ? state.pathLineSum : set->contentLineCount();
  int withHeaders = set->totalLines;
  int bytes, clipLines, words;
  gClipboardHolder.stats(&bytes, &clipLines, &words);
  bool inMiles = configGetBool(kSettingShowMiles);
  double km[3], miles[3], speedKm, speedMiles, mach, unused;
  kmFromLines(lines, &km[0], &miles[0]);
  kmFromLines(withHeaders, &km[1], &miles[1]);
  kmFromLines(clipLines, &km[2], &miles[2]);
  // Only the two speeds and the mach number are wanted, so both distance results go into the same
  // throwaway variable.
  kmAndSpeed(state.searchedLines, state.searchTicks, &unused, &speedKm, &unused, &speedMiles, &mach);
  const double *length = inMiles ? miles : km;
  char text[kTooltipSize];
  // Both formats take the same arguments in the same order, so one argument list serves either
  // unit; a placeholder added to one must be added to the other. The clipboard length is in metres
  // even when miles are chosen: 0.0123 km prints as 12.3 m.
  snprintf(text, sizeof text,
           inMiles ? "%spath selects %d files,\n%d lines, %.1f miles\n\nwith file headers:\n%d lines, %.1f "
                     "miles\n\nsearched in %d msec,\n%.0f miles/h, mach %.0f\n\ncopied to clipboard:\n%d bytes, %d "
                     "lines,\n%d words, %.1f m\n%s"
                   : "%spath selects %d files,\n%d lines, %.1f km\n\nwith file headers:\n%d lines, %.1f "
                     "km\n\nsearched in %d msec,\n%.0f km/h, mach %.0f\n\ncopied to clipboard:\n%d bytes, %d "
                     "lines,\n%d words, %.1f m\n%s",
           "\n", files, (int)lines, length[0], withHeaders, length[1], (int)state.searchTicks,
           inMiles ? speedMiles : speedKm, mach, bytes, clipLines, words, km[2] * 1000, " \n");
  showTooltip(button(kButtonStatistics), x, y, text, true);
}

void View::openClipUrlMenu() {
  // Closing the load menu first keeps the two menus from being open together; the open button does
  // the reverse when it toggles the load menu.
  loadMenu.open = 0;
  clipUrlMenu.open = 1;
  repaint(0);
}

namespace {

void runLoadMenuEntry(View *view, int item) {
  // Indexed by menu item, which starts at 1, so entry 0 is a filler. Item 2 opens with mode 8 and
  // item 7 with mode 9. The -1 entries belong to items 4, 5, 9, 10 and 11, which the switch
  // handles itself; a new item needs either a case or a mode here.
  static const int kOpenModes[kLoadMenuEntries + 1] = {0, 0, 8, 2, -1, -1, 1, 9, 3, -1, -1, -1};
  switch (item) {
    case 4:
    case 9:
      // Items 4 and 9 share this call and differ in the first argument: item 9 passes 1, as a
      // right press on the load clipboard button can, and item 4 passes 0.
      view->loadClipboard(item == 9, 0);
      break;
    case 5:
    case 10:
      view->loadFromClipList(item == 10);
      break;
    case 11:
      view->openLoadOptions();
      break;
    default:
      view->openZipFile(kOpenModes[item], nullptr);
      break;
  }
  view->repaint(0);
}

void runClipUrlEntry(View *view, int item) {
  // Items 1 and 2 load from the clip list, the second with the flag set. Item 3 does nothing but
  // repaint, and item 4 also switches scanClipUrl off.
  if (item <= 2) view->loadFromClipList(item == 2);
  if (item == 4) gConfigFile.scanClipUrl = 0;
  view->repaint(0);
}

// The accent or punctuation switch; through the case button the path selection is computed
// again as well.
void toggleSearchSwitch(View *view, uint8_t *on, const char *onText, const char *offText, bool pathReset) {
  *on = !*on;
  view->showBlueMessage(*on ? onText : offText, false, false);
  if (pathReset) {
    // The old selection was made under the other setting, so it is dropped together with its
    // counts; -1 marks them as not known, which showStatistics answers with the totals of the set.
    view->invalidatePathMatch();
    view->state.pathFileCount = view->state.pathFirstLine = -1;
    view->state.pathLineSum = -1;
  }
  view->restartSearchTimer(0);
}

void toggleAccents(View *view, bool pathReset) {
  toggleSearchSwitch(view, &view->searchOptions.accentSensitive, "accent sensitive search.",
                     "ignoring accents and umlauts on search.", pathReset);
}

void togglePunctuation(View *view, bool pathReset) {
  toggleSearchSwitch(view, &view->searchOptions.punctSensitive, "punctuation sensitive search.",
                     "ignoring some punctuation on search.", pathReset);
}

void clickCase(View *view, bool right) {
  // Ctrl is tested before Shift and both before the right button, so Ctrl with a right click still
  // toggles accents. Unlike the separate accent and punctuation buttons, these two calls also
  // reset the path selection.
  if (gCtrlDown) return toggleAccents(view, true);
  if (gShiftDown) return togglePunctuation(view, true);
  if (right) {
    // This affects word highlights only, so the view is composed again but the search is not
    // restarted. The left click below changes the find expression and must restart it.
    view->markCase = !view->markCase;
    logMessage("%s", view->markCase ? "case sensitive word highlights" : "ignoring case on word highlights");
    view->recomposeAndRepaint(kSiteButtons);
    return;
  }
  uint8_t &caseSensitive = view->state.findExpr.caseSensitive;
  caseSensitive = !caseSensitive;
  view->showBlueMessage(caseSensitive ? "case sensitive search." : "ignoring case on search.", false, false);
  view->restartSearchTimer(0);
}

void clickFilter(View *view, int id, bool right, int x, int y) {
  if (right) {
    view->toggleAutoFilter();
    // Only the state button explains the new setting in a tooltip; a right click on the plain
    // filter button just repaints.
    if (id == kButtonFilterState) {
      view->setTooltip(view->autoFilter ? "!every search will now\nbe filtered immediately."
                                        : "!automatic result lists\nare now disabled.",
                       kSiteButtons, false, x - 30, y + 10);
      // Set after setTooltip so that this deadline, 5000 ticks from now, is the one that stands.
      view->tooltipDeadline = getTickCount64() + 5000;
    }
    view->repaint(0);
    return;
  }
  if (!gCtrlDown) {
    view->toggleFilter();
    return;
  }
  // With Ctrl, the file names are toggled only in filter mode 1; in other modes the message merely
  // reports the current state of fileHeaders.
  if (view->filterMode == 1) view->toggleFilenamesInFilter();
  view->showMessageF("details %s", view->fileHeaders ? "on" : "off");
}

void clickFrameMode(bool overscan) {
  if (!overscan) return gMasterFrame.toggleFrameMode(false);
  // In isolated mode outside master mode two toggles run, the plain one and then the overscan one.
  // In the other overscan cases only the second runs.
  if (!gMasterFrame.isMasterMode() && gIsolatedMode) gMasterFrame.toggleFrameMode(false);
  gMasterFrame.toggleFrameMode(true);
}

void toggleAutoReload(View *view) {
  bool on = !gConfigTable.autoReload();
  configSetBool(kSettingAutoReload, on);
  view->showBlueMessage(on ? "autoreload on." : "autoreload off.", false, false);
  view->repaint(0);
}

void openInfoPage() {
  // Checked again at opening time because the built-in address never went through
  // setInfoPageAddress, and the hook is asked afresh on each click.
  if (!isWebAddress(gInfoPageAddress)) {
    logError(0, "infopage must be an http:// or https:// address: %.60s", gInfoPageAddress);
    return;
  }
  gViewHooks.shellOpen(gInfoPageAddress);
}

// Returns 1 for a handled click, even if the action changed nothing. Closing is the exception: it
// returns what closeOrExit reports.
int clickViewButton(View *view, int id, bool right, int x, int y) {
  switch (id) {
    // A left click passes -1, so view 1 takes over the content of view 2 and the last view gets
    // that of view 1; a right click turns the other way.
    case kButtonCycle: view->cycleViews(right ? 1 : -1); break;
    case kButtonFrameMode: clickFrameMode(right || gShiftDown); break;
    case kButtonNewView: view->executeCommand(2356, 0, 0); break;
    case kButtonTiling: gMasterFrame.toggleTiling(); break;
    case kButtonFullscreen: view->toggleMaximize(false); break;
    case kButtonMinimizeAll: view->executeCommand(2087, 0, 0); break;
    case kButtonClose: return view->closeOrExit(1);
    case kButtonStopShift:
      view->state.hOffset = 0;
      view->recomposeAndRepaint(kSiteButtons);
      break;
    case kButtonOpen:
      // Ctrl wins over the right button here. A plain left click only toggles the menu; the
      // loading starts from runLoadMenuEntry on a later click.
      if (gCtrlDown) {
        view->loadFromClipList(false);
      } else if (right) {
        view->openZipFile(0, nullptr);
      } else {
        view->loadMenu.open = !view->loadMenu.open;
        view->clipUrlMenu.open = 0;
        view->repaint(0);
      }
      break;
    case kButtonIntro: view->openZipFile(8, nullptr); break;
    case kButtonNextResult:
    case kButtonNextResult2: view->findNext(); break;
    case kButtonPreviousResult:
    case kButtonPreviousResult2: view->findPrevious(); break;
    case kButtonBack:
      if (gCtrlDown)
        view->executeCommand(2207, 0, 0);
      else
        view->historyBack(false);
      break;
    case kButtonForward: view->historyForward(false); break;
    case kButtonWebPage: openInfoPage(); break;
    case kButtonCase: clickCase(view, right); break;
    case kButtonAccents: toggleAccents(view, false); break;
    case kButtonPunct: togglePunctuation(view, false); break;
    case kButtonNoOps: view->toggleSearchOperators(); break;
    case kButtonNoSeq: view->toggleWordSequence(); break;
    case kButtonDetails: view->toggleFilenamesInFilter(); break;
    case kButtonClearFind: view->setFindMask("", false); break;
    case kButtonClearPath: view->setPathMask("", false); break;
    case kButtonLocal: view->narrowPathToFile(gShiftDown); break;
    case kButtonPathUp: view->cutPathMask(); break;
    case kButtonReset: view->cycleFindMaskAutoReset(right); break;
    case kButtonFilter:
    case kButtonFilterState: clickFilter(view, id, right, x, y); break;
    case kButtonFileList:
    case kButtonFileList2: view->toggleFileList(); break;
    case kButtonNextFile: view->toNextFile(); break;
    case kButtonFileStart: view->toFileStart(); break;
    case kButtonStatistics: view->showStatistics(false, x, y); break;
    case kButtonInfoClose: view->showInfoBox(nullptr, 0); break;
    case kButtonReloadLarge: view->reloadTexts(kReloadAuto | kReloadLarge, nullptr, nullptr, 0, false); break;
    case kButtonReload:
      if (right)
        toggleAutoReload(view);
      else
        view->executeCommand(2017, 0, 0);
      break;
    case kButtonOptions:
      if (right)
        view->editConfigFile();
      else
        view->executeCommand(gShiftDown ? 2202 : 2200, 0, 0);
      break;
    default: break;
  }
  return 1;
}

// Trace mode sends the library's print lines to the log. The loader thread calls the print
// callback, so it never changes while a load runs.
void toggleTraceMode(View *view) {
  // Either sign of a load, the hook or a nonzero gBusyKind, refuses the switch before anything
  // changes, so the trace flag and the callback always change together.
  if (gViewHooks.isLoadRunning() || gBusyKind.load(std::memory_order_relaxed)) {
    view->showMessage("trace mode cannot change while loading.", true, false);
    return;
  }
  gVerbose.trace = !gVerbose.trace;
  gHostPrintCallback = gVerbose.trace ? logText : nullptr;
  view->showMessage(gVerbose.trace ? "Trace mode on" : "Trace mode off", true, false);
}

void pressEventLog(View *view, bool right) {
  if (right) {
    gClipboardHolder.copyText(messageHistoryText());
    view->showBlueMessage("log copied to clipboard.", false, false);
  } else if (gCtrlDown) {
    return toggleTraceMode(view);
  } else if (gShiftDown && gOverlayPin == 2) {
    gOverlayWide = !gOverlayWide;
  } else {
    // From 0 a press gives pin 2 and wide, and the next press gives pin 0 and narrow. Width is
    // derived from the new pin value, so the order of these two lines matters.
    gOverlayPin = gOverlayPin == 2 ? 0 : 2;
    gOverlayWide = gOverlayPin == 2;
  }
  view->recomposeAndRepaint(kSiteButtons);
}

void pressAssist(View *view, bool right) {
  bool on = !configGetBool(kSettingAssist);
  configSetBool(kSettingAssist, on);
  // Switching assist on also switches scroll-all on if it was off. Switching it off with the left
  // button turns scroll-all off too, while the right button leaves scroll-all as it is.
  if (on && !configGetBool(kSettingScrollAll)) configSetBool(kSettingScrollAll, true);
  if (!on && !right) configSetBool(kSettingScrollAll, false);
  gMasterFrame.updateMenu();
  view->recomposeAndRepaint(kSiteButtons);
}

void pressLoadClipboard(View *view, bool right) {
  if (right) {
    if (configGetBool(kSettingEnableClipAutomation))
      view->openClipUrlMenu();
    else
      view->loadClipboard(1, 0);
    return;
  }
  // No key gives mode 0, Shift or Ctrl alone gives 1, and both together give 2. The test for both
  // has to come first, or the pair would count as a single key.
  int mode = gShiftDown && gCtrlDown ? 2 : gShiftDown || gCtrlDown ? 1 : 0;
  view->loadClipboard(mode, 0);
  gInClipboardChange = 0;
}

void pressBookmarkHelp() {
  logLines({" ", "[blue] bookmark file path is:"});
  logMessage("[blue] \"%s\"", gConfigTable.bookmarkPath());
  logLines({" ", "!To create a bookmark:", "!press and hold the ALT key,", "!then click on words in the same line."});
}

// 1 when the press was taken, 0 when not (the statistics button takes it only with CTRL and
// SHIFT, the copy of a bookmark set only when the copy succeeded).
int pressBarButton(View *view, int id, bool right) {
  switch (id) {
    case kButtonEmptyBookSets:
      gShowEmptyBookmarkSets = !gShowEmptyBookmarkSets;
      view->repaint(0);
      break;
    case kButtonStopLoading:
      // The flag is raised only while something is busy, so a press at idle leaves no abort
      // request behind.
      if (gBusyKind.load(std::memory_order_relaxed)) gAbortFlag.store(true, std::memory_order_relaxed);
      break;
    // copyBookmarkList reports success as 0, which becomes 1 here for a taken press. After a
    // failure onButtonRightClick goes on to test the buttons that follow.
    case kButtonCopyBookSet: return view->copyBookmarkList() == 0;
    case kButtonBookmarks: view->toggleBookmarkColumn(right); break;
    case kButtonHelp:
      if (right) {
        gConfigFile.listUserCommands();
        view->repaint(0);
      } else {
        view->showHelp(gShiftDown ? "1" : nullptr);
      }
      break;
    case kButtonSearchSettings:
      if (right) {
        view->markExcluded = !view->markExcluded;
        view->showBlueMessage(view->markExcluded ? "graying out excluded files" : "normal color for excluded files",
                              false, false);
        // Excluded files change their colour, so the screen is composed before the repaint that
        // both branches share. Opening the panel needs the repaint alone.
        view->composeScreen(kSiteButtons);
      } else {
        view->optionPanel.toggleOpen();
      }
      view->repaint(0);
      break;
    case kButtonUserKeys:
      if (right) {
        gConfigFile.listUserCommands();
        view->repaint(0);
        break;
      }
      gOneClickSearchAll = !gOneClickSearchAll;
      view->showBlueMessage(gOneClickSearchAll ? "using user defined keys." : "using default keyboard layout.", false,
                            false);
      // The key layout flag is global, so every view is redrawn, unlike markExcluded above, which
      // belongs to one view.
      repaintAllViews(false);
      break;
    case kButtonClearBookSet: break;
    case kButtonEventLog: pressEventLog(view, right); break;
    case kButtonLoadFilter:
      view->openLoadOptions();
      view->repaint(0);
      break;
    case kButtonLoadClip: pressLoadClipboard(view, right); break;
    case kButtonAssist: pressAssist(view, right); break;
    case kButtonDesktopIcon: gViewHooks.createDesktopIcon(view->hwnd); break;
    case kButtonShowTab: view->executeCommand(2108, 0, 0); break;
    case kButtonShigh: view->executeCommand(view->filterMode ? 2171 : 2172, 0, 0); break;
    case kButtonRfocus: view->cycleResultFocus(); break;
    case kButtonSearch:
      logLines({"! ", "!To search for a word:", "!click on it. or type it.", "! ", "!To search a phrase:",
                "!press and hold the SHIFT key,", "!then click on words in the same line."});
      view->repaint(0);
      view->executeCommand(2050, 0, 0);
      break;
    case kButtonCopy:
      logLines({" ", "!To copy to clipboard:", "!press and hold the CONTROL key,", "!then click on words or lines."});
      view->repaint(0);
      break;
    case kButtonBookmark:
      pressBookmarkHelp();
      view->repaint(0);
      break;
    case kButtonStatistics:
      view->oneClickSearchOff();
      logLines({" ", " ", " ", "[blue] Easy Settings Activated."});
      repaintAllViews(true);
      break;
    default: return 0;
  }
  return 1;
}

}  // namespace

int View::onButtonClick(int x, int y, bool right) {
  // Menu entries are tested before the buttons, so a click on an entry never reaches a button
  // beneath it. itemAt returns 0 for no entry, which is why item numbers start at 1.
  if (int item = loadMenu.itemAt(x, y, true)) {
    runLoadMenuEntry(this, item);
    return 1;
  }
  if (int item = clipUrlMenu.itemAt(x, y, true)) {
    runClipUrlEntry(this, item);
    return 1;
  }
  // The first hit ends the search, so where rectangles overlap, the order of kViewButtonOrder
  // decides.
  for (int id : kViewButtonOrder)
    if (hitButton(button(id), x, y, false)) return clickViewButton(this, id, right, x, y);
  return 0;
}

// Serves left presses as well, whatever its name suggests: right only selects the variant inside
// pressBarButton.
int View::onButtonRightClick(int x, int y, bool right) {
  for (int id : kBarButtonOrder) {
    // Without both keys the statistics button is passed over here, which leaves a plain click on
    // it to onButtonClick and the info box.
    if (id == kButtonStatistics && (!gCtrlDown || !gShiftDown)) continue;
    if (!hitButton(button(id), x, y, false)) continue;
    // A result of 0 means the press was refused, and the loop continues with the later buttons
    // instead of stopping at this one.
    if (int taken = pressBarButton(this, id, right)) return taken;
  }
  return 0;
}
