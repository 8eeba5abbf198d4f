// The tooltips of a view's controls: a control shows its tip when the mouse has rested on it
// for more than 600 ms and for at most 10 s (30 s for the statistics), logs its first line
// and its further hints once per hover, and a click keeps the tip away.
#include <cstdio>
#include <cstring>

#include "settings/config_file.h"
#include "log/message_log.h"
#include "core/numbers.h"
#include "core/strings.h"
#include "view/interaction_state.h"
#include "view/master_frame.h"
#include "view/message_overlay.h"
#include "view/view.h"
#include "view/view_buttons.h"
#include "view/view_operations.h"

namespace {

// Finds the control under the mouse and decides when its tip text appears, stays and goes away.
// View::updateTooltip drives a pass: it clears the old text, then offers the point to the open
// menus and the table's controls until one takes it. View::showTooltip keeps the hover state in
// the control's own ButtonRect (tick for the start, tipShown for a tip already up), so repeated
// passes over one control continue the same hover. View::setTooltip stores the text, the key hint,
// the position and the deadline in the view. The log lines go out on the first showing of a hover.
const int kSiteTooltip = 23125;
const int kTipDelayMs = 600;

// One row per control; a row with a null text needs a case of its own in dynamicTip, whose default
// returns null.
struct ButtonTip {
  int id;
  // Suppresses only the blank line and the tip's first line in the log; the hints below are logged
  // even when this is 1, as for the save button.
  uint8_t noLog;
  const char *text;  // null: the tip depends on the view (dynamicTip)
  // Up to three hints. Entries a row leaves out are null through aggregate initialization, and
  // logTipLines skips them.
  const char *log[3];
};

// In the order the tooltip search tests the controls: the view buttons, the bar buttons and
// the buttons whose clicks the message handler takes.
const ButtonTip kButtonTips[] = {
    {kButtonCycle, 0, nullptr, {}},
    {kButtonFrameMode, 0, "Toggle window frame mode\nRight click for fixed size\noverscan mode",
     {"!SHIFT or RIGHT click to toggle overscan mode."}},
    {kButtonNewView, 0, "Create another view", {}},
    {kButtonTiling, 0, nullptr, {}},
    {kButtonFullscreen, 0, "Toggle fullscreen size (F1)", {}},
    {kButtonMinimizeAll, 0, "Minimize all windows (F12)", {}},
    {kButtonClose, 0, "Close current view. Add SHIFT to close all. (ESC)", {}},
    {kButtonStopShift, 1, "Stop horizontal shift\n(press ENTER key)", {}},
    {kButtonOpen, 0, "Open a .zip or .jar file (CTRL+O)",
     {"!Right click for extended Open dialog.", "!SHIFT click to use single file selection dialog."}},
    {kButtonIntro, 0, "Open a .zip, .jar, .ear, .war, .aar or .xpi file (CTRL+O)", {}},
    {kButtonNextResult, 1, "Next search result (F3)", {}},
    {kButtonNextResult2, 1, "Next search result (F3)", {}},
    {kButtonPreviousResult, 1, "Previous search result (SHIFT+F3)", {}},
    {kButtonPreviousResult2, 1, "Previous search result (SHIFT+F3)", {}},
    {kButtonBack, 1, "Back to recent text\n(CTRL+Z)", {}},
    {kButtonForward, 1, "Forward to recent text\n(CTRL+SHIFT+Z)", {}},
    {kButtonWebPage, 1, "Open webpage for more infos", {}},
    {kButtonCase, 0, "Toggle case sensitive search (F7)", {"!Right click to toggle word highlight case sensitivity."}},
    {kButtonAccents, 0, "Toggle accent sensitive search", {}},
    {kButtonPunct, 0, "Toggle punctuation sensitive search", {}},
    {kButtonNoOps, 0, "Disable AND OR NOT * search operators (CTRL+F4).", {}},
    {kButtonNoSeq, 0, "Ignore word sequence on search (SHIFT+F4).", {}},
    {kButtonDetails, 0, "Toggle details in filtered view (CTRL+D).", {}},
    {kButtonClearFind, 0, "Clear find mask (INSERT key)\n(or click on \": >\")", {}},
    {kButtonClearPath, 0, "Clear path mask (CTRL+M)\n(or click on \": >\")", {}},
    {kButtonLocal, 0, "Set path mask to current file (CTRL+N).", {}},
    {kButtonPathUp, 0, "Step path mask one directory up (CTRL+U).", {}},
    {kButtonReset, 0, "Toggle auto reset of find mask (PAUSE key).", {"!INSERT or SHIFT+BACKSPACE clears the find mask."}},
    {kButtonFilter, 0, "Toggle filtered view\n(F4 or CTRL+A).", {}},
    {kButtonFilterState, 0, nullptr, {}},
    {kButtonFileList, 1, "List of files (F6)", {}},
    {kButtonFileList2, 1, "List of files (F6)", {}},
    {kButtonEmptyBookSets, 0, nullptr, {}},
    {kButtonCopyBookSet, 0, "Copy whole bookmark set to clipboard.", {}},
    {kButtonBookmarks, 0, "Hide or show bookmarks (CTRL+Q)", {}},
    {kButtonHelp, 0, "Display help text", {"!Right click to list user commands (CTRL+C)."}},
    {kButtonSearchSettings, 0, "Change search settings", {}},
    {kButtonUserKeys, 0, nullptr, {"!Right click to list the current user keys."}},
    {kButtonClearBookSet, 0, "Clear current bookmark set.", {}},
    {kButtonEventLog, 1, nullptr, {}},
    {kButtonLoadFilter, 0, "File Loading Filter", {}},
    {kButtonLoadClip, 0, "Load clipboard contents",
     {"!Right click to load clipboard content.", "!CTRL+Right click to append clipboard content.",
      "!CTRL+SHIFT+Right click to reset clipboard content."}},
    {kButtonAssist, 0, "Toggle assistance mode\n(popup menus on text selection)", {}},
    {kButtonDesktopIcon, 0, "Create a Tarnwell desktop icon.", {}},
    {kButtonShowTab, 0, "Show TABs and Spaces (CTRL+T).", {}},
    {kButtonShigh, 0, "Highlight full search result line (Ctrl+Shift+H).",
     {"!in filter view: toggles highlight of all word hits.", "!or press CTRL twice on a word to set it highlighted."}},
    {kButtonRfocus, 0, "Toggle search result focus location (SHIFT+F2).", {}},
    {kButtonSearch, 0, nullptr,
     {"!To search without dialog, just type a word.", "!Or hold SHIFT, then click on word(s) to search."}},
    {kButtonCopy, 0, "CONTROL and LEFT BUTTON selects text to COPY.", {}},
    {kButtonBookmark, 0, "Hold ALT, then click on word(s) to bookmark.", {}},
    {kButtonReload, 0, "Reload changed files (F5)",
     {"!Right click for autoreload (CTRL+SHIFT+L).", "!CTRL+F5 to reload selected file only."}},
    {kButtonRunAutoReload, 0, "Run postponed autoreload", {"!reload files using the autoreload filter."}},
    {kButtonReloadLarge, 0, nullptr, {}},
    {kButtonOpenUrl, 0, "Open or Append URL contents.", {"!URL means http:// or anonymous ftp:// files."}},
    {kButtonConfig, 0, "Create or reload a config file.",
     {"!Right click to edit existing config.", "!CTRL+click to overwrite existing config."}},
    {kButtonOptions, 0, "Open options dialog.\nRight click to edit\nthe config file.",
     {"!Right click to edit config file instantly.", "!SHIFT click to reload config file changes."}},
    {kButtonAppend, 0, "Append directory or file content.",
     {"!Right click for extended Append dialog.", "!SHIFT click to use single file selection dialog."}},
    {kButtonFont, 0, "Select main font.", {"!Right click to select bookmark font.", "!CTRL+J to toggle second main font."}},
    {kButtonBookmarkMask, 0, "If bookmark has non-empty\nfind or path mask, use it.", {}},
    {kButtonBookSetSelectors, 0, "Bookmark set selectors.", {}},
    {kButtonEasySettings, 1, "Easy Settings Activation.", {}},
    {kButtonStopMonitor, 1, "Stop file monitor", {}},
    {kButtonEditSave, 1, "Save current file",
     {"!SHIFT click to save then reedit next changed.", "!CONTROL click to save all changed files."}},
    {kButtonEditRevert, 1, "Revert current file",
     {"!SHIFT to revert then reedit next changed.", "!CONTROL click to revert all changed files."}},
    {kButtonEditSaveAll, 1, "Save all changed files", {}},
    {kButtonEditDropAll, 1, "Drop changes in all files", {}},
    {kButtonEditFirst, 1, "Reedit first changed file", {}},
    {kButtonEditNext, 1, "Reedit next changed file", {}},
    {kButtonEditStop, 1, "Stop editing", {}},
};

// Picks the wording from the state at the moment of the pass, so a tip changes while the mouse
// rests if the switch behind it changes.
const char *dynamicTip(View *view, int id) {
  bool stacked = gMasterFrame.stackedTiling;
  switch (id) {
    case kButtonCycle: return stacked ? "Cycle views up" : "Cycle views left";
    case kButtonTiling: return stacked ? "Select vertical tiling (F2)" : "Select horizontal tiling (F2)";
    case kButtonFilterState: {
      // The sprite index runs from 11 to 14: the filter mode adds 1 and the automatic filter adds
      // 2. With the filter on and autoFilter off it is 12, with both on 14. A missing sprite gives
      // an empty tip instead of a null pointer.
      const SpriteRect *sprite = spriteTable(11 + (view->filterModeOf(true) ? 1 : 0) + (view->autoFilter ? 2 : 0));
      return sprite ? sprite->tip : "";
    }
    case kButtonEmptyBookSets:
      return gShowEmptyBookmarkSets ? "Hide bookmark sets without file." : "Show also bookmark sets without file.";
    case kButtonUserKeys: return view->oneClickSearch ? "Disable user defined keys" : "Enable user defined keys";
    case kButtonEventLog: return gOverlayPin ? "Hide event log." : "Show event log.";
    case kButtonReloadLarge: {
      // Static because the pointer is used after the return. All views share this buffer and the
      // next call for this button overwrites it, so a caller that keeps the text must copy it, as
      // setTooltip does.
      static char text[80];
      snprintf(text, sizeof text, "Reload %ld skipped large files (%ld mb)", (long)view->reloadSkippedCount,
               (long)view->reloadSkippedMb);
      return text;
    }
    case kButtonSearch:
      return gConfigFile.filterOnCtrlF ? "Find Dialog (CONTROL+SHIFT+F)." : "Optional Find Dialog (CONTROL+F).";
    default: return nullptr;
  }
}

// The hints that depend on the view's switches, logged after the fixed ones.
void logDynamicLines(View *view, int id) {
  switch (id) {
    case kButtonCase:
      // Both switches are reported whatever their state; the wording with the blue mark is the one
      // for a switch that is off.
      logMessage("%s", view->searchOptions.punctSensitive ? "!SHIFT click to ignore punctuation on search."
                                                          : "![blue] Punctuation is ignored. SHIFT click to toggle.");
      logMessage("%s", view->searchOptions.accentSensitive ? "!CTRL click to ignore accents on search."
                                                           : "![blue] Accents are ignored. CTRL click to toggle.");
      break;
    case kButtonFilter:
    case kButtonFilterState:
      // The click hints depend on autoFilter: when it is on the left click is explained, otherwise
      // the right click that starts it. The hint about details is logged in both cases, between
      // them.
      if (view->autoFilter) logMessage("Left click to toggle current filter.");
      logMessage("!CTRL click to toggle details (CTRL+D).");
      if (!view->autoFilter) logMessage("!Right click for autofilter (CTRL+SHIFT+A).");
      break;
    case kButtonSearchSettings:
      logMessage("%s", view->markExcluded ? "!Right click to show excluded text normal."
                                          : "!Right click to gray out excluded text.");
      break;
    default: break;
  }
}

// The caller must make sure this runs once per hover, since nothing here remembers what was
// logged.
void logTipLines(View *view, const ButtonTip *tip) {
  for (const char *line : tip->log)
    if (line) logMessage("%s", line);
  logDynamicLines(view, tip->id);
}

}  // namespace

