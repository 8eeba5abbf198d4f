// The cell painter of the text rows, and its way through the display cache.
#include "view/cell_rows.h"

#include <cstring>

#include "settings/config_file.h"
#include "settings/config_table.h"
#include "settings/fonts.h"
#include "log/message_log.h"
#include "view/display_cache.h"
#include "view/view.h"

namespace {

const uint32_t kCaretColour = 0x0090FF;
const int kRunLimit = 798;
const int kTransparent = 1;
const int kOpaque = 2;

uint32_t syntaxColour(int slot) { return gConfigFile.syntaxColor(slot); }

// Neighbouring cells share a run while mode and both colours are equal; code is only the first
// cell's, so a cell with another code can still join.
struct Run {
  int start, length, mode;
  uint32_t text, back;
  int code;
};

// A row being drawn: where it lies, its metrics and the run being gathered.
struct RowPainter {
  HDC dc;
  int x, y, cellWidth, cellHeight, inset;
  char *buffer;
  const int *advances;
  Run run;
  int clipRight;  // the right edge of the current run's clipping rectangle
  int lastRight;  // of the last run drawn; x - 1 before the first

  // Draws the gathered run with the colours currently set in the device context, so it has to come
  // before they change. The clip rectangle reaches past the run's right edge and below the row,
  // which keeps overhanging parts of glyphs. An empty run returns early and leaves lastRight
  // alone.
  void flush(bool final) {
    if (!run.length) return;
    int left = x + run.start * cellWidth, right = left + run.length * cellWidth;
    bool caretRun = !final && (run.code == 'e' || run.code == 'E');
    // With an inset the text is drawn transparently, so its background is filled here. The top
    // inset pixels are spared because glyphs of the row above reach into them.
    if (run.mode == kOpaque && !caretRun && inset > 0 && inset < cellHeight)
      View::fillRect(dc, left, y + inset, right, y + cellHeight, run.back);
    RECT clip = {left, y, clipRight, y + 2 * cellHeight};
    ExtTextOutA(dc, left, y, ETO_CLIPPED, &clip, buffer, run.length, advances);
    if (run.code == 'l' || run.code == 'L') drawLine(dc, left, y + cellHeight - 1, right, y + cellHeight - 1, 0xFF0000);
    lastRight = right;
  }
};

}  // namespace

// Unlisted codes give black. Codes 16 to 21 are white against the strong backgrounds of
// cellBackColour. The bytes run blue, green, red, so '0' with 0x0000AA is a dark red.
uint32_t cellTextColour(int code, bool singleHit) {
  switch (code) {
    case '\t': return 0xCCCCCC;
    case 16: case 17: case 18: case 19: case 20: case 21: return 0xFFFFFF;
    case '0': return 0x0000AA;
    case '1': return 0x00AA00;
    case '2': return 0xAA0000;
    case '3': return 0x00AAAA;
    case '4': return 0xAAAA00;
    case '5': return 0xAA00AA;
    case '6': return 0x0000FF;
    case '7': return 0x00FF00;
    case '8': return 0xFF0000;
    case '9': return 0x00FFFF;
    case 'A': return 0xFF00FF;
    case 'E': case 'e': return 0x0000AA;
    case 'F': case 'f': return 0xB00000;
    case 'G': return syntaxColour(8);
    case 'H': return 0x888888;
    case 'I': return syntaxColour(2);
    case 'K': return syntaxColour(4);
    case 'L': return 0x00AA00;
    case '_': return 0x999999;
    case 'a': return 0xFFFF00;
    case 'b': return syntaxColour(5);
    case 'c': return syntaxColour(6);
    case 'g': return 0xAAAAAA;
    case 'h': return 0xBB0000;
    case 'i': return syntaxColour(1);
    case 'k': return syntaxColour(3);
    case 'l': return 0xAA0000;
    case 'm': return 0x0060F0;
    case 'p': return 0xDDAAAA;
    case 'r': return syntaxColour(7);
    case 's': return 0xFF0000;
    case 'x': return singleHit ? 0x000090 : 0x0000AA;
    default: return 0x000000;
  }
}

