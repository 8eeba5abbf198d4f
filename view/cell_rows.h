#pragma once
// One screen row of a view in pixels: each cell's attribute code chooses a text colour, a
// background and a background mode, and cells with equal values are drawn as one run.
// Colours are Windows COLORREF values (0x00BBGGRR).
#include <windows.h>

#include <cstdint>

const uint32_t kWhite = 0xFFFFFF;

// What a row is to the cell painter; the mask lines are the last two rows of a view.
enum RowType { kHeaderRow = 1, kTextRow = 2, kFindMaskRow = 3, kPathMaskRow = 4 };

// The colour of a code's text; singleHit: "extrahighlightsinglehit" is on and the view's
// last search found exactly one hit.
uint32_t cellTextColour(int code, bool singleHit);
// The background of a code on header and text rows; white stands for none.
uint32_t cellBackColour(int code, bool singleHit);

// The large main font is in use (switched on and created).
bool usesLargeMainFont();
// The font the text rows are drawn in.
HFONT rowFont();
// A one-pixel solid line from (x1, y1) to (x2, y2), the end point excluded.
void drawLine(HDC dc, int x1, int y1, int x2, int y2, uint32_t colour);
