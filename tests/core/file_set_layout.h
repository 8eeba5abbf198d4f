#pragma once
// The global file set as one text, for comparing parser results in a table:
// "root>layer ..." then per layer "|dir masks/file masks", then " +explicit file" each.
#include <string>

#include "core/coi.h"
#include "core/file_set.h"
#include "core/named_array.h"

inline std::string fileSetRow(NamedArray &array, int layer) {
  std::string text;
  for (int i = 0; i < array.rowSize(layer); i++) text += std::string(text.empty() ? "" : " ") + array.textAt(layer, i);
  return text;
}

inline std::string fileSetLayout() {
  std::string text;
  for (int i = 0; i < gFileSet.rootCount(); i++)
    text += std::string(gFileSet.rootDirs.textAt(0, i)) + ">" + std::to_string(gFileSet.rootDirs.numAt(2, i, __LINE__)) + " ";
  for (int layer = 0; layer < gFileSet.layerCount(); layer++)
    text += "|" + fileSetRow(gFileSet.dirMasks, layer) + "/" + fileSetRow(gFileSet.fileMasks, layer);
  for (int i = 0; i < gExplicitFiles.size(); i++) text += std::string(" +") + gExplicitFiles.get(i, __LINE__)->name();
  return text;
}
