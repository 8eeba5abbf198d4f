#pragma once
// The line scans of the search run and of the Filtered Result View's marking, spread over the
// processor's cores. The selected lines are cut into pieces that the GUI thread and worker
// threads take in turn, each thread with its own folded-line buffer, density bar and counts;
// the pieces' results are merged in text order, so that they equal one thread's scan from the
// top. The GUI thread keeps looking at the input queue as it does alone, and waiting input
// stops every thread at once.
#include <cstdint>

#include "search/line_matcher.h"
#include "interact/search_yield.h"

struct TextBlock;

// Lines of one block; the scan fills in what it found there.
struct ScanPiece {
  const TextBlock *block;
  int32_t from, to;  // line indexes in the block
  int32_t header;    // the global line of the file's name line (marking only)
  int32_t scanned;   // lines examined
  int32_t hits;
  int32_t shown;     // marking: hit lines that the list shows as lines of their own
  int32_t firstHit;  // global line, -1 none
  WildcardErrors errors;
};

// One scan: the mask, where its hits are marked, and the pieces.
struct LineScan {
  const SearchOptions *options;
  const SearchExpr *expr;
  const uint8_t *map;
  uint8_t *densityBar;
  int32_t densityHeight, densityTotal;
  // The Filtered Result View's marking: the flag words of the global lines, null in the
  // search run. A hit gets hitFlag, and shownFlag unless it lies above the file's name line
  // while the list shows file headers.
  uint16_t *flags;
  uint16_t hitFlag, shownFlag;
  bool fileHeaders;
};

// What the pieces found together, in text order.
struct ScanTotals {
  int32_t scanned, hits, shown, firstHit;
};

// How the scans spread; tests and the benchmark change it.
struct ScanSpread {
  int32_t threads;       // 0: one per core; else this many (tests, the benchmark)
  int32_t pieceLines;    // the most lines of one piece
  int32_t minimumLines;  // a scan of fewer lines stays on the GUI thread
};
extern ScanSpread gScanSpread;

// The pieces of the next scan: cleared, then the selected blocks added in text order; false
// when memory ran out.
void clearScanPieces();
bool addScanPieces(const TextBlock *block, int32_t header);
int scanPieceCount();
const ScanPiece &scanPiece(int index);

// Runs the scan over the pieces; false when the yield check found input waiting and every
// thread stopped. The totals hold what was scanned either way, the density bar its hits, and
// the wildcard errors met are logged once, in text order.
bool runLineScan(const LineScan *scan, YieldCheck *yield, ScanTotals *totals);

// Bit 0 of the density cell of a hit on global line `line` of `total`.
void markDensityCell(uint8_t *bar, int height, int line, int total);

// The threads a large scan runs on, the GUI thread counted, when the system starts them all.
int scanThreadCount();
