// Composition: a view's position, masks, marks and options become its screen rows of text
// cells and attribute codes. Painting draws only what this leaves in the screen lines.
#include <cstring>

#include "settings/config_file.h"
#include "settings/config_table.h"
#include "log/message_log.h"
#include "store/text_set.h"
#include "core/masks.h"
#include "core/numbers.h"
#include "core/strings.h"
#include "store/busy_mode.h"
#include "settings/syntax_languages.h"
#include "view/view.h"

namespace {

// Bounds the matching loops for one row, so a line with very many hits cannot hold up the
// composition; traceBail logs when the limit is reached.
const int kMaxMatchPasses = 1000;

}  // namespace

// What one row hands to the next: the block under the previous row (the lookup hint), its
// language and inclusion, and whether that row was a file header with its name below it.
struct RowContext {
  // Carried from row to row as the hint for the next lookup, since neighbouring rows mostly lie in
  // the same block.
  TextBlock *block;
  // -1 while no block is known; such a row counts as included.
  int blockIndex;
  const Language *language;
  bool included;
  // Set by a file header row and read by the row after it, so rows must be composed from top to
  // bottom.
  bool nameLineNext;
  bool hitHighlight;
  // 0 without file headers, which switches off the header test in composeRow.
  int prefixLength;
  TextBlock *mouseBlock;
  int anyHighlights;
  // One time for the whole screen, against which the flash deadline is tested.
  int64_t tick;
};

// Letter case matters: "Red" is 16 while "red" is 22. Unknown names give 0, which tells
// markWordHighlights to pick a cycling code.
int highlightColorCode(const char *name) {
  static const struct {
    const char *name;
    int code;
  } kColors[] = {{"Red", 16},  {"Green", 17}, {"Blue", 18},    {"Yellow", 19}, {"Cyan", 20},
                 {"Magenta", 21}, {"red", 22}, {"green", 23}, {"blue", 24},   {"yellow", 25},
                 {"cyan", 26}, {"magenta", 27}, {"orange", 60}};
  for (const auto &color : kColors)
    if (!strcmp(color.name, name)) return color.code;
  return 0;
}

void memsetAttr(char *attr, int position, char code, int count) {
  // A span that does not fit is dropped whole, not cut, so the write stays inside the row's cells.
  if (position < 0 || count < 0 || position + count > kScreenCells) return;
  memset(attr + position, code, count);
}

// These are the codes expandTabs writes: 'T' for the first cell of a TAB, 't' for its other cells
// and 'u' for a space.
static bool isTabMark(char c) { return c == 'T' || c == 't' || c == 'u'; }

// Marks a span of text columns, shifted into the window; a span starting left of the window
// is shortened, one that would reach cell 800 is not marked at all. Marks leave TAB marks
// (and, with keepTabCells, TAB cells) as they are.
static void markShifted(char *attr, int offset, int length, int hOffset, char code, bool keepTabCells) {
  // An offset of 5 with length 10 in a window scrolled by 8 starts at -3, so 7 cells are marked
  // from cell 0.
  int start = offset - hOffset;
  if (start < 0) {
    length += start;
    start = 0;
  }
  if (length <= 0 || start + length >= kScreenCells) return;
  for (int cell = start; cell < start + length; cell++)
    if (!isTabMark(attr[cell]) && !(keepTabCells && attr[cell] == '\t')) attr[cell] = code;
}

// Marks the columns start..end (end included unless exclusive) with the header's cut rules.
static void markColumns(char *attr, int start, int end, bool exclusive, char code) {
  // Cutting the start before the length is taken keeps the end in place: columns -3 to 4 inclusive
  // mark the 5 cells 0 to 4.
  if (start < 0) start = 0;
  int length = end - start + (exclusive ? 0 : 1);
  if (start >= kScreenCells || end <= 0 || end >= kScreenCells || start > end || start + length >= kScreenCells) return;
  memset(attr + start, code, length);
}

static void traceBail(int loop) {
  if (gVerbose.trace) logError(0, "bail (%d)", loop);
}

int View::headerRowCount() const {
  if (!configGetBool(kSettingAssist)) return 0;
  return cellHeight >= 22 ? 1 : 2;
}

