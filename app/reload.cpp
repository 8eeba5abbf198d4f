// The reload scan over a view's texts: each block's file is checked by time and size and
// re-read when it changed, or, given a wrap width, the named text is wrapped or unwrapped in
// place. Positions and bookmarks are held by file and line around it.
#include "app/reload.h"

#include "settings/config_file.h"
#include "settings/config_table.h"
#include "store/load_stats.h"
#include "app/loader_threads.h"
#include "log/message_log.h"
#include "store/text_block.h"
#include "store/text_set.h"
#include "core/host_callbacks.h"
#include "core/numbers.h"
#include "interact/message_handler.h"
#include "store/busy_mode.h"
#include "view/view.h"
#include "view/view_operations.h"

static bool busyModeOn() { return gBusyKind.load(std::memory_order_relaxed) != 0; }

namespace {

// The state of one scan. For each block reloadTexts calls takes, then handle, then endsAfter, and
// report once at the end. With "given" set the scan covers that block alone, with "name" the
// blocks of that name, otherwise the whole set.
struct ReloadScan {
  View *view;
  int flags;
  const char *name;
  TextBlock *given;
  int width;
  bool stream;
  bool wrapping;
  bool maskInUse;
  int delayMb;
  // netMs is the time spent on changed blocks. endsAfter subtracts it, so that the time limit
  // measures the checking and not the reloading.
  int64_t start, netMs, lastRepaint;
  long count = 0, checked = 0, matched = 0, maskSkips = 0, largeSkips = 0, largeMb = 0;
  bool touched = false, stopped = false, nameFound = false;