// A null text removes the tip. Otherwise a part written as "@(...)" is cut out of the text and
// kept separately: "Save @(CTRL+S)" leaves "Save " in tooltipText and "CTRL+S" in tooltipHint.
void View::setTooltip(const char *text, int, bool keepPosition, int x, int y) {
  if (!text) {
    tooltipText[0] = 0;
    tooltipDeadline = 0;
    return;
  }
  strcopy(tooltipText, text, kTooltipSize + 1);
  if (char *hint = strstr(tooltipText, "@(")) {
    char *end = strchr(hint + 2, ')');
    // Without a closing bracket the text stays as written, marker included.
    if (end) {
      int length = (int)(end - hint - 2);
      // The size passed is the length plus one for the terminator, limited to kKeyHintSize, so a
      // hint of 60 characters is cut to 49.
      strcopy(tooltipHint, hint + 2, (length < kKeyHintSize ? length : kKeyHintSize - 1) + 1);
      // Source and target overlap in the same buffer, which memmove allows and strcpy does not.
      // The extra byte moves the terminator along.
      memmove(hint, end + 1, strlen(end + 1) + 1);
    }
  }
  // Each call starts the deadline afresh, so a tip set again on every pass lives on until the
  // passes stop setting it.
  tooltipDeadline = getTickCount64() + kTooltipMs;
  // A positive x places the tip explicitly. Otherwise keepPosition leaves it where it was, and
  // without that it goes to the current mouse position.
  if (x > 0) {
    tooltipX = x;
    tooltipY = y;
  } else if (!keepPosition) {
    tooltipX = mouseX;
    tooltipY = mouseY;
  }
}

