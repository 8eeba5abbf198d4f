#pragma once
// What the tests that load files into a text set share.
#include <string>
#include <vector>

#include "core/host_callbacks.h"
#include "core/options.h"
#include "core/tree_walker.h"
#include "store/load_callbacks.h"
#include "store/text_set.h"

// Leaves the load hooks, the file set and the options as a fresh program has them.
inline void resetLoadState() {
  gLineSink = nullptr;
  gProgressCallback = nullptr;
  gLoadTarget = nullptr;
  resetFileSet();
  gOptions.reset();
  gOptionsDefault.reset();
}

// The rows of a loaded file below its two header rows.
inline std::vector<std::string> storedLines(TextSet &set, const TextBlock &block) {
  std::vector<std::string> rows;
  for (int line = block.firstLine + 2; line < block.endLine; line++) rows.push_back(set.line(line));
  return rows;
}

// The rows the store holds for a file of these lines: each with its closing blank, then one blank row.
inline std::vector<std::string> rowsOfLines(const std::vector<std::string> &lines) {
  std::vector<std::string> rows;
  for (const std::string &line : lines) rows.push_back(line + " ");
  rows.push_back(" ");
  return rows;
}