// Only a value other than white makes drawCellRow force opaque drawing. Codes 28 and 29, the
// clipboard word marks, take configured colours, so a configured white there counts as no
// background.
uint32_t cellBackColour(int code, bool singleHit) {
  switch (code) {
    case 16: return 0x0000FF;
    case 17: return 0x00CC00;
    case 18: return 0xFF0000;
    case 19: return 0x00BBBB;
    case 20: return 0xCCCC00;
    case 21: return 0xEE00EE;
    case 22: return 0x9999FF;
    case 23: return 0x77FF77;
    case 24: return 0xFFBBBB;
    case 25: return 0x00FAFA;
    case 26: return 0xFFFF00;
    case 27: return 0xFF90FF;
    case 28: return syntaxColour(9);
    case 29: return syntaxColour(10);
    case 31: return 0x50FFFF;
    case ':': return 0xFFFF00;
    case ';': return 0x77FF77;
    case '<': return 0x50E0FF;
    case '=': return 0x9999FF;
    case '>': return 0xFF90FF;
    case '@': return 0xFFFFB0;
    case 'F': return 0xB3F5FF;
    case 'T': return 0xFFBBBB;
    case 'm': return 0xD0FFFF;
    case 'n': return 0xC0FFFF;
    case 's': return 0x50FFFF;
    case 't': return 0xFFDDDD;
    case 'u': return 0xAAFFFF;
    case 'w': return 0xCCCCCC;
    case 'x': return singleHit ? 0x90E0FF : 0xA0FFFF;
    default: return kWhite;
  }
}

// Font and spacing setting are both chosen by this test, here and in updateCellMetrics, so the
// painter's inset matches the measured cell height.
bool usesLargeMainFont() { return gUseMainFont2 && gMainFont2; }

HFONT rowFont() { return usesLargeMainFont() ? gMainFont2 : gMainFont; }

void drawLine(HDC dc, int x1, int y1, int x2, int y2, uint32_t colour) {
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
  // GDI does not delete a pen that is still selected, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(pen);
}

// The right and bottom edges are excluded, so fills of neighbouring cells meet without
// overlapping. If no brush can be made, the area keeps its old pixels.
void View::fillRect(HDC dc, int left, int top, int right, int bottom, uint32_t colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  if (!brush) {
    logError(0, "CreateSB failed (4)");
    return;
  }
  RECT rect = {left, top, right, bottom};
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

// Gathers cells into runs and flushes one whenever mode or colours change. On entry a positive
// *inOutClip is the x position after which no further cell starts; on return it is the width drawn
// from x, or unchanged if nothing was drawn.
int View::drawCellRow(HDC dc, int x, int y, int n, int *inOutClip, const char *text, const char *attr, int rowType) {
  if (n > kScreenCells) return logError(0, "int. #2191101") + 9;
  // The row ends at its terminating zero: the cells behind it still hold an earlier row.
  n = (int)strnlen(text, n > 0 ? n : 0);
  // Negative spacing makes the font taller than its row: an 18-pixel font at -3 gives 15-pixel
  // rows and an inset of 3. Without a background picture, plain cells then turn transparent and
  // flush fills nothing behind them.
  int spacing = gConfigTable.getInt(usesLargeMainFont() ? kSettingMainFont2Spacing : kSettingMainFontSpacing);
  int blankMode = kOpaque, inset = 0;
  if (spacing < 0) {
    inset = -spacing;
    if (!gConfigFile.backgroundPicture || !gConfigFile.backgroundPicture[0]) blankMode = kTransparent;
  }
  // Fixed advances keep column j at x + j * cellWidth whatever the glyph's own width. As the
  // entries are equal, a run can start at any column and still use the array from its beginning.
  int advances[kScreenCells];
  for (int j = 0; j < n; j++) advances[j] = cellWidth;
  RowPainter painter = {dc, x, y, cellWidth, cellHeight, inset, screen.runBuffer, advances,
                        {0, 0, kTransparent, 0x000000, kWhite, 0}, x, x - 1};
  Run &run = painter.run;
  // These mirror the device context to save needless calls, so they must start with the values set
  // just below.
  int dcMode = kTransparent;
  uint32_t dcText = 0x000000, dcBack = kWhite;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, dcText);
  SetBkColor(dc, dcBack);
  bool nameUnderMouse = rowType == kHeaderRow && currentFileName[0];
  bool singleHit = gConfigFile.extraHighlightSingleHit && state.hitCount == 1;
  const int32_t *field = rowType == kFindMaskRow ? screen.maskRanges[0]
                         : rowType == kPathMaskRow ? screen.maskRanges[1]
                                                   : nullptr;
  // Leading blanks and stretches of three or more are transparent, while one or two blanks between
  // words keep the words' mode. So "a b" can stay one run, but "a   b" is split.
  bool inBlanks = true;
  for (int j = 0; j < n; j++) {
    int xj = x + j * cellWidth;
    if (*inOutClip > 0 && xj > *inOutClip) break;
    char ch = text[j];
    int code = (uint8_t)attr[j];
    bool outside = field && (j < field[0] || j >= field[1]);
    painter.clipRight = xj + 2 * cellWidth;
    int mode;
    // run is still the previous cell's here: the first cell after a coloured run starts out opaque
    // even if blank, and inBlanks keeps its value.
    if (run.back != kWhite) {
      mode = kOpaque;
    } else if (ch != ' ') {
      mode = blankMode;
      inBlanks = false;
    } else if (inBlanks) {
      mode = kTransparent;
    } else if (j + 2 < n && text[j + 1] == ' ' && text[j + 2] == ' ') {
      mode = kTransparent;
      inBlanks = true;
    } else {
      mode = blankMode;
    }
    // Views never edit, so the caret cell marks the focused mask field on every row.
    if ((code == 'e' || code == 'E') && !outside) {
      fillRect(dc, xj, y, xj + cellWidth, y + cellHeight - 2, run.back);
      // Insert mode shows a 2-pixel bar at the cell's left edge, overwrite mode a 2-pixel line
      // along its bottom.
      if (maskInsertMode)
        fillRect(dc, xj, y, xj + 2, y + cellHeight, kCaretColour);
      else
        fillRect(dc, xj, y + cellHeight - 2, xj + cellWidth, y + cellHeight, kCaretColour);
    }
    uint32_t fore = nameUnderMouse ? 0xBB0000 : cellTextColour(code, singleHit);
    // The caret was painted just above; an opaque character would cover it.
    if (nameUnderMouse || code == 'e' || code == 'E') mode = kTransparent;
    uint32_t back = rowType == kHeaderRow || rowType == kTextRow ? cellBackColour(code, singleHit) : kWhite;
    // This comes after the transparent cases, since a header cell with a coloured background needs
    // opaque mode for the colour to show.
    if (back != kWhite) mode = kOpaque;
    if (outside) mode = kTransparent;
    if (mode != run.mode || fore != run.text || back != run.back || run.length >= kRunLimit) {
      painter.flush(false);
      run = {j, 0, mode, fore, back, code};
      // Opaque text would paint the font's full height and so cover the top of the next row; with
      // an inset the context stays transparent and flush does the filling.
      int wanted = inset ? kTransparent : mode;
      if (wanted != dcMode) SetBkMode(dc, (dcMode = wanted) == kOpaque ? OPAQUE : TRANSPARENT);
      if (fore != dcText) SetTextColor(dc, dcText = fore);
      if (back != dcBack) SetBkColor(dc, dcBack = back);
    }
    screen.runBuffer[run.length++] = ch;
  }
  painter.flush(true);
  int left = x + run.start * cellWidth;
  // When the row ends in an 'H' run, its underline continues beyond the text up to
  // titleButtonsLeft.
  if (run.length && run.code == 'H' && left < titleButtonsLeft)
    drawLine(dc, left, y + cellHeight - 1, titleButtonsLeft, y + cellHeight - 1, 0xBBBBBB);
  // For 80 cells of 8 pixels this gives 640, which drawCachedRow stores as the strip's width.
  if (painter.lastRight >= x) *inOutClip = painter.lastRight - x;
  SetBkColor(dc, kWhite);
  return 0;
}

