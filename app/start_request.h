#pragma once
// What the rest of the command line (after the options) asks the start-up to do: show the
// help text, load a path, a URL or a file-set expression, read a single collection file, or
// show the built-in intro text.
#include <cstdint>

// The command-line copy has room for at least this: a single token may be replaced by the
// full name of its item.
const int kStartRestMin = 552;

enum StartLoadKind {
  kStartNoLoad = 0,      // nothing (the intro text when the rest is empty)
  kStartFileSet = 1,     // a path, ".", "-dir ..." or several tokens through the file set
  kStartCollection = 2   // a single snapfile, cluster file or colour text
};

struct StartRequest {
  uint8_t help;        // a help word was the whole rest
  uint8_t intro;       // the set gets the intro collection
  uint8_t folderLoad;  // the single token is a folder (or an archive walked as one)
  uint8_t urlFile;     // the single token is a URL of a file, read only by the load
  int32_t loadKind;    // StartLoadKind
  int32_t tokens;      // blanks outside double quotes plus one
};

// The tokens of the rest: blanks outside double quotes plus one; the first token's text into
// first (a quoted token that ends the line without its quotes).
int countStartTokens(const char *rest, char *first, int firstSize);
// Decides on the rest, which it edits in place (trailing blanks go; a single path loses
// trailing slashes and may become its item's full name). 0, or 9 when no item could be made.
int decideStartRequest(char *rest, int size, StartRequest *request);
