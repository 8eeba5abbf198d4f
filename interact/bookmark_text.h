#pragma once
// The bookmark list as clipboard text: a header line ":tarnwell-bookmarks,1.0", then one line
// per entry, "text [ remark ]" or "text [ line n in file ]", each ended by CR LF. Line numbers
// count from 1 within the file's text.

#include "view/view_state.h"

extern const char kBookmarkHeaderTag[];
const int kBookmarkLineSize = 4096;
const int kBookmarkFileNameSize = kBookmarkNameSize;

// The line written or read last, and the file name of the line read last.
extern char gLineBuffer[kBookmarkLineSize];
extern char gBookmarkFileName[kBookmarkFileNameSize];

// Import result bits, OR-ed over the lines; relocation gives 64, 128 and 2048.
enum {
  kImportNoLineEnd = 9,
  kImportTooShort = 16,
  kImportBadFormat = 32,
  kImportFileMissing = 64,
  kImportTextMissing = 128,
  kImportNoBlock = 2048,
};

struct View;
struct ViewState;

// The entry's file name without the common path prefix of the given length, with its line
// relative to the file's prefix line (at least 0); null without a file, the line then global.
// An entry that was not placed gives the name and line it came with.
const char *bookmarkPlace(View *view, const ViewState *entry, int prefixLength, int *outLine);

// The question before a search over all loaded files; its answer sets "farbooksearch" to 2
// (yes) or 0 (no) for the rest of the run.
bool askGlobalBookmarkSearch(const char *text);
// The first word of the paste summary for an import result, empty for none.
const char *bookmarkImportProblem(int result);
