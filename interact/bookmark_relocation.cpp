// Relocation of bookmarks: a bookmark names a file and a line and carries the text that stood
// there, so that it can land on the line that holds its text after the texts changed.
#include "interact/bookmark_relocation.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "settings/code_pages.h"
#include "settings/config_file.h"
#include "log/message_log.h"
#include "store/text_set.h"
#include "core/strings.h"
#include "interact/bookmark_messages.h"
#include "interact/bookmark_text.h"
#include "view/view.h"

namespace {

const int kCompareChars = 4086;
// The upper 24 bits of a line's attribute word hold its character classes; the low 8 bits are
// masked off before any comparison.
const uint32_t kClassBits = 0xFFFFFF00u;

bool isWhiteChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The text without white space, at most kCompareChars characters.
void squeeze(const char *text, char *out) {
  // Only the characters kept count towards the limit, and the buffers have one byte more for the
  // terminator.
  int n = 0;
  for (; *text && n < kCompareChars; text++)
    if (!isWhiteChar(*text)) out[n++] = *text;
  out[n] = 0;
}

// The wanted text of a search, squeezed once, with the character classes a line must hold to
// contain it. A line whose attribute word carries no classes is always read.
struct SpotText {
  char squeezed[kCompareChars + 1];
  // Scratch space that isIn() overwrites at each call. The two buffers take about 8 KB wherever a
  // SpotText is created.
  char line[kCompareChars + 1];
  uint32_t classes;
  bool whole;

  SpotText(const char *text, bool wholeLine) : whole(wholeLine) {
    squeeze(text, squeezed);
    classes = textClassMask(squeezed) & kClassBits;
  }
  bool isIn(const char *text, uint32_t attr) {
    uint32_t lineClasses = attr & kClassBits;
    // Cheap rejection before the text is read: if the wanted text needs classes 0x300 and the line
    // has only 0x100, the line cannot contain it. An attribute of 0 switches this filter off.
    if (lineClasses && (classes & ~lineClasses)) return false;
    squeeze(text, line);
    return whole ? strcmp(line, squeezed) == 0 : strstr(line, squeezed) != nullptr;
  }
  bool isAt(TextSet *set, int number) {
    uint32_t attr = 0;
    const char *text = set->lineWithAttr(number, &attr);
    return isIn(text, attr);
  }
};

// A search by line compares the whole remembered line, the other one looks for the spot text
// inside a line.
const char *wantedText(const ViewState *entry, bool byLine) {
  return skipWhite(byLine ? entry->lineText : entry->spotText);
}

int trimmedLength(const char *name) {
  int n = (int)strlen(name);
  while (n > 0 && name[n - 1] == ' ') n--;
  return n;
}

// The tail must begin right behind a separator, so "b.txt" is not taken for the tail of "ab.txt".
bool isTailStart(const char *name, int tailStart) {
  return tailStart > 0 && (name[tailStart - 1] == '\\' || name[tailStart - 1] == ':');
}

void traceFound(const char *tail, int length) {
  if (!gVerbose.trace) return;
  if (length > 40)
    logMessage("found \"...%.40s\"", tail + length - 40);
  else
    logMessage("found \"%.*s\"", length, tail);
}

}  // namespace

bool sameTextIgnoringBlanks(const char *line, const char *text, bool whole) {
  SpotText spot(text, whole);
  // Attribute 0, as no class information is at hand here: the texts are compared in any case.
  return spot.isIn(line, 0);
}

// The longer name is cut to the length of the shorter. "C:\logs\a.txt" has 13 characters and
// "logs\a.txt" has 10, so the tail starts at 3, behind a backslash, and both match. Different
// lengths without such a separator are refused.
bool isSameFileByTail(const char *blockName, const char *importedName) {
  int nb = trimmedLength(blockName), ni = trimmedLength(importedName);
  const char *a = importedName, *b = blockName;
  int n = ni;
  if (ni > nb && isTailStart(importedName, ni - nb)) {
    a += ni - nb;
    n = nb;
  } else if (nb > ni && isTailStart(blockName, nb - ni)) {
    b += nb - ni;
  } else if (ni != nb) {
    return false;
  }
  if (_strnicmp(a, b, n) != 0) return false;
  traceFound(a, n);
  return true;
}

