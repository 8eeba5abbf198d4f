/*
 * Keeps the one output stream that the writers share. Opening sets gToolOutput through a rewrite
 * and records two full names, toolOutput hands out the stream or stdout, and closing commits the
 * rewrite and forgets the names. In between, isOwnOutput compares candidates with those names.
 */
#include "toolcmd/tool_output.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "core/coi.h"
#include "core/command_chain.h"
#include "core/console.h"
#include "core/file_helpers.h"
#include "core/file_rewrite.h"
#include "core/printers.h"
#include "core/status_line.h"
#include "core/wide_paths.h"

FILE *gToolOutput = nullptr;

FILE *toolOutput() { return gToolOutput ? gToolOutput : stdout; }

namespace {

FileRewrite gOutputRewrite;
const DWORD kFullUnits = 33000;
wchar_t *gOwnNames[2];  // full names of the output file and its temporary file, while one is open

// The full wide form of a name in a new buffer (the caller frees it), or null.
wchar_t *fullName(const char *name) {
  WidePath wide(name);
  wchar_t *full = wide.text ? static_cast<wchar_t *>(malloc(kFullUnits * sizeof(wchar_t))) : nullptr;
  DWORD length = full ? GetFullPathNameW(wide.text, kFullUnits, full, nullptr) : 0;
  // With too small a buffer the call returns the size it needs, so a length of kFullUnits or more
  // is a failure too.
  if (length && length < kFullUnits) return full;
  free(full);
  return nullptr;
}

void forgetOwnNames() {
  for (wchar_t *&own : gOwnNames) {
    free(own);
    own = nullptr;
  }
}

}  // namespace

int openToolOutputFile(const char *name) {
  if (!strcmp(name, "-")) return 0;
  // A refusal is raised to at least 9: 1 becomes 9, 12 stays 12.
  if (int rc = refuseRewrite(name)) return rc < 9 ? 9 : rc;
  gToolOutput = gOutputRewrite.open(name, "wb");
  if (!gToolOutput) return printError("cannot write: %s\n", name) + 9;
  // Resolved at opening, so a later change of the current folder does not alter what a relative
  // name stood for.
  gOwnNames[0] = fullName(name);
  gOwnNames[1] = fullName(gOutputRewrite.tempName());
  return 0;
}

int closeToolOutputFile(int rc) {
  if (!gToolOutput) return rc;
  gToolOutput = nullptr;
  forgetOwnNames();
  // The commit runs even after an earlier error, but its failure replaces rc only when rc is 0.
  if (gOutputRewrite.commit() && !rc) rc = printError("cannot write the output fully\n") + 9;
  return rc;
}

bool isOwnOutput(const char *name) {
  if (!gOwnNames[0]) return false;
  wchar_t *full = fullName(name);
  bool own = full && ((gOwnNames[0] && !_wcsicmp(full, gOwnNames[0])) || (gOwnNames[1] && !_wcsicmp(full, gOwnNames[1])));
  free(full);
  return own;
}

void addChainFileHeader(const char *name, int extraAttributes) {
  char text[4106], marks[4106] = "";
  snprintf(text, sizeof text, ":file %s", name);
  // For "a.txt" the text has 11 characters, so 2 extra attributes make 13 marks.
  padRight(marks, sizeof marks, 'f', static_cast<int>(strlen(text)) + extraAttributes);
  gCommandChain.addText(text, marks, 0);
}

void printConsoleFileHeader(const char *name) {
  gStatusLine.clear();
  setTextColor(gColorFile);
  printf("%s :\n", name);
  setTextColor(-1);
}

void addChainOutFileName(const char *name, const char *root) {
  Coi *item = new Coi(name, root);
  gCommandChain.addOutFile(item);
  // The item lives only for this call, so the chain must not hold on to the pointer.
  Coi::destroy(item);
}
