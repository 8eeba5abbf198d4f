#pragma once
// A list of files with an attribute text, a time and a size per entry, kept in
// insertion order or inserted in order by a sort key.
#include "core/tables.h"

#include <cstdint>

struct FileList {
  StringTable names; // an emptied name marks an entry used by checkSize
  StringTable attributes;
  NumTable times;
  NumTable sizes;

  FileList() {}
  ~FileList() { clear(); }

  void clear();
  int add(const char *name, const char *attributeText, int64_t time, int64_t size, char sortKey);
  int checkSize(const char *name, int64_t size);
};
