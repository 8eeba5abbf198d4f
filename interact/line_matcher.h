#pragma once
// Whether one line matches a parsed mask, and which span of it is the hit.
#include <cstdint>

#include "interact/search_expr.h"

// The span offset counts from the line start, also with a start offset; the span is written
// only for a match that has one, the hit set (bit i: term i was found) once every term was
// looked at.
bool matchLine(const SearchOptions *options, const char *line, uint32_t attr, const SearchExpr *expr,
               const uint8_t *map, int *spanOffset, int *spanLength, int start, uint64_t *hits);
bool matchPathMask(const SearchOptions *options, const SearchExpr *path, const char *name);

const char *findTerm(uint8_t anchors, const char *text, const char *term, int *length);
const char *findWildcardAtWordStart(const char *text, const char *pattern, int *length);
const char *matchWildcard(const char *text, const char *pattern, const char **farthest, int depth);

// Wildcard pattern errors are logged once per search: a search starts by calling this.
void resetWildcardErrors();