  bool takes(TextBlock *block);
  void handle(TextBlock *block);
  void handleChanged(TextBlock *block);
  void wrapBlock(TextBlock *block);
  void reloadBlock(TextBlock *block);
  bool endsAfter(int index);
  void report();
};

// Whether the scan looks at the block at all.
bool ReloadScan::takes(TextBlock *block) {
  if (given) {
    if (gVerbose.trace) logMessage("check %s", block->name());
    return true;
  }
  // The collection's header block and other texts without a name have no file to check:
  // they do not count among the files checked.
  if (!block->name() || (block->clipboard && !wrapping)) return false;
  if (name) {
    // The answer is zero for equal names, as with strcmp, so a non-zero one passes the block by.
    if (sameTextTrimmed(block->name(), name, true)) return false;
    nameFound = true;
    if (gVerbose.trace) logMessage("check %s", block->name());
    return true;
  }
  if (!maskInUse) return true;
  if (fileMaskMatches(block->name(), gConfigTable.autoReloadMask())) {
    matched++;
    return true;
  }
  maskSkips++;
  return false;
}

void ReloadScan::handle(TextBlock *block) {
  block->changeTick = getTickCount64();
  if (wrapping && !isPlainTextBlock(block)) {
    if (gVerbose.trace) logMessage("text time %ld", (long)block->fileTime);
    view->showMessage("cannot wrap this text", true, false);
    // The rest of the scan goes on as a reload: this block is now re-read only if its file changed
    // or kReloadAlways is set.
    wrapping = false;
  }
  int code = 0;
  // Tested ahead of everything else, so a text in edit is neither wrapped nor re-read, even with
  // kReloadAlways.
  if (block->attachmentState() == 2) {
    if (given || name)
      view->showBlueMessage("file in edit, no reload.", true, false);
    else
      logMessage("[note] in edit, no reload: %s", block->name());
  } else if (wrapping || (flags & kReloadAlways) || block->fileChanged(&code)) {
    int64_t begin = getTickCount64();
    handleChanged(block);
    netMs += getTickCount64() - begin;
  } else if (gVerbose.trace) {
    logMessage("no change: %s (%d)", block->name() ? block->name() : "", code);
  }
  checked++;
}

void ReloadScan::handleChanged(TextBlock *block) {
  // Runs once, before the first block is altered, because beforeReload has to record positions
  // against the old lines. A scan that finds no change leaves timers and filters alone, and report
  // calls afterReload only when touched is set.
  if (!touched) {
    touched = true;
    suspendFilterModes(true);
    killAllViewTimers(view);
    view->beforeReload();
    if (!wrapping) logMessage("[info] :reloading:");
  }
  if (wrapping) {
    wrapBlock(block);
    return;
  }
  view->showMessageF("[blue] %s", block->name() ? block->name() : "");
  reloadBlock(block);
}

void ReloadScan::wrapBlock(TextBlock *block) {
  view->setMessageHold(1500);
  if (const char *reason = block->whyNotWrappable()) {
    view->showMessageF("%s cannot be wrapped.", reason);
    return;
  }
  // Asking again for the same width and mode takes the wrap off: 80 after 80 gives no wrap, while
  // stream 80 after plain 80 changes the mode. The wrap call below runs in both cases, with width
  // 0 for no wrap.
  if (block->wrapWidth == width && (block->rewrapped != 0) == stream) {
    block->wrapWidth = 0;
    block->rewrapped = 0;
    view->showMessage("no wrap", true, false);
  } else {
    block->wrapWidth = width;
    block->rewrapped = stream;
    view->showMessageF("%swrap at %ld", stream ? "stream " : "", (long)width);
  }
  block->wrap(view->state.tabSize);
  count++;
}

void ReloadScan::reloadBlock(TextBlock *block) {
  if (!block->name()) return;
  if ((flags & kReloadAuto) && !(flags & kReloadLarge) && delayMb > 0) {
    // The size last seen on disk goes first, since the file may have grown past the loaded length.
    int64_t size = block->observedSize > 0 ? block->observedSize : block->length;
    // The division drops the remainder: with a delay size of 5, a file of 5999999 bytes is still
    // reloaded and one of 6000000 is skipped.
    long mb = (long)(size / 1000000);
    if (mb > delayMb) {
      logMessage("[blue] skip by reloaddelayonsize: %s", block->name());
      largeSkips++;
      largeMb += mb;
      return;
    }
  }
  // Only successful reloads count; with a count of 0, afterReload leaves bookmarks and the view's
  // position as they are.
  if (block->reloadFile(view) == 0) count++;
}

// After the block at index: the scan time limit, and between the blocks of a whole scan a
// repaint now and then, pending messages and the user's stop.
bool ReloadScan::endsAfter(int index) {
  if (given) return true;
  int64_t now = getTickCount64();
  int64_t limit = gConfigFile.reloadScanTimeLimit;
  // Manual scans have no time limit. If 9 seconds have passed and 8 of them went into reloading, 1
  // second is held against the limit.
  if (!(flags & kReloadManual) && now - start - netMs > limit) {
    logMessage("[blue] reload scan maxtime reached (%ld)", (long)(limit / 1000));
    logMessage("scan stopped, system possibly overloaded.");
    if (gVerbose.trace) logMessage("brutto %ld netto %ld", (long)(now - start), (long)(now - start - netMs));
    stopped = true;
    return true;
  }
  // A search by name goes on to the end of the set, so every block with that name is handled.
  if (name) return false;
  if (now - lastRepaint >= 500) {
    view->repaint(0);
    lastRepaint = now;
  }
  if (index % 16 == 15) pumpMessages();
  if (gAbortFlag.load(std::memory_order_relaxed)) {
    logMessage("reload scan stopped.");
    // The request is used up here; left set, it would end the next scan after its first block.
    gAbortFlag.store(false, std::memory_order_relaxed);
    stopped = true;
    return true;
  }
  return false;
}

void ReloadScan::report() {
  if (touched) {
    if (!given && !wrapping && !(flags & kReloadQuiet)) view->showMessageF("[info] %ld files %s.", count, "reloaded");
    view->afterReload(count > 0);
    gBusyKind.store(0, std::memory_order_relaxed);
    restoreAllTopLines(false);
  } else {
    gBusyKind.store(0, std::memory_order_relaxed);
    if (name && !nameFound) {
      logError(0, "unknown filename, cannot reload:");
      logMessage("[error] %s", name);
    } else if (!given && !stopped) {
      view->showMessageF("none of %ld files changed.", checked);
    }
  }
  if (maskInUse) {
    if (matched)
      logMessage("mask match=%ld skip=%ld", matched, maskSkips);
    else
      logMessage("![error] no filenames match the auto reload limit mask.");
  }
  // Written after every scan, so one without skips sets the counts of the previous scan back to 0.
  view->reloadSkippedCount = (int32_t)largeSkips;
  view->reloadSkippedMb = (int32_t)largeMb;
  if (largeSkips) {
    view->showMessageF("%ld file reloads skipped by size (%ld mb)", largeSkips, largeMb);
    logMessage("[note] %ld files (%ld mb) skipped by reloaddelayonsize.", largeSkips, largeMb);
    logMessage("[blue] click on rlarge to load them as well.");
  }
}

}  // namespace

