#pragma once
// The one set of roots and mask layers every walk works through: per root a layer of folder
// masks and file masks; the mask tests read the rows of the selected layer.
#include <cstdint>

#include "core/named_array.h"

struct FileSet {
  NamedArray rootDirs;
  NamedArray dirMasks;
  NamedArray fileMasks;
  int32_t currentRoot;
  int32_t currentLayer;

  FileSet();
};

extern FileSet gFileSet;
