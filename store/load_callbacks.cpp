#include "store/load_callbacks.h"

#include <cstdio>
#include <cstring>

#include "settings/config_keywords.h"
#include "settings/config_table.h"
#include "store/load_preview.h"
#include "store/load_stats.h"
#include "settings/shell_hooks.h"
#include "log/message_log.h"
#include "store/text_block.h"
#include "store/text_set.h"
#include "core/coi.h"
#include "core/file_set.h"
#include "core/host_callbacks.h"
#include "core/masks.h"
#include "core/numbers.h"
#include "core/strings.h"
#include "view/busy_mode.h"
#include "view/master_frame.h"
#include "view/status_lines.h"
#include "view/view.h"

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

void beginLoadInto(TextSet *target) {
  gLoadTarget = target;
  gLoadTargetBlock = nullptr;
  gLoadState = kLoadInsertHeader;
  gLineSink = loadLineCallback;
  gProgressCallback = loadProgressCallback;
  setLoadThrottles();
  gLoadStats.begin(0);
}

int loadLineCallback(const char *text, int length, bool addLineEnd) {
  if (aborted()) return 19;
  if (length <= 0) length = static_cast<int>(strlen(text));
  if (!gFixedTabSize) gIndentStats.add(text);
  if (gLoadState != kLoadPassAll && applyHeaderState(text, length)) return 0;
  char *buffer = gLoadStats.lineBuffer;
  int n = normaliseLine(buffer, text, length);
  if (addLineEnd) buffer[n++] = '\n';
  buffer[n] = 0;
  int rc = storeLine(buffer, n);
  if (!rc) sizeOpenedBlock(buffer, n);
  // The band takes text only until it is full; measuring every line for it costs time.
  if (gLoadPreviewText.writePos.load(std::memory_order_relaxed) < kLoadPreviewSize)
    gLoadPreviewText.add(text, static_cast<int>(strnlen(text, n)));
  if (!gShellHooks.isLoadRunning() && gSinkPumpThrottle.due()) pumpMessages();
  return rc;
}

// Marks count cells from a column with an attribute code; cells before it that are not
// marked yet get the plain code ' '.
static void setRowAttrs(char *attrs, int from, int count, char code) {
  int length = static_cast<int>(strlen(attrs));
  int end = from + count < kScreenCells ? from + count : kScreenCells;
  for (int i = length; i < from && i < end; i++) attrs[i] = ' ';
  for (int i = from; i < end; i++) attrs[i] = code;
  if (end > length) attrs[end] = 0;
}

static void writeRow(View *view, int row, const char *text, const char *attrs) {
  view->screen.setText(row, text, false, 0, 0);
  view->screen.setAttr(row, attrs, 0);
}

static void writeCountRow(View *view, int row, unsigned long files, unsigned long lines, unsigned long megabytes,
                          int skipped, const char *skippedExts) {
  char text[kScreenRowSize];
  if (!lines)
    snprintf(text, sizeof text, "          loading %lu files, %lu mb.", files, megabytes);
  else if (skipped > 0)
    snprintf(text, sizeof text, "          loading %lu files, %lu lines, %lu mb.     %ld binary files skipped (%s).",
             files, lines, megabytes, static_cast<long>(skipped), skippedExts ? skippedExts : "");
  else
    snprintf(text, sizeof text, "          loading %lu files, %lu lines, %lu mb.", files, lines, megabytes);
  char attrs[kScreenRowSize] = "";
  setRowAttrs(attrs, 0, 120, '2');
  const char *period = strchr(text, '.');
  setRowAttrs(attrs, static_cast<int>(period - text) + 6, 50, 'g');
  writeRow(view, row, text, attrs);
}

// Rewritten only when the whole number of seconds since the start changed.
static void writeSpeedRow(View *view, int row, unsigned long lines) {
  int64_t ms = getTickCount64() - gLoadStats.startTick;
  int seconds = static_cast<int>(ms / 1000);
  if (seconds == gLoadStats.shownSecond) return;
  gLoadStats.shownSecond = seconds;
  double km, kmh, miles, mph, mach;
  kmAndSpeed(lines, ms, &km, &kmh, &miles, &mph, &mach);
  char text[kScreenRowSize];
  bool inMiles = gConfigTable.getInt(kSettingShowMiles);
  double distance = inMiles ? miles : km;
  const char *unit = inMiles ? "miles" : "km";
  if (mach < 1)
    snprintf(text, sizeof text, "          %.1f %s, %d seconds, %.0f %s", distance, unit, seconds, inMiles ? mph : kmh,
             inMiles ? "mph" : "kmh");
  else
    snprintf(text, sizeof text, "          %.1f %s, %d seconds, mach %.1f", distance, unit, seconds, mach);
  char attrs[kScreenRowSize] = "";
  setRowAttrs(attrs, 0, 200, 'g');
  writeRow(view, row, text, attrs);
}

