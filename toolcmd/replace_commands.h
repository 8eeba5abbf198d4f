#pragma once
// The replace command: byte or text patterns replaced in files, streaming window by window
// (code 21, destinations as long as their sources) or in memory (code 22, any lengths).
// Files are written anew through a temporary file that replaces them only when complete;
// only the streaming form changes a file in place, which cannot run out of space.
#include <cstdint>

class Coi;

// Pattern flags.
enum { kPatternBinary = 1, kPatternFound = 2 };

// The patterns of a run, applied in order; filled by the command's parser before the walk.
struct ReplacePatternTable {
  int32_t count;
  int32_t capacity;
  char **sources;
  int32_t *sourceLengths;
  char **destinations;
  int32_t *destinationLengths;
  int32_t *flags;
  int64_t *nextSearch;  // streaming: the file offset after the pattern's last hit

  ReplacePatternTable() : count(0), capacity(0), sources(nullptr), sourceLengths(nullptr), destinations(nullptr),
                          destinationLengths(nullptr), flags(nullptr), nextSearch(nullptr) {}
  ~ReplacePatternTable() { clear(); }
  ReplacePatternTable(const ReplacePatternTable &) = delete;
  ReplacePatternTable &operator=(const ReplacePatternTable &) = delete;

  // 0, or 9 when memory is short.
  int add(const char *source, int sourceLength, const char *destination, int destinationLength, bool binary);
  void clear();
  // True when every destination is as long as its source (the streaming form can take them).
  bool sameLengths() const;
  // True when a text pattern changes the length, which would break a binary file.
  bool textChangesLength() const;
};

extern ReplacePatternTable gReplacePatterns;
// The file that "-to" names, or null: the result is written there whole, hits or not, and
// the input stays as it is.
extern const char *gReplaceTarget;

// The streaming window; a pattern longer than a quarter of it could cross a window border
// unseen, so the streaming form refuses it.
const int kReplaceWindow = 99100;
const int kMaxStreamPattern = kReplaceWindow / 4;

// 0 done, 1 skipped or a failed read or write, 2 aborted by the user, 9 an error.
int replaceInFileStream(Coi *item);
int replaceInMemory(Coi *item);
// Replaces random patterns in a random file through the tool program in the current folder
// and checks the result: 0 pass, 10 mismatch, 9 setup failure.
int replaceSelfTest(int number);