// The upper bound matches composeScreen, whose last text row is rows - 3.
bool View::isBelowHeaderRows(int row) const { return row >= headerRowCount() + 1 && row < rows - 2; }

bool View::isHeaderRowWithText(int row) const { return row == headerRowCount() && strlen(currentFileName) > 1; }

// The start is a position in the text, not a screen cell: "  abc  " scrolled by 3 gives start 3
// and length 2. A blank or scrolled-out text gives 0 for both.
int View::visibleTrimmedSpan(const char *text, int *outStart, int *outLength) const {
  int length = (int)strlen(text);
  int first = 0, last = length;
  while (first < length && (text[first] == ' ' || text[first] == '\t')) first++;
  while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t')) last--;
  if (first < state.hOffset) first = state.hOffset;
  if (last > state.hOffset + columns) last = state.hOffset + columns;
  *outStart = *outLength = 0;
  if (last <= first) return 0;
  *outStart = first;
  *outLength = last - first;
  return *outLength;
}

// Expands the whole line, while attr covers just the visible window. Flag 1 writes marks for
// spaces and TABs; flag 2 keeps a TAB character in the last cell of each expanded TAB, so that
// find terms with TABs can still match. attr may be null.
void View::expandTabs(const char *source, char *destination, int destinationSize, int flags, char *attr,
                      int attrWidth) {
  // A tab size of 0 would make the modulo below divide by zero.
  int tab = state.tabSize > 0 ? state.tabSize : 1;
  int hOffset = state.hOffset;
  auto cellOf = [&](int column) {
    int cell = column - hOffset;
    return attr && cell >= 0 && cell < attrWidth ? cell : -1;
  };
  int k = 0;
  for (const char *p = source; *p && k < destinationSize - 1; p++) {
    if (*p != '\t') {
      int cell = cellOf(k);
      if ((flags & 1) && *p == ' ' && cell >= 0) attr[cell] = 'u';
      destination[k++] = *p;
      continue;
    }
    // Fills up to the next tab stop: with size 4, a TAB at column 6 takes 2 cells and one at
    // column 8 takes 4.
    int blanks = tab - k % tab;
    for (int j = 0; j < blanks && k < destinationSize - 1; j++, k++) {
      int cell = cellOf(k);
      destination[k] = ' ';
      if ((flags & 1) && cell >= 0) attr[cell] = j == 0 ? 'T' : 't';
      if ((flags & 2) && j == blanks - 1) {
        // Written after the 't' or 'T' of the same cell and replaces it.
        destination[k] = '\t';
        if (cell >= 0) attr[cell] = '\t';
      }
    }
  }
  destination[k] = 0;
}

// The header row: a mode text, the name of the file the top of the screen lies in, or the
// workspace; cut to its tail where the top-row buttons begin.
void View::composeHeader(int *nextRow) {
  int header = headerRowCount();
  bool assist = header > 0;
  for (int r = 0; r < header; r++) {
    screen.setText(r, "", false, 0, 0);
    screen.setAttr(r, "", 0);
  }
  *nextRow = header;
  if (gBusyKind.load(std::memory_order_relaxed) || isIntroText()) return;
  const char *text = nullptr;
  char fill = 'h';
  int top = state.topLine;
  if (filterMode == 1) {
    text = "Filtered Result View. Click Any Line To Enter Text.";
  } else if (filterMode == 2) {
    text = "List Of Files. Click Any Line To Enter Text.";
  } else {
    // This is the text line the header row covers: composeScreen goes on with the row after it and
    // state.topLine + row, so the header hides a line instead of pushing the text down.
    int line = header + top;
    if (fileHeaders && line < lineCount(2)) {
      TextBlock *block = lineBlock(line, nullptr, nullptr, 23120);
      if (block->name() && line != block->firstLine) {
        text = block->name();
        fill = ' ';
      }
    }
    if (!text && gConfigTable.hasWorkspacePath()) text = gConfigTable.workspacePath();
    if (assist && top == 0) text = nullptr;
    // Without a mode text, a name or the workspace the row stays a blank plain row.
    if (!text) fill = ' ';
    if (fileHeaders && !assist && top <= 1) text = "";
    if (fileHeaders && !assist && top == 2) text = nullptr;
  }
  if (!text) return;
  int left = textLeft;
  int right = titleButtonsLeft > 0 && !assist ? titleButtonsLeft : textLeft + innerW;
  int length = (int)strlen(text);
  // A text of 100 characters with room for 80 starts 20 characters further on, so the file name at
  // the end of a path stays visible. The cellWidth test guards the division.
  if (cellWidth && right >= left && length > (right - left) / cellWidth) text += length - (right - left) / cellWidth;
  int row = *nextRow;
  screen.setText(row, text, true, 23120, 0);
  memset(attrLine, fill, kScreenCells);
  attrLine[kScreenCells] = 0;
  int kind = 1;
  if (selection.endLine == -1 && selection.startLine == top && selection.startColumn >= 0 &&
      selection.endColumn >= 0) {
    // The columns are not reduced by hOffset, because the header text does not scroll sideways.
    markColumns(attrLine, selection.startColumn, selection.endColumn, selection.exclusiveEnd, 's');
    kind = 0;
  }
  screen.setAttr(row, attrLine, kind);
  *nextRow = row + 1;
}

