// The Filtered Result View and the file list: a list of pointers into the text store with one
// flag word per index, built by marking the selected lines and laying them out under their
// file names. The high bits of flags[i] describe text store line i (shown, file header, hit);
// the low byte is the display attribute of list entry i.
#include <cstdlib>
#include <cstring>

#include "settings/config_table.h"
#include "log/message_log.h"
#include "store/text_set.h"
#include "log/timing.h"
#include "core/numbers.h"
#include "core/strings.h"
#include "interact/parallel_scan.h"
#include "interact/search_yield.h"
#include "store/busy_mode.h"
#include "view/master_frame.h"
#include "view/view.h"

namespace {

const uint16_t kShownLine = 0x100;
const uint16_t kHeaderLine = 0x200;
const uint16_t kHitLine = 0x400;
const uint16_t kHighBits = 0xFF00;
const int kMaxPad = 600;

const char *const kFilterTitles[] = {"", "Filtered Result View. Click Any Line To Enter Text.",
                                     "List Of Files. Click Any Line To Enter Text."};

bool assistanceOn() { return configGetBool(kSettingAssist); }

}  // namespace

// The counts that the marking gives and the layout reads.
struct ListCounts {
  int32_t shown, headers, hits, firstHit;
};

// The list being laid out: each entry points at a text and carries its attribute byte.
struct ListWriter {
  View *view;
  uint32_t next;

  bool add(const char *text, uint8_t attr) {
    if (next >= view->resultCapacity) return false;
    view->filteredLines[next] = text;
    view->filteredAttrs[next] = (uint16_t)((view->filteredAttrs[next] & kHighBits) | attr);
    next++;
    return true;
  }
};

int View::enterFilterMode(int mode, bool noDialogRefresh) {
  if (filterMode) {
    showMessage("wrong filter mode (2)", true, false);
    return 9;
  }
  int raw = lineCount(1);
  uint32_t capacity = raw + 100 > 1000 ? (uint32_t)raw + 100 : 1000;
  const char **lines = (const char **)calloc(capacity + 10, sizeof *lines);
  uint16_t *flags = (uint16_t *)calloc(capacity + 10, sizeof *flags);
  if (!lines || !flags) {
    free(lines);
    free(flags);
    logError(0, "out of memory. cannot create filtered view (%d)", (int)((int64_t)capacity * 6 / 1000000));
    return 5;
  }
  saveHistoryStep("before filter", 24110);
  filteredLines = lines;
  filteredAttrs = flags;
  filterEntry.rawLineCount = raw;
  filterEntry.prefixInUse = prefixInUse;
  filterEntry.prefixOnNameLine = prefixOnNameLine;
  filteredCount = 0;
  resultCapacity = capacity;
  clearWordSelection();
  filterMode = mode;
  if (!noDialogRefresh) refreshFindDialog();
  return 0;
}

// Marks the name lines of the selected files (mode 2) or their hit lines (mode 1); 1 when it
// stopped for input, for lack of memory or at a line number fault.
int View::markFilterLines(ListCounts *counts, int end) {
  uint16_t *flags = filteredAttrs;
  for (int file = fsmnext(-1); file >= 0; file = fsmnext(file)) {
    TextBlock *block = textSet->blockAt(file);
    if (filterMode == 2) {
      int h = block->firstContentLine("ufview.1");
      if (h < end) {
        flags[h] |= kShownLine | kHeaderLine;
        counts->shown++;
      }
    } else if (block->lineCount > 0 && block->firstLine + block->lineCount > end) {
      logMessage("ufview: wrong glnum");
      return 1;
    }
  }
  if (filterMode == 2) {
    state.searchedLines = 0;
    return 0;
  }
  YieldCheck yield;
  yield.start(true);
  LineScan scan = {};
  scan.densityTotal = end;
  scan.flags = flags;
  scan.hitFlag = kHitLine;
  scan.shownFlag = kShownLine;
  scan.fileHeaders = fileHeaders != 0;
  ScanTotals totals = {0, 0, 0, -1};
  if (int rc = scanSelectedLines(&scan, &yield, &totals)) {
    // The flags of a scan cut short mark only some hits: none may stay for a later list.
    memset(flags, 0, (resultCapacity + 10) * sizeof *flags);
    if (rc == 1) {
      restartSearchTimer(1);
      searchProgress = 0;
    }
    return 1;
  }
  counts->shown += totals.shown;
  counts->hits += totals.hits;
  counts->firstHit = totals.firstHit;
  // A file with hits shows its name above them.
  for (int i = 0; i < scanPieceCount() && fileHeaders; i++) {
    const ScanPiece &piece = scanPiece(i);
    if (!piece.hits || !piece.header) continue;
    if (!(flags[piece.header] & kHeaderLine)) counts->headers++;
    flags[piece.header] |= kShownLine | kHeaderLine;
  }
  state.searchedLines = totals.scanned;
  return 0;
}