// The rows kept above a relocated line: a quarter of the text rows, 10 without metrics.
int View::contextRows() const {
  if (cellHeight <= 0) return 10;
  RECT client = {0, 0, innerW, innerH};
  if (hwnd) GetClientRect(hwnd, &client);
  // A client height of 600 with cells of 20 gives 30 - 2 = 28 rows, of which 7 are kept above the
  // line. A very small window gives 0.
  int rowsFit = (client.bottom - client.top) / cellHeight - 2;
  return rowsFit > 0 ? rowsFit / 4 : 0;
}

static int lineAbove(int line, int rows) { return line > rows ? line - rows : 0; }

// The loaded block of the imported file name: exact names first, then by path tail.
static TextBlock *findBookmarkBlock(TextSet *set, const char *importedName) {
  // Two passes, so that an exact name in a later block wins over a tail match in an earlier one.
  // Among equal matches the first block is taken.
  for (int pass = 0; pass < 2; pass++)
    for (int i = 0; i < set->blockCount; i++) {
      TextBlock *block = set->blockAt(i);
      if (!block->name()) continue;
      if (pass == 0 ? !sameTextTrimmed(block->name(), importedName, true) : isSameFileByTail(block->name(), importedName))
        return block;
    }
  return nullptr;
}

// Takes a line counted within the file and answers 0 or a kImport code. The place is first
// estimated from that line, then corrected by ever wider searches: the whole line text in the
// file, the spot text in the file, then all files if the settings allow it.
int View::relocateBookmark(ViewState *entry, int line) {
  entry->block = nullptr;
  TextBlock *block = nullptr;
  // Without file names, or without a name for this bookmark, block stays null and the line is
  // counted over the whole text.
  if (hasFileNames() && gBookmarkFileName[0]) {
    block = findBookmarkBlock(textSet, gBookmarkFileName);
    if (!block) {
      TextBlock *first = textSet->blockAt(0);
      entry->block = first;
      // A bookmark whose file is not loaded is parked on the first line of the first block, so
      // that it still has a valid place.
      entry->topLine = entry->currentLine = first->firstLine;
      logMessage("[note] bookmark lost, file not present:");
      logMessage("[error] %s", entry->spotText);
      logMessage("[note] %s", gBookmarkFileName);
      recordBookmarkMessage("bookmark adjustment failed: subfile not found:\n%s", gBookmarkFileName);
      return kImportFileMissing;
    }
    if (line >= block->lineCount) {
      if (gVerbose.trace) logMessage("bookmark outside text, readjusting");
      // A line past the end is moved to the last but one: 150 in a file of 100 lines becomes 98.
      // The search then starts from there.
      line = block->lineCount >= 2 ? block->lineCount - 2 : 0;
    }
    // From here on the line counts over all loaded texts, no longer within the file.
    line += block->nameLine(nullptr);
    entry->block = block;
  }
  if (line >= lineCount(1)) {
    logMessage("[note] bookmark lost, no such line:");
    logMessage("[note] %s", entry->spotText);
    logMessage("[note] %s", gBookmarkFileName);
    recordBookmarkMessage("bookmark adjustment failed: text not found");
    return kImportTextMissing;
  }
  // Set before the searches, because they start from entry->currentLine.
  entry->topLine = lineAbove(line, contextRows());
  entry->currentLine = line;
  // The full line is the stricter test and goes first. Its failure is not reported, since the spot
  // text is still to be tried.
  if (block && entry->lineText[0] && !searchBookmarkNearby(entry, true, true, false)) return 0;
  // 0 keeps the search within the file, 1 asks first when the text has more lines than the limit,
  // any other value searches everywhere without asking.
  int mode = gConfigFile.farBookmarkSearch;
  if (mode) {
    if (block && !searchBookmarkNearby(entry, false, true, false)) return 0;
    // If the user declines, the search in the file runs once more with reporting on, which logs
    // the loss and parks the bookmark.
    if (mode == 1 && lineCount(1) > gConfigFile.bookmarkSearchLineLimit && !askGlobalBookmarkSearch(entry->spotText))
      return searchBookmarkNearby(entry, false, true, true);
    return searchBookmarkEverywhere(entry, false, true);
  }
  if (!block) {
    logMessage("[error] bookmark lost, local search failed");
    return kImportTextMissing;
  }
  return searchBookmarkNearby(entry, false, true, true);
}

