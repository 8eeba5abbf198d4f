// The find-mask line (row R-2) and the path-mask line (row R-1) of a view: each mask in its
// scrolled field followed by status texts, recomposed from the view's state on every call.
#include "view/status_lines.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "settings/config_table.h"
#include "log/message_log.h"
#include "store/text_set.h"
#include "core/numbers.h"
#include "core/strings.h"
#include "store/busy_mode.h"
#include "view/interaction_state.h"
#include "view/view.h"
#include "view/view_operations.h"

int64_t gFirstFindKeyTick;
// Set at the first "no hit" and not reset in the composing code, so the typing hint follows the
// first miss and not later ones.
int64_t gFirstNoHitTick;

static const char kProgramTitle[] = "Tarnwell Zip 1.0.0";
// The terminating zero is left out, which gives 18. The position text on the path line is padded
// to the same width.
static const int kTitleLength = sizeof kProgramTitle - 1;
static const int kStatusLineSize = 1014;
static const int kMaskStart = 7;  // "find: >" and "path: >"
// Compared with differences of getTickCount64 values, so it counts milliseconds: 15000 are 15
// seconds.
static const int kAssistSeconds = 15000;

// Appends behind the present text and cuts the result at size - 10 characters, so a status line of
// 1014 bytes holds at most 1004. A buffer already longer than that gets nothing added but is still
// cut. The buffer must hold a terminated string, and size must be at least 10.
void appendFormat(char *buffer, int size, const char *format, ...) {
  int used = (int)strnlen(buffer, size);
  if (used <= size - 10) {
    va_list args;
    va_start(args, format);
    vsnprintf(buffer + used, size - used, format, args);
    va_end(args);
  }
  buffer[size - 10] = 0;
}

