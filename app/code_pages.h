#pragma once
// Character classes of the ANSI code page: every character has one class bit in bits 8..31,
// so that a search term can skip a line that lacks one of its classes.
#include <cstdint>

struct CodePageTable {
  int codePage;
  uint32_t classWords[256];

  CodePageTable();
};

extern CodePageTable gCodePageTable;

uint32_t textClassMask(const char *text);
