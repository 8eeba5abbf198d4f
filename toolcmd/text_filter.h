#pragma once
// The text filter (code 26, "filt"): each line of a file, an open input or the chain's text
// passes the selection entries, is changed by the processing entries and goes to the console,
// the chain, or with -write back into the file.
#include <cstdint>
#include <cstdio>

#include "core/tables.h"

class Coi;
struct PXKMD5;
struct StringPipe;

struct FilterOptions {
  char **arguments = nullptr;  // the filter entries run from start to start + count
  int32_t start = 0;
  int32_t count = 0;
  uint8_t lineNumbers = 0;    // -lnum
  uint8_t outputCount = 0;    // -count
  uint8_t write = 0;          // -write
  uint8_t addLineEnd = 1;     // cleared by -join
  uint8_t skipBinary = 1;     // cleared by -bin
  uint8_t showFileNames = 1;  // cleared by -nofile
  uint8_t hitFiles = 0;       // -hitfiles
  uint8_t globalUnique = 0;   // -global-unique
  uint8_t writeAll = 0;       // -writeall
  int32_t changed = 0;        // a file was written, or lines were output
  const char *addMark = nullptr;
  int32_t preContext = 0;
  int32_t postContext = 0;
  char preColor = ' ';
  char postColor = ' ';
  const char *preMark = nullptr;
  const char *postMark = nullptr;

  void reset() { *this = FilterOptions(); }
};

extern FilterOptions gFilterOptions;

// Lines the filter dropped, kept for the pre-context.
struct FilterState {
  static const int kSlots = 105;
  static const int kLineSize = 4196;

  char savedLine[kLineSize];
  char savedAttributes[kLineSize];
  char *ring[kSlots];
  uint8_t used[kSlots];
  int32_t next;

  FilterState();
  ~FilterState();
  FilterState(const FilterState &) = delete;
  FilterState &operator=(const FilterState &) = delete;

  void addLine(const char *line);
  // The line k slots before the next one (k from 1), or null when one of them is free.
  const char *lineBack(int k) const;
  void clearUsed();
};

extern FilterState gFilterState;

// Checks the filter's arguments from start on and sets the flags; 0, or 9 after an error.
// The entries end at the first file-set option (its index in *fileSetIndex) or chained command.
int checkFilterOptions(char **arguments, int count, int start, int *patternCount, FilterOptions &options,
                       const char **inputName, int *fileSetIndex, const char *command);
// 0, 5 a block left open, 9 an error or abort, 99 a cut from the start whose end never came.
int filterFile(Coi *item, FILE *input, StringPipe *pipe, int lineLimit, const char *writeName);
// Reads "N[:colour[:mark]]"; 0, or 9 when N is above the maximum (when that is above 0).
int parseContextSpec(const char *text, int *count, char *color, const char **mark, int maximum);
