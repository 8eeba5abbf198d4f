// The text blocks that a view's path mask selects, one byte per block, and the walks over
// them. The set is kept for its mask text and block count, so searches and navigation
// match the names again only after the path mask or the loaded texts changed.
#include <cstdlib>
#include <cstring>

#include "log/message_log.h"
#include "store/text_set.h"
#include "core/strings.h"
#include "view/view.h"

int View::buildPathMatchSet(bool parseFirst) {
  PathMatchSet &set = pathMatchSet;
  int n = textSet->blockCount;
  if (set.valid && !strcmp(set.maskText, state.pathMask)) {
    if (n == set.fileCount) return 0;
    logMessage("[blue] fnum diff");
  }
  set.valid = 0;
  set.maskText[0] = 0;
  if (parseFirst) parseMasks(0);
  if (!set.bytes || n != set.fileCount) {
    uint8_t *bytes = static_cast<uint8_t *>(realloc(set.bytes, n + 20));
    if (!bytes) return reportOutOfMemory(23103, n + 20) + 9;
    set.bytes = bytes;
    set.fileCount = n;
  }
  memset(set.bytes, 0, n + 20);
  bool anyName = !state.pathMask[0];
  int count = 0, firstLine = -1;
  int64_t lineSum = 0;
  for (int i = 0; i < n; i++) {
    TextBlock *block = textSet->blockAt(i);
    const char *name = block->name();
    if (name ? !anyName && !matchPathMask(name) : !anyName || (i == 0 && n >= 2)) continue;
    set.bytes[i] = 1;
    if (firstLine < 0) firstLine = block->firstLine;
    lineSum += block->contentLineCount();
    count++;
  }
  state.pathFileCount = count;
  state.pathFirstLine = firstLine;
  state.pathLineSum = lineSum;
  set.valid = 1;
  strcopy(set.maskText, state.pathMask, kPathMaskSize);
  if (gVerbose.trace) logMessage("%ld file matches, fline %ld", (long)count, (long)firstLine);
  return 0;
}

// Why the set cannot be walked from file: a negative code after a log line, or 0. The tag
// and the function name tell the walks apart in the log.
static int unusableSet(const PathMatchSet &set, const TextSet *textSet, int file, const char *tag,
                       const char *function) {
  int code = 0;
  if (!set.valid)
    code = -3;
  else if (textSet->blockCount != set.fileCount)
    code = -4;
  else if (!set.bytes)
    code = -5;
  else if (file >= set.fileCount)
    code = -6;
  if (code == -4)
    logError(0, "%s: fnum difference %ld %ld", function, (long)textSet->blockCount, (long)set.fileCount);
  else if (code)
    logMessage("%s%d", tag, code);
  return code;
}

int View::fsmnext(int file) {
  if (int code = unusableSet(pathMatchSet, textSet, file, "fsn", "fsmnext")) return code;
  for (int i = file < 0 ? 0 : file + 1; i < pathMatchSet.fileCount; i++)
    if (pathMatchSet.bytes[i]) return i;
  return -1;
}

int View::fsmprev(int file) {
  if (int code = unusableSet(pathMatchSet, textSet, file, "fsp", "fsmprev")) return code;
  for (int i = file - 1; i >= 0; i--)
    if (pathMatchSet.bytes[i]) return i;
  return -1;
}

int View::fsmIndex(int file) {
  if (!pathMatchSet.valid) {
    logMessage("fsi-1");
    return 1;
  }
  if (file < 0 || file >= pathMatchSet.fileCount || !pathMatchSet.bytes) {
    logMessage("fsi-2");
    return 1;
  }
  return pathMatchSet.bytes[file];
}
