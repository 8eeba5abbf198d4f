#pragma once
// Where a view stands, as one flat record: the masks with their parsed forms, the position,
// and the texts that let a bookmark find its spot again after a reload. Views keep a ring of
// these behind step back and forward, and the one bookmark list holds up to 100 of them.
#include <cstdint>

#include "search/search_expr.h"

struct TextBlock;
struct TextSet;

const int kFindMaskSize = 304;  // find mask with its terminating zero
const int kPathMaskSize = 300;
const int kBookmarkTextSize = 500;
const int kBookmarkNameSize = 4096;
const int kSpotTextSize = 510;
const int kDensitySlots = 2012;
const int kHistorySlots = 19;
const int kBookmarkSlots = 102;
const int kBookmarksUsed = 100;

struct ViewState {
  uint8_t remark;  // a bookmark that is only a remark heading
  SearchExpr findExpr;  // its text slot holds the find mask
  SearchExpr pathExpr;
  char pathMask[kPathMaskSize];
  int32_t pathFileCount;  // -1: not computed
  int32_t pathFirstLine;
  int64_t pathLineSum;
  char selectionText[kBookmarkTextSize];
  char spotText[kSpotTextSize];  // leading blanks indent the entry in the list
  char lineText[kBookmarkTextSize];
  int32_t spotLine;
  int32_t hitCount;
  uint8_t suppressNoHit;
  int32_t densityHeight;
  uint8_t densityBar[kDensitySlots];
  int32_t tabSize;
  int32_t hOffset;
  int32_t cursorNormal;
  uint8_t pathFieldActive;
  int32_t findCursor, pathCursor;
  int32_t findScroll, pathScroll;
  int32_t focusMode;
  int32_t focusOffset;
  int64_t searchTicks;
  int64_t searchPerfMs;
  int32_t searchedLines;
  int32_t topLine;
  int32_t currentLine;
  TextBlock *block;  // cache of currentLine's block; null: look it up
  int32_t fileIndex;
  int32_t lineInFile;
  uint8_t ignoreSearch;
  uint8_t valid;
  uint8_t relocateFailed;
  // A bookmark that was not placed keeps the file name it came with (its line stays in
  // lineInFile), to be saved as it came, not as the place it was parked on.
  char lostFile[kBookmarkNameSize];

  char *findMask() { return findExpr.text; }
  const char *findMask() const { return findExpr.text; }
  // A whole copy never carries the cached block: it may be freed by a reload before the copy
  // is used again.
  void copyFrom(const ViewState &source);
  TextBlock *textBlock(TextSet *textSet, bool useCache);
  bool hasMask() const { return findExpr.text[0] || pathMask[0]; }
  bool hasSearchContext() const { return hasMask() && !ignoreSearch; }
  static void copyPosition(ViewState *destination, const ViewState *source);
};

struct PositionHistory {
  ViewState slots[kHistorySlots];
  int32_t index;  // the next slot to write, always an empty one behind the newest step
};

struct BookmarkList {
  ViewState slots[kBookmarkSlots];

  // Exchanges two entries of 0..99 through the scratch state.
  void swap(int a, int b, ViewState *scratch);
};

extern BookmarkList gBookmarkList;
extern int32_t gBookmarkIndex;  // the current entry, -1 none
const int kBookmarkSets = 9;
extern int32_t gBookmarkSet;    // -1 until bookmarks were imported
extern uint8_t gBookmarksHidden;
extern uint8_t gBookmarksChanged;
extern uint8_t gBookmarkHintPending;
// The two texts of the bookmark handling that clearBookmarkList zeroes.
extern char gBookmarkTextA[510];
extern char gBookmarkTextB[510];

// The depth of a history ring, 0 (off) or 3..16, and the ring steps at that depth.
int historyDepth();
int historyWrap(int index, int depth);
int historyPrevious(int index, int depth);
int historyNext(int index, int depth);

// The find-mask auto-reset: on, and its delay in ms.
extern uint8_t gAutoResetFind;
extern int32_t gAutoResetFindDelay;

void clearBookmarkList();
bool bookmarkIndexValid();
bool hasBookmarks(bool needChanged);
// The search delay while the mouse rests on the bookmarks; -1 blocks the search, 0 none.
int bookmarkHoverState();