// Returns true whenever the mouse is on the control, even while the tip is still waiting or
// already expired, because the caller uses the result to stop its search. False means the hover is
// over and its state is reset.
bool View::showTooltip(ButtonRect *rect, int x, int y, const char *text, bool noLog) {
  ButtonRect *eventLog = button(kButtonEventLog);
  // A held mouse button counts as having left the control. The last argument keeps hitButton from
  // stamping the rectangle as clicked, which would spoil the hover time.
  bool on = !gLeftButtonDown && !gRightButtonDown && hitButton(rect, x, y, true);
  if (!on) {
    // Leaving the log button closes the overlay only when the pin is exactly 1, the value that
    // hovering sets below; other pin values stay.
    if (rect == eventLog && rect->tick && gOverlayPin == 1) {
      gOverlayPin = 0;
      gOverlayWide = 0;
      repaint(0);
    }
    rect->tipShown = 0;
    rect->tick = 0;
    return false;
  }
  int64_t now = getTickCount64();
  if (rect == eventLog && !rect->tick) {
    // Here 1 is merely a nonzero mark that the hover has begun. Measured against the system's
    // running time it normally lies past the limit, so this button opens the overlay instead of
    // showing a text tip.
    rect->tick = 1;
    if (!gOverlayPin) {
      gOverlayPin = 1;
      gOverlayWide = 1;
      repaint(0);
    }
    return true;
  }
  if (!rect->tick) {
    rect->tick = now;
    // A resting mouse sends no more move messages; the timer brings a message after about 800 ms,
    // when the 600 ms delay has passed.
    if (hwnd) SetTimer(hwnd, kTimerTooltip, 800, nullptr);
    return true;
  }
  int64_t elapsed = now - rect->tick;
  int64_t limit = rect == button(kButtonStatistics) ? kStatisticsTooltipMs : kTooltipMs;
  // Both ends are excluded: at exactly 600 ms nothing shows yet, and at the limit the text is no
  // longer renewed.
  if (elapsed <= kTipDelayMs || elapsed >= limit) return true;
  bool shown = rect->tipShown;
  // The first showing places the tip at the given point. Later passes hand over x = 0 with
  // keepPosition set, so the text is refreshed but the tip does not follow the mouse.
  setTooltip(text, kSiteTooltip, shown, shown ? 0 : x, y);
  if (shown) return true;
  rect->tipShown = 1;
  if (!noLog) {
    logMessage(" ");
    // Only the part before the first line break is logged: the frame mode tip becomes "!Toggle
    // window frame mode".
    logMessage("!%.*s", (int)strcspn(text, "\n"), text);
  }
  // The row is found by the rectangle's address, so entries of the load and clipboard menus, which
  // have no row, log no hints.
  for (const ButtonTip &tip : kButtonTips)
    if (button(tip.id) == rect) logTipLines(this, &tip);
  repaint(0);
  return true;
}

