#pragma once
// The state that carries the result files or text lines of one chained file-tool command to
// the next, and the chain-aware printers: every line a command prints goes into the chain's
// output text when the step collects text, else into the open redirect file, else to the
// console. The browser runs no chain, so nothing here is ever set while it loads.
#include <cstdint>

#include "core/coi_table.h"
#include "core/pipes.h"

class Coi;

struct CommandChain {
  static const int kJoinSize = 4106;

  uint8_t collectFiles = 0;  // the current command puts its result files into outFiles
  uint8_t useFiles = 0;      // the current command takes inFiles as its input
  uint8_t collectText = 0;   // the current command's printed lines go into outText
  uint8_t useText = 0;       // the current command reads inText
  CoiTable *inFiles = nullptr;
  CoiTable *outFiles = nullptr;
  StringPipe *inText = nullptr;
  StringPipe *outText = nullptr;
  uint8_t textToFiles = 0;  // conversions requested for the next step
  uint8_t filesToText = 0;
  char joinLine[kJoinSize] = {};
  char joinAttributes[kJoinSize] = {};
  uint8_t overflowReported = 0;

  int init();
  void reset();
  // Deletes the lists and pipes (library shutdown); the plain record owns nothing else.
  void free();
  int addOutFile(Coi *item);
  int inFileCount() const { return inFiles ? inFiles->size() : 0; }
  Coi *inFile(int index);
  void dumpInputs();
  // Mode 0: one line as given; 1: a line per LF-separated piece; 2: the same, and a text
  // ending in LF adds an empty line.
  int addText(const char *text, const char *attributes, int mode);
  // Appends to the last output line (a new one first when asked); 1 when it would overflow.
  int joinText(const char *text, const char *attributes, bool newLine);
};

extern CommandChain gCommandChain;

// Between two chained commands: 0, 1 when the chain stops for lack of input, 9 on a
// conflicting request.
int swapChainBuffers(const char *nextCommand);
void textToFileList();

int chainAddColoredText(const char *text, const char *attributes, int mode);
int chainPrintf(const char *format, ...) __attribute__((format(gnu_printf, 1, 2)));
int pipePrintf(StringPipe *pipe, const char *format, ...) __attribute__((format(gnu_printf, 2, 3)));
// Flags: 1 a line of its own, 2 an empty line first.
int chainPrintfAttr(CommandChain &chain, char fill, int flags, const char *format, ...)
    __attribute__((format(gnu_printf, 4, 5)));
// Reads "[red]" ... "[magenta]", "[def]", "[[" and "]]" in the formatted text.
int printColorTagged(bool join, const char *format, ...) __attribute__((format(gnu_printf, 2, 3)));
int redirectPrintf(CommandChain &chain, const char *path, bool toFile, const char *format, ...)
    __attribute__((format(gnu_printf, 4, 5)));
int printLines(CommandChain &chain, const char *format, ...) __attribute__((format(gnu_printf, 2, 3)));