// Rebuilds the screen rows from the view's state. The mouse's block, the masks and the header come
// before the text rows, which depend on them; the header also decides which row the text starts
// in.
void View::composeScreen(int siteCode) {
  int64_t tick = getTickCount64();
  pictureCount = 0;
  memset(screen.composeScratch, 0, sizeof screen.composeScratch);
  RowContext context = {};
  context.blockIndex = -1;
  context.included = true;
  context.tick = tick;
  if (mouseX > 0 && mouseY > 0) fileAtMouse(mouseX, mouseY, &context.mouseBlock);
  parseMasks(0);
  int row = 0;
  composeHeader(&row);
  context.hitHighlight = !filterMode || hitHighlightFilter;
  context.prefixLength = fileHeaders ? (int)strlen(textSetPrefix()) : 0;
  context.anyHighlights = selection.kind == 2 ? countAnyHighlights() : 0;
  // Set before the rows are stored; lastBlankScreen takes the value that is left after them.
  screen.blankScreen = 1;
  int busy = gBusyKind.load(std::memory_order_relaxed);
  if (isIntroText()) {
    for (; row <= rows - 3; row++) {
      screen.setText(row, "", false, siteCode, 0);
      screen.setAttr(row, "", 0);
    }
  } else if (busy != 2) {
    // At busy kind 2 this loop is skipped and the text rows keep what they held.
    for (; row <= rows - 3; row++) composeRow(row, state.topLine + row, &context);
  }
  lastBlankScreen = screen.blankScreen;
  composeStatusLines();
  composeMs = getTickCount64() - tick;
}

void View::recomposeAndRepaint(int siteCode) {
  composeScreen(siteCode);
  repaint(0);
}

// The block, language and inclusion of a row's line, looked up with the previous row's
// block as hint.
void View::lookUpRowBlock(int line, RowContext *context) {
  // The lines of a filtered view are not numbered like those of the text set, so the block is
  // found by the text's address.
  if (filterMode) {
    context->block = textSet->blockOfPointer(lineText(line, 0), context->block);
  } else {
    TextBlock *hint = context->block;
    int index = -1;
    context->block = textSet->blockOfLine(line, hint, &index, 23120);
    // When the hint's own block is answered, the index from the earlier lookup still holds.
    if (context->block != hint) context->blockIndex = index;
    if (markExcluded && pathMatchSet.valid)
      context->included = context->blockIndex < 0 || fsmIndex(context->blockIndex);
  }
  context->language = context->block ? languageForText(&gConfigFile.languages, context->block) : nullptr;
}