static void reportNotFound(const ViewState *entry, const char *what) {
  logMessage("[note] %s", what);
  logMessage("[error] %s", entry->spotText);
}

// Looks for the closest match above and below the current line. 0 means found, or that the entry
// is a remark or already marked as failed and was not touched.
int View::searchBookmarkNearby(ViewState *entry, bool byLine, bool withinFile, bool report) {
  if (entry->remark || entry->relocateFailed) return 0;
  SpotText spot(wantedText(entry, byLine), byLine);
  int rows = contextRows();
  // The text is still in its place: only the top line is set, and entry->block stays as it was.
  if (spot.isIn(textSet->line(entry->currentLine), 0)) {
    entry->topLine = lineAbove(entry->currentLine, rows);
    return 0;
  }
  TextBlock *block = entry->block;
  int first = 0, end = lineCount(1);
  if (withinFile) {
    if (!block) {
      logMessage("missing spot text");
      return kImportNoBlock;
    }
    first = block->firstLine;
    end = block->endLine;
  }
  int up = entry->currentLine - 1, down = entry->currentLine + 1;
  // A start outside the file is moved to its first line. Both directions begin on that line
  // itself, as it has not been tested yet.
  if (withinFile && (entry->currentLine < first || entry->currentLine >= end)) {
    logMessage("spotline beyond file, readjusting:");
    logMessage("\"%.50s\"", entry->spotText);
    entry->currentLine = up = down = first;
  }
  int upHit = -1, downHit = -1;
  // Both loops stop at their first hit, which is the nearest on that side, and clamp their start
  // to the range; end is exclusive.
  for (int line = up < end ? up : end - 1; line >= first && upHit < 0; line--)
    if (spot.isAt(textSet, line)) upHit = line;
  for (int line = down > first ? down : first; line < end && downHit < 0; line++)
    if (spot.isAt(textSet, line)) downHit = line;
  if (upHit < 0 && downHit < 0) {
    // Without report the entry keeps its place, so the caller's next search starts from the same
    // line.
    if (!report) return kImportTextMissing;
    reportNotFound(entry, "bookmark text not found:");
    int line = 0;
    if (block)
      line = block->firstLine;
    else
      logError(2, "unexpected: missing ptext (1)");
    entry->topLine = entry->currentLine = line;
    return kImportTextMissing;
  }
  // A hit in the bookmark's own file beats one in the next file; otherwise the nearer one,
  // and equal distances go down.
  bool both = upHit >= 0 && downHit >= 0;
  bool upInFile = block && upHit >= block->firstLine && upHit < block->endLine;
  bool downInFile = block && downHit >= block->firstLine && downHit < block->endLine;
  bool preferUp = both ? upInFile && !downInFile : upHit >= 0;
  bool preferDown = both ? downInFile && !upInFile : downHit >= 0;
  int upDistance = entry->currentLine - upHit, downDistance = downHit - entry->currentLine;
  bool upWins = upHit >= 0 && !preferDown && (preferUp || downHit < 0 || upDistance < downDistance);
  int winner = upWins ? upHit : downHit;
  entry->currentLine = winner;
  entry->topLine = lineAbove(winner, rows);
  TextBlock *found = textSet->blockOfLine(winner, block, nullptr, 2119001);
  if (block && found != block) {
    logMessage(upWins ? "[note] bookmark moved across files:" : "[note] :bookmark moved across files:");
    logMessage("[note] %s", entry->spotText);
  } else if (gVerbose.trace) {
    logMessage(upWins ? "[blue] :bookmark readjusted (up,%s):" : "[blue] :bookmark readjusted (down,%s):",
               byLine ? "by line" : "by title");
    logMessage("%s", entry->spotText);
  }
  entry->block = found;
  return 0;
}

