// Painting in its least form until the back-buffered painter is built: the composed text
// rows in the system's fixed font on white.
#include "view/view.h"

int View::paint(HWND window, int leftMargin, int topMargin) {
  PAINTSTRUCT paintStruct;
  HDC dc = BeginPaint(window, &paintStruct);
  if (!dc) return -1;
  RECT client;
  GetClientRect(window, &client);
  FillRect(dc, &client, (HBRUSH)GetStockObject(WHITE_BRUSH));
  if (!hiddenByMaximize && cellHeight) {
    HGDIOBJ old = SelectObject(dc, GetStockObject(ANSI_FIXED_FONT));
    SetBkMode(dc, TRANSPARENT);
    for (int row = 0; row < rows && row < kWrittenRows; row++) {
      const char *text = screen.textRows[row];
      TextOutA(dc, leftMargin, topMargin + row * cellHeight, text, (int)strnlen(text, kScreenCells));
    }
    SelectObject(dc, old);
  }
  EndPaint(window, &paintStruct);
  return 0;
}