// Returns nonzero when a control lies under the point. An open icon popup ends the pass at once
// and leaves the present tip untouched.
int View::updateTooltip(int x, int y) {
  if (iconPopup.kind) return 0;
  bool had = tooltipText[0] != 0;
  // The text is dropped first and set again by showTooltip if the hover still holds. A text that
  // begins with "!" survives the pass unless another tip replaces it.
  if (had && tooltipText[0] != '!') setTooltip(nullptr, kSiteTooltip, false, 0, 0);
  int taken = 0;
  // Open menus come before the buttons, so an entry wins over a button it covers. The entries
  // count from 0 but their tips from 1.
  for (int i = 0; !taken && loadMenu.open && i < kLoadMenuEntries; i++)
    taken = showTooltip(&loadMenu.entries[i].rect, x, y, LoadMenu::tip(i + 1), true);
  for (int i = 0; !taken && clipUrlMenu.open && i < kClipUrlMenuEntries; i++)
    taken = showTooltip(&clipUrlMenu.entries[i].rect, x, y, ClipUrlMenu::tip(i + 1), true);
  for (size_t i = 0; !taken && i < sizeof kButtonTips / sizeof kButtonTips[0]; i++) {
    const ButtonTip &tip = kButtonTips[i];
    const char *text = tip.text ? tip.text : dynamicTip(this, tip.id);
    // The leading colons select the free function; inside this method the plain name means the
    // view's text buffer.
    taken = showTooltip(button(tip.id), x, y, ::tooltipText(text), tip.noLog);
    // Tying the check to this row gives the statistics button one test per pass, ahead of the rows
    // that follow.
    if (!taken && tip.id == kButtonFileList2) {
      // The statistics button answers with the current figures and keeps no hover of its own.
      ButtonRect *statistics = button(kButtonStatistics);
      taken = hitButton(statistics, x, y, true);
      if (taken) {
        showStatistics(true, x, y);
      } else {
        statistics->tick = 0;
        statistics->tipShown = 0;
      }
    }
  }
  // A repaint is needed here only when the old tip vanished without a successor; showTooltip
  // requests its own for a new tip.
  if (had && !tooltipText[0]) repaint(0);
  return taken;
}
