// Cross-view jumps: a reference such as "src\io.c:120" under the mouse opens that file and
// line in the neighbouring view; the file under the mouse opens at the same place in the
// best fitting file of the neighbour's path selection. Files are matched by their path tail.
#include "interact/cross_view_jumps.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "settings/config_file.h"
#include "log/message_log.h"
#include "store/text_set.h"
#include "core/binary_text.h"
#include "core/masks.h"
#include "core/strings.h"
#include "interact/bookmark_relocation.h"
#include "interact/selection.h"
#include "interact/view_timers.h"
#include "store/busy_mode.h"
#include "view/view.h"
#include "view/view_operations.h"

namespace {

// Room for 500 characters and the closing null. Reversed names have their own size, which allows
// 512 characters.
const int kPathSize = 501;
const int kReversedSize = 513;

bool isNameChar(unsigned char c) { return isExtractWordChar(c) || c == '_'; }

// A path grows to the right with these characters but to the left with name characters only, so
// the folder separators and the dot count just behind the mouse position.
bool isPathChar(unsigned char c) { return isNameChar(c) || strchr("+-./\\", c) != nullptr; }

// The view that searches of this view go to, asked without changing anything in it.
View *jumpTarget(View *view) { return view->sendToView("", ' ', 18); }

// The path placed into the view's clip text wherever that says "%s".
void applyClipTemplate(const char *clipText, char *path) {
  // The text is built in a second buffer because path is still read for each "%s". The template
  // "lib\%s" with "io.c" gives "lib\io.c"; a template without "%s" replaces the path altogether.
  char result[kPathSize];
  int n = 0;
  for (const char *p = clipText; *p && n < kPathSize - 1; p++) {
    if (p[0] == '%' && p[1] == 's') {
      for (const char *q = path; *q && n < kPathSize - 1; q++) result[n++] = *q;
      p++;
    } else {
      result[n++] = *p;
    }
  }
  // A full buffer gives up its last character for the null, so the result holds at most 499
  // characters.
  result[n < kPathSize - 1 ? n : kPathSize - 2] = 0;
  strcopy(path, result, kPathSize - 1);
}

// A path with a '.' names a file by its tail; a path without one is found inside the name, or
// inside the name's last component when the path has no folder either.
bool nameFits(const char *name, const char *path) {
  // For example "io" does not fit "src\io\main.c", because only "main.c" is looked at, while
  // "src\io" is sought in the whole name and fits.
  if (strchr(path, '.')) return isSameFileByTail(name, path);
  if (!strchr(path, '\\')) {
    const char *slash = strrchr(name, '\\');
    if (slash) name = slash + 1;
  }
  return containsNoCase(name, path, nullptr);
}

void showWithoutActivation(View *view) {
  if (view->hwnd) SetWindowPos(view->hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// The source line's block and whether the target's path selection holds it.
int sourceBlockOf(TextSet *set, View *target, int sourceLine, bool *outSelected) {
  *outSelected = false;
  // Without a source line the block is -1 and counts as not selected, which callers must expect.
  if (sourceLine < 0) return -1;
  bool missing = false;
  int index = set->blockIndexOfLine(sourceLine, &missing);
  if (missing) return -1;
  *outSelected = target->fsmIndex(index) != 0;
  return index;
}

// To be asked before fsmIndex is used on the target: it refuses a missing target or a running
// load, and builds the path match set when that is not valid.
bool readyToMatch(View *target) {
  if (!target || gBusyKind.load(std::memory_order_relaxed)) return false;
  if (!target->pathMatchSet.valid) target->buildPathMatchSet(true);
  return true;
}

void traceJump(View *view, const char *first, const char *second, const char *status) {
  // With tracing off nothing is shown either, so the status message belongs to the trace as well.
  if (!gVerbose.trace) return;
  logMessage("[blue] jump: %s", first);
  logMessage("[blue] jump: %s", second);
  if (status) view->showMessage(status, true, false);
}

// Whole trailing path components that two reversed names share; an exact match counts two
// more than its last component.
int tailScore(const char *a, const char *b) {
  // Both names start at their file end, so each matching backslash closes one common component.
  // "src\io.c" against "lib\io.c" scores 1, against "a\src\io.c" 2, and against itself 3.
  int score = 0, i = 0;
  while (a[i] && a[i] == b[i]) {
    if (a[i] == '\\') score++;
    i++;
  }
  if (!a[i] && !b[i]) return i > 0 && a[i - 1] != '\\' ? score + 2 : score;
  // One name ended exactly where the other begins a new folder, so the last component is whole and
  // counts. "io.c" against "radio.c" ends inside a component and stays at 0.
  if ((!a[i] && b[i] == '\\') || (!b[i] && a[i] == '\\')) return score + 1;
  return score;
}

}  // namespace

void reverseLowerPath(const char *text, char *buffer, int size) {
  int n = (int)strlen(text);
  while (n > 0 && isspace((unsigned char)text[n - 1])) n--;
  int k = 0;
  // Copying starts at the end of the text, so a short buffer loses the front of the path, not the
  // file name: "src\IO.c" with size 4 gives "c.o".
  while (k < size - 1 && k < n) {
    buffer[k] = (char)tolower((unsigned char)text[n - 1 - k]);
    k++;
  }
  buffer[k] = 0;
}

// Chooses in three steps: if the source is outside the target's path selection, the first fitting
// file inside it; otherwise the fitting file inside it nearest the source; and if none fits there,
// the nearest one outside.
TextBlock *View::findSameFile(TextSet *set, View *target, const char *path, int, int sourceLine) {
  if (!readyToMatch(target)) return nullptr;
  bool sourceSelected = false;
  int source = sourceBlockOf(set, target, sourceLine, &sourceSelected);
  TextBlock *nearestIn = nullptr, *nearestOut = nullptr;
  int distanceIn = -1, distanceOut = -1;
  for (int i = 0; i < set->blockCount; i++) {
    TextBlock *block = set->blockAt(i);
    if (!block->name() || !nameFits(block->name(), path)) continue;
    // With source -1 the distance is i + 1, so the lowest index is nearest.
    int distance = abs(i - source);
    if (target->fsmIndex(i)) {
      if (!sourceSelected) {
        traceJump(this, "source is not within target path.", "taking first match in target path.",
                  "jump to first matching file, within target path.");
        return block;
      }
      // The strict comparison lets the earlier block win a tie: with the source at 10 and matches
      // at 7 and 13, block 7 stays.
      if (distanceIn < 0 || distance < distanceIn) {
        nearestIn = block;
        distanceIn = distance;
      }
    } else if (distanceOut < 0 || distance < distanceOut) {
      nearestOut = block;
      distanceOut = distance;
    }
  }
  if (nearestIn) {
    traceJump(this, "source lies within target path.", "taking nearest match in target path.",
              "jump to file nearest to source, within target path.");
    return nearestIn;
  }
  if (nearestOut) {
    traceJump(this, "file not found within target path.", "taking global match nearest to source.",
              "jump to file nearest to source, globally.");
    return nearestOut;
  }
  if (gVerbose.trace) logMessage("[blue] jump: file not found anywhere.");
  return nullptr;
}

int View::jumpToLocationAtMouse(bool pathOnly) {
  int row = cellHeight ? (mouseY - textTop) / cellHeight : -1;
  // The width is tested here because the column is computed by dividing by it further down; a zero
  // height has already been turned into row -1.
  if (mouseX < 0 || mouseY < 0 || !cellWidth || !isBelowHeaderRows(row)) {
    showMessageF("place mouse within a text area first.");
    return 9;
  }
  int line = state.topLine + row;
  if (line >= lineCount(0)) return 1;
  int length = expandSelectLine(this, line);
  int column = (mouseX - textLeft) / cellWidth + state.hOffset;
  const char *text = selectLine;
  if (length < 5 || column < 0 || column >= length) return 1;
  // With the mouse on "io" in "src\io.c:120" the path is "io.c"; with the mouse on "src" it is
  // "src\io.c".
  int first = column, last = column;
  while (first > 0 && isNameChar((unsigned char)text[first - 1])) first--;
  while (last + 1 < length && isPathChar((unsigned char)text[last + 1])) last++;
  char path[kPathSize];
  int n = last - first + 1 < kPathSize - 1 ? last - first + 1 : kPathSize - 1;
  // Slashes become backslashes because loaded names are compared with that separator.
  for (int i = 0; i < n; i++) path[i] = text[first + i] == '/' ? '\\' : text[first + i];
  path[n] = 0;
  if (clipText[0]) applyClipTemplate(clipText, path);
  // The next digits anywhere later in the line are taken as the line number unless a letter stands
  // directly before them. In "io.c:120" the character skipped last is ':' and the number is 120;
  // in "io.c x7" it is 'x' and the number stays 0.
  int at = last + 1;
  char skipped = 0;
  while (at < length && !isdigit((unsigned char)text[at])) skipped = text[at++];
  long number = 0;
  if (at < length && !isalpha((unsigned char)skipped)) {
    number = strtol(text + at, nullptr, 10);
    while (at < length && isdigit((unsigned char)text[at])) at++;
    // The marked span is extended over the number, so the user sees what was understood.
    last = at - 1;
  }
  logMessage("[blue] \"%s\" line %ld", path, number);
  if (gConfigFile.wordShowTime) {
    wordSelection.line = line;
    wordSelection.startColumn = first;
    wordSelection.endColumn = last;
    strcopy(wordSelection.text, path, kBookmarkTextSize);
    if (hwnd) SetTimer(hwnd, kTimerWordMark, gConfigFile.wordShowTime, nullptr);
    recomposeAndRepaint(24114);
  }
  // Asked only after the word was marked, so the mark appears even when there is no second window.
  View *target = jumpTarget(this);
  if (!target) {
    showMessageF("open another window first.");
    return 0;
  }
  // The display line is converted first, because in a filtered list it is not the line of the text
  // store by which blocks are found.
  TextBlock *block = findSameFile(textSet, target, path, (int)number, rawLineOf(line));
  if (!block) {
    showMessageF("no matching file: \"%s\"", path);
    return 5;
  }
  showWithoutActivation(target);
  if (pathOnly) {
    target->setFindMask("", true);
    target->setPathMask(path, false);
    // toggleFileList would close a file list that is already open, so it is called only from the
    // normal view.
    if (!target->filterMode) target->toggleFileList();
  } else {
    target->gotoLine(block, number > 0 ? number : 0);
  }
  // Comes after all work on the target, so that the view under the mouse ends up active.
  activate(false);
  return 0;
}

TextBlock *findBestPathMatch(TextSet *set, View *target, const char *path, int sourceLine, int *outOutside) {
  *outOutside = 0;
  if (!readyToMatch(target)) return nullptr;
  bool sourceSelected = false;
  int source = sourceBlockOf(set, target, sourceLine, &sourceSelected);
  char wanted[kReversedSize], name[kReversedSize];
  reverseLowerPath(path, wanted, sizeof wanted);
  TextBlock *best[2] = {nullptr, nullptr};
  int bestScore[2] = {0, 0}, bestDistance[2] = {-1, -1};
  for (int i = 0; i < set->blockCount; i++) {
    TextBlock *block = set->blockAt(i);
    if (!block->name()) continue;
    reverseLowerPath(block->name(), name, sizeof name);
    int score = tailScore(wanted, name);
    // Side 0 collects matches inside the target's path selection and side 1 those outside, each
    // with its own best score.
    int side = target->fsmIndex(i) ? 0 : 1;
    int distance = source >= 0 ? abs(i - source) : 0;
    bool closer = bestDistance[side] < 0 || distance < bestDistance[side];
    // A higher score wins at any distance, and distance decides only between equal scores. Score 0
    // is never taken, so a name sharing no whole component cannot match.
    if (score > bestScore[side] || (score > 0 && score == bestScore[side] && closer)) {
      best[side] = block;
      bestScore[side] = score;
      bestDistance[side] = distance;
    }
  }
  // A match inside the selection is preferred even when one outside scores higher.
  if (best[0]) return best[0];
  *outOutside = best[1] != nullptr;
  return best[1];
}

int jumpToSameFileInOtherWindow(View *view) {
  if (!view->currentFileName[0]) {
    view->showMessageF("no current file active for reference.");
    return 5;
  }
  const char *slash = strrchr(view->currentFileName, '\\');
  // Only the file name is passed on, so folders do not add to the score: "io.c" scores 1 against
  // any folder's "io.c", and the distance to the source decides.
  const char *path = slash ? slash + 1 : view->currentFileName;
  if (!view->cellHeight) return 6;
  int line = view->clampLine(view->state.topLine + (view->mouseY - view->textTop) / view->cellHeight - 1);
  TextBlock *block = view->lineBlock(line, nullptr, nullptr, 24114);
  if (!block || !block->name()) return 6;
  View *target = jumpTarget(view);
  if (!target) {
    view->showMessageF("open another window first.");
    return 0;
  }
  int outside = 0;
  TextBlock *match = findBestPathMatch(view->textSet, target, path, line, &outside);
  if (!match) {
    view->showMessageF("no matching file: \"%s\"", path);
    return 5;
  }
  if (outside) view->showMessageF("file outside target path.");
  showWithoutActivation(target);
  int offset = line - block->firstLine;
  target->gotoLine(match, offset > 0 ? offset : 0);
  if (gLineMatch) view->recomposeAndRepaint(24114);
  view->activate(false);
  return 0;
}
