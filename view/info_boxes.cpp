// The information box, the tooltip and the mouse position box. Each is measured first and
// then placed by its anchor or point; the information box and the tooltip record their
// rectangles for the hit tests of the view's buttons.
#include "view/info_boxes.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "settings/fonts.h"
#include "core/numbers.h"
#include "view/paint_layers.h"
#include "view/pixel_image.h"
#include "view/view.h"

namespace {

const uint32_t kBlack = 0x000000;
const uint32_t kInfoFill = 0xC8FFFF;
const uint32_t kTipFill = 0xA0FFFF;
const int kInfoKindList = 2;

// The length of the line at text; *next becomes the line after it, or null after the last.
int lineAt(const char *text, const char **next) {
  const char *end = strchr(text, '\n');
  *next = end ? end + 1 : nullptr;
  return end ? (int)(end - text) : (int)strlen(text);
}

// Where the information box's lower right corner goes: beside the log button when this
// paint drew it, else at the same place above the mask lines.
POINT infoAnchor(const View *view, const PaintFrame &frame) {
  const ButtonRect &log = view->logButtonRect;
  if (log.left > 0) return {log.right - 7, log.top - 2};
  return {frame.width - 17, frame.topMargin - 1 + (view->rows - 3) * view->cellHeight};
}

// A numbered ("1.") or dashed ("- ") list item sets the indent of its continuation lines,
// which begin with blanks, to the width of its marker.
int listIndent(HDC dc, const char *line, int length, int indent) {
  if (length >= 2 && isdigit((unsigned char)line[0]) && line[1] == '.') {
    const char marker[3] = {line[0], '.', ' '};
    return textSize(dc, marker, 3).cx;
  }
  if (length >= 2 && line[0] == '-' && line[1] == ' ') return textSize(dc, "- ", 2).cx;
  return indent;
}

// The box of the text's size with its top left corner at (left, top), and its close icon.
void drawInfoFrame(View *view, HDC dc, int left, int top, int boxW, int boxH) {
  int right = left + 10 + boxW, bottom = top + 10 + boxH;
  drawBox(dc, left - 4, top - 3, right + 4, bottom + 1, kBlack, kInfoFill);
  view->infoBoxRect.fromRect(RECT{left, top, right, bottom});
  gSpriteSheet.blit(dc, right - 16, top + 4, 16, 14, 486, 509, -1, -1, 0);
  view->infoCloseRect.set(right - 16, top + 4, 16, 14);
}

// One pass over the information text's lines: without draw it grows the box's size to fit
// them, with draw it writes them into the box of that size at left, from the cursor down.
void layInfoLines(HDC dc, const char *text, int left, int cursor, int *boxW, int *boxH, bool draw) {
  int indent = 0, step = 0;
  for (const char *line = text; line;) {
    const char *next;
    int length = lineAt(line, &next);
    if (length) {
      indent = listIndent(dc, line, length, indent);
      SIZE size = textSize(dc, line, length);
      step = size.cy + 2;
      int blanks = (int)strspn(line, " ");
      if (blanks > length) blanks = length;
      if (!draw) {
        *boxW = std::max(*boxW, (int)size.cx + 10 + (blanks ? indent : 0));
      } else {
        int x = left + 10 + (blanks ? indent : 0);
        RECT rect = {x, cursor, left + 10 + *boxW, cursor + step};
        DrawTextA(dc, line + blanks, length - blanks, &rect, DT_SINGLELINE | DT_NOPREFIX);
      }
    }
    if (!draw) *boxH += step;
    cursor += step;
    line = next;
  }
}

}  // namespace

void drawBox(HDC dc, int left, int top, int right, int bottom, uint32_t outline, uint32_t fill) {
  HPEN pen = CreatePen(PS_SOLID, 1, outline);
  HBRUSH brush = CreateSolidBrush(fill);
  HGDIOBJ previousPen = SelectObject(dc, pen), previousBrush = SelectObject(dc, brush);
  Rectangle(dc, left, top, right, bottom);
  SelectObject(dc, previousPen);
  SelectObject(dc, previousBrush);
  DeleteObject(pen);
  DeleteObject(brush);
}

// The text's box is measured from its extent, but a font drawn with a forced width can come
// out a few pixels wider than measured; the padding of the drawn box takes them unclipped.
void drawBoxText(HDC dc, const char *text, RECT rect, uint32_t background) {
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, background);
  SetTextColor(dc, kBlack);
  DrawTextA(dc, text, -1, &rect, DT_CENTER | DT_NOPREFIX | DT_NOCLIP);
}

