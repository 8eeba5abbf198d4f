// Re-reading one changed file into its text block. The file goes through the same snapfile
// writer and line sink as a load, into a fresh block, so a reloaded text equals a loaded one;
// only a complete read replaces the old text.
#include <cstdlib>

#include "settings/config_file.h"
#include "store/load_callbacks.h"
#include "app/loader_threads.h"
#include "log/message_log.h"
#include "store/text_block.h"
#include "store/text_set.h"
#include "core/file_status.h"
#include "core/host_callbacks.h"
#include "core/tree_walker.h"
#include "view/view.h"

// Reads the named file on the file loader thread, with the line sink writing into the block.
// A stop by the user comes back as 1 with the stop request taken; it is raised again so that
// the reload scan ends too.
static int snapInto(View *view, TextBlock *block, const char *name) {
  gLoadTarget = nullptr;
  gLoadTargetBlock = block;
  gLoadState = kLoadPassAll;
  gLineSink = loadLineCallback;
  gProgressCallback = nullptr;
  gWholeFileLoader = gConfigFile.fastLoad ? loadFileDataCallback : nullptr;
  gFileFilterCallback = nullptr;
  int rc = runFileLoaderThread(view, name, nullptr, true);
  gLoadTargetBlock = nullptr;
  if (rc == 1) gAbortFlag.store(true, std::memory_order_relaxed);
  return rc;
}

// The fresh block's text, lines and file fields replace the block's own; its name, place in
// the set and wrap settings stay.
static void takeTextOf(TextBlock *block, TextBlock *fresh) {
  free(block->lineGroups);
  free(block->lineDeltas);
  free(block->attrWords);
  if (block->ownsText) free(block->text);
  free(block->shadowText);
  block->shadowText = nullptr;
  block->shadowLength = block->shadowCapacity = 0;
  block->text = fresh->text;
  block->ownsText = fresh->ownsText;
  block->length = fresh->length;
  block->capacity = fresh->capacity;
  block->lineGroups = fresh->lineGroups;
  block->lineDeltas = fresh->lineDeltas;
  block->lineShift = fresh->lineShift;
  block->attrWords = fresh->attrWords;
  block->lineCount = fresh->lineCount;
  block->lineSlots = fresh->lineSlots;
  block->fileTime = fresh->fileTime;
  block->fileSize = fresh->fileSize;
  block->observedSize = fresh->observedSize;
  block->interleavedColor = fresh->interleavedColor;
  block->languageCache = -1;
  fresh->text = nullptr;
  fresh->ownsText = 0;
  fresh->lineGroups = nullptr;
  fresh->lineDeltas = nullptr;
  fresh->attrWords = nullptr;
}

int TextBlock::reloadFile(View *view) {
  // Its text came from the network under this name: a local file of the name is another.
  if (remote) return logError(0, "cannot reload: %s (an entry of a snapfile from the network)", nameText) + 9;
  // A deleted file keeps its old text and is told once, not again by the reader.
  if (nameText && fileIsGone(nameText)) return logError(0, "cannot reload: %s", nameText) + 9;
  TextBlock fresh(owner);
  if (fresh.setName(nameText) || fresh.openForAdding()) return 9;
  // Room for the whole text at once, as a load makes for a file of known size.
  if (observedSize > 0) fresh.reserve(observedSize + observedSize / 4 + 4096);
  int rc = snapInto(view, &fresh, nameText);
  // A stopped or failed read keeps the old text; so does a file that is gone. A file that
  // is there but gives no text (now empty, or binary) keeps only its header lines.
  bool failed = rc >= 9 || gAbortFlag.load(std::memory_order_relaxed);
  if (failed || (fresh.lineCount == 0 && getFileSize(nameText) < 0))
    return logError(0, "cannot reload: %s", nameText) + 9;
  // The whole-file loader hands the block back closed; the line sink leaves it open.
  if (fresh.isOpen()) {
    if (fresh.lineCount < 2 && fresh.addHeaderLines()) return 9;
    fresh.open = 0;
    if (!gOutOfMemory.load(std::memory_order_relaxed)) fresh.reserve(fresh.length + 10);
    if (fresh.reindexAfterReload()) return 9;
  }
  takeTextOf(this, &fresh);
  endLine = firstLine + lineCount;
  if (wrapWidth > 0) return wrap(view ? view->state.tabSize : 0);
  return 0;
}