// The counts again from the flags of the last marking.
void View::countFilterLines(ListCounts *counts, int end) {
  for (int x = 0; x < end; x++) {
    uint16_t w = filteredAttrs[x];
    bool header = (w & kHeaderLine) != 0;
    if (filterMode == 2) {
      if ((w & (kShownLine | kHeaderLine)) == (kShownLine | kHeaderLine)) counts->shown++;
      continue;
    }
    if (!(w & kShownLine)) continue;
    if (!(header && fileHeaders)) counts->shown++;
    if (w & kHitLine) {
      counts->hits++;
      if (counts->firstHit < 0) counts->firstHit = x;
    }
    if (header && fileHeaders) counts->headers++;
  }
}

// The empty entries that centre a short list on the screen.
int View::filterPad(const ListCounts &counts) {
  if (!cellHeight) return 0;
  int64_t rows = innerH / cellHeight - 4;
  int64_t pad = (rows - (3 * (int64_t)counts.headers + counts.shown)) / 2 - 1;
  if (assistanceOn()) pad--;
  return pad < 0 ? 0 : (pad > kMaxPad ? kMaxPad : (int)pad);
}

// Lays the marked lines out: file headers (in the Filtered Result View behind a separator and
// the file's prefix line) and the shown lines of each selected file. 1 on a line number fault.
int View::layOutFilterLines(ListWriter *writer, int end) {
  int prefixLength = filterEntry.prefixInUse ? (int)strlen(textSetPrefix()) : 0;
  bool firstHeader = true;
  for (int file = fsmnext(-1); file >= 0; file = fsmnext(file)) {
    TextBlock *block = textSet->blockAt(file);
    for (int k = 0; k < block->lineCount && writer->next < resultCapacity; k++) {
      int x = block->firstLine + k;
      if (x >= end) {
        logMessage("ufview: wrong glnum");
        return 1;
      }
      uint16_t w = filteredAttrs[x];
      if (!(w & kShownLine)) continue;
      uint32_t attr;
      const char *text = block->lineWithAttr(k, &attr);
      if (!(w & kHeaderLine)) {
        writer->add(text, (uint8_t)attr);
      } else if (filterMode == 2) {
        if (filterEntry.prefixOnNameLine && (int)strlen(text) >= prefixLength) text += prefixLength;
        writer->add(text, 0);
      } else {
        if (!firstHeader) writer->add(" ", 0);
        firstHeader = false;
        if (!filterEntry.prefixOnNameLine && x > 0) writer->add(rawLineText(x - 1, &attr, true), 0);
        writer->add(text, 0);
      }
    }
  }
  return 0;
}

int View::updateFilterList(bool noRepaint, bool reuseFlags, int siteCode) {
  if (!filterMode) {
    showMessageF("wrong filter mode (1,%d)", siteCode);
    return 9;
  }
  searchProgress = 2;
  state.hitCount = 0;
  firstHitLine = -1;
  filteredRowOffset = filterCentreLines = 0;
  if (!noRepaint) {
    composeStatusLines();
    repaint(0);
  }
  int end = lineCount(1);
  if (resultCapacity < (uint32_t)end) {
    logError(0, "fvupdate.1 %lu %lu", (unsigned long)end, (unsigned long)resultCapacity);
    return 9;
  }
  if (!reuseFlags) memset(state.densityBar, 0, sizeof state.densityBar);
  parseMasks(0);
  if (!reuseFlags) memset(filteredAttrs, 0, (resultCapacity + 10) * sizeof *filteredAttrs);
  if (buildPathMatchSet(false)) {
    logError(0, "fvupdate.2");
    return 9;
  }
  takeSearchStamps();
  ListCounts counts = {0, 0, 0, -1};
  if (!reuseFlags && markFilterLines(&counts, end)) return 1;
  if (reuseFlags) countFilterLines(&counts, end);
  ListWriter writer = {this, 0};
  writer.add(kFilterTitles[filterMode], 0);
  writer.add("", 0);
  if (assistanceOn()) writer.add("", 0);
  int pad = filterPad(counts);
  filteredRowOffset = filterCentreLines = pad;
  for (int i = 0; i < pad; i++) writer.add("", 0);
  if (layOutFilterLines(&writer, end)) return 1;
  if (!reuseFlags) {
    state.searchTicks = getTickCount64() - searchStartTick;
    state.searchPerfMs = elapsedMs(searchStartPerf);
  }
  filteredCount = (int32_t)writer.next;
  for (int j = filteredCount; j < end; j++) {
    filteredLines[j] = "";
    filteredAttrs[j] &= kHighBits;
  }
  normalState.copyFrom(state);
  state.topLine = state.currentLine = 0;
  targetLine = -1;
  resultLine = -1;
  if (filterMode == 1) returnToFilterMemo();
  state.hitCount = counts.hits;
  searchProgress = 0;
  searchStartTick = 0;
  searchStartPerf = 0;
  firstHitLine = counts.firstHit;
  if (!noRepaint) recomposeAndRepaint(siteCode);
  return 0;
}

// Filtering the same find mask again returns to the place the list was left at.
void View::returnToFilterMemo() {
  if (strcmp(filterMemo.findMask, state.findMask())) {
    memset(&filterMemo, 0, sizeof filterMemo);
    return;
  }
  int limit = filteredCount - (rows - 2);
  if (limit < 0 || limit > filteredCount) limit = 0;
  if (filterMemo.topLine > 0) state.topLine = filterMemo.topLine < limit ? filterMemo.topLine : limit;
  if (filterMemo.hasMarkedLine) targetLine = filterMemo.markedLine;
}

