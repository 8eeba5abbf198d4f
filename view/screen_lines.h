#pragma once
// The composed screen of a view: one text row and one attribute row of at most 800 cells
// per screen row, and a kind byte per row. Composition writes it, painting only reads it.
#include <cstdint>

const int kScreenRows = 602;
const int kScreenRowSize = 802;
const int kScreenCells = 800;
const int kWrittenRows = 600;

struct ScreenLines {
  char textRows[kScreenRows][kScreenRowSize];
  char attrRows[kScreenRows][kScreenRowSize];
  uint8_t rowKinds[kScreenRows];
  char runBuffer[810];
  int32_t maskRanges[2][2];  // first and after-last cell of each mask field's text
  uint8_t composeScratch[7224];
  // Set by composition before its text rows; any row written with a non-blank cell clears it.
  uint8_t blankScreen;

  // Rows 600 and above are ignored by both setters.
  void setText(int row, const char *text, bool trimHeader, int siteCode, int padTo);
  void setAttr(int row, const char *attrs, int kind);
};
