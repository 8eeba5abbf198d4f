#pragma once
// Whether one line matches a parsed mask, and which span of it is the hit.
#include <cstdint>

#include "search/search_expr.h"

// The wildcard pattern errors a scan met, each kind once, in the order met; the scan's thread
// keeps them for the GUI thread, which logs them.
struct WildcardErrors {
  uint8_t count;
  uint8_t kinds[2];
};

// The work space of one matching thread: the folded copy of the line, and where its wildcard
// errors go (null: they are logged at once, which only the GUI thread may do).
struct MatchScratch {
  char folded[kSearchWorkSize];
  WildcardErrors *kept;
};

// The span offset counts from the line start, also with a start offset; the span is written
// only for a match that has one, the hit set (bit i: term i was found) once every term was
// looked at. Without a scratch the GUI thread's own is used.
bool matchLine(const SearchOptions *options, const char *line, uint32_t attr, const SearchExpr *expr,
               const uint8_t *map, int *spanOffset, int *spanLength, int start, uint64_t *hits,
               MatchScratch *scratch = nullptr);
bool matchPathMask(const SearchOptions *options, const SearchExpr *path, const char *name);

// Wildcard pattern errors are logged once per search: a search starts by calling this.
void resetWildcardErrors();
// Logs the kept errors that were not logged yet in this search, in their order.
void logWildcardErrors(const WildcardErrors &errors);