// A colour text stores each text line's attribute line right behind it in its block; the
// attributes are read only while they lie inside that block.
void View::applyColourText(const char *text) {
  TextBlock *block = textSet->blockOfPointer(text, nullptr);
  if (!block) return;
  // The attribute line starts behind the terminator of the text line.
  const char *attrs = text + strlen(text) + 1;
  const char *end = block->text + block->length;
  if (attrs >= end) return;
  int n = 0;
  while (n < kScreenCells && attrs + n < end && attrs[n]) n++;
  char *work = tabPattern;
  // The row's present codes lie underneath, so a short attribute line leaves the remaining cells
  // as they were.
  memcpy(work, attrLine, kScreenCells + 1);
  memcpy(work, attrs, n);
  // The TABs of the text are copied into the attributes, so that both expand by the same widths
  // and each code stays under its character.
  for (int i = 0; i < kScreenCells && text[i]; i++)
    if (text[i] == '\t') work[i] = '\t';
  work[kScreenCells] = 0;
  expandTabs(work, expandedLine, kComposeLineSize, 0, nullptr, 0);
  int length = (int)strlen(expandedLine);
  for (int k = 0; k < kScreenCells && state.hOffset + k < length; k++) attrLine[k] = expandedLine[state.hOffset + k];
}

// Hits of a find mask with TAB terms are matched before the TABs are expanded: a pattern
// copy of the line carries them through the expansion.
void View::markTabTermHits(const char *text) {
  int length = (int)strlen(text);
  for (int i = 0; i < length && i < kComposeLineSize - 1; i++) tabPattern[i] = text[i] == '\t' ? '\t' : ' ';
  tabPattern[length < kComposeLineSize - 1 ? length : kComposeLineSize - 1] = 0;
  int position = 0, pass = 0;
  for (; pass < kMaxMatchPasses; pass++) {
    int offset = 0, span = 0;
    if (!matchLine(text, 0, &state.findExpr, searchOptions.findMap, &offset, &span, position, nullptr) || span < 1)
      break;
    // A TAB inside a hit stays a TAB, otherwise the columns behind it would shift. With tab size
    // 4, a hit on the first two characters of "a<TAB>b" gives a pattern that expands to one 'x'
    // and blanks.
    for (int c = offset; c < offset + span && c < length && c < kComposeLineSize - 1; c++)
      if (tabPattern[c] != '\t') tabPattern[c] = 'x';
    // Ends at the line's end, and also when a match does not move the position forward, which
    // would repeat it until the pass limit.
    if (offset + span <= position || offset + span >= length) break;
    position = offset + span;
  }
  if (pass == kMaxMatchPasses) traceBail(1);
  expandTabs(tabPattern, expandedLine, kComposeLineSize, 0, nullptr, 0);
  int expanded = (int)strlen(expandedLine);
  for (int k = 0; k < kScreenCells && state.hOffset + k < expanded; k++)
    if (expandedLine[state.hOffset + k] == 'x') attrLine[k] = 'x';
}

void View::markFindHits(const char *text, int length) {
  int position = 0, pass = 0;
  for (; pass < kMaxMatchPasses; pass++) {
    int offset = 0, span = 0;
    if (!matchLine(text, 0, &state.findExpr, searchOptions.findMap, &offset, &span, position, nullptr) || span < 1)
      break;
    // Works on the expanded text. Cells with the code of a kept TAB are spared here, as are the
    // TAB marks.
    markShifted(attrLine, offset, span, state.hOffset, 'x', true);
    if (offset + span <= position || offset + span >= length) break;
    position = offset + span;
  }
  if (pass == kMaxMatchPasses) traceBail(2);
}

// Every occurrence of a word, at most 1000, case-sensitive with the view's highlight case.
void View::markWord(const char *text, const char *word, char code, int loop) {
  int wordLength = (int)strlen(word);
  // An empty word would match at each position without advancing.
  if (!wordLength) return;
  int position = 0, pass = 0, length = (int)strlen(text);
  for (; pass < kMaxMatchPasses && position < length; pass++) {
    int at = -1;
    if (markCase) {
      const char *found = strstr(text + position, word);
      at = found ? (int)(found - text - position) : -1;
    } else if (!containsNoCase(text + position, word, &at)) {
      at = -1;
    }
    if (at < 0) break;
    markShifted(attrLine, position + at, wordLength, state.hOffset, code, false);
    // The search goes on behind the hit, so hits do not overlap: "aa" is marked once in "aaa".
    position += at + wordLength;
  }
  if (pass == kMaxMatchPasses) traceBail(loop);
}

