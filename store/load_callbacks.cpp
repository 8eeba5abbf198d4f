#include "store/load_callbacks.h"

#include <cstdio>
#include <cstring>

#include "settings/config_keywords.h"
#include "store/load_preview.h"
#include "store/load_stats.h"
#include "store/store_hooks.h"
#include "settings/shell_hooks.h"
#include "log/message_log.h"
#include "store/text_block.h"
#include "store/text_set.h"
#include "core/host_callbacks.h"
#include "core/masks.h"
#include "core/numbers.h"
#include "core/snapfile_writer.h"
#include "core/snapfile_reader.h"
#include "core/strings.h"
#include "core/wide_paths.h"

const char *const kLoadCollectionHeader = ":snapfile pxk,1.0.7,lprefix=:file:,memory";

// Blocks up to this size are sized from their header; the name line and the closing empty
// line need the tail room beside the text.
static const int64_t kLargestPresizedBlock = 256 << 20;
static const int64_t kBlockTailRoom = 1024;

TextSet *gLoadTarget = nullptr;
TextBlock *gLoadTargetBlock = nullptr;
int32_t gLoadState = kLoadPassAll;

static bool aborted() { return gAbortFlag.load(std::memory_order_relaxed); }

static bool hasPrintable(const char *text, int length) {
  for (int i = 0; i < length && text[i]; i++)
    if (static_cast<unsigned char>(text[i]) >= 0x20) return true;
  return false;
}

// The header line and one empty line.
static void storeCollectionHeader() {
  gLoadState = kLoadPassAll;
  char line[100];
  snprintf(line, sizeof line, "%s\n", kLoadCollectionHeader);
  loadLineCallback(line, 0, true);
}

// 1 drops the line, 0 passes it; the header is stored first where the stream lacks one.
static int applyHeaderState(const char *text, int length) {
  bool header = isSnapfileHeader(text);
  if (gLoadState == kLoadInsertHeader && !header) {
    storeCollectionHeader();
    return 0;
  }
  if (gLoadState == kLoadSkipHeader && header) {
    gLoadState = kLoadSkipBlank;
    return 1;
  }
  if (gLoadState == kLoadSkipBlank && !hasPrintable(text, length)) return 1;
  gLoadState = kLoadPassAll;
  return 0;
}

// Stored lines end in a blank before their line feed.
static int normaliseLine(char *buffer, const char *text, int length) {
  int n = length < kLoadLineSize ? length : kLoadLineSize;
  memcpy(buffer, text, n);
  if (n > 0 && buffer[n - 1] == '\r') {
    buffer[n - 1] = ' ';
  } else if (n > 0 && buffer[n - 1] == '\n') {
    buffer[n - 1] = ' ';
    buffer[n++] = '\n';
  } else {
    buffer[n++] = ' ';
  }
  return n;
}

static int storeLine(const char *line, int length) {
  if (gLoadTarget) return gLoadTarget->addLine(line, true, length);
  if (gLoadTargetBlock) return gLoadTargetBlock->append(line, true, length);
  return logError(0, "missing load target") + 19;
}

// A file's header line carries its size: the block it opens is sized for the whole text at
// once instead of growing while the lines come in, each growth copying the text so far.
// Stored lines gain a blank each; the room for it is an estimate, and a file whose lines are
// shorter still grows as before.
static void sizeOpenedBlock(const char *line, int length) {
  TextSet *set = gLoadTarget;
  if (!set || !set->prefixLength || line[0] != set->prefixText()[0] || length <= set->prefixLength ||
      strncmp(line, set->prefixText(), set->prefixLength))
    return;
  const char *field = strstr(line, " size=");
  int64_t size = field ? parseNum64Any(field + 6) : 0;
  if (size <= 0 || size > kLargestPresizedBlock) return;
  TextBlock *block = set->blockAt(set->blockCount - 1);
  int64_t wanted = block->length + size + size / 4 + kBlockTailRoom;
  if (block->isOpen() && block->capacity < wanted) block->reserve(wanted);
}

namespace {

// The file whose lines come in from the walk. A file of some size that gives no line to show
// gets one line that says why, so that no text is shown empty without a word.
struct IncomingFile {
  int stage;  // 0 between files, 1 after its header line, 2 after its name line
  int64_t size;
  char name[kLoadLineSize + 1];
};

IncomingFile gIncoming;

// Why the file gives no line: what its first bytes are, when it can be read as a plain file.
const char *emptyFileNote(const char *name) {
  static unsigned char head[4096];
  // A snapfile from the network names no local file.
  FILE *file = gSnapEntriesRemote ? nullptr : openFile(name, "rb");
  if (!file) return "[no text lines in this file]";
  size_t n = fread(head, 1, sizeof head, file);
  fclose(file);
  if (n >= 2 && ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF)))
    return "[UTF-16 text, not loaded: the setting \"loadutf\" loads it]";
  size_t zeros = 0;
  while (zeros < n && !head[zeros]) zeros++;
  return zeros == n ? "[no text: the file holds NUL bytes]" : "[no text lines in this file]";
}

