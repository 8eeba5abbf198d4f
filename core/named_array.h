#pragma once
// A named two-dimensional table of typed entries with a current row. An entry is
// 's' followed by a text, or 'i' followed by a 32-bit number in lower-case hex.
#include "core/tables.h"

#include <cstdint>

struct NamedArray {
  int32_t rowCapacity;
  int32_t rowCount;
  StringTable **rows;
  int32_t currentRow;
  const char *name; // not copied; used in messages

  explicit NamedArray(const char *arrayName)
      : rowCapacity(0), rowCount(0), rows(nullptr), currentRow(0), name(arrayName) {}
  ~NamedArray() { clear(); }
  NamedArray(const NamedArray &) = delete;
  NamedArray &operator=(const NamedArray &) = delete;

  void clear();
  int addRow(int tline);
  int setRow(int row, int tline);
  bool hasRow(int row);
  int currentRowSize();
  int rowSize(int row);
  int addText(const char *text);
  int addTextToRow(int row, const char *text);
  int addNullToRow(int row);
  int setText(int row, int column, const char *text);
  int addNum(int32_t value, int tline);
  int addNumToRow(int row, int32_t value, int tline);
  int setNum(int row, int column, int32_t value);
  const char *text(int column);
  const char *textAt(int row, int column);
  int32_t num(int column);
  int32_t numAt(int row, int column, int tline);
  bool hasIndex(int column);
  bool hasText(int column);
  bool hasTextAt(int row, int column);
  bool hasNumAt(int row, int column);
  void dump();

private:
  int ensureRowZero();
  StringTable *checkedRow(int row);
  const char *entryText(int row, int column, int tline);
  int32_t entryNum(int row, int column, int tline);
  bool hasEntry(int row, int column, char type);
};