// Entries are "colour word"; unknown colours cycle through five codes in list order.
void View::markWordHighlights(const char *text) {
  StringTable *list = wordHighlightList();
  int cycling = 0;
  for (int i = 0; i < list->size(); i++) {
    const char *entry = list->items[i];
    const char *blank = strchr(entry, ' ');
    // An entry without a blank is taken as the word itself; "any" is not in the colour table, so
    // such a word gets a cycling code.
    char name[21] = "any";
    const char *word = entry;
    if (blank) {
      strcopy(name, entry, (int)(blank - entry) + 1 < 21 ? (int)(blank - entry) + 1 : 21);
      word = blank + 1;
    } else {
      logMessage("wcf %s", entry);
    }
    if (!*word) continue;
    int code = highlightColorCode(name);
    // The codes run from 58 to 62, and the sixth such word gets 58 again. Entries with an empty
    // word were skipped above and use up no code.
    if (!code) code = 58 + cycling++ % 5;
    markWord(text, word, (char)code, 4);
  }
}

// The visible part of the non-blank span of a text, as cells: first cell and count.
static int nonBlankCells(const char *text, int length, int hOffset, int *count) {
  // For "   abc" without scrolling this gives cell 3 and count 3. A blank or scrolled-out text can
  // give a count of 0 or less, which callers must test before writing.
  int first = hOffset, last = hOffset + kScreenCells - 1;
  if (last > length - 1) last = length - 1;
  while (first <= last && text[first] == ' ') first++;
  while (last >= first && text[last] == ' ') last--;
  *count = last - first + 1;
  return first - hOffset;
}

void View::markSelection(int line, const RowContext *context) {
  const Selection &s = selection;
  // An endLine of -1 stands for a selection of columns within startLine; otherwise the selection
  // runs over whole lines, cut at both ends in mode 1.
  if (s.endLine == -1) {
    if (s.startLine != line || s.startColumn < 0 || s.endColumn < 0) return;
    // Kind 2 previews a colour from the same five codes that markWordHighlights cycles through: 7
    // highlights give 58 + 2 = 60.
    char code = s.kind == 2 ? (char)(58 + context->anyHighlights % 5) : 's';
    markColumns(attrLine, s.startColumn - state.hOffset, s.endColumn - state.hOffset, s.exclusiveEnd, code);
    return;
  }
  if (line < s.startLine || line > s.endLine) return;
  int from = 0, to = kScreenCells;
  if (s.mode == 1 && line == s.startLine) from = s.startColumn;
  // An inclusive end at column 9 makes the bound 10, an exclusive one leaves it at 9.
  if (s.mode == 1 && line == s.endLine) to = s.endColumn + (s.exclusiveEnd ? 0 : 1);
  memsetAttr(attrLine, from, 's', to - from);
}

