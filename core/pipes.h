#pragma once
// A text pipe: text lines with one colour-attribute line each, read front to back.
#include "core/tables.h"

struct StringPipe {
  StringTable texts;
  StringTable attributes;
  int32_t cursor;

  StringPipe() : cursor(0) {}

  int size() const { return texts.size(); }
  bool atEnd() const { return cursor >= texts.size(); }
  const char *next(const char **attributeLine);
  int addLine(const char *text, const char *attributeLine);
  int setLine(int index, const char *text, const char *attributeLine);
  const char *getLine(int index, int tline, const char **attributeLine);
  void clear();
  void reset();
};

void printPipe(const StringPipe *pipe, const char *title);
