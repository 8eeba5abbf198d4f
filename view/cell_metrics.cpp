// The cell metrics of a view: the character cell of the main font with its extra line
// spacing, and the line heights of the bookmark font and of the message overlay.
#include "settings/config_table.h"
#include "settings/fonts.h"
#include "log/message_log.h"
#include "view/cell_rows.h"
#include "view/view.h"

namespace {

// The text height of a font (of the context's current font when there is none), with a
// non-zero spacing added unless the sum would be 0.
int lineHeight(HDC dc, HFONT font, int spacing, TEXTMETRICA *outMetrics) {
  HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
  TEXTMETRICA metrics = {};
  GetTextMetricsA(dc, &metrics);
  if (previous) SelectObject(dc, previous);
  if (outMetrics) *outMetrics = metrics;
  int height = metrics.tmHeight;
  return spacing && height + spacing ? height + spacing : height;
}

}  // namespace

void View::updateCellMetrics(HDC dc, int) {
  HDC used = dc ? dc : (hwnd ? GetDC(hwnd) : nullptr);
  if (!used) {
    logError(0, "cannot get font size");
    return;
  }
  bool large = usesLargeMainFont();
  TEXTMETRICA metrics;
  lineHeight(used, rowFont(), 0, &metrics);
  cellWidth = metrics.tmAveCharWidth;
  cellHeight = metrics.tmHeight;
  if (!cellHeight) {
    logMessage("no font height found, using 18");
    cellHeight = 18;
  }
  int spacing = gConfigTable.getInt(large ? kSettingMainFont2Spacing : kSettingMainFontSpacing);
  if (spacing && cellHeight + spacing) cellHeight += spacing;
  recalcLayout();
  bool second = usesSecondBookFont();
  bookCharWidth = overlayCharWidth = 10;
  bookLineHeight = lineHeight(used, second ? gBookFont2 : gBookFont,
                              gConfigTable.getInt(second ? kSettingBookFont2Spacing : kSettingBookFontSpacing), nullptr);
  overlayLineHeight = lineHeight(used, gBookFont, gConfigTable.getInt(kSettingBookFontSpacing), nullptr);
  if (!dc) ReleaseDC(hwnd, used);
}
