#pragma once
// The text filter's line selection: whether the current line passes its selection entries
// (alternative and required patterns, anchored and negative ones, empty-line, blank-line and
// uniqueness filters, and include and cut blocks that span lines), with its hits marked.
#include <cstdint>

#include "core/key_map.h"

// The lines seen by -unique; the caller clears it per file unless -global-unique is set.
extern KeyMap gFilterKeys;

// The per-file state of the blocks: depths (the star forms use 0 before their marker and -1
// after it) and the cut-star flags (1 a cut from the start was seen, 2 its end matched).
struct FilterBlocks {
  int32_t includeDepth;
  int32_t cutDepth;
  int32_t cutStar;
};

// 0 keep the line, 1 drop it, 9 stop with an error already reported (or a list too short for
// a block entry).
int applyFilterPatterns(char **arguments, int start, int count, bool trace, FilterBlocks &blocks, const char *fileName,
                        unsigned lineNumber);
