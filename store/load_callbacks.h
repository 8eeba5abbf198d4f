#pragma once
// The callbacks through which a load receives the library's snapfile stream: the line sink
// that fills the text store, the progress callback that shows the counts in the loading
// view, the whole-file loader and the file filter of appending loads.
#include <cstdint>

class Coi;
struct TextSet;
struct TextBlock;

// The header states of the line sink.
enum {
  kLoadPassAll = 0,       // every line goes through
  kLoadInsertHeader = 1,  // the collection header goes in front unless the stream brings one
  kLoadSkipHeader = 2,    // appending: a leading collection header is dropped
  kLoadSkipBlank = 3      // lines without a printable character are dropped until the first
};

extern const char *const kLoadCollectionHeader;

// Where lines go: the set, else the block being appended to; with neither they are refused.
extern TextSet *gLoadTarget;
extern TextBlock *gLoadTargetBlock;
extern int32_t gLoadState;

// Starts a load into the set as the load command does: the header state, the line sink and
// progress callbacks, the throttles and fresh statistics.
void beginLoadInto(TextSet *target);
int loadLineCallback(const char *text, int length, bool addLineEnd);
int loadProgressCallback(Coi *item, int files, int lines, int megabytes, int skipped, const char *skippedExts);
int loadFileDataCallback(const char *name, int64_t *lines, int64_t *bytes);
int skipNoFileCallback(const char *name);
void libraryLogCallback(int kind, const char *text);
bool isUrl(const char *text);
const char *bookmarkFileName(const char *baseName, long number);
