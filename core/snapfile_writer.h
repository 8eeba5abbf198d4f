#pragma once
// The snapfile stream: every file becomes a header line that begins with the prefix, a name
// line, its text lines and one empty line, passed line by line to the line sink. Also the
// counters that pace the progress callback during a walk.
#include <cstdint>

class Coi;

const char *const kSnapPrefix = ":file:";
const int kSnapPrefixLength = 6;
const char *const kSnapHeader = ":snapfile pxk,";
const char *const kClusterHeader = ":cluster pxk,";
// A line read for the stream comes in pieces of at most this many characters.
const int kSnapLineBuffer = 4096;
const int kSnapPieceLength = kSnapLineBuffer - 10;
// Header lines are built in this many bytes.
const int kSnapHeaderSize = 250;

struct SnapProgress {
  uint32_t fileCount;
  uint32_t skipCount;
  int64_t currentTick;
  int32_t fileStep;
  int32_t filesAtDisplay;
  int32_t skipStep;
  int32_t skippedAtDisplay;
  int64_t displayTick;
  int32_t countdown;
  char skippedExtMemo[100];
  int32_t memoSlot;

  SnapProgress();
  void reset();
  void markShown();
  // Each answers whether a progress display is due.
  bool countFile();
  bool countSkipped(const char *name);
  bool tick();
  uint32_t files() const { return fileCount; }
  uint32_t skipped() const { return skipCount; }
  const char *skippedExts() const { return skippedExtMemo; }
};

extern SnapProgress gSnapProgress;
// Set for a snapfile named alone: its entries are read instead of the file being skipped.
extern uint8_t gReadSnapfilesDirect;

// The per-file handler of command code 2; 0 done, 1 vetoed by the file filter, otherwise
// the bitwise or of the sink and progress results.
int snapFile(Coi *item);
int snapLine(const char *text, int length, bool addLineEnd);
void setSnapAttributes(int bits);
// A text line that would read as a file start or a collection header gets a leading "'".
bool needsSnapQuote(const char *text);
// Calls the progress callback with the counts (or shows them on the status line with the
// verb, "snap" by default) and answers its result.
int reportSnapProgress(Coi *item, const char *verb);
void resetSnapProgress();
bool snapProgressTick();
bool isBlankPrefix(const char *text, int n);
bool isBinaryPath(const char *path);

// Reads the item's lines in pieces of at most kSnapPieceLength characters for the stream,
// warning when a line really is split. A line end that only follows a full piece closes
// that piece's line instead of coming back as an empty line of its own.
struct SnapLineReader {
  Coi *item;
  char *buffer;  // kSnapLineBuffer bytes
  int32_t lineNumber;
  uint8_t pieceOpen;  // the last piece was full and had no line end

  SnapLineReader(Coi *source, char *lineBuffer) : item(source), buffer(lineBuffer), lineNumber(0), pieceOpen(0) {}
  // The piece's length, 0 at the end.
  int next();
};

// Header and name lines of one item; with snapAttributes 0 the header is the prefix alone.
void buildSnapHeader(Coi *item, char *out, int size);
void buildSnapNameLine(Coi *item, char *out, int size);