int View::drawCachedRow(HDC dc, HDC cacheContext, HFONT font, int line, int x, int y, int sourceOffset, int height,
                        int n, int clipRight, const char *text, const char *attr, bool direct, int rowType) {
  // Without a usable cache the row goes straight to the target, and clipRight limits the drawing
  // itself.
  if (direct || !configGetBool(kSettingDisplayCache) || !displayCache || !cacheContext)
    return drawCellRow(dc, x, y, n, &clipRight, text, attr, rowType);
  int index;
  CacheSlot *slot = displayCache->slotFor(line, n, text, attr, &index);
  if (!slot) return logError(0, "int. #21111101") + 9;
  // The strip is whitened first because it may hold another line's pixels. It is drawn without a
  // clip limit, so it also serves later, wider copies. If drawing fails, the slot stays invalid
  // with width 0 and nothing is copied.
  if (!slot->valid) {
    HGDIOBJ previous = font ? SelectObject(cacheContext, font) : nullptr;
    fillRect(cacheContext, 0, slot->stripTop, cacheWidth, slot->stripTop + cellHeight, kWhite);
    int drawn = 0;
    if (!drawCellRow(cacheContext, 0, slot->stripTop, n, &drawn, text, attr, rowType))
      displayCache->fill(slot, drawn, n, text, attr);
    if (previous) SelectObject(cacheContext, previous);
  }
  int width = slot->width;
  // A clipRight of 0 or one left of x sets no limit; with x 10 and clipRight 210, at most 200
  // pixels are copied.
  if (clipRight > 0 && clipRight - x >= 0 && clipRight - x < width) width = clipRight - x;
  // The slot may have been drawn with more cells than are asked for now: 50 cells of 8 pixels cut
  // a 640-pixel strip to 400.
  if (n * cellWidth >= 0 && n * cellWidth < width) width = n * cellWidth;
  BitBlt(dc, x, y, width, height, cacheContext, 0, slot->stripTop + sourceOffset, SRCCOPY);
  return 0;
}
