#pragma once
// A parsed find or path mask, and the search switches of a view that parsing and matching read.
// Both are plain fixed-size records: a view state copies its masks and their parsed forms whole.
#include <cstdint>

#include "settings/code_pages.h"

const int kMaxSearchTerms = 30;
const int kSearchTermSlots = 34;
const int kSearchTermSize = 310;  // a stored term keeps at most 299 characters
const int kSearchTermCopy = 300;
const int kSearchTextSize = 314;
const int kSearchWorkSize = 4096;
const int kMaxScanBytes = 4;
const uint8_t kScanFolded = 0xFF;

// A term's type byte: the kind in the low four bits, anchor flags in the high four.
const uint8_t kTermAnd = 1;
const uint8_t kTermOr = 2;
const uint8_t kTermNot = 3;
const uint8_t kTermKindBits = 0x0F;
const uint8_t kAnchorLineStart = 0x80;
const uint8_t kAnchorLineEnd = 0x40;
const uint8_t kAnchorWord = 0x20;

struct SearchExpr {
  uint8_t caseSensitive;  // find expression only: the view's switch, the parser leaves it alone
  uint8_t quickFilter;    // no OR terms: the character-class pre-filter may reject lines
  uint8_t hasTabTerm;     // some term holds a TAB, so lines keep theirs
  uint8_t usesAlt;
  int32_t nearDistance;   // 0 without NEAR
  char text[kSearchTextSize];  // find expression only: the mask as typed
  char terms[kSearchTermSlots][kSearchTermSize];  // already folded
  uint8_t termTypes[kSearchTermSlots];
  uint32_t termCount;
  uint32_t typeMask;   // bit n set when a term of kind n is stored
  uint32_t classMask;  // class bits every matching line holds, when quickFilter is set
  uint32_t termClasses[kSearchTermSlots];  // class bits a line holds when the term is in it
  // The matcher looks word by word for each term's rarest character: its offset in the term
  // and the line bytes that fold into it (kScanFolded: too many, it reads the folded line).
  uint16_t scanOffsets[kSearchTermSlots];
  uint8_t scanCounts[kSearchTermSlots];
  uint8_t scanBytes[kSearchTermSlots][kMaxScanBytes];
};

// A view's search switches and the fold maps built from them: the find map follows the find
// expression's case switch, the path map never keeps case.
struct SearchOptions {
  uint8_t accentSensitive;  // setting 228 "accentsearch"
  uint8_t punctSensitive;   // setting 230 "punctsearch"
  uint8_t operatorsOn;      // setting 229 "allowops"
  uint8_t anchorWords;      // LSTART, LS, LEND and WORD; off in the browser
  uint8_t wordSequence;     // setting 226 "searchseq"
  uint8_t fastLoad;         // lines were loaded without the blank at their end
  uint8_t findMap[kFoldTableSize];
  uint8_t pathMap[kFoldTableSize];
};

// Builds both fold maps and parses the find mask (held in find->text) and the path mask.
// Answers 0, or 5 after a reported mask error; *statusText then names the error for the view's
// status line when the view should show it (else null).
int parseMasks(SearchOptions *options, SearchExpr *find, const char *pathMask, SearchExpr *path, bool verbose,
               const char **statusText);
int parseSearchExpr(const SearchOptions *options, const char *mask, bool pathMask, SearchExpr *expr,
                    const uint8_t *map, const char **statusText);