// The nearest line over all files; the walk ends once the distance can only grow.
int View::searchBookmarkEverywhere(ViewState *entry, bool byLine, bool report) {
  if (entry->remark || entry->relocateFailed) return 0;
  SpotText spot(wantedText(entry, byLine), byLine);
  int current = entry->currentLine, best = -1, bestDistance = 0;
  TextBlock *bestBlock = nullptr;
  for (int i = 0; i < textSet->blockCount; i++) {
    TextBlock *block = textSet->blockAt(i);
    // Relies on the blocks being in ascending line order: a start farther away than the best hit
    // can then only lie beyond the current line.
    if (best >= 0 && abs(current - block->firstLine) > bestDistance) break;
    int line = block->firstLine;
    for (; line < block->endLine; line++) {
      if (!spot.isAt(textSet, line)) continue;
      int distance = abs(current - line);
      // Distances shrink up to the current line and grow after it. From 500, a hit at 480 is
      // followed by one at 530, which is farther, so nothing later can win.
      if (best >= 0 && distance > bestDistance) break;
      // At equal distance the earlier hit stays, so the line above wins here, while the nearby
      // search goes down.
      if (best < 0 || distance < bestDistance) {
        best = line;
        bestDistance = distance;
        bestBlock = block;
      }
    }
    // The inner loop was left early, so the walk over the remaining blocks ends too.
    if (line < block->endLine) break;
  }
  if (best < 0) {
    if (report) {
      reportNotFound(entry, "bookmark text not found anywhere:");
      entry->currentLine = entry->topLine = 0;
    }
    return kImportTextMissing;
  }
  logMessage("[note] bookmark relocated by global search:");
  logMessage("[blue] %s", entry->spotText);
  int rows = contextRows();
  entry->block = bestBlock;
  entry->currentLine = best;
  entry->topLine = best < rows ? best : best - rows;
  return 0;
}

// A bookmark that was not placed keeps the line and text it came with.
void View::checkBookmarkAgainstBlock(ViewState *entry, int index) {
  if (entry->relocateFailed) return;
  TextBlock *block = entry->textBlock(textSet, false);
  if (!block) return;
  long line = entry->currentLine;
  // A place outside its block is logged and the offset falls back to 0; the remembered line text
  // is kept.
  if (line < block->firstLine || line >= block->endLine) {
    bool below = line < block->firstLine;
    logError(2, below ? "bookmark %ld spotline %ld below textblock %ld" : "bookmark %ld spotline %ld over textblock %ld",
             (long)index, line, (long)(below ? block->firstLine : block->endLine));
    entry->lineInFile = 0;
    return;
  }
  // Offset and text are taken afresh from the line, as checkBookmarksAfterReload() rebuilds the
  // place from the two.
  entry->lineInFile = (int)(line - block->firstLine);
  strcopy(entry->lineText, textSet->line((int)line), kBookmarkTextSize);
}

// Needs entry->block to point at the block as it is after the reload. Without relocate the
// bookmark only gets its old offset in that block, clamped to the text.
void View::checkBookmarksAfterReload(ViewState *entry, int index, bool relocate) {
  TextBlock *block = entry->block;
  if (!block) {
    logError(2, "missing ptext, index %ld", (long)index);
    return;
  }
  int count = lineCount(1);
  // Added in 64 bits so that a large offset cannot overflow before it is clamped. A block at 200
  // with offset 15 gives 215; if the text has only 210 lines, 209 is used.
  int64_t line = (int64_t)block->firstLine + entry->lineInFile;
  if (line < 0) line = 0;
  if (line >= count) line = count > 0 ? count - 1 : 0;
  entry->currentLine = (int)line;
  if (!relocate) return;
  // A bookmark that failed before is not searched for again, but stays on the first line of its
  // file.
  if (entry->relocateFailed) {
    entry->topLine = entry->currentLine = block->firstLine;
    return;
  }
  if (entry->lineText[0] && !searchBookmarkNearby(entry, true, true, false)) return;
  int mode = gConfigFile.farBookmarkSearch;
  if (!mode) {
    // The mark makes later searches return at once and keeps checkBookmarkAgainstBlock() from
    // overwriting the remembered text.
    if (searchBookmarkNearby(entry, false, true, true)) entry->relocateFailed = 1;
    return;
  }
  if (!searchBookmarkNearby(entry, false, true, false)) return;
  // A declined search leaves the bookmark on its clamped line and does not mark it as failed.
  if (mode == 1 && count > gConfigFile.bookmarkSearchLineLimit && !askGlobalBookmarkSearch(entry->spotText)) return;
  // The last search compares the whole line if one is remembered, otherwise the spot text.
  if (searchBookmarkEverywhere(entry, entry->lineText[0] != 0, true)) entry->relocateFailed = 1;
}