// The note due before the closing line of a file whose name line came last, or null. The
// collection header the sink puts in front of a file's header line is no line of a file.
const char *followIncoming(const char *text, int length) {
  if (isSnapfileHeader(text)) return nullptr;
  if (startsWith(text, kSnapPrefix)) {
    const char *field = strstr(text, " size=");
    gIncoming.stage = 1;
    gIncoming.size = field ? parseNum64Any(field + 6) : 0;
    return nullptr;
  }
  if (gIncoming.stage == 1) {
    int n = length < kLoadLineSize ? length : kLoadLineSize;
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r')) n--;
    strcopy(gIncoming.name, text, n + 1);
    gIncoming.stage = 2;
    return nullptr;
  }
  bool empty = gIncoming.stage == 2 && !text[0] && gIncoming.size > 0;
  gIncoming.stage = 0;
  return empty ? emptyFileNote(gIncoming.name) : nullptr;
}

}  // namespace

// The entries of a snapfile from the network name no local files: their blocks say so, so
// that neither the load nor a reload reads the local disk for them.
static void markRemoteBlock() {
  TextSet *set = gLoadTarget;
  TextBlock *block = set ? (set->blockCount ? set->blockAt(set->blockCount - 1) : nullptr) : gLoadTargetBlock;
  if (block) block->remote = 1;
}

void beginLoadInto(TextSet *target) {
  gLoadTarget = target;
  gLoadTargetBlock = nullptr;
  gLoadState = kLoadInsertHeader;
  gIncoming.stage = 0;
  gLineSink = loadLineCallback;
  gProgressCallback = loadProgressCallback;
  setLoadThrottles();
  gLoadStats.begin(0);
}

int loadLineCallback(const char *text, int length, bool addLineEnd) {
  if (aborted()) return 19;
  if (length <= 0) length = static_cast<int>(strlen(text));
  if (const char *note = followIncoming(text, length)) {
    gLoadStats.notes.fetch_add(1, std::memory_order_relaxed);
    if (int rc = loadLineCallback(note, 0, true)) return rc;
  }
  if (!gFixedTabSize) gIndentStats.add(text);
  if (gLoadState != kLoadPassAll && applyHeaderState(text, length)) return 0;
  char *buffer = gLoadStats.lineBuffer;
  int n = normaliseLine(buffer, text, length);
  if (addLineEnd) buffer[n++] = '\n';
  buffer[n] = 0;
  int rc = storeLine(buffer, n);
  if (!rc) sizeOpenedBlock(buffer, n);
  if (!rc && gSnapEntriesRemote) markRemoteBlock();
  // The band takes text only until it is full; measuring every line for it costs time.
  if (gLoadPreviewText.writePos.load(std::memory_order_relaxed) < kLoadPreviewSize)
    gLoadPreviewText.add(text, static_cast<int>(strnlen(text, n)));
  if (!gShellHooks.isLoadRunning() && gSinkPumpThrottle.due()) gStoreHooks.pumpMessages();
  return rc;
}

int loadProgressCallback(Coi *item, int files, int lines, int megabytes, int skipped, const char *skippedExts) {
  gLoadStats.files.store(static_cast<uint32_t>(files), std::memory_order_relaxed);
  gLoadStats.lines.store(static_cast<uint32_t>(lines), std::memory_order_relaxed);
  if (aborted()) return 19;
  if (gLoadStats.rowReset.exchange(0, std::memory_order_relaxed)) {
    gLoadStats.lineBuffer[0] = 0;
    gLoadStats.lastNameRow[0] = 0;
  }
  unsigned long shownFiles = static_cast<unsigned>(files);
  if (!files && lines > 10000 && gLoadTarget) shownFiles = static_cast<unsigned long>(gLoadTarget->blockCount);
  gStoreHooks.showLoadProgress(item, shownFiles, static_cast<unsigned>(lines), static_cast<unsigned>(megabytes), skipped,
                               skippedExts);
  gStoreHooks.pumpMessages();
  return checkLoadLimit(megabytes);
}

int loadFileDataCallback(const char *name, int64_t *lines, int64_t *bytes) {
  if (aborted()) return 19;
  if (gLoadState != kLoadPassAll) storeCollectionHeader();
  int rc;
  if (gLoadTarget)
    rc = gLoadTarget->addFileBlock(name, lines, bytes);
  else if (gLoadTargetBlock)
    rc = gLoadTargetBlock->loadFile(name);
  else
    rc = logError(0, "missing load target") + 19;
  if (!gShellHooks.isLoadRunning() && gSinkPumpThrottle.due()) gStoreHooks.pumpMessages();
  return rc;
}

int skipNoFileCallback(const char *) { return 0; }

void libraryLogCallback(int kind, const char *text) {
  switch (kind) {
    case 0: logMessage("%s", text); break;
    case 1:
    case 3:
    case 5: logMessage("![blue] %s", text); break;
    case 2:
    case 4:
    case 6: logMessage("![note] %s", text); break;
    default: break;
  }
}

bool isUrl(const char *text) { return startsWith(text, "http://") || startsWith(text, "ftp://"); }

const char *bookmarkFileName(const char *baseName, long number) {
  static char name[600];
  snprintf(name, sizeof name, "%s.%ld.twbm", baseName, number);
  return name;
}
