// Timer 1, the search after typing: it chooses between the normal text, the Filtered Result
// View and the file list, and in the normal text runs the search over the files the path mask
// selects, counting hits, marking the density bar and putting the first hit on screen. The
// lines are scanned on every core; the GUI thread's share looks at the input queue every 1024
// lines once 50 ms have passed, and gives way to the next key by arming timer 1 again.
#include <cstring>

#include "settings/config_file.h"
#include "log/message_log.h"
#include "store/text_set.h"
#include "log/timing.h"
#include "core/numbers.h"
#include "interact/mask_input.h"
#include "interact/parallel_scan.h"
#include "interact/search_yield.h"
#include "interact/view_timers.h"
#include "view/view.h"

namespace {

const int kYieldSliceMs = 50;

int topLineFor(int line, int offset) { return line > offset ? line - offset : 0; }

}  // namespace

bool YieldCheck::sliceOverWithInput() {
  if (!yields) return false;
  int64_t now = getTickCount64();
  if (now <= deadline) return false;
  deadline += kYieldSliceMs;
  return GetInputState() != 0;
}

void YieldCheck::start(bool giveWay) {
  lines = 0;
  yields = giveWay;
  deadline = getTickCount64() + kYieldSliceMs;
}

void View::runSearchStep() {
  searchPending = 0;
  gNextSearchDelay = 0;
  oneShotDelay = 0;
  fileListToFilter();
  if (findInput[0]) setFindMask(findInput, true);
  saveHistoryStep("before search", -1);
  takeSearchStamps();
  if (chooseFilterBeforeSearch()) return;
  if (filterMode) {
    showFilterResult();
  } else {
    runSearch(false);
  }
  if (gAutoResetFind && gAutoResetFindDelay > 0 && hwnd) SetTimer(hwnd, kTimerFindReset, gAutoResetFindDelay, nullptr);
}

// With autofilter the search result becomes a list, or a single selected file is shown
// straight away; true when that ended the step.
bool View::chooseFilterBeforeSearch() {
  if (!autoFilter || filterMode || (!prefixInUse && !state.findMask()[0])) return false;
  if (state.findMask()[0]) {
    enterFilterMode(1, false);
    return false;
  }
  buildPathMatchSet(true);
  if (gVerbose.trace) logMessage("%ld files, 1stline=%ld", (long)state.pathFileCount, (long)state.pathFirstLine);
  if (state.pathFileCount == 1) {
    if (gVerbose.trace) showMessage("single file match.", true, false);
    showFirstMatchingFile(true);
    return true;
  }
  if (state.pathFileCount == 0) {
    composeStatusLines();
    repaint(0);
    return true;
  }
  enterFilterMode(2, false);
  return false;
}

// The list is rebuilt; a single file or a single hit is shown in its text at once.
void View::showFilterResult() {
  if (!state.findMask()[0]) filterMode = 2;
  if (updateFilterList(false, false, 24109)) return;
  if (!state.hitCount && !state.findMask()[0] && prefixInUse && state.pathFileCount == 1 &&
      state.pathFirstLine >= 0) {
    leaveFilterMode(false);
    state.topLine = topLineFor(state.pathFirstLine, focusOffsets[0]);
    targetLine = state.pathFirstLine + (prefixOnNameLine ? 0 : 1);
    noteFewHits(true);
    recomposeAndRepaint(24109);
  } else if (state.hitCount == 1 && firstHitLine >= 0 && gConfigFile.exitFilterOnSingleHit) {
    leaveFilterMode(false);
    state.topLine = topLineFor(firstHitLine, focusRowOffset());
    showMessage("straight match.", false, false);
    targetLine = -1;
    noteFewHits(true);
    recomposeAndRepaint(24109);
  } else if (gVerbose.trace) {
    logMessage("mh=%ld ls=%d mf=%ld ff=%ld", (long)state.hitCount, (int)prefixInUse, (long)state.pathFileCount,
               (long)state.pathFirstLine);
  }
}

void View::runSearch(bool noYield) {
  searchProgress = 2;
  state.hitCount = 0;
  composeStatusLines();
  repaint(0);
  YieldCheck yield;
  yield.start(!noYield);
  memset(state.densityBar, 0, sizeof state.densityBar);
  parseMasks(0);
  buildPathMatchSet(false);
  takeSearchStamps();
  ScanTotals totals = {0, 0, 0, -1};
  if (state.findMask()[0]) {
    LineScan scan = {};
    scan.densityTotal = lineCount(0);
    int rc = scanSelectedLines(&scan, &yield, &totals);
    takeScanTotals(totals);
    if (rc == 1) {
      restartSearchTimer(1);
      return;
    }
  }
  state.searchTicks = getTickCount64() - searchStartTick;
  state.searchPerfMs = elapsedMs(searchStartPerf);
  state.searchedLines = totals.scanned;
  if (!state.hitCount) showFirstMatchingFile(false);
  noteFewHits(state.hitCount <= 1);
  searchProgress = 0;
  searchStartTick = 0;
  searchStartPerf = 0;
  recomposeAndRepaint(24109);
}

void View::recountSearch() {
  int32_t top = state.topLine, current = state.currentLine;
  invalidatePathMatch();
  state.pathFileCount = state.pathFirstLine = -1;
  state.pathLineSum = -1;
  runSearch(true);
  state.topLine = top;
  state.currentLine = current;
  recomposeAndRepaint(24109);
}

// Scans the lines of the files the path mask selects with the find mask, on every core; the
// caller has set what the scan marks besides the density bar. 0 done, 1 stopped for waiting
// input, 5 out of memory (logged).
int View::scanSelectedLines(LineScan *scan, YieldCheck *yield, ScanTotals *totals) {
  clearScanPieces();
  for (int file = fsmnext(-1); file >= 0; file = fsmnext(file)) {
    TextBlock *block = textSet->blockAt(file);
    int header = scan->flags ? block->firstContentLine("ufview.1") : 0;
    if (!addScanPieces(block, header)) {
      logError(0, "out of memory. cannot search");
      return 5;
    }
  }
  scan->options = &searchOptions;
  scan->expr = &state.findExpr;
  scan->map = searchOptions.findMap;
  scan->densityBar = state.densityBar;
  scan->densityHeight = state.densityHeight;
  return runLineScan(scan, yield, totals) ? 0 : 1;
}

// The hits of the search run: counted, and the first one placed at the focus row.
void View::takeScanTotals(const ScanTotals &totals) {
  state.hitCount = totals.hits;
  if (totals.firstHit < 0) return;
  setCurrentHit(totals.firstHit);
  state.topLine = topLineFor(totals.firstHit, focusRowOffset());
}

// The mouse cursor tells whether the last result had more than one hit.
void View::noteFewHits(bool few) {
  if (few == (state.cursorNormal != 0)) return;
  state.cursorNormal = few ? 1 : 0;
  updateCursor();
}

void View::setCurrentHit(int line) {
  if (line >= 0 && line < lineCount(2)) {
    state.currentLine = line;
    if (highResultLine) resultLine = line;
  }
  currentLineMoved = 1;
}

void View::showFirstMatchingFile(bool repaintNow) {
  if (state.pathFirstLine >= 0) state.topLine = topLineFor(state.pathFirstLine, focusOffsets[0]);
  noteFewHits(true);
  if (repaintNow) recomposeAndRepaint(24109);
}