static int clampTo(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

// The columns of the two rows: all of the text area, the width of a mask field, and the
// room up to the button bar beside the mask rows (the text area's right edge before the
// first paint placed that bar).
struct StatusGeometry {
  int columns, fieldWidth, room;
};

// Without a cell width both column counts fall back to 800, which avoids a division by zero. The
// field gives up nine columns, seven of them for the prefix and one for the closing bracket: 100
// columns leave a field of 91.
static StatusGeometry statusGeometry(const View *view) {
  StatusGeometry geometry;
  int limit = view->maskRowLimit > 0 ? view->maskRowLimit : view->textLeft + view->innerW;
  geometry.columns = view->cellWidth ? view->innerW / view->cellWidth : 800;
  geometry.room = view->cellWidth ? limit / view->cellWidth : 800;
  geometry.fieldWidth = clampTo(geometry.columns - 9, 0, 782);
  return geometry;
}

// The part of a mask its field shows. The scroll offset never passes the mask's end, so the
// shown text always lies inside the mask.
struct ShownMask {
  // Points into the mask itself and is not terminated at length, so it has to be printed with a
  // precision.
  const char *text;
  int length;
  // Counted from the field's first cell; negative when the cursor lies left of the shown part.
  int cursorColumn;
};

// Writes the clamped scroll and cursor back to the view's state. A mask of 100 characters scrolled
// by 30 in a field of 50 shows 50 of the remaining 70.
static ShownMask shownMask(const char *mask, int32_t *scroll, int32_t *cursor, int fieldWidth) {
  int length = (int)strlen(mask);
  *scroll = clampTo(*scroll, 0, length < 792 ? length : 792);
  *cursor = clampTo(*cursor, 0, length);
  ShownMask shown;
  shown.text = mask + *scroll;
  shown.length = length - *scroll < fieldWidth ? length - *scroll : fieldWidth;
  shown.cursorColumn = *cursor - *scroll;
  return shown;
}

// A status row being built: its text (longer than the screen row, which keeps 800 cells)
// and its attribute cells.
struct StatusRow {
  char text[kStatusLineSize];
  char attrs[kScreenCells + 1];

  // The attributes form a string of 800 blanks. setAttr copies up to the first zero, so a zero put
  // into a cell leaves that cell and those behind it at zero.
  StatusRow() {
    text[0] = 0;
    memset(attrs, ' ', kScreenCells);
    attrs[kScreenCells] = 0;
  }
  int length() const { return (int)strlen(text); }
  // The cell at to is not marked, and both ends are clipped to the row, so callers can pass ranges
  // that run off it.
  void mark(int from, int to, char code) {
    for (int i = from < 0 ? 0 : from; i < to && i < kScreenCells; i++) attrs[i] = code;
  }
  void markCell(int cell, char code) {
    if (cell >= 0 && cell < kScreenCells) attrs[cell] = code;
  }
  // Fills blanks up to column end and writes the piece at column at, when the text ends
  // before at and the piece stays on the screen row. Answers whether it was placed.
  bool place(const char *piece, int at, int end) {
    // A negative column is refused here as well, since the used length is never below it.
    int used = length(), size = (int)strlen(piece);
    if (used >= at || at + size >= kScreenCells) return false;
    int fill = end < kScreenCells ? end : kScreenCells - 1;
    for (int i = used; i < fill; i++) text[i] = ' ';
    // The copy below adds no terminator, so the piece must end at or before column end. For an
    // 18-character piece at 99 with end 120, cells 99 to 116 hold the piece, 117 to 119 stay blank
    // and the zero stands at 120.
    text[fill > used ? fill : used] = 0;
    memcpy(text + at, piece, size);
    return true;
  }
};

// Stores the text but not the attributes: callers first add the cursor cell, which the operator
// highlighting could otherwise overwrite, and then call setAttr. A three-character mask gives the
// range 7 to 10.
static void storeRow(View *view, int row, StatusRow &line, int range, const ShownMask &mask) {
  ScreenLines &screen = view->screen;
  screen.setText(row, line.text, false, 23123, 0);
  if (!startsWith(line.text, range == kFindMaskRange ? "find: >" : "path: >")) return;
  if (view->searchOptions.operatorsOn)
    highlightSearchOperators(line.text + kMaskStart, line.attrs + kMaskStart, mask.length);
  screen.maskRanges[range][0] = kMaskStart;
  screen.maskRanges[range][1] = kMaskStart + mask.length;
}

static unsigned long storeFileCount(const View *view) {
  return view->textSet ? (unsigned long)view->textSet->fileCount() : 0;
}

// " 600 lines, 2 m": the selected or searched lines with their printed length, in a wide view.
static void appendLineFigures(View *view, StatusRow &line, int64_t count) {
  int start = line.length();
  if (!view->isWiderThanTwoThirds()) {
    appendFormat(line.text, kStatusLineSize, " %lu lines", (unsigned long)count);
  } else {
    // Below 0.1 km the length is given in metres whatever the miles setting says: 0.05 km reads
    // "50 m".
    double km, miles;
    kmFromLines(count, &km, &miles);
    if (km < 0.1)
      appendFormat(line.text, kStatusLineSize, " %lu lines, %.0f m%s", (unsigned long)count, km * 1000, "");
    else if (configGetBool(kSettingShowMiles))
      appendFormat(line.text, kStatusLineSize, " %lu lines, %.1f miles%s", (unsigned long)count, miles, "");
    else
      appendFormat(line.text, kStatusLineSize, " %lu lines, %.1f km%s", (unsigned long)count, km, "");
  }
  line.mark(start, line.length(), 'g');
}

// The mouse position while the position display is on, else the store's file count; with
// the tab size behind it when it leaves room up to the title's width.
static void positionText(View *view, bool intro, char *out, int size) {
  out[0] = 0;
  if (view->positionDisplay && view->mouseLine >= 0) {
    long inFile = (long)view->mouseLineInFile - 1, column = view->mouseColumn;
    if (view->positionDisplay == 2)
      snprintf(out, 191, "%03ld:%03ld %ld", inFile, column, (long)view->mouseLine);
    else
      snprintf(out, 191, "%03ld:%03ld", inFile, column);
  } else if (!intro) {
    unsigned long files = storeFileCount(view);
    snprintf(out, 191, "%lu file%s", files, files == 1 ? "" : "s");
  }
  // " Tab=4" takes six characters, a two-digit size seven. With "12 files" and tab size 4 this
  // leaves 18 - 8 - 6 = 4 blanks, so the whole text is exactly as wide as the title. With no blank
  // left the tab size is dropped.
  int blanks = kTitleLength - (int)strlen(out) - (view->state.tabSize > 9 ? 7 : 6);
  if (blanks <= 0) return;
  appendFormat(out, size, "%*s Tab=%lu", blanks < 31 ? blanks : 31, "", (unsigned long)view->state.tabSize);
}

static void composePathLine(View *view, const StatusGeometry &geometry, const ShownMask &path) {
  StatusRow line;
  int row = view->rows - 1;
  // Without file headers there is no path field: the row is a plain grey-coded sentence, and the
  // path's mask range keeps its earlier value.
  if (!view->fileHeaders) {
    unsigned long files = storeFileCount(view);
    if (files)
      snprintf(line.text, sizeof line.text, "global search over %lu files.", files);
    else
      strcopy(line.text, "global search.", sizeof line.text);
    line.mark(0, kScreenCells, 'g');
    view->screen.setText(row, line.text, false, 23123, 0);
    view->screen.setAttr(row, line.attrs, 0);
    return;
  }
  ViewState &state = view->state;
  int64_t files = state.pathFileCount, lines = state.pathLineSum, searched = state.searchedLines;
  // The short wording is used until the button bar has been placed, or when fewer than 41 columns
  // remain beside the mask. The line figures need more than 50.
  bool shortForm = view->maskRowLimit <= 0 || path.length + 40 >= geometry.room;
  bool figures = view->maskRowLimit > 0 && path.length + 50 < geometry.room;
  // A count of -1 stands for no selection made: the totals of the whole set are shown instead,
  // without the word "selected" and less one block when a snapfile is present.
  if (files == -1) {
    TextSet *set = view->textSet;
    files = set ? set->blockCount - (set->snapfile ? 1 : 0) : 0;
    lines = set ? set->totalLines : 0;
    searched = 0;
    shortForm = true;
  }
  bool intro = view->isIntroText();
  snprintf(line.text, sizeof line.text, "path: >%.*s<", path.length, path.text);
  if (!intro && files > 0) {
    appendFormat(line.text, kStatusLineSize, " - %lu files%s.", (unsigned long)files, shortForm ? "" : " selected");
    // The lines really searched take precedence over the sum of the selected files.
    int64_t count = searched > 0 ? searched : lines;
    if (count > 0 && figures) appendLineFigures(view, line, count);
  } else if (!intro) {
    appendFormat(line.text, kStatusLineSize, " - %s.", shortForm ? "no match" : "no matching files");
  }
  if (view->cellWidth && view->maskRowLimit && view->isWiderThanTwoThirds()) {
    char position[240];
    positionText(view, intro, position, sizeof position);
    int width = (int)strlen(position);
    // A text wider than the title moves the start to the left, so the end stays three columns
    // before the limit.
    int at = geometry.room - (width > kTitleLength ? width : kTitleLength) - 3;
    if (line.place(position, at, geometry.room)) {
      line.mark(at, at + width, 'g');
      // Ends the attribute string, so the cells behind the position text get attribute zero. place
      // has already made sure that this index is on the row.
      line.attrs[at + width] = 0;
    }
  }
  storeRow(view, row, line, kPathMaskRange, path);
  // The find line tests the same flag the other way round, so only the active field shows a
  // cursor.
  if (state.pathFieldActive) line.markCell(kMaskStart + path.cursorColumn, 'e');
  view->screen.setAttr(row, line.attrs, 0);
}

// " - select for copy": what releasing the mouse would do with the selection.
static void appendSelectionHint(StatusRow &line, int kind) {
  // Later tests override earlier ones: Control beats Shift, Alt beats Control, and selection kind
  // 2 beats them all. With assist on and no key or button down the word stays empty and no hint is
  // added.
  const char *word = configGetBool(kSettingAssist) ? "" : "search";
  const char *where = "";
  if (gShiftDown) {
    word = "search";
    if (gRightButtonDown) where = ", in other view";
  }
  if (gCtrlDown) {
    word = gRightButtonDown ? "bookmarking" : "copy";
  } else if (gRightButtonDown || gMiddleButtonDown) {
    word = "search";
    where = ", in other view";
  }
  if (gAltDown) word = "bookmarking";
  if (kind == 2) word = "highlight";
  if (*word) appendFormat(line.text, kStatusLineSize, " - select for %s%s", word, where);
}

// " - 12 hits." or " - no hit": the result of the last search.
static void appendSearchResult(View *view, StatusRow &line, int64_t now) {
  ViewState &state = view->state;
  bool assist = configGetBool(kSettingAssist);
  bool caseSensitive = state.findExpr.caseSensitive != 0;
  appendFormat(line.text, kStatusLineSize, " - ");
  if (state.hitCount > 0) {
    appendFormat(line.text, kStatusLineSize, "%lu hits", (unsigned long)state.hitCount);
    if (caseSensitive) {
      int before = line.length();
      appendFormat(line.text, kStatusLineSize, ", case");
      // Starts behind the comma and blank; the fifth marked cell is the full stop appended next.
      if (before < 790) line.mark(before + 2, before + 7, '1');
    }
    appendFormat(line.text, kStatusLineSize, ".");
    if (assist && now - gFirstFindKeyTick < kAssistSeconds) {
      int room = kStatusLineSize - 10 - line.length() - 1;
      if (room > 10) appendFormat(line.text, kStatusLineSize, " %.*s", room, "Press INSERT to type another word.");
    }
    return;
  }
  // Returns before suppressNoHit is cleared, so a pending suppression outlasts the progress
  // display.
  if (view->searchProgress) {
    appendFormat(line.text, kStatusLineSize, "%s", view->searchProgress == 1 ? "-" : "*");
    return;
  }
  // An empty mask, edit mode, a file list, a suppressed miss or search origin 2 leaves the miss
  // unmentioned.
  bool noHit = !isEditMode(view) && !view->isFileList() && !state.suppressNoHit && state.findMask()[0] &&
               view->searchOrigin != 2;
  if (noHit) {
    if (!gFirstNoHitTick) gFirstNoHitTick = now;
    bool hint = assist && now - gFirstNoHitTick < kAssistSeconds;
    appendFormat(line.text, kStatusLineSize, "%s", hint ? "no hit. Press INSERT to type another word" : "no hit");
  }
  // Works once: the next composed line may report the miss again.
  state.suppressNoHit = 0;
  if (caseSensitive) {
    // Gives "no hit, case"; without a miss the line reads just " - case".
    if (noHit) appendFormat(line.text, kStatusLineSize, ", ");
    int at = line.length();
    appendFormat(line.text, kStatusLineSize, "case");
    if (at < 790) line.mark(at, at + 4, '1');
  } else if (noHit) {
    appendFormat(line.text, kStatusLineSize, ".");
  }
}

// " 12 msec, mach 3.5": how long the last search took, and in trace mode more.
static void appendTiming(View *view, StatusRow &line, const StatusGeometry &geometry) {
  ViewState &state = view->state;
  int start = line.length();
  // The first limit leaves 80 characters before the point where appendFormat cuts the line. The
  // room test keeps the timing from running under the button bar.
  if (start >= 924 || view->cellWidth <= 0 || view->maskRowLimit <= 0 || start + 12 >= geometry.room ||
      !state.findMask()[0])
    return;
  if (gVerbose.trace)
    appendFormat(line.text, kStatusLineSize, " %lu/%lu msec", (unsigned long)state.searchPerfMs,
                 (unsigned long)state.searchTicks);
  else
    appendFormat(line.text, kStatusLineSize, " %lu msec", (unsigned long)state.searchTicks);
  // Speeds are shown only for more than 1000 lines and at least 30 msec. Adding findScroll to the
  // mask relies on composeStatusLines having clamped it through shownMask beforehand.
  if (configGetBool(kSettingShowSpeed) && view->isWideLayout() &&
      (int)strlen(state.findMask() + state.findScroll) + 23 < geometry.room && state.searchedLines > 1000 &&
      state.searchTicks >= 30) {
    double km, kmh, miles, mph, mach;
    kmAndSpeed(state.searchedLines, state.searchTicks, &km, &kmh, &miles, &mph, &mach);
    // From mach 1 on the decimals go: 2.6 prints as 3, while 0.52 prints as 0.5.
    appendFormat(line.text, kStatusLineSize, mach >= 1 ? ", mach %.0f" : ", mach %.1f", mach);
  }
  if (gVerbose.trace) {
    appendFormat(line.text, kStatusLineSize, ", %ld upd", (long)view->composeMs);
    appendFormat(line.text, kStatusLineSize, " %s%s%s%s", "", gShiftDown ? "S" : "", gCtrlDown ? "C" : "",
                 gAltDown ? "A" : "");
  }
  line.mark(start, line.length(), 'g');
}

// Equal start and end columns count as no selection, whatever the lines are.
static bool hasTwoColumnSelection(const Selection &selection) {
  return selection.startLine != -1 && selection.startColumn >= 0 && selection.startColumn != selection.endColumn;
}

static void composeFindLine(View *view, const StatusGeometry &geometry, const ShownMask &find) {
  StatusRow line;
  int row = view->rows - 2;
  int64_t now = getTickCount64();
  snprintf(line.text, sizeof line.text, "find: >%.*s<", find.length, find.text);
  if (view->findAutoResetShown) line.mark(kMaskStart, kMaskStart + find.length, 'g');
  char *message = view->statusText;
  bool shown = false;
  // While a busy kind is set, neither the selection hint nor the message takes the place behind
  // the mask; a message then follows the search result.
  if (!gBusyKind.load(std::memory_order_relaxed)) {
    if (hasTwoColumnSelection(view->selection)) {
      appendSelectionHint(line, view->selection.kind);
    } else if (message[0]) {
      // A leading '#' is skipped here and not printed.
      appendFormat(line.text, kStatusLineSize, " - %s", message + (message[0] == '#'));
      shown = true;
    }
  }
  if (!shown && !view->isIntroText()) appendSearchResult(view, line, now);
  if (message[0] && !shown) appendFormat(line.text, kStatusLineSize, " %.*s", kStatusLineSize, message);
  // A message without a deadline lives for one composed line; one with a deadline stays until that
  // tick has passed. Clearing has to come after both places that print it.
  if (message[0] && (!view->messageDeadline || now > view->messageDeadline)) {
    message[0] = 0;
    view->messageDeadline = 0;
  }
  appendTiming(view, line, geometry);
  int titleAt = -1;
  if (view->cellWidth && view->maskRowLimit && view->isWiderThanTwoThirds()) {
    int end = geometry.room;
    if (!view->fileHeaders && end > 2) end -= 2;
    if (line.place(kProgramTitle, end - kTitleLength - 3, end)) titleAt = end - kTitleLength - 3;
  }
  storeRow(view, row, line, kFindMaskRange, find);
  if (!view->state.pathFieldActive) line.markCell(kMaskStart + find.cursorColumn, 'e');
  // If the title found no room, the same number of cells behind the text is marked, clipped at the
  // row's end.
  int from = titleAt >= 0 ? titleAt : line.length();
  line.mark(from, from + kTitleLength, 'g');
  view->screen.setAttr(row, line.attrs, 0);
}

void View::composeStatusLines() {
  // Both rows are counted back from the last one, so fewer than two would give a negative row.
  if (rows < 2) return;
  StatusGeometry geometry = statusGeometry(this);
  // Both masks are clamped before either line is composed, because the composers use the corrected
  // scroll and cursor values.
  ShownMask find = shownMask(state.findMask(), &state.findScroll, &state.findCursor, geometry.fieldWidth);
  ShownMask path = shownMask(state.pathMask, &state.pathScroll, &state.pathCursor, geometry.fieldWidth);
  composePathLine(this, geometry, path);
  composeFindLine(this, geometry, find);
}

// Keeps the cursor inside the shown part of the field, moving the field as little as it can.
static int scrollMask(const char *mask, int32_t *cursor, int32_t *scroll, int field) {
  int length = (int)strlen(mask);
  *cursor = clampTo(*cursor, 0, length);
  *scroll = clampTo(*scroll, 0, length > 0 ? length - 1 : 0);
  // A mask that fits its field is shown from its start, even if it was scrolled while it was
  // longer.
  if (field >= length) *scroll = 0;
  if (*cursor < *scroll) {
    *scroll = *cursor;
  } else {
    // On a character the cursor must lie inside the field; behind the last character it may stand
    // one cell past it. With field 10, a mask of 30 and scroll 0, cursor 15 gives last 9 and
    // scroll 6, while cursor 30 gives last 10 and scroll 20.
    int last = *cursor < length ? *scroll + field - 1 : *scroll + field;
    if (last < *cursor) *scroll = clampTo(*cursor + *scroll - last, 0, length > 0 ? length - 1 : 0);
  }
  // Free cells behind the shown text, negative when the text runs past the field: a mask of 30 at
  // scroll 6 in a field of 10 gives -14.
  return field - (int)strlen(mask + *scroll);
}

// Answers 1 without a cell width and 9 when the view has under nine columns, both times leaving
// scrolls and spares as they were. On 0 the spares are in pixels and may be negative.
int View::scrollMaskFields() {
  if (!cellWidth) return 1;
  int field = statusGeometry(this).columns - 9;
  if (field < 0) return 9;
  findFieldSpare = scrollMask(state.findMask(), &state.findCursor, &state.findScroll, field) * cellWidth;
  pathFieldSpare = scrollMask(state.pathMask, &state.pathCursor, &state.pathScroll, field) * cellWidth;
  return 0;
}
