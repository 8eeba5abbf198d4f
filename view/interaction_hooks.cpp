// View operations of other layers that stand here in their least form until their own files
// arrive: the cell metrics measured with the system's fixed font, the editor that never edits,
// and whether the view shows the built-in intro text.
#include <cstring>

#include "app/config_table.h"
#include "app/message_log.h"
#include "app/text_set.h"
#include "view/busy_mode.h"
#include "view/view.h"

// Measures the main font (the system's fixed font until the configured fonts exist).
void View::updateCellMetrics(HDC dc, int) {
  HDC used = dc ? dc : (hwnd ? GetDC(hwnd) : nullptr);
  if (!used) {
    logError(0, "cannot get font size");
    return;
  }
  HGDIOBJ old = SelectObject(used, GetStockObject(ANSI_FIXED_FONT));
  TEXTMETRICA metrics = {};
  GetTextMetricsA(used, &metrics);
  SelectObject(used, old);
  if (!dc) ReleaseDC(hwnd, used);
  cellWidth = metrics.tmAveCharWidth;
  cellHeight = metrics.tmHeight;
  if (!cellHeight) {
    logMessage("no font height found, using 18");
    cellHeight = 18;
  }
  int spacing = gConfigTable.getInt(gUseMainFont2 ? kSettingMainFont2Spacing : kSettingMainFontSpacing);
  if (spacing && cellHeight + spacing) cellHeight += spacing;
  recalcLayout();
  int bookSpacing = gConfigTable.getInt(usesSecondBookFont() ? kSettingBookFont2Spacing : kSettingBookFontSpacing);
  bookCharWidth = overlayCharWidth = 10;
  if (metrics.tmHeight + bookSpacing) bookLineHeight = overlayLineHeight = metrics.tmHeight + bookSpacing;
}

int View::endEditing(int) { return 0; }

bool View::isIntroText(TextBlock **outBlock) {
  if (gBusyKind.load(std::memory_order_relaxed) || !textSet || textSet->blockCount != 2) return false;
  TextBlock *second = textSet->blockAt(1);
  if (second->name() && !strcmp(second->name(), "// intro")) return true;
  if (outBlock) *outBlock = second;
  return false;
}