static bool isRealMask(const char *mask) { return mask && mask[0] && strcmp(mask, "*"); }

// The roots and filters of the file set, one row each; answers the number of rows.
static int writeFilterRows(View *view, int row) {
  struct FilterRow {
    const char *label;
    const char *text;
    bool shown;
  } rows[] = {
      {"          root   folder: %.200s", gFileSet.masksText(1), gFileSet.rootCount() >= 2},
      {"          file   filter: %.200s", gFileSet.masksText(3), isRealMask(gFileSet.masksText(3))},
      {"          subdir filter: %.200s", gFileSet.masksText(2), isRealMask(gFileSet.masksText(2))},
  };
  char attrs[kScreenRowSize] = "";
  setRowAttrs(attrs, 0, 24, 'g');
  setRowAttrs(attrs, 24, 200, '8');
  int written = 0;
  for (const FilterRow &filter : rows) {
    if (!filter.shown) continue;
    char text[kScreenRowSize];
    snprintf(text, sizeof text, filter.label, filter.text ? filter.text : "");
    writeRow(view, row + written++, text, attrs);
  }
  return written;
}

static int nameWidth(View *view) {
  int frame = gMasterFrame.frameWidth();
  if (!view->cellWidth || frame <= 500) return 100;
  int width = frame / view->cellWidth - 30;
  return width < 80 ? 80 : width;
}

// One row per change of the current item's name, cycling above the bottom of the view.
static void writeNameRow(View *view, int firstRow, int cellHeight, Coi *item) {
  int width = nameWidth(view);
  const char *name = item->name();
  const char *dots = "";
  int length = static_cast<int>(strlen(name));
  if (length > width) {
    name += length - (width - 3);
    if (const char *backslash = strchr(name, '\\')) name = backslash;
    dots = "...";
  }
  char text[1000];
  snprintf(text, sizeof text, "          %s%.*s", dots, width, name);
  if (item->msSinceOpen() < 1000) {
    char *cut = strrchr(text, '/');
    if (!cut) cut = strrchr(text, '\\');
    if (cut && cut - text > 16) *cut = 0;
  }
  if (!strcmp(text, gLoadStats.lastNameRow)) return;
  strcopy(gLoadStats.lastNameRow, text, sizeof gLoadStats.lastNameRow);
  if ((firstRow + gLoadStats.rowCounter + 1) * cellHeight >= view->innerH - 140 - 4 * cellHeight)
    gLoadStats.rowCounter = 0;
  char attrs[kScreenRowSize] = "";
  setRowAttrs(attrs, 0, 790, 'g');
  writeRow(view, firstRow + gLoadStats.rowCounter++, text, attrs);
}

static void writeProgressRows(View *view, Coi *item, unsigned long files, unsigned long lines, unsigned long megabytes,
                              int skipped, const char *skippedExts) {
  int width = view->textAreaWidth();
  if (width < 100) width = view->winW;
  int cellHeight = view->cellHeight ? view->cellHeight : 9;
  int r0 = ((width - 2 * (width * 5 / 100)) * 220 / 1300 + 80) / cellHeight;
  writeCountRow(view, r0, files, lines, megabytes, skipped, skippedExts);
  int r = r0 + 1;
  if (gConfigTable.getInt(kSettingShowSpeed)) {
    writeSpeedRow(view, r0 + 2, lines);
    r = r0 + 3;
  }
  int n = writeFilterRows(view, r + 1);
  if (item) writeNameRow(view, r + 1 + n + (n ? 1 : 0), cellHeight, item);
  if (!gShellHooks.isLoadRunning()) view->repaint(0);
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
  View *view = gBusyView.load(std::memory_order_relaxed);
  if (!view) view = firstView();
  if (view && gProgressRowThrottle.due())
    writeProgressRows(view, item, shownFiles, static_cast<unsigned>(lines), static_cast<unsigned>(megabytes), skipped,
                      skippedExts);
  pumpMessages();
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
  if (!gShellHooks.isLoadRunning() && gSinkPumpThrottle.due()) pumpMessages();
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
