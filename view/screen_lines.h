#pragma once
// The composed screen of a view: one text row and one attribute row of at most 800 cells
// per screen row, and a kind byte per row.
#include <cstdint>

const int kScreenRows = 602;
const int kScreenRowSize = 802;
const int kScreenCells = 800;

struct ScreenLines {
  char textRows[kScreenRows][kScreenRowSize];
  char attrRows[kScreenRows][kScreenRowSize];
  uint8_t rowKinds[kScreenRows];

  // Rows 600 and above are ignored by both setters.
  void setText(int row, const char *text, bool trimHeader, int siteCode, int padTo);
  void setAttr(int row, const char *attrs, int kind);
};