int32_t gChangedFileCount;

// Checks blocks from the front until limitMs has passed, so for a large set the answer may be
// lower than the real number. A limit of 0 checks nothing and answers 0.
int countChangedFiles(TextSet *set, int limitMs) {
  int64_t end = getTickCount64() + limitMs;
  int changed = 0;
  for (int i = 0; i < set->blockCount && getTickCount64() < end; i++) {
    TextBlock *block = set->blockAt(i);
    int code = 0;
    // A deleted file is not counted: no reload brings it back (the reload says so).
    if (!block->clipboard && block->name() && block->fileChanged(&code) && code != 7) changed++;
  }
  return changed;
}

// Answers the number of blocks reloaded or wrapped; 0 also stands for a refused call. A wrapWidth
// above 0 makes it a wrapping scan. Once setBusy has run, every way out has to go through
// clearBusy.
int View::reloadTexts(int flags, const char *fileName, TextBlock *block, int wrapWidth, bool stream) {
  if (busyModeOn() || isEditMode(this) || (block && !block->name())) return 0;
  setBusy(2, this, 0);
  if (waitWhileBusy(this, "reload")) {
    clearBusy();
    return 0;
  }
  rememberAllTopLines();
  gLoadStats.begin(0);
  int64_t now = getTickCount64();
  // The values follow the order of the fields up to lastRepaint, and the counters keep their
  // defaults. A field added before those has to be added here at the same place.
  ReloadScan scan{this, flags, fileName, block, wrapWidth, stream, wrapWidth > 0,
                  (flags & kReloadAuto) && gConfigTable.autoReloadMaskActive(), gConfigTable.reloadDelayMb(),
                  now, 0, now};
  int count = block ? 1 : textSet->blockCount;
  for (int i = 0; i < count; i++) {
    TextBlock *current = block ? block : textSet->blockAt(i);
    if (!scan.takes(current)) continue;
    scan.handle(current);
    if (scan.endsAfter(i)) break;
  }
  scan.report();
  if (!block && !fileName && !wrapWidth) gChangedFileCount = countChangedFiles(textSet, kChangeCountMs);
  resumeFilterModes(false);
  repaintAllViews(false);
  clearBusy();
  return (int)scan.count;
}

// Passes the view's column count as the wrap width, so this toggles the wrap of the current file:
// a second call at the same width takes it off. Answers 1 when refused, otherwise 0, whatever the
// scan did.
int View::reloadCurrentFile(bool stream) {
  if (!currentFileName[0] || busyModeOn() || isEditMode(this)) return 1;
  reloadTexts(kReloadManual, currentFileName, nullptr, textColumns(), stream);
  return 0;
}

void View::beforeReload() {
  textSet->dropIndex();
  // The list has no gaps, so the first slot that is not valid ends it. Slots with a remark are
  // left out here and in afterReload alike.
  for (int i = 0; i < 95 && gBookmarkList.slots[i].valid; i++)
    if (!gBookmarkList.slots[i].remark) checkBookmarkAgainstBlock(&gBookmarkList.slots[i], i);
  rememberFileLine(&state);
  // The view's own position is handled like a bookmark; -1 marks that it has no slot in the list.
  checkBookmarkAgainstBlock(&state, -1);
}

void View::afterReload(bool reloaded) {
  textSet->dropIndex();
  // The set is renumbered before bookmarks and the view's position are restored, because both are
  // held by file and line and must be found again among the new lines.
  textSet->renumber();
  invalidateAllPathMatches();
  if (!reloaded) return;
  for (int i = 0; i < 95 && gBookmarkList.slots[i].valid; i++)
    if (!gBookmarkList.slots[i].remark) checkBookmarksAfterReload(&gBookmarkList.slots[i], i, true);
  restoreFileLine(&state);
}