// Builds one row in layers on attrLine, where later marks overwrite earlier ones: base code,
// colour text, help markup, syntax, file header, bookmark or result, target, flash, find hits,
// words, selections and the copied line. Changing the order changes which mark wins.
void View::composeRow(int row, int line, RowContext *context) {
  bool busy = gBusyKind.load(std::memory_order_relaxed) != 0;
  bool syntax = gConfigFile.syntaxColoring != 0;
  if (!busy && syntax && line < lineCount(2)) lookUpRowBlock(line, context);
  // A row past the last line is blank and also drops the pending name line.
  if (line >= lineCount(2)) {
    screen.setText(row, "", false, 0, 0);
    screen.setAttr(row, "", 0);
    context->nameLineNext = false;
    return;
  }
  // Read here because the flag is reset further down, before this row may set it for the next one.
  bool nameLine = context->nameLineNext;
  memset(attrLine, nameLine || isFileList() ? 'f' : context->included ? ' ' : '_', kScreenCells);
  attrLine[kScreenCells] = 0;
  const char *text = busy ? "" : lineText(line, 2);
  uint8_t attrByte = busy ? 0 : lineAttr(line, 2)[0];
  if (nameLine && context->mouseBlock && context->mouseBlock->name()) {
    const char *name = context->mouseBlock->name();
    size_t n = strlen(name);
    // The name must fill the line apart from trailing blanks, so "a.txt" does not match a line
    // "a.txt2".
    if (!strncmp(text, name, n) && text[n + strspn(text + n, " ")] == 0) memset(attrLine, 'F', kScreenCells);
  }
  // Must be finished before markTabTermHits, as both use tabPattern as their work buffer.
  if (gColorTextMode && !busy) applyColourText(text);
  if (isHelpLine(line, text, attrByte) &&
      expandHelpMarkup(this, line, text, helpLine, sizeof helpLine, attrLine, kScreenCells + 2, -1, nullptr))
    text = helpLine;
  bool tabTerms = state.findExpr.hasTabTerm && state.findMask()[0];
  // Runs before the expansion of the text below, because it leaves its own pattern in the shared
  // expandedLine.
  if (tabTerms && strchr(text, '\t')) markTabTermHits(text);
  expandTabs(text, expandedLine, kComposeLineSize, (showTabMarks ? 1 : 0) | (state.findExpr.hasTabTerm ? 2 : 0),
             attrLine, kScreenCells);
  const char *expanded = expandedLine;
  int length = (int)strlen(expanded);
  if (syntax && !nameLine) highlightLine(line, expandedLine, attrLine, kScreenCells, context->language);
  context->nameLineNext = false;
  if (context->included && context->prefixLength && !strncmp(expanded, textSetPrefix(), context->prefixLength)) {
    memset(attrLine, 'f', kScreenCells);
    // Where the prefix and the name share one line, the next row is ordinary text.
    context->nameLineNext = !prefixOnNameLine;
  }
  int count = 0;
  if (gBookmarkIndex >= 0 && state.valid && state.currentLine == line) {
    int cell = nonBlankCells(expanded, length, state.hOffset, &count);
    // Keeps the mark out of the last cell: starting at cell 10, it covers at most kScreenCells -
    // 11 cells.
    if (cell + count > kScreenCells - 1) count = kScreenCells - 1 - cell;
    if (count > 0) memset(attrLine + cell, 'm', count);
  } else if (resultLine == line) {
    for (int k = 0; k < kScreenCells - 1 && state.hOffset + k < length; k++)
      if (!isTabMark(attrLine[k])) attrLine[k] = 'x';
  }
  if (targetLine >= 0 && targetLine == line) memset(attrLine, 'm', kScreenCells);
  // The flash ends when its row is first composed after the deadline; flashLine is then cleared.
  if (flashLine >= 0 && flashLine == line) {
    if (context->tick <= flashDeadline)
      memset(attrLine, 31, kScreenCells);
    else
      flashLine = -1;
  }
  if (context->hitHighlight && state.findMask()[0]) markFindHits(expanded, length);
  // The text is passed from the first visible column on, so its positions are already screen
  // cells; the test keeps the pointer inside the line.
  if (clipWordGroup && state.hOffset < length) markClipboardWordGroup(expanded + state.hOffset, attrLine, kScreenCells);
  if (gConfigFile.wordShowDelay > 0 && mouseWord[0] && mouseRested) markWord(expanded, mouseWord, '@', 3);
  markWordHighlights(expanded);
  markSelection(line, context);
  if (wordSelection.line == line && wordSelection.startColumn >= 0 && wordSelection.endColumn >= 0)
    markColumns(attrLine, wordSelection.startColumn - state.hOffset, wordSelection.endColumn - state.hOffset, false,
                '@');
  int kind = 0;
  // Laid last, so the mark of a copied line covers hits and selection alike.
  if (copiedLine >= 0 && copiedLine == line) {
    int cell = nonBlankCells(expanded, length, state.hOffset, &count);
    if (count > 0) memset(attrLine + cell, '@', count);
    kind = 1;
  }
  // A line that ends left of the window gives an empty row; without the test the pointer would lie
  // behind its terminator.
  screen.setText(row, state.hOffset < length ? expanded + state.hOffset : "", false, 23120, 0);
  screen.setAttr(row, attrLine, kind);
}