SIZE textSize(HDC dc, const char *text, int length) {
  SIZE size = {0, 0};
  if (!GetTextExtentPoint32A(dc, text, length, &size)) return SIZE{0, 0};
  return size;
}

void paintInfoBox(View *view, const PaintFrame &frame) {
  if (!view->infoText[0] || view->bookCharWidth <= 0 || view->bookLineHeight <= 0) return;
  HDC dc = frame.dc;
  HGDIOBJ previousFont = SelectObject(dc, gBookFont);
  SetTextColor(dc, kBlack);
  SetBkMode(dc, TRANSPARENT);
  POINT anchor = infoAnchor(view, frame);
  int textTop = view->infoKind == kInfoKindList ? 5 : 2 * textSize(dc, "X", 1).cy;
  int boxW = 0, boxH = textTop;
  layInfoLines(dc, view->infoText, 0, 0, &boxW, &boxH, false);
  int left = std::max((int)anchor.x - boxW - 10, 10), top = std::max((int)anchor.y - boxH - 5, 10);
  drawInfoFrame(view, dc, left, top, boxW, boxH);
  layInfoLines(dc, view->infoText, left, top + textTop, &boxW, &boxH, true);
  if (previousFont) SelectObject(dc, previousFont);
}

void paintTooltipBox(View *view, const PaintFrame &frame) {
  if (!view->tooltipText[0]) return;
  if (getTickCount64() > view->tooltipDeadline) {
    view->tooltipText[0] = 0;
    view->tooltipDeadline = 0;
    return;
  }
  if (view->bookCharWidth <= 0) return;
  HDC dc = frame.dc;
  HGDIOBJ previousFont = SelectObject(dc, gBookFont);
  const char *text = view->tooltipText;
  bool centred = text[0] == '!';
  if (centred) text++;
  int maxW = 0, lineHeight = 0, lines = 0;
  for (const char *line = text; line; lines++) {
    const char *next;
    SIZE size = textSize(dc, line, lineAt(line, &next));
    maxW = std::max(maxW, (int)size.cx);
    lineHeight = std::max(lineHeight, (int)size.cy);
    line = next;
  }
  if (maxW) {
    int tx = view->tooltipX, ty = view->tooltipY, total = lineHeight * lines;
    int left = std::max(centred ? tx - maxW / 2 : tx - 50, frame.leftMargin);
    int top = ty + 20, right = left + 2 + maxW, bottom = ty + 22 + total;
    if (right > frame.width - 10) {
      left = tx - maxW + 18;
      right = tx + 20;
    }
    if (bottom > frame.height - 10) {
      top = ty - total - 12;
      bottom = ty - 10;
    }
    drawBox(dc, left - 4, top - 3, right + 4, bottom + 1, kBlack, kTipFill);
    view->tooltipRect.fromRect(RECT{left - 4, top - 3, right + 4, bottom + 1});
    drawBoxText(dc, text, RECT{left, top, right, bottom}, kTipFill);
  }
  if (previousFont) SelectObject(dc, previousFont);
}

void paintPositionBox(View *view, const PaintFrame &frame) {
  view->positionBoxShown = 0;
  int mx = view->mouseX, my = view->mouseY;
  if (view->bookCharWidth <= 0 || !view->positionDisplay || view->mouseLine < 0 || mx <= 0 || my <= 0) return;
  char text[100];
  long line = (long)view->mouseLineInFile - 1, column = view->mouseColumn;
  if (view->positionDisplay == 2)
    snprintf(text, sizeof text, "%03ld : %03ld %ld", line, column, (long)view->mouseLine);
  else
    snprintf(text, sizeof text, "line %ld  col %ld", line, column);
  HDC dc = frame.dc;
  HGDIOBJ previousFont = SelectObject(dc, gBookFont);
  SIZE size = textSize(dc, text, (int)strlen(text));
  RECT box = {mx + 20, my + 20, mx + 22 + size.cx, my + 22 + size.cy};
  if (size.cx > 0 && box.right < frame.width - 20 && box.bottom < frame.height - 20) {
    drawBox(dc, box.left - 4, box.top - 3, box.right + 4, box.bottom + 1, kTipFill, kTipFill);
    drawBoxText(dc, text, box, kTipFill);
    view->positionBoxShown = 1;
  }
  if (previousFont) SelectObject(dc, previousFont);
}
