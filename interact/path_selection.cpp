// The text blocks that a view's path mask selects, one byte per block, kept until the mask or
// the number of blocks changes.
#include <cstdlib>
#include <cstring>

#include "app/message_log.h"
#include "app/text_set.h"
#include "core/strings.h"
#include "view/view.h"

// Marks each block that the path mask selects with a 1 in the set's bytes, which fsmnext and
// fsmprev then step through, and leaves the count, first line and line total in the view's state.
// The result is kept as long as mask text and block count stay the same. Returns 0, or nonzero
// when memory ran out. A caller that has just run parseMasks itself, as runSearch does, passes
// false.
int View::buildPathMatchSet(bool parseFirst) {
  PathMatchSet &set = pathMatchSet;
  int n = textSet->blockCount;
  if (set.valid && !strcmp(set.maskText, state.pathMask)) {
    if (set.fileCount == n) return 0;
    logMessage("[blue] fnum diff");
  }
  // Invalid until the rebuild is complete: after a failed allocation the step functions report -3
  // instead of reading a null array.
  set.valid = 0;
  set.maskText[0] = 0;
  if (parseFirst) parseMasks(0);
  if (!set.bytes || set.fileCount != n) {
    free(set.bytes);
    set.fileCount = n;
    set.bytes = (uint8_t *)malloc(n + 20);
    if (!set.bytes) return reportOutOfMemory(23103, n + 20) + 9;
  }
  memset(set.bytes, 0, n + 20);
  bool anyMask = state.pathMask[0] != 0;
  int count = 0, firstLine = -1;
  int64_t lines = 0;
  for (int i = 0; i < n; i++) {
    TextBlock *block = textSet->blockAt(i);
    // A nameless block can only be selected without a mask, and as block 0 only when it stands
    // alone. With three blocks, the first nameless, and no mask, blocks 1 and 2 are selected.
    bool selected = block->name() ? (!anyMask || matchPathMask(block->name())) : (!anyMask && (i > 0 || n < 2));
    if (!selected) continue;
    set.bytes[i] = 1;
    if (firstLine < 0) firstLine = block->firstLine;
    lines += block->contentLineCount();
    count++;
  }
  state.pathFileCount = count;
  state.pathFirstLine = firstLine;
  state.pathLineSum = lines;
  set.valid = 1;
  strcopy(set.maskText, state.pathMask, sizeof set.maskText);
  if (gVerbose.trace) logMessage("%ld file matches, fline %ld", (long)count, (long)firstLine);
  return 0;
}

static int stepFault(const char *prefix, int code) {
  logMessage("%s%d", prefix, code);
  return code;
}

// The set's state for a step through it: 0, or the negative code after its report.
static int checkStep(View *view, int file, const char *prefix, const char *name) {
  const PathMatchSet &set = view->pathMatchSet;
  if (!set.valid) return stepFault(prefix, -3);
  if (set.fileCount != view->textSet->blockCount) {
    logError(0, "%s: fnum difference %ld %ld", name, (long)view->textSet->blockCount, (long)set.fileCount);
    return -4;
  }
  if (!set.bytes) return stepFault(prefix, -5);
  // Only the upper end is checked, so that fsmnext can take -1 as its start.
  if (file >= set.fileCount) return stepFault(prefix, -6);
  return 0;
}

// Starting at -1 with bytes 0 1 0 1, successive calls give 1, 3 and -1. The error codes are
// negative too, so a loop that runs while the result is >= 0 ends on either.
int View::fsmnext(int file) {
  int rc = checkStep(this, file, "fsn", "fsmnext");
  if (rc) return rc;
  for (int i = file < 0 ? 0 : file + 1; i < pathMatchSet.fileCount; i++)
    if (pathMatchSet.bytes[i]) return i;
  return -1;
}

int View::fsmprev(int file) {
  int rc = checkStep(this, file, "fsp", "fsmprev");
  if (rc) return rc;
  for (int i = file - 1; i >= 0; i--)
    if (pathMatchSet.bytes[i]) return i;
  return -1;
}