void View::leaveFilterMode(bool silent) {
  if (!filterMode) return;
  // The remembered place is the Filtered Result View's; the file list keeps none.
  int leftMode = filterMode;
  if (leftMode == 1) {
    strcopy(filterMemo.findMask, state.findMask(), sizeof filterMemo.findMask);
    filterMemo.topLine = state.topLine;
    filterMemo.hasMarkedLine = targetLine >= 0;
    filterMemo.markedLine = targetLine;
  }
  free(filteredLines);
  free(filteredAttrs);
  filteredLines = nullptr;
  filteredAttrs = nullptr;
  resultCapacity = 0;
  filterMode = 0;
  ViewState &filtered = swapState;
  filtered.copyFrom(state);
  state.copyFrom(normalState);
  state.hitCount = filtered.hitCount;
  state.tabSize = filtered.tabSize;
  state.hOffset = filtered.hOffset;
  filteredCount = filterEntry.rawLineCount;
  prefixInUse = filterEntry.prefixInUse;
  prefixOnNameLine = filterEntry.prefixOnNameLine;
  targetLine = -1;
  memcpy(state.pathMask, filtered.pathMask, sizeof state.pathMask);
  memcpy(state.findMask(), filtered.findMask(), sizeof state.findExpr.text);
  int findLength = (int)strlen(state.findMask()), pathLength = (int)strlen(state.pathMask);
  if (state.findCursor > findLength) state.findCursor = findLength;
  if (state.pathCursor > pathLength) state.pathCursor = pathLength;
  scrollMaskFields();
  clearWordSelection();
  if (!silent) refreshFindDialog();
  // The file list counts no hits, and its path mask may differ from the text's: the text's
  // counts are taken anew (a load or reload takes them itself when it is done).
  if (leftMode == 2 && !gBusyKind.load(std::memory_order_relaxed)) recountSearch();
}

void View::switchFilter(int mode, bool silent, int siteCode) {
  closeIconPopup(siteCode, false);
  if (filterMode) {
    leaveFilterMode(silent);
    if (silent) return;
    showMessage("normal view.", false, true);
    recomposeAndRepaint(siteCode);
    return;
  }
  if (gBusyKind.load(std::memory_order_relaxed)) {
    logMessage("[note] cannot filter while loading.");
    return;
  }
  bool find = state.findMask()[0] != 0;
  if (textSet->fileCount() < 2 && !find) {
    showMessage("nothing to filter or list.", true, true);
    return;
  }
  if (!prefixInUse && !find) return;
  if (mode != 1 && mode != 2) {
    showMessageF("cannot toggle filter (%d,%d)", mode, siteCode);
    return;
  }
  if (enterFilterMode(mode, false)) return;
  if (silent) {
    updateFilterList(true, false, siteCode);
    return;
  }
  updateFilterList(false, false, siteCode);
  showMessage(find ? "filtered view." : "list of files.", true, true);
}

void View::toggleFilter() {
  if (state.findMask()[0]) {
    if (filterMode == 2) leaveFilterMode(true);
    switchFilter(1, false, 24110);
  } else if (filterMode) {
    leaveFilterMode(false);
    recomposeAndRepaint(24110);
  } else {
    toggleFileList();
    if (assistanceOn()) showBlueMessage("nothing to search, showing file list.", true, false);
  }
}

void View::toggleFileList() {
  if (filterMode == 1) {
    filterMode = 2;
    updateFilterList(false, false, 24110);
  } else {
    switchFilter(2, false, 24110);
  }
}

void View::toggleAutoFilter() {
  autoFilter = !autoFilter;
  showMessage(autoFilter ? "autofilter on." : "autofilter off, will jump to first result.", true, false);
}

// The names are marked with the hits, so the list is marked anew, not only laid out again.
void View::toggleFilenamesInFilter() {
  if (filterMode != 1) {
    showMessage("no filtered view is active.", true, false);
    return;
  }
  fileHeaders = !fileHeaders;
  showMessage(fileHeaders ? "filename display enabled." : "filename display disabled.", false, false);
  updateFilterList(false, false, 24112);
}

void View::narrowPathToFile(bool setOnly) {
  if (!currentFileName[0]) {
    showMessage("no subfile selected.", true, false);
  } else if (!strcmp(currentFileName, state.pathMask)) {
    setPathMask("", false);
  } else if (setOnly) {
    setPathMask(currentFileName, false);
  } else {
    strcopy(state.pathMask, currentFileName, sizeof state.pathMask);
    invalidatePathMatch();
    state.pathCursor = (int)strlen(state.pathMask);
    state.pathFileCount = 1;
    state.pathFirstLine = -1;
    state.pathLineSum = -1;
    scrollMaskFields();
    recomposeAndRepaint(24110);
  }
}

void invalidateAllPathMatches() {
  for (int i = 1; i <= gViewCount; i++) gViewTable[i]->invalidatePathMatch();
}
